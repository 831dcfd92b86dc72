// A client that floods the real zelbrim with messages of its protocol.
#include "x11/zelbrim_process.h"

using namespace x11test::app;

// A client floods the popup with 160,000 messages of the program's own protocol. They
// are taken in one pass: a copy made behind them is read at once, and a TERM signal sent
// behind a second flood ends the program, saved, whatever is still queued.
TEST_F(ZelbrimX11, AFloodOfClientMessagesIsDrainedAtOnceAndTermStillEndsIt) {
    pid_t pid = Start();
    std::string id = WaitForPopup();
    ASSERT_FALSE(id.empty());
    Copy("before the flood"); // its loop runs
    ASSERT_TRUE(CopyTaken());
    Display* dpy = Connect();
    ASSERT_TRUE(dpy);
    Window popup = std::stoul(id);
    auto flood = [&] {
        XEvent ev = x11test::ZelbrimCommand(dpy, popup, 999); // no command of the popup's
        for (int i = 0; i < 160000; ++i)
            XSendEvent(dpy, popup, False, NoEventMask, &ev);
        XSync(dpy, False);
    };
    auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    flood();
    auto sent = std::chrono::steady_clock::now();
    Copy("behind the flood"); // its notice comes after every message of the flood
    ASSERT_TRUE(CopyTaken());
    double drained = since(sent);
    printf("160000 ClientMessages drained: a copy behind them read %.2f s later\n", drained);
    EXPECT_LT(drained, 3.0); // well within a second on an idle machine

    flood();
    auto term = std::chrono::steady_clock::now();
    int status = Terminate(pid, 60s);
    double ended = since(term);
    printf("TERM behind 160000 ClientMessages: the program ended %.2f s later\n", ended);
    EXPECT_EQ(status, 0);
    EXPECT_LT(ended, 3.0);
    EXPECT_NE(DataFile().find("behind the flood"), std::string::npos) << "saved on the way out";
}
