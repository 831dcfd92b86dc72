// Find and Find next through the editor: the find text reaches the stack through the
// clipboard, and the search walks the older items.
#include "editor_session.h"

#include "app/popup.h"
#include "dialogs/find.h"
#include "stack/stack_store.h"

using win16::testing::Desktop;
using win16::testing::kAlt;
using win16::testing::kCtrl;
using win16::testing::kShift;
using win16::testing::MessageBoxesShown;

namespace {
// Another program copies each text in turn, the last one ends on top.
void CopyInTurn(Desktop& desk, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        desk.SetClipboard(t);
}

// "Not found" boxes shown so far (the record lasts for the whole process).
size_t NotFoundBoxes() {
    size_t n = 0;
    for (const auto& box : MessageBoxesShown())
        if (box.text == "Not found" && box.caption.empty() && box.style == MB_OK)
            ++n;
    return n;
}
} // namespace

TEST_F(EditorSession, FindWalksTheOlderItemsCaseSensitivelyUntilNotFound) {
    size_t before = NotFoundBoxes();
    Desktop& desk = Start();
    desk.Then([&] {
        CopyInTurn(desk, {"Apple one", "tiny", "apple lower", "Apple two", "Apple three",
                          "look for Apple"});
    });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            EXPECT_EQ(EditText(), "look for Apple");
            desk.Key(VK_END);
            for (int i = 0; i < 5; ++i)
                desk.Key(VK_LEFT, kShift);
            desk.Key('F', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts().front(), "Apple") << "the selection is the top item";
            // The top item holds the find text itself; the search starts below it.
            EXPECT_EQ(EditText(), "look for Apple");
            EXPECT_EQ(SelectedText(), "Apple");
            EXPECT_EQ(EditSelection(), std::make_pair(9, 14));
            EXPECT_TRUE(Enabled(IDC_FIND_NEXT));
            EXPECT_EQ(FindState.nextIndex, 2);
            desk.Key('N', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(EditText(), "Apple three");
            EXPECT_EQ(EditSelection(), std::make_pair(0, 5));
            desk.Key('N', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(EditText(), "Apple two");
            EXPECT_EQ(FindState.nextIndex, 4);
            desk.Key('N', kAlt); // "apple lower" differs in case, "tiny" is too short
        })
        .Then([&] {
            EXPECT_EQ(EditText(), "Apple one");
            EXPECT_EQ(FindState.nextIndex, 7);
            EXPECT_EQ(NotFoundBoxes(), before);
            desk.Key('N', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(NotFoundBoxes(), before + 1);
            EXPECT_EQ(MessageBoxesShown().back().owner, Editor());
            EXPECT_EQ(EditText(), "Apple one") << "the text stays";
            EXPECT_TRUE(Enabled(IDC_FIND_NEXT)) << "the state is kept";
            EXPECT_EQ(FindState.nextIndex, 7);
            desk.Key('N', kAlt); // the same search again
        })
        .Then([&] {
            EXPECT_EQ(NotFoundBoxes(), before + 2);
            // The math box switches Find off and Find next off until the next find.
            desk.Key('M', kAlt);
        })
        .Then([&] {
            EXPECT_FALSE(Enabled(IDC_FIND));
            EXPECT_FALSE(Enabled(IDC_FIND_NEXT));
            desk.Key('M', kAlt);
        })
        .Then([&] {
            EXPECT_TRUE(Enabled(IDC_FIND));
            EXPECT_FALSE(Enabled(IDC_FIND_NEXT));
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_EQ(Editor(), 0);
            EXPECT_EQ(FindState.text, nullptr) << "closing releases the find text";
            EXPECT_EQ(FindState.handle, 0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, AFindTextEqualToAnItemMovesItToTheTopWhereItIsNotSearched) {
    size_t before = NotFoundBoxes();
    Desktop& desk = Start();
    desk.Then([&] { CopyInTurn(desk, {"needle", "a needle here", "zzz"}); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            desk.Key('A', kCtrl);
            desk.Type("needle");
            desk.Key(VK_HOME); // nothing selected: the whole text is the find text
            desk.Key('F', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"needle", "zzz", "a needle here"}));
            EXPECT_EQ(EditText(), "a needle here");
            EXPECT_EQ(SelectedText(), "needle");
            desk.Key('N', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(NotFoundBoxes(), before + 1);
            EXPECT_EQ(EditText(), "a needle here");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, WhatDoesNotReachTheStackLeavesTheTopItemAsTheFindText) {
    Desktop& desk = Start();
    std::string large = std::string(5000, 'q');
    desk.Then([&] { CopyInTurn(desk, {"older holds key", "ab", "zab", "key"}); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            // An empty edit box copies nothing: the top item "key" is searched for.
            desk.Key('A', kCtrl);
            desk.Key(VK_DELETE);
            desk.Key('F', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "key");
            EXPECT_EQ(EditText(), "older holds key");
            EXPECT_EQ(EditSelection(), std::make_pair(12, 15));
            // A text larger than the capture takes reaches the clipboard only.
            SetDlgItemText(Editor(), IDC_EDITOR_TEXT, large.c_str());
            desk.Key('F', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard().size(), large.size());
            EXPECT_EQ(StackTexts().front(), "key");
            EXPECT_EQ(EditText(), "older holds key");
            EXPECT_EQ(SelectedText(), "key");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, AMatchInTheLastSlotEndsFindNext) {
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nSizes=4000,3,2\r\n");
    Desktop& desk = Start();
    desk.Then([&] { CopyInTurn(desk, {"m1", "m2", "x"}); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            ASSERT_EQ(StackCapacity, 3);
            desk.Key('A', kCtrl);
            desk.Type("m");
            desk.Key('F', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"m", "x", "m2"}));
            EXPECT_EQ(EditText(), "m2");
            EXPECT_EQ(FindState.nextIndex, 2) << "the last slot";
            EXPECT_FALSE(Enabled(IDC_FIND_NEXT));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The "Not found" box waits for the user while other programs go on copying: a copy made
// meanwhile is stacked as any other, quietly, and leaves the stack table unlocked.
TEST_F(EditorSession, ACopyElsewhereWhileNotFoundIsOpenIsStackedQuietly) {
    Desktop& desk = Start();
    desk.Then([&] { CopyInTurn(desk, {"older", "look"}); });
    ThenOpenEditorOn(desk, 0);
    size_t beeps = 0;
    desk.Then([&] {
            win16::testing::KeepMessageBoxesOpen(true);
            desk.Key('F', kAlt);
        })
        .Then([&] {
            ASSERT_EQ(win16::testing::OpenMessageBox().text, "Not found");
            beeps = desk.Beeps().size();
            desk.SetClipboard("copied meanwhile");
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::OpenMessageBox().text, "Not found");
            EXPECT_EQ(desk.Beeps().size(), beeps) << "no beep for the copy";
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        })
        .Then([&] {
            EXPECT_EQ(GlobalFlags(StackTableHandle) & 0xFFu, 0u) << "the lock count";
            EXPECT_EQ(StackTexts(),
                      (std::vector<std::string>{"copied meanwhile", "look", "older"}));
            EXPECT_EQ(desk.Beeps().size(), beeps);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
