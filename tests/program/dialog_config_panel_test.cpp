// The stack dialog's configuration panel and saved list, driven as the user does: the
// popup opens the dialog, clicks and keys act on it, and the popup carries out what the
// panel asks for.
#include "dialog_session.h"

#include "dialogs/config_panel.h"
#include "gdi/screenshot.h"
#include "kernel/memory_faults.h"
#include "stack/stack_store.h"
#include "user/window_internal.h"

#include <functional>

using win16::testing::Desktop;
using win16::testing::kAlt;
using win16::testing::kShift;

namespace {

class PanelSession : public DialogSession {
  protected:
    // The settings file as the user left it: the view digit and the options given.
    void Ini(int view, const std::string& sizes = "4000,200,2", bool useDataFile = true) {
        std::string options = "1" + std::to_string(view) + (useDataFile ? "1" : "0") + "0100001";
        WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nClipDir=\r\nSizes=" + sizes +
                                          "\r\nClipStartup=500,-1," + options + "\r\n");
    }
    std::string IniText() const { return ReadHomeFile("ZELVANES.INI"); }
    bool IniHas(const std::string& line) const {
        return IniText().find(line + "\r\n") != std::string::npos;
    }
    Lines DataRecords() const { return Records(ReadHomeFile("Zelbrim.dat")); }

    static bool Enabled(int id) { return IsWindowEnabled(Item(id)); }
    static std::string Text(int id) { return win16::testing::TextOf(Item(id)); }
    static Lines LinesOf(int id) { return ListBoxLines(Item(id)); }

    void ClickLine(int id, int line) {
        RECT r{};
        SendMessage(Item(id), LB_GETITEMRECT, WPARAM(line), reinterpret_cast<LPARAM>(&r));
        desk_->ClickClient(Item(id), r.left + 4, (r.top + r.bottom) / 2);
    }
    // A label's mnemonic selects its field's text; what is typed replaces it.
    void Fill(char label, const std::string& text) {
        desk_->Key(UINT(label), kAlt);
        if (text.empty())
            desk_->Key(VK_DELETE);
        else
            desk_->Type(text);
    }
    void Menu(char menu, char item) {
        desk_->Key(UINT(menu), kAlt);
        desk_->Key(UINT(item));
    }
};

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

} // namespace

TEST_F(PanelSession, ThePanelFollowsTheViewAndTheDataFileOption) {
    Ini(1);
    WriteHomeFile("Zelbrim.dat", DataFileBytes({"kept"}, {"on the stack"}));
    Desktop& desk = Start();
    struct View {
        std::function<void()> reach;
        int8_t view;
        bool savedList, fields;
    };
    std::vector<View> views = {
        {[&] { OpenByDoubleClick(); }, 1, false, false},
        {[&] { Menu('F', 'T'); }, 2, false, false}, // "&Teeny dialog box" from teeny: small
        {[&] { desk.Key('W', kAlt); }, 3, true, false},
        {[&] { desk.Key('G', kAlt); }, 13, true, true},
    };
    for (const View& v : views) {
        desk.Then(v.reach).Then([&, v] {
            ASSERT_NE(StackDialog, 0);
            ASSERT_EQ(ViewMode, v.view);
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST), Lines{"kept  +4"});
            EXPECT_EQ(Enabled(IDC_SAVED_LIST), v.savedList) << int(v.view);
            for (int id : {IDC_MAX_BYTES, IDC_MAX_ITEMS, IDC_DATA_DIR})
                EXPECT_EQ(Enabled(id), v.fields) << int(v.view) << " " << id;
            // Reached by their mnemonics in every view, so always enabled.
            for (int id : {IDC_SAVE_TO_LIST, IDC_SAVED_COPY, IDC_SAVED_DELETE, IDC_SAVED_COPY_ALL,
                           IDC_USE_DATA_FILE, IDC_SAVE_CONFIGURATION, IDC_AUTO_CLOSE,
                           IDC_OPEN_AT_STARTUP, IDC_COPY_SAVED_AT_STARTUP, IDC_AVOID_DESKTOPS})
                EXPECT_TRUE(Enabled(id)) << int(v.view) << " " << id;
            EXPECT_EQ(Text(IDC_DATA_DIR), "C:\\");
            EXPECT_EQ(Text(IDC_MAX_BYTES), "4000");
            EXPECT_EQ(Text(IDC_MAX_ITEMS), "200");
            EXPECT_TRUE(IsDlgButtonChecked(StackDialog, IDC_USE_DATA_FILE));
            EXPECT_TRUE(IsDlgButtonChecked(StackDialog, IDC_AVOID_DESKTOPS));
            EXPECT_FALSE(IsDlgButtonChecked(StackDialog, IDC_AUTO_CLOSE));
            EXPECT_FALSE(IsDlgButtonChecked(StackDialog, IDC_OPEN_AT_STARTUP));
            EXPECT_FALSE(IsDlgButtonChecked(StackDialog, IDC_COPY_SAVED_AT_STARTUP));
        });
    }
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, WithoutTheDataFileTheSavedListIsEmptyAndItsButtonsAreOff) {
    Ini(3, "4000,200,3", false);
    WriteHomeFile("Zelbrim.dat", DataFileBytes({"kept", "also kept"}, {}));
    Desktop& desk = Start();
    desk.Then([&] { OpenByDoubleClick(); }).Then([&] {
        ASSERT_NE(StackDialog, 0);
        EXPECT_EQ(LinesOf(IDC_SAVED_LIST), Lines{});
        EXPECT_EQ(Text(IDC_SAVED_STATUS), "0/2");
        for (int id : {IDC_SAVE_TO_LIST, IDC_SAVED_LIST, IDC_SAVED_COPY, IDC_SAVED_DELETE,
                       IDC_SAVED_COPY_ALL})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(IsDlgButtonChecked(StackDialog, IDC_USE_DATA_FILE));
        EXPECT_TRUE(Enabled(IDC_USE_DATA_FILE));
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, TheStatusSumsTheSavedItemsAndCountsThem) {
    Ini(3, "4000,200,6");
    WriteHomeFile("Zelbrim.dat", DataFileBytes({Repeat('a', 10), Repeat('b', 20), Repeat('c', 30),
                                                Repeat('d', 40), Repeat('e', 100)},
                                               {}));
    Desktop& desk = Start();
    size_t beeps = 0;
    HWND dialog = 0;
    desk.Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(Text(IDC_SAVED_STATUS), "200/5");
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST),
                      (Lines{Repeat('a', 10) + "  +10", Repeat('b', 20) + "  +20",
                             Repeat('c', 25) + "...  +30", Repeat('d', 25) + "...  +40",
                             Repeat('e', 25) + "...  +100"}));
            // An empty stack has no line to save: "Save to >" only beeps.
            EXPECT_EQ(LinesOf(IDC_STACK_LIST), Lines{});
            beeps = desk.Beeps().size();
            dialog = StackDialog;
            ClickControl(IDC_SAVE_TO_LIST);
        })
        .Then([&] {
            EXPECT_EQ(desk.Beeps().size(), beeps + 1);
            EXPECT_EQ(StackDialog, dialog);
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST).size(), 5u);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The limits go through the rebuild: the dialog reopens (in its base view) under them and
// the settings file holds them. A field without a number keeps the limit in force.
TEST_F(PanelSession, SaveConfigurationClampsTheLimitsAndKeepsAFieldWithoutANumber) {
    Ini(3);
    Desktop& desk = Start();
    struct Case {
        std::string bytes, items;
        uint16_t maxBytes;
        int16_t maxItems;
        size_t stackLeft;
    };
    std::vector<Case> cases = {
        {"100", "50", 128, 50, 5},       {"", "4OO", 128, 50, 5},     {"0", "0", 128, 2, 2},
        {"40000", "500", 32000, 400, 2}, {"4OOO", "", 32000, 400, 2}, {"70000", " 7 ", 32000, 7, 2},
    };
    for (const char* t : {"one", "two", "three", "four", "five"})
        desk.Then([&desk, t] { desk.SetClipboard(t); });
    desk.Then([&] { OpenByDoubleClick(); });
    for (const Case& c : cases) {
        desk.Then([&] { desk.Key('G', kAlt); })
            .Then([&, c] {
                ASSERT_EQ(ViewMode, 13);
                Fill('Z', c.bytes);
                Fill('X', c.items);
            })
            .Then([&] { desk.Key('N', kAlt); })
            .Then([&, c] {
                std::string what = "\"" + c.bytes + "\", \"" + c.items + "\"";
                ASSERT_NE(StackDialog, 0) << what;
                EXPECT_EQ(ViewMode, 3) << what;
                EXPECT_EQ(Settings.maxItemBytes, c.maxBytes) << what;
                EXPECT_EQ(Settings.maxStackItems, c.maxItems) << what;
                EXPECT_EQ(StackCapacity, uint16_t(c.maxItems)) << what;
                EXPECT_EQ(Text(IDC_MAX_BYTES), std::to_string(c.maxBytes)) << what;
                EXPECT_EQ(Text(IDC_MAX_ITEMS), std::to_string(c.maxItems)) << what;
                EXPECT_TRUE(IniHas("Sizes=" + std::to_string(c.maxBytes) + "," +
                                   std::to_string(c.maxItems) + ",2"))
                    << what << "\n"
                    << IniText();
                EXPECT_EQ(StackTexts().size(), c.stackLeft) << what;
            });
    }
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, SaveConfigurationTakesTheOptionsAndTheDirectory) {
    Ini(3);
    std::filesystem::create_directories(home_ + "/clips");
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("moves along"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] { desk.Key('G', kAlt); })
        .Then([&] {
            ASSERT_EQ(ViewMode, 13);
            for (int id : {IDC_AUTO_CLOSE, IDC_OPEN_AT_STARTUP, IDC_COPY_SAVED_AT_STARTUP,
                           IDC_AVOID_DESKTOPS, IDC_AUTO_FOCUS})
                ClickControl(id);
            ClickControl(IDC_DATA_DIR);
            desk.Key(VK_HOME);
            desk.Key(VK_END, kShift);
            desk.Type("h:\\clips");
        })
        .Then([&] {
            EXPECT_EQ(Text(IDC_DATA_DIR), "H:\\CLIPS");
            desk.Key('N', kAlt);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_STREQ(DataDir, "H:\\CLIPS\\");
            EXPECT_EQ(Settings.autoClose, 1);
            EXPECT_EQ(Settings.autoFocus, 0);
            EXPECT_EQ(Settings.openDialogAtStartup, 1);
            EXPECT_EQ(Settings.copySavedAtStartup, 1);
            EXPECT_EQ(Settings.avoidVirtualDesktops, 0);
            EXPECT_TRUE(IniHas("ClipDir=H:\\CLIPS\\")) << IniText();
            EXPECT_TRUE(IniHas("ClipStartup=500,0,1311001100")) << IniText();
            EXPECT_TRUE(std::filesystem::exists(home_ + "/clips/Zelbrim.dat"));
            EXPECT_EQ(StackTexts(), Lines{"moves along"});
            // The field takes 59 characters; so many would not fit the directory with
            // its backslash, so the directory in force stays.
            desk.Key('G', kAlt);
        })
        .Then([&] {
            ClickControl(IDC_DATA_DIR);
            desk.Key(VK_HOME);
            desk.Key(VK_END, kShift);
            desk.Type("H:\\" + Repeat('X', 70));
        })
        .Then([&] {
            EXPECT_EQ(Text(IDC_DATA_DIR).size(), 59u);
            desk.Key('N', kAlt);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_STREQ(DataDir, "H:\\CLIPS\\");
            EXPECT_TRUE(IniHas("ClipDir=H:\\CLIPS\\")) << IniText();
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, SavedListButtonsEndWithTheirResultsAndThePopupCarriesThemOut) {
    Ini(3, "4000,200,3");
    WriteHomeFile("Zelbrim.dat", DataFileBytes({"x saved", "y saved"}, {"alpha", "beta", "gamma"}));
    Desktop& desk = Start();
    size_t beeps = 0;
    HWND dialog = 0;
    std::vector<std::pair<std::string, bool>> statusTexts; // and whether the dialog was open
    static std::function<void(LPCSTR)> onStatus;
    static WNDPROCFN statusProc;
    desk.Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(Text(IDC_SAVED_STATUS), "14/2");
            // Nothing selected in the saved list: Copy and Del only beep.
            beeps = desk.Beeps().size();
            dialog = StackDialog;
            ClickControl(IDC_SAVED_COPY);
            ClickControl(IDC_SAVED_DELETE);
        })
        .Then([&] {
            EXPECT_EQ(desk.Beeps().size(), beeps + 2);
            EXPECT_EQ(StackDialog, dialog);
            ClickLine(IDC_STACK_LIST, 1); // beta
            ClickControl(IDC_SAVE_TO_LIST);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST), (Lines{"beta  +4", "x saved  +7", "y saved  +7"}));
            EXPECT_EQ(Text(IDC_SAVED_STATUS), "18/3");
            EXPECT_EQ(DataRecords(),
                      (Lines{"s:beta", "s:x saved", "s:y saved", "c:alpha", "c:beta", "c:gamma"}));
            EXPECT_TRUE(IniHas("Sizes=4000,200,4")) << IniText();
            EXPECT_EQ(StackTexts(), (Lines{"alpha", "beta", "gamma"}));
            ClickLine(IDC_SAVED_LIST, 2);
            ClickControl(IDC_SAVED_COPY);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(StackTexts(), (Lines{"y saved", "alpha", "beta", "gamma"}));
            EXPECT_EQ(desk.Clipboard(), "y saved");
            EXPECT_EQ(LinesOf(IDC_STACK_LIST).at(0), "y saved  +7");
            ClickControl(IDC_SAVED_COPY_ALL);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(StackTexts(), (Lines{"beta", "x saved", "y saved", "alpha", "gamma"}));
            EXPECT_EQ(desk.Clipboard(), "beta");
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST).size(), 3u);
            // Del while the tables cannot be locked: "Low Memory ???", a beep, no change.
            beeps = desk.Beeps().size();
            dialog = StackDialog;
            win16::FailLocksOf(StackTableHandle);
            ClickLine(IDC_SAVED_LIST, 1);
            ClickControl(IDC_SAVED_DELETE);
        })
        .Then([&] {
            win16::ResetMemoryFaults();
            EXPECT_EQ(StackDialog, dialog);
            EXPECT_EQ(desk.Beeps().size(), beeps + 1);
            ASSERT_FALSE(win16::testing::MessageBoxesShown().empty());
            EXPECT_EQ(win16::testing::MessageBoxesShown().back().text, "Low Memory ???");
            EXPECT_EQ(Text(IDC_SAVED_STATUS), "18/3");
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST).size(), 3u);
            EXPECT_EQ(DeletedSavedCount, 0);
            // Watch the status: Del clears it before the dialog ends.
            dialog = StackDialog;
            onStatus = [&](LPCSTR text) {
                statusTexts.emplace_back(text, IsWindow(dialog) && StackDialog == dialog);
            };
            statusProc = win16::user::SetWindowProc(
                Item(IDC_SAVED_STATUS), [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                    if (m == WM_SETTEXT)
                        onStatus(reinterpret_cast<LPCSTR>(l));
                    return CallWindowProc(statusProc, h, m, w, l);
                });
            ClickLine(IDC_SAVED_LIST, 1); // x saved
            ClickControl(IDC_SAVED_DELETE);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(statusTexts, (std::vector<std::pair<std::string, bool>>{{"", true}}));
            EXPECT_EQ(LinesOf(IDC_SAVED_LIST), (Lines{"beta  +4", "y saved  +7"}));
            EXPECT_EQ(Text(IDC_SAVED_STATUS), "11/2");
            EXPECT_EQ(DataRecords(), (Lines{"s:beta", "s:y saved", "c:beta", "c:x saved",
                                            "c:y saved", "c:alpha", "c:gamma"}));
            EXPECT_TRUE(IniHas("Sizes=4000,200,3")) << IniText();
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Alt+I (use the data file) and Alt+N (save) act in every view of the full dialog,
// although the panel lies below the part that is shown.
TEST_F(PanelSession, AltIAndAltNActInEveryView) {
    Ini(1);
    Desktop& desk = Start();
    struct View {
        std::function<void()> reach;
        int8_t view, after;
    };
    std::vector<View> views = {
        {[&] { OpenByDoubleClick(); }, 1, 1},
        {[&] { Menu('F', 'T'); }, 2, 2},
        {[&] { desk.Key('W', kAlt); }, 3, 3},
        {[&] { desk.Key('G', kAlt); }, 13, 3},
    };
    uint8_t use = 1;
    for (const View& v : views) {
        desk.Then(v.reach)
            .Then([&, v] {
                ASSERT_EQ(ViewMode, v.view);
                desk.Key('I', kAlt);
            })
            .Then([&, v] {
                EXPECT_EQ(IsDlgButtonChecked(StackDialog, IDC_USE_DATA_FILE), UINT(!use))
                    << int(v.view);
                use = !use;
                desk.Key('N', kAlt);
            })
            .Then([&, v] {
                ASSERT_NE(StackDialog, 0);
                EXPECT_EQ(ViewMode, v.after);
                EXPECT_EQ(Settings.useDataFile, use) << int(v.view);
                EXPECT_EQ(IniText().find("ClipStartup=500,0,1" + std::to_string(v.after) +
                                         std::to_string(use)),
                          IniText().find("ClipStartup="))
                    << IniText();
            });
    }
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, OnWindows31TheTimerRunsExactlyWhileAvoidingVirtualDesktops) {
    Ini(3);
    Desktop& desk = Start();
    auto toggleAndSave = [&] {
        desk.Then([&] { desk.Key('G', kAlt); }).Then([&] {
            ClickControl(IDC_AVOID_DESKTOPS);
            desk.Key('N', kAlt);
        });
    };
    desk.Then([&] {
        EXPECT_GT(TimerState, 0);
        OpenByDoubleClick();
    });
    toggleAndSave();
    desk.Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(Settings.avoidVirtualDesktops, 0);
            EXPECT_EQ(TimerState, 0);
            ShowWindow(Popup, SW_HIDE); // another program hides it
        })
        .ThenAdvance(30000)
        .Then([&] { EXPECT_FALSE(IsWindowVisible(Popup)); });
    toggleAndSave();
    desk.Then([&] {
            EXPECT_EQ(Settings.avoidVirtualDesktops, 1);
            EXPECT_GT(TimerState, 0);
        })
        .ThenAdvance(30000)
        .Then([&] { EXPECT_TRUE(IsWindowVisible(Popup)); });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, OnWindows30KeepOnTopKeepsTheTimerRunning) {
    Ini(3);
    win16::testing::DesktopOptions options;
    options.windowsMinor = 0;
    Desktop& desk = Start(options);
    desk.Then([&] { OpenByDoubleClick(); })
        .Then([&] { desk.Key('G', kAlt); })
        .Then([&] {
            ClickControl(IDC_AVOID_DESKTOPS);
            desk.Key('N', kAlt);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(Settings.avoidVirtualDesktops, 0);
            EXPECT_EQ(Settings.keepOnTop, 1);
            EXPECT_GT(TimerState, 0);
            Menu('F', 'K'); // keep on top off
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(Settings.keepOnTop, 0);
            EXPECT_EQ(TimerState, 0);
            Menu('F', 'K');
        })
        .Then([&] {
            EXPECT_EQ(Settings.keepOnTop, 1);
            EXPECT_GT(TimerState, 0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(PanelSession, ScreenshotOfTheConfigurationView) {
    Ini(3, "4000,200,4");
    WriteHomeFile("Zelbrim.dat",
                  DataFileBytes({"Dear Sir or Madam, thank you for your letter", "kept", "42"},
                                {"newest text", "an older text on the stack"}));
    Desktop& desk = Start();
    desk.Then([&] { OpenByDoubleClick(); }).Then([&] { desk.Key('G', kAlt); }).Then([&] {
        ASSERT_EQ(ViewMode, 13);
        EXPECT_TRUE(win16::SaveScreenPng(std::string(ZELBRIM_BINARY_DIR) + "/config_panel.png"));
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// With the data file switched off nothing is written that the rebuild could load again:
// the stack goes through it in memory, within the new limits.
TEST_F(PanelSession, SwitchingTheDataFileOffKeepsTheStackWithinTheNewLimits) {
    Ini(3);
    Prepare({"from the last run"});
    std::string longText = Repeat('L', 200);
    Desktop& desk = Start();
    for (const std::string& t : {std::string("pushed now"), longText, std::string("newest")})
        desk.Then([&desk, t] { desk.SetClipboard(t); });
    desk.Then([&] { OpenByDoubleClick(); })
        .Then([&] { desk.Key('G', kAlt); })
        .Then([&] {
            ASSERT_EQ(ViewMode, 13);
            ASSERT_EQ(StackTexts(), (Lines{"newest", longText, "pushed now", "from the last run"}));
            ClickControl(IDC_USE_DATA_FILE);
            Fill('Z', "128");
            Fill('X', "3");
        })
        .Then([&] { desk.Key('N', kAlt); })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(Settings.useDataFile, 0);
            EXPECT_EQ(StackCapacity, 3);
            EXPECT_EQ(StackTexts(), (Lines{"newest", Repeat('L', 128), "pushed now"}));
            EXPECT_EQ(TotalBytes, 6u + 128u + 10u);
            EXPECT_EQ(ListLines().size(), 3u);
            // Nothing was written: the file keeps what the last run left.
            EXPECT_EQ(DataRecords(), Lines{"c:from the last run"});
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
