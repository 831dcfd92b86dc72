// The in-memory desktop of the tests: our surfaces and simulated windows of other
// programs on one stack, a clipboard other programs share, a virtual clock, and a queue
// of events that reach the window manager one at a time while the program's loop waits.
// win16/testing/desktop.h drives it; tests normally use that.
#pragma once

#include "display/driver.h"
#include "gdi/image.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win16::display::headless {

struct Posted {
    UINT msg;
    WPARAM wParam;
    DWORD lParam;
};

struct OtherWindow {
    std::string className;
    std::string title;
    ScreenRect rect;
    bool visible = true;
    bool enabled = true;
    bool exists = true;
    bool topmost = false;
    std::vector<Posted> posted; // what our program posted to it
};

struct OurSurface {
    SurfaceParams params;
    ScreenRect rect;
    bool visible = false;
    bool acceptsFiles = false;
    bool topmost = false;
    bool everyDesktop = false;
};

// Called when the loop has nothing to do: `blocking` is true from Wait (with the loop's
// next timer as deadline) and false from Poll.
using IdleHandler = std::function<void(std::optional<DWORD> deadline, bool blocking)>;

class HeadlessDriver final : public Driver {
  public:
    HeadlessDriver(int width = 640, int height = 480, int dpi = 96);

    // ---- Driver ----
    void SetSink(EventSink* sink) override { sink_ = sink; }
    int ScreenWidth() override { return width_; }
    int ScreenHeight() override { return height_; }
    int Dpi() override { return dpi_; }
    std::vector<ScreenRect> Monitors() override {
        return monitors_.empty() ? Driver::Monitors() : monitors_;
    }
    SurfaceId CreateSurface(const SurfaceParams& p) override;
    void DestroySurface(SurfaceId s) override;
    void MoveSurface(SurfaceId s, ScreenRect r) override;
    void ShowSurface(SurfaceId s, bool show) override;
    void Restack(SurfaceId s, ZOrder z) override;
    void SetTitle(SurfaceId s, const std::string& title) override;
    void SetEveryDesktop(SurfaceId s, bool every) override;
    void Present(SurfaceId s, const Surface& pixels, ScreenRect dirty) override;
    void Activate(SurfaceId s) override;
    void GrabInput(SurfaceId s, bool grab) override;
    void AcceptFiles(SurfaceId s, bool accept) override;
    void SetCursor(Cursor c) override { cursor_ = c; }
    void SetProgramCursor(const win16::Image& image) override {
        programCursor_ = {image.width, image.height, image.hotX, image.hotY};
    }
    void Bell() override { ++bells_; }
    void CursorPos(int& x, int& y) override {
        x = mouseX_;
        y = mouseY_;
    }
    InputState Input() override { return input_; }
    void Wait(std::optional<DWORD> deadline) override;
    void Poll() override;
    DWORD Now() override { return now_; }
    void ExportClipboard(const std::string& ansiText) override;
    bool ClipboardBusy() override { return clipboardBusy_; }
    ForeignId FindForeign(const std::string& className) override;
    ForeignInfo QueryForeign(ForeignId w) override;
    bool ActivateForeign(ForeignId w) override;
    bool PostForeign(ForeignId w, UINT msg, WPARAM wParam, DWORD lParam) override;
    ForeignId LastActiveForeign() override { return lastOther_; }
    bool AnotherInstance() override { return anotherInstance_; }
    bool Connected() override { return connected_; }
    void ClaimInstance(const std::string& className) override { claimed_ = className; }

    // ---- The test side ----
    void SetIdleHandler(IdleHandler h) { idle_ = std::move(h); }
    // Events wait in a queue and are delivered one per Wait or Poll.
    void Queue(std::function<void(EventSink&)> event) { events_.push_back(std::move(event)); }
    bool HasEvents() const { return !events_.empty(); }
    // Delivers the next queued event; false when there is none.
    bool DeliverOne();
    // Calls the sink now (from inside a queued event).
    void Deliver(const std::function<void(EventSink&)>& f) {
        if (sink_)
            f(*sink_);
    }
    void SetNow(DWORD now) { now_ = now; }

    // Input as a user makes it: the surface or other program's window under the point
    // gets it (a grab takes everything).
    void SetModifiers(bool shift, bool control, bool alt);
    void MouseMoveTo(int x, int y);
    void MouseButtonAt(int x, int y, MouseButton b, bool down);
    void KeyEvent(UINT vk, bool down, const std::string& chars);
    // Files dropped at a point: delivered when one of our surfaces lies there (the
    // window manager's part); false when the point shows none of ours.
    bool DropAt(int x, int y, const std::vector<std::string>& paths);

    // Other programs.
    ForeignId OpenOther(const OtherWindow& w, bool activate);
    OtherWindow* Other(ForeignId id);
    void ActivateOther(ForeignId id);
    // The window is active and our program, which starts later, hears nothing of it.
    void ActiveBeforeStart(ForeignId id);
    void CloseOther(ForeignId id);
    void ShowOther(ForeignId id, bool show);
    ForeignId ActiveOther() const { return activeOther_; }
    SurfaceId ActiveSurface() const { return activeOurs_; }
    // The top window of ours with this class (0 when none), as another program finds it.
    SurfaceId FindOurs(const std::string& className) const;
    const OurSurface* Ours(SurfaceId s) const;
    // Another program hides one of our surfaces (a virtual desktop switch unmaps it).
    void HideOurs(SurfaceId s);

    // The shared clipboard: what other programs read; set by another program with a
    // ClipboardChanged event.
    void SetClipboardFromOther(const std::string& text, bool secret, bool hasText = true);
    const ClipboardText& Clipboard() const { return clipboard_; }
    bool ClipboardOwnedByUs() const { return clipboardOurs_; }
    void SetClipboardBusy(bool busy) { clipboardBusy_ = busy; }
    std::vector<std::string> exports; // every text our program put on the desktop

    void SetAnotherInstance(bool v) { anotherInstance_ = v; }
    // The monitors, the primary one first; none: one monitor, the whole screen.
    void SetMonitors(std::vector<ScreenRect> monitors) { monitors_ = std::move(monitors); }
    // The screen goes away, as a lost X display does.
    void LoseDisplay() { connected_ = false; }
    const std::string& ClaimedInstance() const { return claimed_; }
    int Bells() const { return bells_; }
    Cursor CursorShape() const { return cursor_; }
    // The size and hot spot of the program's cursor picture handed over last.
    struct CursorPicture {
        int width = 0, height = 0, hotX = 0, hotY = 0;
    };
    CursorPicture ProgramCursor() const { return programCursor_; }
    void RequestEndSession();

  private:
    struct Entry {
        bool other;
        uint64_t id;
    };
    void Raise(bool other, uint64_t id);
    void Remove(bool other, uint64_t id);
    // What lies under a point: ours (surface id) or another program's window.
    std::optional<Entry> At(int x, int y) const;

    EventSink* sink_ = nullptr;
    int width_, height_, dpi_;
    std::vector<ScreenRect> monitors_;
    DWORD now_ = 1000;
    std::deque<std::function<void(EventSink&)>> events_;
    IdleHandler idle_;
    std::map<SurfaceId, OurSurface> ours_;
    std::map<ForeignId, OtherWindow> others_;
    std::vector<Entry> stack_; // top first
    SurfaceId nextSurface_ = 1;
    ForeignId nextOther_ = 0x1000001;
    SurfaceId activeOurs_ = 0;
    ForeignId activeOther_ = 0;
    ForeignId lastOther_ = 0; // the other program's window that was active last
    SurfaceId grab_ = 0;
    SurfaceId pressed_ = 0; // a button went down on it and is still down
    InputState input_;
    int mouseX_ = 0, mouseY_ = 0;
    Cursor cursor_ = Cursor::Arrow;
    CursorPicture programCursor_;
    int bells_ = 0;
    ClipboardText clipboard_;
    bool clipboardOurs_ = false;
    bool clipboardBusy_ = false;
    bool anotherInstance_ = false;
    bool connected_ = true;
    std::string claimed_;
};

} // namespace win16::display::headless
