// The capture through the real clipboard and its viewer notice: a plain window stands in
// for the popup, passing each notice to the capture as the popup does.
#include "store_fixture.h"

#include "app/popup.h"
#include "kernel/memory_faults.h"
#include "testing/desktop.h"

namespace {

using V = std::vector<std::string>;

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWCLIPBOARD) {
        CaptureClipboard();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Capture : public ProgramFiles {
  protected:
    void SetUp() override {
        ProgramFiles::SetUp();
        ASSERT_NO_FATAL_FAILURE(RegisterTestClass("StackViewerTest", ViewerProc));
        Popup = CreateWindow("StackViewerTest", "viewer", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(Popup, 0);
        SetClipboardViewer(Popup);
    }
    void TearDown() override {
        ChangeClipboardChain(Popup, 0);
        if (OpenClipboard(0)) {
            EmptyClipboard(); // the clipboard's blocks are the test's to release
            CloseClipboard();
        }
        DestroyWindow(Popup);
        Popup = 0;
        ProgramFiles::TearDown();
    }

    // Another program copies a text; its notice is dispatched before this returns.
    void OtherProgramCopies(const std::string& text, bool secret = false) {
        desk.SetClipboard(text, secret);
    }
    // The clipboard emptied: a change with no text at all.
    static void ClipboardEmptied() {
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
    }
    size_t BeepCount() { return desk.Beeps().size(); }

    win16::testing::Desktop desk;
};

TEST_F(Capture, ClipboardTextsGoOnTheStack) {
    OtherProgramCopies("first");
    OtherProgramCopies("second");
    OtherProgramCopies("second");
    OtherProgramCopies("first");
    EXPECT_EQ(Stack(), (V{"first", "second"}));
    EXPECT_EQ(TotalBytes, 11u);
    EXPECT_EQ(desk.Clipboard(), "first") << "the text stays on the clipboard";
}

TEST_F(Capture, SizeLimitEmptyAndMissingText) {
    // With 4000 bytes per item the largest block taken is 3998 bytes: 3997 characters.
    OtherProgramCopies(std::string(3997, 'k'));
    EXPECT_EQ(Stack().size(), 1u);
    OtherProgramCopies(std::string(3998, 'i'));
    EXPECT_EQ(Stack().size(), 1u) << "one byte more is ignored whole";
    OtherProgramCopies("");
    ClipboardEmptied();
    EXPECT_EQ(Stack(), V{std::string(3997, 'k')});
    EXPECT_EQ(BeepCount(), 0u);
}

TEST_F(Capture, SecretTextsAreNotKept) {
    OtherProgramCopies("visible");
    OtherProgramCopies("hunter2", true);
    EXPECT_EQ(Stack(), V{"visible"});
    EXPECT_EQ(desk.Clipboard(), "hunter2") << "still there for pasting";
    // Nor at the load, which captures what is on the clipboard.
    Reallocate();
    LoadDataFile();
    EXPECT_EQ(Stack(), V{});
}

TEST_F(Capture, TheLoadEndsWithACapture) {
    Put(DataPath(), Header() + Record('c', "from file"));
    OtherProgramCopies("on clipboard");
    Reallocate();
    LoadDataFile();
    EXPECT_EQ(Stack(), (V{"on clipboard", "from file"}));
    // A file that is not a data file: no capture.
    Put(DataPath(), "junk!!");
    Reallocate();
    size_t beeps = BeepCount();
    LoadDataFile();
    EXPECT_EQ(Stack(), V{});
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(Capture, CopyItemBackPlacesTheWholeTextAndMovesItUp) {
    std::string longText = "  a text much longer than its preview of twenty-five";
    for (const std::string& t : {longText, std::string("c"), std::string("b"), std::string("a")})
        OtherProgramCopies(t);
    EXPECT_EQ(Stack(), (V{"a", "b", "c", longText}));
    CopyItemBack(3);
    EXPECT_EQ(desk.Clipboard(), longText);
    EXPECT_EQ(Stack(), (V{longText, "a", "b", "c"}));
    CopyItemBack(2);
    EXPECT_EQ(Stack(), (V{"b", longText, "a", "c"}));
    OtherProgramCopies("other");
    CopyItemBack(1);
    EXPECT_EQ(desk.Clipboard(), "b");
    EXPECT_EQ(Stack(), (V{"b", "other", longText, "a", "c"}));
    CopyItemBack(0);
    EXPECT_EQ(desk.Clipboard(), "b");
    EXPECT_EQ(Stack(), (V{"b", "other", longText, "a", "c"}));

    size_t beeps = BeepCount();
    CopyItemBack(7); // a free slot
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(desk.Clipboard(), "b");
    win16::FailAllocations(1, 2);
    CopyItemBack(1);
    win16::ResetMemoryFaults();
    EXPECT_EQ(BeepCount(), beeps + 2);
    EXPECT_EQ(desk.Clipboard(), "b");

    desk.HoldClipboard(true); // busy: the copy is discarded
    CopyItemBack(2);
    desk.HoldClipboard(false);
    EXPECT_EQ(desk.Clipboard(), "b");
    EXPECT_EQ(Stack(), (V{"b", "other", longText, "a", "c"}));
}

TEST_F(Capture, RemovedItemComesBackAsNew) {
    for (const char* t : {"c", "b", "a"})
        OtherProgramCopies(t);
    ASSERT_TRUE(LockTables());
    RemoveItem(1);
    UnlockTables();
    EXPECT_EQ(Stack(), (V{"a", "c"}));
    OtherProgramCopies("b");
    EXPECT_EQ(Stack(), (V{"b", "a", "c"}));
    EXPECT_EQ(TotalBytes, 3u);
}

TEST_F(Capture, NestedLockBeepsFourTimesAndStillLocks) {
    size_t beeps = BeepCount();
    ASSERT_TRUE(LockTables());
    EXPECT_TRUE(LockTables());
    EXPECT_EQ(BeepCount(), beeps + 4);
    UnlockTables(); // ends the lock for both holders
    EXPECT_EQ(StackTableAddress, nullptr);
    EXPECT_EQ(SavedIndexAddress, nullptr);
    // The platform still counts the second lock of each block.
    GlobalUnlock(StackTableHandle);
    GlobalUnlock(SavedIndexHandle);
}

TEST_F(Capture, AStoredTextThatCannotBeLockedStopsThePush) {
    OtherProgramCopies("same length 1");
    ASSERT_TRUE(LockTables());
    HGLOBAL stuck = StackTableAddress[0].text;
    UnlockTables();
    win16::FailLocksOf(stuck);
    size_t beeps = BeepCount();
    // A text of the same length is told apart by its hash, without reading the stuck one.
    OtherProgramCopies("same length 2");
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(TotalBytes, 26u) << "both are on the stack";
    // An equal text must be read to be found, and that read fails.
    OtherProgramCopies("same length 1");
    win16::ResetMemoryFaults();
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(Stack(), (V{"same length 2", "<no text>"}))
        << "the slot keeps its line but not its text";
    EXPECT_EQ(desk.Clipboard(), "same length 1");
}

TEST_F(Capture, TablesThatCannotBeLockedChangeNothing) {
    OtherProgramCopies("kept");
    size_t blocks = win16::LiveBlockCount();
    win16::FailLocksOf(StackTableHandle);
    OtherProgramCopies("not taken");
    EXPECT_FALSE(LockTables());
    size_t beeps = BeepCount();
    FreeTables(); // one beep, and nothing is released
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_NE(StackTableHandle, 0);
    win16::ResetMemoryFaults();
    EXPECT_EQ(Stack(), V{"kept"});
    EXPECT_EQ(win16::LiveBlockCount(), blocks) << "the capture's copy was released";
    EXPECT_EQ(Boxes(), (V{"Low Memory ???", "Low Memory ???", "Low Memory ???"}))
        << "the capture, the lock and FreeTables' lock each tell of it";

    win16::FailLocksOf(SavedIndexHandle);
    beeps = BeepCount();
    EXPECT_FALSE(LockTables());
    EXPECT_EQ(StackTableAddress, nullptr) << "the stack table is unlocked again";
    win16::ResetMemoryFaults();
    EXPECT_TRUE(LockTables());
    UnlockTables();
    EXPECT_EQ(BeepCount(), beeps) << "a saved index that cannot be locked fails silently";
}

TEST_F(Capture, SavedItemsGoToTheStackThroughTheClipboard) {
    Put(DataPath(), Header() + Record('s', "x") + Record('s', "y") + Record('c', "z"));
    Settings.savedSlots = 3;
    Reallocate();
    LoadDataFile();
    ASSERT_EQ(Stack(), V{"z"});
    CopySavedToStack(-1); // the last line first
    EXPECT_EQ(Stack(), (V{"x", "y", "z"}));
    CopyItemBack(0); // what CMD_SAVED_TO_STACK does next
    EXPECT_EQ(desk.Clipboard(), "x");

    CopySavedToStack(0); // already the newest item: nothing changes
    EXPECT_EQ(Stack(), (V{"x", "y", "z"}));
    CopySavedToStack(1);
    EXPECT_EQ(Stack(), (V{"y", "x", "z"}));
    EXPECT_EQ(desk.Clipboard(), "y");

    Settings.useDataFile = 0;
    CopySavedToStack(-1);
    EXPECT_EQ(Stack(), (V{"y", "x", "z"}));
    EXPECT_EQ(desk.Clipboard(), "y");
    Settings.useDataFile = 1;

    desk.HoldClipboard(true); // the texts stay in the table and are released with it
    size_t blocks = win16::LiveBlockCount();
    CopySavedToStack(-1);
    desk.HoldClipboard(false);
    EXPECT_EQ(win16::LiveBlockCount(), blocks);
    EXPECT_EQ(Stack(), (V{"y", "x", "z"}));
}

} // namespace
