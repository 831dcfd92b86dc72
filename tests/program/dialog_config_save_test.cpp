// "SAVE CONFIGURATION" and the rebuild that follows it: the longest directory the panel
// takes is written to, and a save that fails costs nothing of the stack.
#include "dialog_session.h"

#include "dialogs/config_panel.h"
#include "kernel/files.h"

#include <filesystem>

using win16::testing::Desktop;
using win16::testing::kAlt;
using win16::testing::kShift;

namespace {

class ConfigSave : public DialogSession {
  protected:
    // The wide view with the configuration shown, on a stack loaded from the data file.
    Desktop& StartOnConfiguration(const Lines& stack) {
        Prepare(stack, "ClipDir=\r\nSizes=4000,200,2\r\nClipStartup=500,-1,1310100001\r\n");
        Desktop& desk = Start();
        desk.Then([&] { OpenByDoubleClick(); }).Then([&] { desk.Key('G', kAlt); });
        return desk;
    }
    void TypeDirectory(const std::string& dir) {
        ClickControl(IDC_DATA_DIR);
        desk_->Key(VK_HOME);
        desk_->Key(VK_END, kShift);
        desk_->Type(dir);
    }
    static size_t WriteErrors() {
        size_t n = 0;
        for (const auto& box : win16::testing::MessageBoxesShown())
            n += box.text.rfind("File write error\n", 0) == 0;
        return n;
    }
};

TEST_F(ConfigSave, TheLongestDirectoryThePanelTakesIsSavedTo) {
    const Lines stack = {"newest", "middle", "oldest"};
    std::string name(55, 'X');
    std::filesystem::create_directories(home_ + "/" + name);
    size_t errors = WriteErrors();
    Desktop& desk = StartOnConfiguration(stack);
    desk.Then([&] {
            ASSERT_EQ(ViewMode, 13);
            TypeDirectory("H:\\" + name);
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::TextOf(Item(IDC_DATA_DIR)).size(), 58u);
            desk.Key('N', kAlt);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(std::string(DataDir), "H:\\" + name + "\\");
            EXPECT_EQ(WriteErrors(), errors);
            EXPECT_EQ(StackTexts(), stack);
            EXPECT_EQ(Records(ReadHomeFile("../../" + name + "/Zelbrim.dat")),
                      (Lines{"c:newest", "c:middle", "c:oldest"}));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The save before the rebuild fails halfway, at the write of its first record:
// the stack stays in memory, whole, and the dialog opens again on it.
TEST_F(ConfigSave, ASaveThatFailsBeforeTheRebuildKeepsTheStack) {
    const Lines stack = {"newest", "middle", "oldest"};
    size_t errors = WriteErrors();
    Desktop& desk = StartOnConfiguration(stack);
    // Two copies since the load: the clipboard holds only the second.
    desk.Then([&] { desk.SetClipboard("copied first"); })
        .Then([&] { desk.SetClipboard("copied since"); })
        .Then([&] {
            win16::FailNthWrite(2); // behind the header
            desk.Key('N', kAlt);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(WriteErrors(), errors + 1);
            EXPECT_EQ(StackTexts(),
                      (Lines{"copied since", "copied first", "newest", "middle", "oldest"}));
            EXPECT_EQ(Records(ReadHomeFile("Zelbrim.dat")),
                      (Lines{"c:newest", "c:middle", "c:oldest"}))
                << "the old file stays";
            desk.Key('N', kAlt); // the next save goes through
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(WriteErrors(), errors + 1);
            EXPECT_EQ(StackTexts(),
                      (Lines{"copied since", "copied first", "newest", "middle", "oldest"}));
            EXPECT_EQ(
                Records(ReadHomeFile("Zelbrim.dat")),
                (Lines{"c:copied since", "c:copied first", "c:newest", "c:middle", "c:oldest"}));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

} // namespace
