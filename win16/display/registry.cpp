// The driver in use. Installing one connects its events to the window manager and its
// clock to GetTickCount. Until one is installed a driver without a screen stands in (640 x
// 480 at 96 DPI, nothing shown, the steady clock), so the layers work on their own.
#include "display/driver.h"

#include "kernel/system.h"
#include "user/state.h"

#include <chrono>
#include <thread>

namespace win16::display {

namespace {

class NoScreen final : public Driver {
  public:
    void SetSink(EventSink*) override {}
    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }
    int Dpi() override { return 96; }
    SurfaceId CreateSurface(const SurfaceParams&) override { return ++next_; }
    void DestroySurface(SurfaceId) override {}
    void MoveSurface(SurfaceId, ScreenRect) override {}
    void ShowSurface(SurfaceId, bool) override {}
    void Restack(SurfaceId, ZOrder) override {}
    void SetTitle(SurfaceId, const std::string&) override {}
    void Present(SurfaceId, const Surface&, ScreenRect) override {}
    void Activate(SurfaceId) override {}
    void GrabInput(SurfaceId, bool) override {}
    void AcceptFiles(SurfaceId, bool) override {}
    void SetCursor(Cursor) override {}
    void Bell() override {}
    void CursorPos(int& x, int& y) override { x = y = 0; }
    InputState Input() override { return {}; }
    void Wait(std::optional<DWORD> deadline) override {
        DWORD now = Now();
        // The signed difference survives the clock's wrap: now 0xFFFFFFF0 and deadline 0x10 give
        // 32 ms. A missing, reached or past deadline gives 10 ms, so a loop around this does not
        // spin.
        DWORD ms = deadline && static_cast<int32_t>(*deadline - now) > 0 ? *deadline - now : 10;
        // A deadline 5000 ms away still returns after about 100 ms, so the caller must check the
        // time again.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms > 100 ? 100 : ms));
    }
    void Poll() override {}
    DWORD Now() override {
        using namespace std::chrono;
        // The cast keeps the low 32 bits, so the count wraps about every 49.7 days.
        return static_cast<DWORD>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void ExportClipboard(const std::string&) override {}
    bool ClipboardBusy() override { return false; }
    ForeignId FindForeign(const std::string&) override { return 0; }
    ForeignInfo QueryForeign(ForeignId) override { return {}; }
    bool ActivateForeign(ForeignId) override { return false; }
    bool PostForeign(ForeignId, UINT, WPARAM, DWORD) override { return false; }
    bool AnotherInstance() override { return false; }
    void ClaimInstance(const std::string&) override {}

  private:
    SurfaceId next_ = 0;
};

NoScreen noScreen;
// Not owned: Install never deletes a driver, so it must outlive its time here.
Driver* current = nullptr;
DWORD DriverClock() {
    return Current().Now();
}

} // namespace

Driver& Current() {
    return current ? *current : noScreen;
}

void Install(Driver* driver) {
    if (current)
        current->SetSink(nullptr);
    current = driver;
    if (driver) {
        driver->SetSink(&user::TheSink());
        SetTickSource(DriverClock);
    } else {
        SetTickSource(nullptr);
    }
}

bool Installed() {
    return current != nullptr;
}

} // namespace win16::display
