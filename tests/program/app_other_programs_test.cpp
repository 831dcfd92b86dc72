// What other programs on the desktop can make of the program's windows: only the popup
// takes their commands, and only those that are theirs to send.
#include "app_session.h"
#include "testing/desktop_dialogs.h"

#include "app/commands.h"
#include "app/popup.h"
#include "dialogs/dialog_state.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <optional>

using win16::testing::Desktop;

TEST_F(AppSession, OnlyThePopupTakesCommandsFromOtherPrograms) {
    Desktop& desk = Start();
    win16::testing::KeepMessageBoxesOpen(true);
    desk.Then([&] { desk.SetClipboard("Hello"); })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_COUNT_CHARS, 0); })
        .Then([&] {
            ASSERT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            // The box is a dialog of the program's: another program cannot press its OK.
            desk.PostFromOther("#32770", WM_COMMAND, IDOK, 0);
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    win16::testing::KeepMessageBoxesOpen(false);
}

// A flood of conversions that each end in a box: the first box is open, the rest are not
// started, so no box nests in another.
TEST_F(AppSession, AFloodOfConversionsFromOutsideShowsOneBox) {
    Desktop& desk = Start();
    win16::testing::KeepMessageBoxesOpen(true);
    size_t before = 0;
    desk.Then([&] { desk.SetClipboard(std::string(62000, 'a')); })
        .Then([&] {
            before = win16::testing::MessageBoxesShown().size();
            for (int i = 0; i < 200; ++i)
                desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_TO_LOWER + i % 6, 0);
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 0);
            EXPECT_EQ(win16::testing::MessageBoxesShown().size(), before + 1);
            // Once the box is answered, the next command runs again.
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_TO_UPPER, 0);
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    win16::testing::KeepMessageBoxesOpen(false);
}

namespace {
// Opens of the data file since the watch began, told by the kernel.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& dir)
        : fd_(inotify_init1(IN_NONBLOCK)), wd_(inotify_add_watch(fd_, dir.c_str(), IN_OPEN)) {}
    ~OpenWatch() { close(fd_); }
    int DataFileOpens() {
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && std::string(e->name) == "Zelbrim.dat")
                    ++opens_;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return opens_;
    }
    bool Watching() const { return fd_ >= 0 && wd_ >= 0; }

  private:
    int fd_, wd_;
    int opens_ = 0;
};
} // namespace

// Reloads asked for together are one reload: a flood costs what one request costs.
TEST_F(AppSession, AFloodOfReloadsFromOutsideIsOneReload) {
    Desktop& desk = Start();
    std::optional<OpenWatch> watch;
    int one = 0;
    auto closeDialog = [] {
        if (HWND dialog = StackDialog)
            EndDialog(dialog, IDCANCEL);
    };
    // A data file whose stack holds one item.
    WriteHomeFile("Zelbrim.dat", DataFileBytes({}, {"kept"}));
    desk.Then([&] {
            watch.emplace(HomePath(""));
            ASSERT_TRUE(watch->Watching());
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_STACK, 0);
        })
        .Then([&] {
            one = watch->DataFileOpens();
            EXPECT_GT(one, 0);
            closeDialog();
        })
        .Then([&] {
            watch.emplace(HomePath(""));
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_STACK, 0, 300);
        })
        .Then([&] {
            EXPECT_EQ(watch->DataFileOpens(), one);
            EXPECT_EQ(StackTexts(), std::vector<std::string>{"kept"});
            closeDialog();
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
