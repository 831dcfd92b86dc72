// Every view of the stack dialog drawn on the headless desktop and saved as PNG files to
// look at, at 96, 120, 144 and 192 DPI, into the build's screenshots folder.
#include "dialog_session.h"

#include "gdi/screenshot.h"

#include <filesystem>

using win16::testing::Desktop;
using win16::testing::DesktopOptions;
using win16::testing::ForeignId;
using win16::testing::kAlt;

class DialogScreenshots : public DialogSession, public testing::WithParamInterface<int> {};

TEST_P(DialogScreenshots, EveryView) {
    const int dpi = GetParam();
    // Among short copies, a long letter and the largest copy taken: the widest lines.
    auto letter = [](std::string text, size_t n) {
        while (text.size() < n)
            text += " and the rest of the letter follows in the same plain words";
        return text.substr(0, n);
    };
    Lines saved = {"a saved address", "kept for later use, a longer one",
                   letter("Please find the minutes of the meeting", 4000)};
    WriteHomeFile("Zelbrim.dat",
                  DataFileBytes(saved,
                                {"Dear Sir or Madam,",
                                 letter("The quick brown fox jumps over the lazy dog", 31999),
                                 letter("Please find the minutes of the meeting", 4000),
                                 "int main(void) { return 0; }",
                                 "https://example.org/a/long/path/to/something", "42",
                                 "The quick brown fox jumps over the lazy dog"},
                                32000));
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nClipDir=\r\nSizes=32000,200,3\r\n"
                                  "ClipStartup=500,-1,1010100001\r\n");
    DesktopOptions options;
    options.dpi = dpi;
    // An 800 x 600 screen at 96 DPI, so that the widest view fits at every DPI.
    options.width = 800 * dpi / 96;
    options.height = 600 * dpi / 96;
    Desktop& desk = Start(options);
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    auto shot = [&](const std::string& name) {
        desk.Then([&, name] {
            EXPECT_TRUE(
                win16::SaveScreenPng(dir + "/dialog_" + name + "_" + std::to_string(dpi) + ".png"));
        });
    };
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{20, 300, 200, 400});
        })
        .Then([&] { OpenByDoubleClick(); });
    shot("compact");
    desk.Then([&] { desk.Key(VK_F4); });
    shot("compact_dropdown");
    desk.Then([&] { desk.Key(VK_ESCAPE); }).Then([&] { desk.ActivateOther(editor); });
    shot("compact_collapsed");
    desk.Then([&] { OpenByDoubleClick(); }).Then([&] { desk.Key('T', kAlt); });
    shot("teeny");
    desk.Then([&] {
            desk.Key('F', kAlt);
            desk.Key('T');
        })
        .Then([&] { desk.Key(VK_DOWN); });
    shot("small");
    desk.Then([&] { desk.Key('W', kAlt); });
    shot("wide");
    desk.Then([&] { desk.Key('G', kAlt); });
    shot("configuration");
    desk.Then([&] { desk.Key('F', kAlt); });
    shot("configuration_menu");
    desk.Then([&] {
        desk.Key(VK_ESCAPE);
        desk.Key(VK_ESCAPE);
        EXPECT_EQ(ViewMode, 13);
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogScreenshots, testing::Values(96, 120, 144, 192),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Dpi" + std::to_string(info.param);
                         });
