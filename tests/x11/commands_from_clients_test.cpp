// Commands that other clients post to the real zelbrim: only the popup takes them, and a
// flood of conversions that each end in a box shows one box.
#include "x11/zelbrim_process.h"

using namespace x11test::app;

namespace {

std::vector<std::string> BoxWindows() {
    std::string found = Trim(Shell("xdotool search --onlyvisible --class '#32770' 2>/dev/null"));
    std::vector<std::string> ids;
    std::istringstream in(found);
    for (std::string id; in >> id;)
        ids.push_back(id);
    return ids;
}

} // namespace

TEST_F(ZelbrimX11, OnlyThePopupTakesCommandsFromOtherClients) {
    Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy("Hello");
    ASSERT_TRUE(CopyTaken());
    PostCommand(std::stoul(popup), 435); // count the characters: a box shows the count
    ASSERT_TRUE(WaitUntil([] { return BoxWindows().size() == 1; }));
    std::string box = BoxWindows()[0];
    // Its OK and Cancel pressed from outside: the box stays until the user answers it.
    PostCommand(std::stoul(box), 1);
    PostCommand(std::stoul(box), 2);
    EXPECT_FALSE(WaitUntil([] { return BoxWindows().empty(); }, 2s));
    // The user closes it (its close button: the window manager's request).
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    RequestClose(dpy, std::stoul(box));
    XCloseDisplay(dpy);
    EXPECT_TRUE(WaitUntil([] { return BoxWindows().empty(); }));
}

TEST_F(ZelbrimX11, AFloodOfConversionsFromAnotherClientShowsOneBox) {
    Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy(std::string(62000, 'a')); // too large to convert: each conversion would say so
    ASSERT_TRUE(CopyTaken());
    for (int i = 0; i < 200; ++i)
        PostCommand(std::stoul(popup), 431 + i % 6);
    ASSERT_TRUE(WaitUntil([] { return !BoxWindows().empty(); }));
    EXPECT_FALSE(WaitUntil([] { return BoxWindows().size() > 1; }, 2s));
    EXPECT_EQ(BoxWindows().size(), 1u);
}
