// The editor through its window: opening on a stack item, adding text to the clipboard,
// calculating with the warning answered both ways, and the math option kept across runs.
#include "editor_session.h"

#include "app/popup.h"
#include "gdi/screenshot.h"
#include "kernel/memory_faults.h"
#include "store/settings.h"

#include <filesystem>

using win16::testing::AnswerMessageBox;
using win16::testing::Desktop;
using win16::testing::kAlt;
using win16::testing::kCtrl;
using win16::testing::KeepMessageBoxesOpen;
using win16::testing::kShift;
using win16::testing::MessageBoxesShown;
using win16::testing::OpenMessageBox;

TEST_F(EditorSession, MathOffAddsTheSelectionOrAllTheTextAndCloses) {
    Desktop& desk = Start();
    desk.Then([&] {
        desk.SetClipboard("older");
        desk.SetClipboard("abcdef");
    });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            EXPECT_EQ(EditText(), "abcdef");
            EXPECT_EQ(ItemText(IDOK), "Add to &Clipbrd");
            EXPECT_FALSE(IsDlgButtonChecked(Editor(), IDC_MATH));
            EXPECT_TRUE(Enabled(IDC_FIND));
            EXPECT_FALSE(Enabled(IDC_FIND_NEXT));
            EXPECT_EQ(GetFocus(), EditBox());
            // Select "abc" as a user does, then Enter works the default button.
            desk.Key(VK_HOME);
            for (int i = 0; i < 3; ++i)
                desk.Key(VK_RIGHT, kShift);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(Editor(), 0) << "the editor closed";
            EXPECT_EQ(desk.Clipboard(), "abc");
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"abc", "abcdef", "older"}));
        });
    ThenOpenEditorOn(desk, 2);
    desk.Then([&] {
            EXPECT_EQ(EditText(), "older");
            desk.Key(VK_END);
            desk.Type(" text");
            desk.Key(VK_RETURN, kCtrl); // a new line, the editor stays
            desk.Type("more");
        })
        .Then([&] {
            ASSERT_NE(Editor(), 0);
            EXPECT_EQ(EditText(), "older text\r\nmore");
            desk.Key('C', kAlt); // "Add to &Clipbrd", nothing selected: all of it
        })
        .Then([&] {
            EXPECT_EQ(Editor(), 0);
            EXPECT_EQ(desk.Clipboard(), "older text\r\nmore");
            EXPECT_EQ(StackTexts().front(), "older text\r\nmore");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, MathOnCalculatesInPlaceAndCancelAddsNothing) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("25.25+35-80"); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] { desk.Key('M', kAlt); })
        .Then([&] {
            EXPECT_TRUE(IsDlgButtonChecked(Editor(), IDC_MATH));
            EXPECT_EQ(ItemText(IDOK), "&Calculate");
            EXPECT_FALSE(Enabled(IDC_FIND));
            EXPECT_FALSE(Enabled(IDC_FIND_NEXT));
            SetFocus(EditBox());
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            ASSERT_NE(Editor(), 0) << "the editor stays open";
            EXPECT_EQ(EditText(), "25.25+35-80= -19.75");
            EXPECT_EQ(EditSelection(), std::make_pair(19, 19)) << "the caret at the end";
            EXPECT_EQ(GetFocus(), EditBox());
            // A second calculation on the same text works the result out anew.
            desk.Type("+0.75");
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(EditText(), "25.25+35-80=-19.75+0.75= -19.00");
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_EQ(Editor(), 0);
            EXPECT_EQ(desk.Clipboard(), "25.25+35-80") << "Cancel puts nothing on the clipboard";
            EXPECT_EQ(Settings.mathOption, 1);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, TheWarningGoesOnWithOkAndStopsWithCancel) {
    Desktop& desk = Start();
    KeepMessageBoxesOpen(true);
    desk.Then([&] { desk.SetClipboard("99999*99999"); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            CheckDlgButton(Editor(), IDC_MATH, 1);
            SendMessage(Editor(), WM_COMMAND, IDC_MATH, 0);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            auto box = OpenMessageBox();
            ASSERT_NE(box.hwnd, 0);
            EXPECT_EQ(box.text, "Intermediate result too large");
            EXPECT_EQ(box.caption, "Math error");
            EXPECT_EQ(box.style, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
            EXPECT_EQ(box.owner, Editor());
            EXPECT_EQ(EditText(), "99999*99999") << "the cleaned text is shown first";
            AnswerMessageBox(IDCANCEL);
        })
        .Then([&] {
            EXPECT_EQ(EditText(), "99999*99999");
            EXPECT_EQ(desk.Beeps(), std::vector<UINT>{0});
            EXPECT_EQ(SelectedText(), "9");
            EXPECT_EQ(EditSelection().first, 6) << "the second number's first character";
            desk.Key(VK_RETURN);
        })
        .Then([&] { AnswerMessageBox(IDOK); })
        .Then([&] {
            EXPECT_EQ(EditText(), "99999*99999= 1409865409");
            EXPECT_EQ(desk.Beeps().size(), 1u);
            EXPECT_EQ(MessageBoxesShown().size(), 2u);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, ATextLongerThanTheOldWorkBufferKeepsItsTail) {
    // 20000 characters: the work buffer follows the text, so the calculation sees all of
    // it and the edit box keeps all of it.
    std::string column;
    for (int i = 0; i < 4000; ++i)
        column += "1\r\n2\r\n";
    column.resize(column.size() - 2);
    ASSERT_GT(column.size(), 16000u);
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("first"); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            desk.SetClipboard(column); // too large for the stack, still there to paste
            desk.Key('A', kCtrl);
            desk.Key('V', kCtrl);
            desk.Key('M', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(EditText().size(), column.size());
            EXPECT_TRUE(IsDlgButtonChecked(Editor(), IDC_MATH));
            SetFocus(EditBox());
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            ASSERT_NE(Editor(), 0);
            std::string text = EditText();
            std::string expected;
            for (int i = 0; i < 4000; ++i)
                expected += "1+2+";
            expected.pop_back();
            expected += "= 12000";
            EXPECT_EQ(text.size(), expected.size());
            EXPECT_TRUE(text == expected) << text.substr(text.size() - 40);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, AnAddedTextLargerThanTheCaptureTakesStaysOnTheClipboardOnly) {
    std::string large(5000, 'x');
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("item"); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            SetDlgItemText(Editor(), IDC_EDITOR_TEXT, large.c_str());
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(Editor(), 0);
            EXPECT_TRUE(desk.Clipboard() == large) << desk.Clipboard().substr(0, 40);
            EXPECT_EQ(StackTexts(), std::vector<std::string>{"item"});
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, TheMathOptionSurvivesARestart) {
    {
        Desktop& desk = Start();
        desk.Then([&] { desk.SetClipboard("1+1"); });
        ThenOpenEditorOn(desk, 0);
        desk.Then([&] { desk.Key('M', kAlt); }).Then([&] { desk.Key(VK_ESCAPE); }).Then([&] {
            PostMessage(Popup, WM_CLOSE, 0, 0);
        });
        EXPECT_TRUE(desk.Run(WinMain).returned);
    }
    std::string ini = ReadHomeFile("ZELVANES.INI");
    size_t options = ini.find("ClipStartup=500,0,");
    ASSERT_NE(options, std::string::npos) << ini;
    EXPECT_EQ(ini.substr(options + 18 + 8, 1), "1") << "the math option: " << ini;
    Settings = SettingsRecord{};
    Desktop& desk = Start();
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
        EXPECT_EQ(EditText(), "1+1");
        EXPECT_TRUE(IsDlgButtonChecked(Editor(), IDC_MATH));
        EXPECT_EQ(ItemText(IDOK), "&Calculate");
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(EditorSession, ScreenshotsWithMathOffAndOnAt96And192Dpi) {
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    int widths[2] = {};
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        win16::testing::DesktopOptions options;
        options.dpi = dpi;
        options.width = dpi == 96 ? 800 : 1600;
        options.height = dpi == 96 ? 600 : 1200;
        Settings = SettingsRecord{};
        Desktop& desk = Start(options);
        desk.Then([&] { desk.SetClipboard("Prices:\r\n25.25\r\n35\r\n-80"); });
        ThenOpenEditorOn(desk, 0);
        desk.Then([&] {
                RECT r;
                GetWindowRect(Editor(), &r);
                widths[dpi == 192] = r.right - r.left;
                std::string name = dir + "/editor_" + std::to_string(dpi);
                EXPECT_TRUE(win16::SaveWindowPng(Editor(), name + "_math_off.png"));
                desk.Key('M', kAlt);
            })
            .Then([&] {
                SetFocus(EditBox());
                desk.Key(VK_RETURN);
            })
            .Then([&] {
                EXPECT_EQ(EditText(), "+25.25+35-80= -19.75");
                EXPECT_TRUE(win16::SaveWindowPng(Editor(), dir + "/editor_" + std::to_string(dpi) +
                                                               "_math_on.png"));
            });
        EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    }
    // Dialog units follow the screen's resolution.
    // (Within a tenth: the letters as drawn, which give the unit, do not scale exactly.)
    EXPECT_NEAR(widths[1], 2 * widths[0], 2 * widths[0] / 10);
}

TEST_F(EditorSession, WithoutMemoryForTheWorkBufferTheTextStaysAsItWas) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("1 + 1"); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            desk.Key('M', kAlt);
            SetFocus(EditBox());
        })
        .Then([&] {
            win16::FailAllocations(1, 2); // the block and its retry after a compaction
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            win16::ResetMemoryFaults();
            auto shown = MessageBoxesShown();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().text, "Low Memory ???");
            EXPECT_EQ(shown.back().owner, Editor());
            EXPECT_EQ(EditText(), "1 + 1");
            EXPECT_TRUE(desk.Beeps().empty());
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
