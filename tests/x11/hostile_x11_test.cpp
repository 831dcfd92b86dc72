// The real zelbrim against hostile clients of our own on the same display.
#include "x11/hostile_clients.h"
#include "x11/zelbrim_process.h"

using namespace x11test::app;

namespace {

// Whether some client owns the selection.
bool Owned(const std::string& selection) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False)) != None;
    XCloseDisplay(dpy);
    return owned;
}

} // namespace

TEST_F(ZelbrimX11, AnOwnerOfTheInstanceSelectionThatIsNoZelbrimDoesNotStopTheStart) {
    using x11test::Squat;
    struct Case {
        const char* name;
        Squat how;
    } cases[] = {
        {"a bare owner", Squat::Bare},
        {"an owner that names the class", Squat::NamesClass},
        {"an owner with a window of the class", Squat::WindowOfClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t squatter = x11test::ForkClient([&](Display* dpy) {
            return x11test::SquatInstance(dpy, "zelbrim", "ZelbrimFenwold", c.how);
        });
        pids_.push_back(squatter);
        ASSERT_TRUE(WaitUntil([] { return Owned("_ZELBRIM_INSTANCE_zelbrim"); }));
        std::string errors = home_ + "/errors";
        pid_t first = Start(errors);
        EXPECT_TRUE(WaitForPopupOf(first)) << "it deferred to the owner";
        EXPECT_NE(ReadFile(errors).find("not a running copy"), std::string::npos)
            << ReadFile(errors);
        // A copy started now defers to the one that runs.
        pid_t second = Start();
        EXPECT_EQ(WaitExit(second, 10s), 0);
        EXPECT_EQ(Terminate(first, 10s), 0);
        EndLastChild(); // the squatter
        ASSERT_TRUE(WaitUntil([&] { return PopupWindows().empty(); }));
        x11test::ClearClipboard();
    }
}

// A client that shows all that a running copy shows: the program defers to it, and says
// so on standard error, naming the window it took for the running copy, so that a user
// who sees no popup knows why.
TEST_F(ZelbrimX11, ACopyThatDefersToARunningOneSaysWhichWindowItFound) {
    int tell[2];
    ASSERT_EQ(pipe(tell), 0);
    pid_t poser = x11test::ForkClient([&](Display* dpy) {
        return x11test::SquatInstance(dpy, "zelbrim", "ZelbrimFenwold", x11test::Squat::PosesAsCopy,
                                      tell[1]);
    });
    pids_.push_back(poser);
    close(tell[1]);
    std::string told;
    for (char c = 0; told.find('\n') == std::string::npos;) {
        pollfd p{tell[0], POLLIN, 0};
        ASSERT_TRUE(poll(&p, 1, 20000) == 1 && read(tell[0], &c, 1) == 1) << "the poser is silent";
        told += c;
    }
    close(tell[0]);
    std::string window = x11test::Hex(std::stoul(told));
    std::string errors = home_ + "/errors";
    pid_t pid = Start(errors);
    EXPECT_EQ(WaitExit(pid, 20s), 0) << "it did not defer";
    EXPECT_NE(ReadFile(errors).find("another copy is running (window " + window), std::string::npos)
        << "standard error: " << ReadFile(errors);
}

