// The real zelbrim against hostile clients of our own on the same display.
#include "x11/hostile_clients.h"
#include "x11/zelbrim_process.h"

using namespace x11test::app;

namespace {

// Whether some client owns the selection.
bool Owned(const std::string& selection) {
    // Each call uses a connection of its own, so it can be polled; a display that fails to open
    // counts as no owner.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False)) != None;
    XCloseDisplay(dpy);
    return owned;
}

} // namespace

TEST_F(ZelbrimX11, AnOwnerOfTheInstanceSelectionThatIsNoZelbrimDoesNotStopTheStart) {
    // Each case imitates a running copy more closely: first only the selection, then also the
    // class name on its owner, then also a second window carrying that class.
    struct Case {
        const char* name;
        const char* className;
        bool lookAlike;
    } cases[] = {
        {"a bare owner", nullptr, false},
        {"an owner that names the class", "ZelbrimFenwold", false},
        {"an owner with a window of the class", "ZelbrimFenwold", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t squatter = x11test::ForkClient([&](Display* dpy) {
            return x11test::SquatInstance(dpy, "zelbrim", c.className, c.lookAlike);
        });
        pids_.push_back(squatter);
        // The squatter must hold the selection before the program starts, or the start would meet
        // no rival and prove nothing.
        ASSERT_TRUE(WaitUntil([] { return Owned("_ZELBRIM_INSTANCE_zelbrim"); }));
        std::string errors = home_ + "/errors";
        pid_t first = Start(errors);
        EXPECT_TRUE(WaitForPopupOf(first)) << "it deferred to the owner";
        // The message shows that the program met the owner and rejected it; a popup alone would
        // not.
        EXPECT_NE(ReadFile(errors).find("not a running copy"), std::string::npos)
            << ReadFile(errors);
        // A copy started now defers to the one that runs.
        pid_t second = Start();
        // This exit must be checked while the first copy still runs, since that is the copy
        // deferred to.
        EXPECT_EQ(WaitExit(second, 10s), 0);
        EXPECT_EQ(Terminate(first, 10s), 0);
        EndLastChild(); // the squatter
        ASSERT_TRUE(WaitUntil([&] { return PopupWindows().empty(); }));
        x11test::ClearClipboard();
    }
}
