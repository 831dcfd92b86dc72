// The driver's loop entered again from inside an event, as a modal dialog that a key, a
// click or a command opens runs its own loop: the events that came with that one still
// arrive, in order.
#include "x11_fixture.h"

namespace x11test {
namespace {

// Its first message runs a loop of its own until the second one arrives.
struct NestingRecorder : Recorder {
    X11Driver* d = nullptr;
    bool nested = false, secondInside = false;
    void ForeignMessage(SurfaceId s, UINT m, WPARAM w, DWORD l) override {
        Recorder::ForeignMessage(s, m, w, l);
        if (!nested) {
            nested = true;
            secondInside = PumpUntil(*d, [&] { return messages.size() >= 2; });
        }
    }
};

TEST(NestedLoop, EventsTakenWithTheOneThatOpensALoopArriveInsideIt) {
    REQUIRE_DISPLAY();
    NestingRecorder rec;
    auto d = OpenDriver(rec);
    ASSERT_TRUE(d);
    rec.d = d.get();
    SurfaceParams p;
    p.className = "ZelbrimProbe";
    p.rect = {10, 10, 60, 40};
    Window target = d->WindowOf(d->CreateSurface(p));
    PumpFor(*d, 100);
    // Two commands in one go, so they reach the driver together.
    pid_t sender = ForkClient([&](Display* dpy) {
        for (long id : {417L, 200L}) {
            XEvent ev = ZelbrimCommand(dpy, target, id);
            XSendEvent(dpy, target, False, NoEventMask, &ev);
        }
        XSync(dpy, False);
        return 0;
    });
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.nested; }));
    EXPECT_TRUE(rec.secondInside) << "the second command waited behind the loop of the first";
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].w, 417u);
    EXPECT_EQ(rec.messages[1].w, 200u);
    EXPECT_EQ(WaitChild(sender), 0);
}

} // namespace
} // namespace x11test
