// Closing, the end of the session, and commands from other programs.
#include "app_session.h"
#include "kernel/memory_faults.h"
#include "testing/desktop_dialogs.h"

#include "app/commands.h"
#include "app/geometry.h"
#include "app/paint.h"
#include "app/popup.h"
#include "desktop/focus.h"
#include "dialogs/dialog_state.h"
#include "dialogs/stack_dialog.h"
#include "stack/stack_store.h"
#include "store/settings.h"

#include <sys/stat.h>

using win16::testing::Desktop;
using win16::testing::kAlt;

TEST_F(AppSession, CloseFromTheSystemMenuSavesBothFilesButNotDuringTheModalWait) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("keep me"); }).Then([&] {
        PostMessage(Popup, WM_SYSCOMMAND, SC_CLOSE, 0);
        ModalWait(200); // the close arrives inside the wait and is ignored
        EXPECT_TRUE(IsWindow(Popup));
        EXPECT_FALSE(HomeFileExists("Zelbrim.dat"));
        // Added only now, so that the wait's empty passes run no steps of their own.
        desk.Key(VK_SPACE, kAlt);          // the system menu
        desk.Then([&] { desk.Key('C'); }); // its Close
    });
    auto r = desk.Run(WinMain);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadHomeFile("Zelbrim.dat"), DataFileBytes({}, {"keep me"}));
    EXPECT_NE(ReadHomeFile("ZELVANES.INI").find("ClipStartup=500,0,1010100001"), std::string::npos);
    EXPECT_EQ(GetClipboardViewer(), 0);
}

TEST_F(AppSession, EndOfSessionSavesOnceAndACancelledOneSavesNothing) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("session text"); }).Then([&] {
        EXPECT_EQ(SendMessage(Popup, WM_ENDSESSION, 0, 0), 0);
        EXPECT_FALSE(HomeFileExists("Zelbrim.dat"));
        desk.EndSession();
    });
    auto r = desk.Run(WinMain);
    EXPECT_TRUE(r.sessionEnded);
    EXPECT_EQ(ReadHomeFile("Zelbrim.dat"), DataFileBytes({}, {"session text"}));
    // A second notice of the same end writes nothing again.
    std::filesystem::remove(HomePath("Zelbrim.dat"));
    SendMessage(Popup, WM_ENDSESSION, 1, 0);
    EXPECT_FALSE(HomeFileExists("Zelbrim.dat"));
}

TEST_F(AppSession, EndOfSessionDuringTheModalWaitStillSaves) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("mid-wait text"); }).Then([&] {
        PostMessage(Popup, WM_ENDSESSION, 1, 0);
        ModalWait(200);
        EXPECT_EQ(WaitRunning, 0);
        EXPECT_EQ(ReadHomeFile("Zelbrim.dat"), DataFileBytes({}, {"mid-wait text"}));
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, ConversionsAskedForByOtherProgramsReachClipboardAndStack) {
    Desktop& desk = Start();
    struct Case {
        WPARAM command;
        std::string before, after;
    } cases[] = {
        {CMD_TO_UPPER, "abc Def", "ABC DEF"},
        {CMD_TO_LOWER, "ABC Def", "abc def"},
        {CMD_TO_PROPER, "it's 3rd time", "It's 3rd Time"},
        {CMD_NO_CHANGE, "as it is", "as it is"},
    };
    for (const Case& c : cases) {
        desk.Then([&] { desk.SetClipboard(c.before); })
            .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, c.command, 0); })
            .Then([&] {
                EXPECT_EQ(desk.Clipboard(), c.after) << c.command;
                if (!c.after.empty()) {
                    EXPECT_EQ(StackTexts().at(0), c.after) << c.command;
                }
            });
    }
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, SortedRowsFromAnotherProgram) {
    Desktop& desk = Start();
    struct Case {
        std::string before, after;
    } cases[] = {
        {"b\r\na\r\n\r\nc", "a\r\nb\r\nc\r\n"},
        {"pear\nApple\rbanana", "Apple\r\nbanana\r\npear\r\n"},
        {"\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        desk.Then([&] { desk.SetClipboard(c.before); })
            .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_SORT_ROWS, 0); })
            .Then([&] {
                EXPECT_EQ(desk.Clipboard(), c.after);
                if (!c.after.empty()) {
                    EXPECT_EQ(StackTexts().at(0), c.after);
                }
            });
    }
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, ConversionFailuresAndTheCountAreReportedInTheirBoxes) {
    Desktop& desk = Start();
    std::string rows;
    for (int i = 0; i < 15000; ++i)
        rows += (i % 2) ? "a\n" : "b\n"; // 30000 bytes: 15000 rows need 60032 > 46000
    const char* tooLarge = "Intermediate result too large";
    struct Case {
        WPARAM command;
        std::string text;
        bool changes;
        const char* caption; // of the box shown, nullptr for none
        std::string message;
    } cases[] = {
        {CMD_TO_UPPER, std::string(62000, 'a'), false, "Clipboard", tooLarge}, // 62001 bytes
        {CMD_TO_UPPER, std::string(61999, 'a'), true, nullptr, ""},
        {CMD_TO_PROPER, std::string(62000, 'a'), false, "Clipboard", tooLarge},
        {CMD_SORT_ROWS, std::string(38000, 'b'), false, "Clipboard", tooLarge},
        {CMD_SORT_ROWS, std::string(37999, 'b'), true, nullptr, ""},
        {CMD_SORT_ROWS, rows, false, "Zelbrim", "Low Memory ???"},
        {CMD_COUNT_CHARS, "Hello", false, "Zelbrim", "Hello\n\n=5 characters"},
        {CMD_COUNT_CHARS, std::string(40, 'x'), false, "Zelbrim",
         std::string(32, 'x') + " ...\n\n=40 characters"},
        {CMD_COUNT_CHARS, "", false, nullptr, ""},
    };
    size_t boxes = 0;
    for (const Case& c : cases) {
        desk.Then([&] {
                desk.SetClipboard(c.text);
                boxes = win16::testing::MessageBoxesShown().size();
            })
            .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, c.command, 0); })
            .Then([&] {
                EXPECT_EQ(desk.Clipboard() != c.text, c.changes)
                    << c.command << " " << c.text.size();
                auto shown = win16::testing::MessageBoxesShown();
                if (!c.caption) {
                    EXPECT_EQ(shown.size(), boxes) << c.command << " " << c.text.size();
                    return;
                }
                ASSERT_EQ(shown.size(), boxes + 1) << c.command << " " << c.text.size();
                EXPECT_EQ(shown.back().caption, c.caption);
                EXPECT_EQ(shown.back().text, c.message);
            });
    }
    // Another program holds the clipboard open: no text to work on.
    desk.Then([&] {
            desk.HoldClipboard(true);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_TO_LOWER, 0);
        })
        .Then([&] {
            desk.HoldClipboard(false);
            auto shown = win16::testing::MessageBoxesShown();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().text, "Wrong format or empty");
            EXPECT_EQ(shown.back().caption, "Clipboard");
            EXPECT_EQ(shown.back().style, UINT(MB_ICONINFORMATION));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, OtherProgramsCannotSendThePopupsOwnCommands) {
    Desktop& desk = Start();
    uint16_t capacity = 0;
    desk.Then([&] { desk.SetClipboard("one"); })
        .Then([&] {
            capacity = StackCapacity;
            WritePrivateProfileString("Zelbrim", "Sizes", "4000,2,2", SettingsPath);
            PendingIndex = -2;
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_REBUILD, 0);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_SAVED_TO_STACK, 0);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_SET_POPUP_STATE, PAINT_NEW);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, 999, 0);
        })
        .Then([&] {
            EXPECT_EQ(StackCapacity, capacity);
            EXPECT_EQ(Settings.maxStackItems, 200);
            EXPECT_NE(PaintState, PAINT_NEW);
            EXPECT_EQ(StackTexts(), std::vector<std::string>{"one"});
            EXPECT_FALSE(HomeFileExists("Zelbrim.dat"));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, RebuildAfterTheConfigurationsSaveAppliesTheNewSizes) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("one"); })
        .Then([&] { desk.SetClipboard("two"); })
        .Then([&] { desk.SetClipboard("three"); })
        .Then([&] {
            // As the configuration's save leaves it: new sizes written, rebuild asked.
            WriteSizes(4000, 2);
            PendingIndex = -2;
            PostMessage(Popup, WM_COMMAND, CMD_REBUILD, 0);
        })
        .Then([&] {
            EXPECT_EQ(StackCapacity, 2);
            EXPECT_EQ(Settings.maxStackItems, 2);
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"three", "two"}));
            EXPECT_NE(ReadHomeFile("ZELVANES.INI").find("Sizes=4000,2,2"), std::string::npos);
            EXPECT_NE(desk.Cursor(), LoadCursor(0, IDC_WAIT));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, ARebuildOutsideTheConfigurationKeepsTheSizesInForce) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("kept"); })
        .Then([&] {
            // Another program changes the file without asking for a reread.
            WritePrivateProfileString("Zelbrim", "Sizes", "1000,50,2", SettingsPath);
            PendingIndex = -2; // as the saved list's Del leaves it
            PostMessage(Popup, WM_COMMAND, CMD_REBUILD, 0);
        })
        .Then([&] {
            EXPECT_EQ(StackCapacity, 200);
            EXPECT_EQ(Settings.maxStackItems, 200);
            EXPECT_EQ(Settings.maxItemBytes, 4000);
            EXPECT_NE(ReadHomeFile("ZELVANES.INI").find("Sizes=4000,200,2"), std::string::npos);
            EXPECT_EQ(StackTexts(), std::vector<std::string>{"kept"});
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, AReloadAskedForByAnotherProgramLoadsTheFileItWrote) {
    Desktop& desk = Start();
    size_t blocks = 0;
    std::string theirs = DataFileBytes({"their saved"}, {"three", "theirs", "also theirs"});
    desk.Then([&] { desk.SetClipboard("one"); })
        .Then([&] { desk.SetClipboard("two"); })
        .Then([&] { desk.SetClipboard("three"); })
        .Then([&] {
            blocks = win16::LiveBlockCount();
            WriteHomeFile("Zelbrim.dat", theirs);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_STACK, 0);
        })
        .Then([&] {
            EXPECT_EQ(ReadHomeFile("Zelbrim.dat"), theirs) << "not saved over";
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"three", "theirs", "also theirs"}));
            ASSERT_TRUE(LockTables());
            EXPECT_STREQ(SavedIndexAddress[0].preview, "their saved");
            UnlockTables();
            // Three texts before and after: the old tables and their texts were released.
            EXPECT_EQ(win16::LiveBlockCount(), blocks);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, SavedItemsBeyondTheStoredListSizeAllReachTheStackAfterASettingsReread) {
    std::vector<std::string> saved{"saved 0", "saved 1", "saved 2", "saved 3", "saved 4"};
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nSizes=4000,200,2\r\n");
    WriteHomeFile("Zelbrim.dat", DataFileBytes(saved, {"stacked"}));
    Desktop& desk = Start();
    desk.Then([&] {
            EXPECT_EQ(Settings.savedSlots, 6);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_SETTINGS, 0);
        })
        .Then([&] {
            EXPECT_EQ(Settings.savedSlots, 2);
            PendingIndex = -1;
            PostMessage(Popup, WM_COMMAND, CMD_SAVED_TO_STACK, 0);
        })
        .Then([&] {
            std::vector<std::string> expect = saved;
            expect.push_back("stacked");
            EXPECT_EQ(StackTexts(), expect);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The editor, append and About dialogs hold the auto-focus option at 0 while they run;
// an end of the session meanwhile saves the option as the user set it.
struct SubDialogCase {
    WPARAM command;
    const char* caption;
};
void PrintTo(const SubDialogCase& c, std::ostream* os) {
    *os << c.caption;
}
class SessionEndInSubDialog : public AppSession,
                              public ::testing::WithParamInterface<SubDialogCase> {};

TEST_P(SessionEndInSubDialog, SavesTheAutoFocusOptionTheUserSet) {
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nClipStartup=500,0,1010100001\r\n");
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("an item"); })
        .Then([&] { desk.DoubleClickClient(Popup, 4, 4); })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            PostMessage(StackDialog, WM_COMMAND, GetParam().command, 0);
        })
        .Then([&] {
            ASSERT_NE(win16::testing::FindDialogByCaption(GetParam().caption), 0);
            EXPECT_EQ(Settings.autoFocus, 0); // copies in the sub-dialog keep the focus there
            desk.EndSession();
        });
    EXPECT_TRUE(desk.Run(WinMain).sessionEnded);
    std::string ini = ReadHomeFile("ZELVANES.INI");
    EXPECT_NE(ini.find("ClipStartup=500,0,1010100001"), std::string::npos) << ini;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SessionEndInSubDialog,
    ::testing::Values(SubDialogCase{IDC_EDIT_FIND,
                                    "Zelbrim Editor - (Ctrl+Enter to start new line)"},
                      SubDialogCase{IDC_APPEND, "Append selection to First item in stack"},
                      SubDialogCase{IDC_ABOUT, "About Zelbrim"}),
    [](const ::testing::TestParamInfo<SubDialogCase>& info) {
        return std::to_string(info.param.command);
    });

namespace {

// The program's boxes shown since the start.
std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : win16::testing::MessageBoxesShown())
        texts.push_back(box.text);
    return texts;
}

} // namespace

// A data directory in which no file can be made is said at the start, once, in a box that
// names it and on the standard error; not only by the save at the end.
TEST_F(AppSession, AnUnwritableDataDirectoryIsReportedOnceAtTheStart) {
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nClipDir=H:\\GONE\\\r\n");
    const std::string box = "File write error\nH:\\GONE\\\nNo such file or directory";
    Desktop& desk = Start();
    testing::internal::CaptureStderr();
    desk.Then([&] {
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
            EXPECT_NE(err.find("File write error: H:\\GONE\\: No such file or directory"),
                      std::string::npos)
                << err;
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_SETTINGS, 0);
            desk.DoubleClickClient(Popup, 4, 4);
        })
        .Then([&] {
            EXPECT_NE(StackDialog, 0);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
            desk.EndSession();
        });
    setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
    EXPECT_TRUE(desk.Run(WinMain).sessionEnded);
    // An empty stack has nothing to rescue: no file is made.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/state"));
}

// Closing the program keeps a stack that cannot be saved as well, after the box that says
// why.
TEST_F(AppSession, ClosingWithAStackThatCannotBeSavedKeepsItInARescueFile) {
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nClipDir=H:\\GONE\\\r\n");
    setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("closing text"); }).Then([&] {
        PostMessage(Popup, WM_CLOSE, 0, 0);
    });
    auto r = desk.Run(WinMain);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(BoxTexts().back(),
              "File write error\nH:\\GONE\\Zelbrim.dat\nNo such file or directory");
    std::ifstream in(home_ + "/state/zelbrim/Zelbrim.dat", std::ios::binary);
    std::stringstream rescued;
    rescued << in.rdbuf();
    EXPECT_EQ(rescued.str(), DataFileBytes({}, {"closing text"}));
}

// At the end of the session nobody answers a box: a save that fails is said on the
// standard error, and the stack goes to a rescue file in the state directory, under the
// first free name, in the data file's format.
struct UnsavableCase {
    const char* name;
    const char* clipDir; // the data directory, or a FIFO as C:\Zelbrim.dat when null
    const char* failure; // what the standard error says of the save
    bool stateHomeSet;   // XDG_STATE_HOME names the state directory, else ~/.local/state
};
void PrintTo(const UnsavableCase& c, std::ostream* os) {
    *os << c.name;
}
class SessionEndUnsaved : public AppSession, public ::testing::WithParamInterface<UnsavableCase> {};

TEST_P(SessionEndUnsaved, ReportsOnStderrAndKeepsTheStackInARescueFile) {
    const UnsavableCase& k = GetParam();
    std::string state = k.stateHomeSet ? home_ + "/state" : home_ + "/.local/state";
    if (k.stateHomeSet)
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    std::string rescueDir = state + "/zelbrim";
    std::filesystem::create_directories(rescueDir);
    // A rescue of an earlier end is never replaced.
    std::ofstream(rescueDir + "/Zelbrim.dat") << "an earlier rescue";
    if (k.clipDir) {
        WriteHomeFile("ZELVANES.INI", std::string("[Zelbrim]\r\nClipDir=") + k.clipDir + "\r\n");
    } else {
        std::filesystem::create_directories(home_ + "/data/zelvanes");
        ASSERT_EQ(mkfifo(HomePath("Zelbrim.dat").c_str(), 0600), 0);
    }
    Desktop& desk = Start();
    size_t boxes = 0;
    desk.Then([&] { desk.SetClipboard("first"); })
        .Then([&] { desk.SetClipboard("second"); })
        .Then([&] {
            boxes = win16::testing::MessageBoxesShown().size();
            testing::internal::CaptureStderr();
            desk.EndSession();
        });
    EXPECT_TRUE(desk.Run(WinMain).sessionEnded);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(win16::testing::MessageBoxesShown().size(), boxes) << "no box at the end";
    EXPECT_NE(err.find(k.failure), std::string::npos) << err;
    std::string dos = k.stateHomeSet ? "H:\\state\\zelbrim\\Zelbrim1.dat"
                                     : "H:\\.local\\state\\zelbrim\\Zelbrim1.dat";
    EXPECT_NE(err.find("the stack that could not be saved is kept in " + dos), std::string::npos)
        << err;
    std::ifstream in(rescueDir + "/Zelbrim1.dat", std::ios::binary);
    std::stringstream rescued;
    rescued << in.rdbuf();
    EXPECT_EQ(rescued.str(), DataFileBytes({}, {"second", "first"}));
    std::ifstream earlier(rescueDir + "/Zelbrim.dat");
    std::stringstream kept;
    kept << earlier.rdbuf();
    EXPECT_EQ(kept.str(), "an earlier rescue");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SessionEndUnsaved,
    ::testing::Values(
        UnsavableCase{"MissingDirectory", "H:\\GONE\\",
                      "File write error: H:\\GONE\\Zelbrim.dat: No such file or directory", false},
        UnsavableCase{"FifoAsDataFile", nullptr, "File write error: C:\\Zelbrim.dat: ", true}),
    [](const ::testing::TestParamInfo<UnsavableCase>& info) { return info.param.name; });
