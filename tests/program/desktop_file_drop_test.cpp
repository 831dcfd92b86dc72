// Files dropped on the popup and on the stack dialog: their names on the clipboard and on
// the stack, the names' buffer and its limit, and a shell without drag and drop.
#include "dialog_session.h"

#include "app/popup.h"
#include "desktop/file_drop.h"
#include "kernel/memory_faults.h"
#include "kernel/modules.h"
#include "stack/stack_store.h"
#include "user/window_internal.h"

using win16::testing::Desktop;

namespace {

std::vector<std::string> Paths(int count, size_t length) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char stem[48];
        std::snprintf(stem, sizeof stem, "/home/user/Documents/report-%03d-", i);
        std::string p = stem;
        p.resize(length - 4, 'x');
        paths.push_back(p + ".txt");
    }
    return paths;
}

std::string JoinedByCrLf(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? "\r\n" : "") + names[i];
    return text;
}

std::vector<std::string> SplitAtCrLf(const std::string& text) {
    std::vector<std::string> names;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        names.push_back(text.substr(from, at - from));
    names.push_back(text.substr(from));
    return names;
}

// A drop as the platform makes it, posted to the window; the test keeps its handle.
HDROP PostDrop(HWND window, const std::vector<std::string>& paths) {
    HDROP drop = win16::user::MakeDropHandle(window, 0, 0, paths);
    PostMessage(window, WM_DROPFILES, drop, 0);
    return drop;
}

// A finished drop's memory is released.
bool Finished(HDROP drop) {
    return GlobalSize(drop) == 0;
}

POINT PopupCentre() {
    RECT r;
    GetWindowRect(Popup, &r);
    POINT centre;
    centre.x = static_cast<int16_t>((r.left + r.right) / 2);
    centre.y = static_cast<int16_t>((r.top + r.bottom) / 2);
    return centre;
}

} // namespace

class FileDrop : public DialogSession {
  protected:
    // Drops the files on the popup once the program runs; `check` runs after the drop.
    void DropOnPopup(const std::vector<std::string>& paths, const std::function<void()>& check) {
        Desktop& desk = Start();
        bool checked = false;
        desk.Then([&] { desk.SetClipboard("before"); })
            .Then([&] {
                POINT c = PopupCentre();
                desk.DropFiles(c.x, c.y, paths);
            })
            .Then([&] {
                check();
                checked = true;
            });
        EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
        EXPECT_TRUE(checked);
    }
};

struct DropCase {
    const char* name;
    std::vector<std::string> paths;
    std::string text;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class FileDropNames : public FileDrop, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FileDropNames, GoOnTheClipboardOnePerLineAndOnTopOfTheStack) {
    const DropCase& c = GetParam();
    DropOnPopup(c.paths, [&] {
        EXPECT_EQ(desk_->Clipboard(), c.text);
        EXPECT_EQ(StackTexts(), (std::vector<std::string>{c.text, "before"}));
        // The preview shows the beginning of the first name.
        ASSERT_TRUE(LockTables());
        std::string preview = StackTableAddress[0].preview;
        UnlockTables();
        EXPECT_EQ(preview.substr(0, 12), c.paths[0].substr(0, 12));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Drops, FileDropNames,
    ::testing::Values(DropCase{"OneFile", {"/home/user/notes.txt"}, "/home/user/notes.txt"},
                      DropCase{"ThreeFiles",
                               {"/tmp/a-first.txt", "/tmp/b b.txt", "/tmp/c.txt"},
                               "/tmp/a-first.txt\r\n/tmp/b b.txt\r\n/tmp/c.txt"},
                      // Kept whole: a cut path would name a file that does not exist.
                      DropCase{"LongPath", Paths(1, 300), Paths(1, 300)[0]}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// Ten files with room for exactly the names' buffer, or one byte less.
class TenFilesBuffer : public FileDrop, public ::testing::WithParamInterface<DWORD> {};

TEST_P(TenFilesBuffer, Is1793Bytes) {
    DWORD room = GetParam();
    Desktop& desk = Start();
    std::vector<std::string> paths = Paths(10, 30);
    HDROP drop = 0;
    desk.Then([&] { desk.SetClipboard("before"); })
        .Then([&] {
            drop = PostDrop(Popup, paths);
            win16::SetMemoryCap(win16::LiveBlockBytes() + room);
        })
        .Then([&] {
            win16::ResetMemoryFaults();
            EXPECT_EQ(desk.Clipboard(), room == 1793 ? JoinedByCrLf(paths) : "before");
            EXPECT_TRUE(Finished(drop)); // either way
            EXPECT_TRUE(PopupAcceptsFiles);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Room, TenFilesBuffer, ::testing::Values(1792u, 1793u));

TEST_F(FileDrop, FiveHundredFilesStopAtTheLimitWithWholeNamesOnly) {
    std::vector<std::string> paths = Paths(500, 200);
    DropOnPopup(paths, [&] {
        std::string text = desk_->Clipboard();
        EXPECT_LE(text.size() + 2, size_t(DROP_TEXT_LIMIT));
        std::vector<std::string> names = SplitAtCrLf(text);
        ASSERT_LT(names.size(), paths.size());
        EXPECT_EQ(names, std::vector<std::string>(paths.begin(), paths.begin() + names.size()));
        // The next whole name would not have fitted.
        EXPECT_GT(text.size() + 2 + paths[names.size()].size() + 2, size_t(DROP_TEXT_LIMIT));
        // Far beyond an item's size: on the clipboard, not on the stack.
        EXPECT_EQ(StackTexts(), (std::vector<std::string>{"before"}));
    });
}

enum class DropFault { NoMemory, ClipboardBusy };
void PrintTo(DropFault fault, std::ostream* os) {
    *os << (fault == DropFault::NoMemory ? "NoMemory" : "ClipboardBusy");
}

class DropFailure : public FileDrop, public ::testing::WithParamInterface<DropFault> {};

TEST_P(DropFailure, FinishesTheDropAndLeavesTheClipboard) {
    Desktop& desk = Start();
    HDROP drop = 0;
    desk.Then([&] { desk.SetClipboard("before"); })
        .Then([&] {
            drop = PostDrop(Popup, {"/tmp/a"});
            if (GetParam() == DropFault::NoMemory)
                win16::FailAllocations(1, 2); // the names' block and its retry
            else
                desk.HoldClipboard(true);
        })
        .Then([&] {
            desk.HoldClipboard(false);
            EXPECT_EQ(desk.Clipboard(), "before");
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"before"}));
            EXPECT_TRUE(Finished(drop));
            EXPECT_TRUE(PopupAcceptsFiles);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Faults, DropFailure,
                         ::testing::Values(DropFault::NoMemory, DropFault::ClipboardBusy),
                         [](const ::testing::TestParamInfo<DropFault>& info) {
                             return info.param == DropFault::NoMemory ? "NoMemory"
                                                                      : "ClipboardBusy";
                         });

TEST_F(FileDrop, ADropWhileThePopupTakesNoFilesIsIgnored) {
    win16::RemoveModuleExport("SHELL", "DRAGACCEPTFILES");
    Desktop& desk = Start();
    HDROP posted = 0;
    desk.Then([&] { desk.SetClipboard("before"); })
        .Then([&] {
            EXPECT_FALSE(PopupAcceptsFiles);
            EXPECT_FALSE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            POINT c = PopupCentre();
            desk.DropFiles(c.x, c.y, {"/tmp/a"}); // the platform does not deliver it
            posted = PostDrop(Popup, {"/tmp/b"}); // nor is one that arrives anyway taken
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "before");
            EXPECT_FALSE(Finished(posted));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(FileDrop, TheShellLibraryIsLoadedOnceAndReleasedWhenThePopupEnds) {
    Desktop& desk = Start();
    desk.Then([&] {
            EXPECT_TRUE(PopupAcceptsFiles);
            EXPECT_TRUE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            EXPECT_EQ(win16::ModuleUsage("SHELL"), 1);
            POINT c = PopupCentre();
            desk.DropFiles(c.x, c.y, {"/tmp/a"});
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "/tmp/a");
            EXPECT_EQ(win16::ModuleUsage("SHELL"), 1);
            PostMessage(Popup, WM_CLOSE, 0, 0);
        });
    auto r = desk.Run(WinMain);
    EXPECT_TRUE(r.returned);
    EXPECT_FALSE(PopupAcceptsFiles);
    EXPECT_EQ(win16::ModuleUsage("SHELL"), 0);
}

TEST_F(FileDrop, ALibraryAnotherProgramLoadedStaysLoaded) {
    win16::PreloadModule("SHELL");
    Desktop& desk = Start();
    desk.Then([&] {
        EXPECT_TRUE(PopupAcceptsFiles);
        EXPECT_EQ(win16::ModuleUsage("SHELL"), 1);
        PostMessage(Popup, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(desk.Run(WinMain).returned);
    EXPECT_EQ(win16::ModuleUsage("SHELL"), 1);
}

// An export of the shell missing, or (null) the whole library.
class ShellWithoutDragAndDrop : public FileDrop,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(ShellWithoutDragAndDrop, LeavesThePopupWithoutDropsAndTheLibraryReleased) {
    const char* missing = GetParam();
    if (missing)
        win16::RemoveModuleExport("SHELL", missing);
    else
        win16::RemoveModule("SHELL");
    Desktop& desk = Start();
    desk.Then([&] {
        EXPECT_FALSE(PopupAcceptsFiles);
        EXPECT_FALSE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        EXPECT_EQ(win16::ModuleUsage("SHELL"), missing ? 0 : -1);
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Missing, ShellWithoutDragAndDrop,
                         ::testing::Values("DRAGACCEPTFILES", nullptr));

TEST_F(FileDrop, WithoutDragQueryFileADropStopsThePopupAcceptingAndIsNotFinished) {
    win16::RemoveModuleExport("SHELL", "DRAGQUERYFILE");
    Desktop& desk = Start();
    HDROP drop = 0;
    desk.Then([&] {
            desk.SetClipboard("before");
            drop = PostDrop(Popup, {"/tmp/a"});
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "before");
            EXPECT_FALSE(PopupAcceptsFiles);
            EXPECT_FALSE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            EXPECT_EQ(win16::ModuleUsage("SHELL"), 0); // released with the popup's stop
            EXPECT_FALSE(Finished(drop));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// ---- The stack dialog ------------------------------------------------------------------

struct DialogDropCase {
    int8_t view;
    bool closedBySystemMenu; // else by its "Close" button
};

class DialogDrop : public FileDrop, public ::testing::WithParamInterface<DialogDropCase> {};

TEST_P(DialogDrop, PutsTheNewItemOnTheDialogsListUntilTheDialogCloses) {
    const DialogDropCase c = GetParam();
    Prepare({"older"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = c.view;
            OpenByDoubleClick();
        })
        .Then([&] {
            EXPECT_TRUE(DialogAcceptsFiles);
            EXPECT_TRUE(GetWindowLong(StackDialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            POINT p = CentreOf(IDC_STACK_LIST);
            desk.DropFiles(p.x, p.y, {"/tmp/a", "/tmp/b"});
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "/tmp/a\r\n/tmp/b");
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"/tmp/a\r\n/tmp/b", "older"}));
            Lines lines = ListLines();
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].substr(0, 6), "/tmp/a");
            EXPECT_EQ(lines[1], "older  +5");
            EXPECT_EQ(Selection(), 0);
            if (c.closedBySystemMenu)
                SendMessage(StackDialog, WM_CLOSE, 0, 0);
            else
                ClickControl(CMD_CLOSE_DIALOG);
            EXPECT_EQ(DialogAcceptsFiles, c.closedBySystemMenu ? 0 : 1);
        })
        .Then([&] {
            EXPECT_EQ(StackDialog, 0);
            EXPECT_FALSE(DialogAcceptsFiles);
            EXPECT_TRUE(PopupAcceptsFiles);
            EXPECT_EQ(win16::ModuleUsage("SHELL"), 1); // until the popup's end
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Views, DialogDrop,
                         ::testing::Values(DialogDropCase{2, false}, DialogDropCase{0, true}),
                         [](const ::testing::TestParamInfo<DialogDropCase>& info) {
                             return "View" + std::to_string(info.param.view) +
                                    (info.param.closedBySystemMenu ? "ClosedBySystemMenu"
                                                                   : "ClosedByButton");
                         });

// The library the dialog's opening loads for its attempt is released again at once too.
TEST_F(FileDrop, AShellWithoutDragAndDropLeavesTheStackDialogWithoutDropsToo) {
    win16::RemoveModuleExport("SHELL", "DRAGACCEPTFILES");
    Prepare({"older"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_FALSE(DialogAcceptsFiles);
            EXPECT_FALSE(PopupAcceptsFiles);
            EXPECT_FALSE(GetWindowLong(StackDialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            EXPECT_EQ(win16::ModuleUsage("SHELL"), 0);
            POINT p = CentreOf(IDC_STACK_LIST);
            desk.DropFiles(p.x, p.y, {"/tmp/a"});
        })
        .Then([&] {
            EXPECT_EQ(ListLines(), (Lines{"older  +5"}));
            EXPECT_EQ(win16::ModuleUsage("SHELL"), 0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
