// The editor against the most its edit box holds: a paste that does not fit and a result
// that does not fit are refused with a beep, never cut.
#include "editor_session.h"

#include "gdi/screenshot.h"

#include <filesystem>

using win16::testing::Desktop;
using win16::testing::kAlt;
using win16::testing::kCtrl;

namespace {

// The number `rows` times, with `between` between them: a column as a spreadsheet copies
// it ("\r\n"), or a sum.
std::string Repeated(int rows, const std::string& number, const std::string& between) {
    std::string text;
    for (int i = 0; i < rows; ++i)
        text += (i ? between : "") + number;
    return text;
}

} // namespace

// 12000 rows were cut in the middle of a number at 65535 bytes and summed wrong, unseen.
TEST_F(EditorSession, APastedColumnLargerThanTheEditBoxIsRefusedWithABeep) {
    std::string tooLarge = Repeated(12000, "1234", "\r\n");
    std::string fits = Repeated(10000, "1234", "\r\n");
    ASSERT_GT(tooLarge.size(), 65535u);
    ASSERT_LT(fits.size(), 65534u);
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("first"); });
    ThenOpenEditorOn(desk, 0);
    desk.Then([&] {
            desk.SetClipboard(tooLarge); // too large for the stack, still there to paste
            desk.Key('A', kCtrl);
            desk.Key('V', kCtrl);
        })
        .Then([&] {
            EXPECT_TRUE(EditText() == "first") << EditText().size() << " bytes";
            EXPECT_EQ(EditSelection(), std::make_pair(0, 5));
            EXPECT_EQ(desk.Beeps(), std::vector<UINT>{0});
            EXPECT_TRUE(win16::SaveWindowPng(Editor(), dir + "/editor_refused_paste.png"));
            desk.SetClipboard(fits);
            desk.Key('V', kCtrl);
            desk.Key('M', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(EditText().size(), fits.size()) << "a column that fits goes in whole";
            SetFocus(EditBox());
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            std::string text = EditText();
            EXPECT_TRUE(text == Repeated(10000, "1234", "+") + "= 12340000")
                << text.substr(text.size() - 20);
            EXPECT_EQ(desk.Beeps().size(), 1u);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The text and its result past the box were cut ("...+1= 32"), and the caret's 16-bit
// position wrapped, selecting nearly all the text for the next key to replace.
TEST_F(EditorSession, AResultThatDoesNotFitTheEditBoxIsRefusedWithABeep) {
    struct Case {
        int ones;
        bool fits;
    };
    // 65533 bytes and "= 32767" pass the box; 65527 bytes and "= 32764" fill it exactly.
    for (Case c : {Case{32767, false}, Case{32764, true}}) {
        SCOPED_TRACE(c.ones);
        std::string sum = Repeated(c.ones, "1", "+");
        std::string result = sum + "= " + std::to_string(c.ones);
        Desktop& desk = Start();
        desk.Then([&] { desk.SetClipboard("first"); });
        ThenOpenEditorOn(desk, 0);
        desk.Then([&] {
                desk.SetClipboard(sum);
                desk.Key('A', kCtrl);
                desk.Key('V', kCtrl);
                CheckDlgButton(Editor(), IDC_MATH, 1);
                SendMessage(Editor(), WM_COMMAND, IDC_MATH, 0);
            })
            .Then([&] {
                ASSERT_EQ(EditText().size(), sum.size());
                SetFocus(EditBox());
                desk.Key(VK_RETURN);
            })
            .Then([&] {
                const std::string& shown = c.fits ? result : sum;
                std::string text = EditText();
                EXPECT_TRUE(text == shown)
                    << text.size() << " bytes, ending " << text.substr(text.size() - 12);
                int end = static_cast<int>(shown.size());
                EXPECT_EQ(EditSelection(), std::make_pair(end, end)) << "the caret at the end";
                EXPECT_EQ(desk.Beeps().size(), c.fits ? 0u : 1u);
                EXPECT_EQ(GetFocus(), EditBox());
            });
        EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    }
}
