// The Wayland driver's state, shared by its files: the connection, its globals, the
// outputs, the loop and the end of the session (connection.cpp); layer surfaces, popups and
// their shared-memory buffers (surfaces.cpp); the pointer and its cursors (pointer.cpp);
// the keyboard, focus and its return, and other programs (focus.cpp). The clipboard, drops,
// keys and the peer socket are parts of their own (clipboard.h, drop.h, keyboard.h,
// peers.h) that this driver owns and wires to its sink.
#pragma once

#include "display/driver.h"
#include "display/wayland/clipboard.h"
#include "display/wayland/drop.h"
#include "display/wayland/event_loop.h"
#include "display/wayland/keyboard.h"
#include "display/wayland/keyboard_focus.h"
#include "display/wayland/peers.h"
#include "display/wayland/scale.h"
#include "gdi/image.h"
#include "gdi/surface.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

// The protocol names an argument "namespace", which C++ keeps for itself.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace
#include "xdg-shell-client.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zwlr_data_control_manager_v1;
struct wp_viewporter;
struct wp_viewport;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace win16::display::wayland {

// The one window of another program we can name: the one the compositor gives the keyboard
// when we give it up. There is no list of other programs' windows on Wayland.
constexpr ForeignId kCompositorsWindow = ForeignId{1} << 63;

// A wl_shm buffer of one surface; busy from its commit until the compositor releases it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* data = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;
    // What changed in the picture since this buffer was last written, in buffer pixels.
    std::optional<ScreenRect> stale;
};

// A buffer in a file of its own, XRGB for our windows (they are opaque); false when the
// memory cannot be had.
bool MakeBuffer(wl_shm* shm, Buffer& b, int width, int height,
                uint32_t format = WL_SHM_FORMAT_XRGB8888);
void DropBuffer(Buffer& b);

struct Surf {
    SurfaceId id = 0;
    SurfaceParams params;
    ScreenRect rect;          // where the program put it, screen pixels
    bool wantVisible = false; // what the program asked
    wl_surface* surface = nullptr;
    // Where the compositor has one: the surface's logical size, whatever its buffer's.
    wp_viewport* viewport = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    // A menu or drop-down list: an xdg_popup, made when shown, destroyed when hidden.
    xdg_surface* xdgSurface = nullptr;
    xdg_popup* popup = nullptr;
    SurfaceId popupParent = 0;
    bool configured = false; // a configure acked since the last (un)map
    bool mapped = false;     // a buffer is attached
    uint32_t layerNow = ZWLR_LAYER_SHELL_V1_LAYER_TOP;
    uint32_t interactivity = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    // This layer surface has had the keyboard or asked for it: KWin may hand it back.
    bool hadKeyboard = false;
    bool acceptFiles = false;
    int scale = kScaleUnit; // the output's scale when the surface was made
    // The window's pixels as last presented; what still waits for the next frame.
    // Where the compositor has the surface as far as the pointer goes: until it has
    // handled a move (a sync after its commit), its pointer events are relative to the old
    // place. The moves still on their way, with the place each one makes.
    int placedLeft = 0, placedTop = 0;
    std::deque<std::pair<wl_callback*, ScreenRect>> moves;
    Surface pixels;
    std::optional<ScreenRect> damage;
    wl_callback* frame = nullptr; // a frame in flight
    Buffer buffers[2];
    // The layer surface this one replaces, on screen until this one is (focus.cpp), with
    // the buffers it shows.
    struct Former {
        wl_surface* surface = nullptr;
        wp_viewport* viewport = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        Buffer buffers[2];
    };
    std::optional<Former> former;
};

class WaylandDriver final : public Driver {
  public:
    WaylandDriver(wl_display* display, wl_registry* registry);
    ~WaylandDriver() override;

    void SetSink(EventSink* sink) override { sink_ = sink; }
    int ScreenWidth() override;
    int ScreenHeight() override;
    int Dpi() override { return DpiAt(Scale()); }
    std::vector<ScreenRect> Monitors() override;

    SurfaceId CreateSurface(const SurfaceParams& p) override;
    void DestroySurface(SurfaceId s) override;
    void MoveSurface(SurfaceId s, ScreenRect r) override;
    void ShowSurface(SurfaceId s, bool show) override;
    void Restack(SurfaceId s, ZOrder z) override;
    void SetTitle(SurfaceId s, const std::string& title) override;
    void Present(SurfaceId s, const Surface& pixels, ScreenRect dirty) override;
    void Activate(SurfaceId s) override;
    void GrabInput(SurfaceId s, bool grab) override;
    void AcceptFiles(SurfaceId s, bool accept) override;

    void SetCursor(Cursor c) override;
    void SetProgramCursor(const win16::Image& image) override;
    void Bell() override;
    void CursorPos(int& x, int& y) override;
    InputState Input() override;

    void Wait(std::optional<DWORD> deadline) override;
    void Poll() override;
    bool Connected() override { return !dead_; }
    DWORD Now() override { return EventLoop::Now(); }

    void ExportClipboard(const std::string& ansiText) override;
    bool ClipboardBusy() override { return false; }

    ForeignId FindForeign(const std::string& className) override;
    ForeignInfo QueryForeign(ForeignId w) override;
    bool ActivateForeign(ForeignId w) override;
    bool PostForeign(ForeignId w, UINT msg, WPARAM wParam, DWORD lParam) override;
    ForeignId LastActiveForeign() override { return kCompositorsWindow; }
    bool AnotherInstance() override;
    void ClaimInstance(const std::string& className) override;

    // Registry and listeners (connection.cpp); they are plain C callbacks.
    void Global(wl_registry* registry, uint32_t name, const char* iface, uint32_t version);
    void GlobalRemoved(uint32_t name);
    struct Output {
        uint32_t name = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        int scale = 1;            // the whole-number scale
        int modeW = 0, modeH = 0; // the current mode, device pixels
        int logicalW = 0;         // its width in logical pixels, when the compositor tells
        bool turned = false;      // shown a quarter turn round
    };
    Output* OutputOf(wl_output* o);
    Output* OutputOf(zxdg_output_v1* o);
    // Surfaces (surfaces.cpp).
    void LayerConfigured(Surf& sf, uint32_t serial);
    void LayerClosed(Surf& sf);
    void PopupConfigured(Surf& sf, uint32_t serial);
    void PopupPlaced(Surf& sf, int x, int y);
    void PopupDone(Surf& sf);
    void FrameDone(Surf& sf);
    void MoveHandled(Surf& sf, wl_callback* cb);
    void BufferReleased(Buffer* b);
    // Input (pointer.cpp, focus.cpp).
    void SeatCapabilities(uint32_t caps);
    void PointerEnter(uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y);
    void PointerLeave(wl_surface* s);
    void PointerMotion(wl_fixed_t x, wl_fixed_t y);
    void PointerButton(uint32_t serial, uint32_t button, uint32_t state);
    void PointerAxis(uint32_t axis, wl_fixed_t value);
    void PointerAxisDiscrete(uint32_t axis, int32_t discrete);
    void PointerFrame();
    void KeyboardAdded();
    void KeyboardRemoved();
    void KeyboardEnter(uint32_t serial, wl_surface* s);
    void KeyboardLeave(wl_surface* s);
    void KeyboardKey(uint32_t serial, uint32_t key, uint32_t state);
    void KeyboardKeymap(uint32_t format, int fd, uint32_t size);
    void KeyboardModifiers(uint32_t serial, uint32_t dep, uint32_t lat, uint32_t lock,
                           uint32_t group);
    void KeyboardRepeat(int32_t rate, int32_t delay);

    // The globals that Open checks for.
    bool HasLayerShell() const { return layerShell_ != nullptr; }
    bool HasDataControl() const { return dataControl_ != nullptr; }
    bool HasBasics() const { return compositor_ && shm_ && seat_; }
    // Sets up what needs the globals (the parts, the cursor theme, signals).
    void Start();

  private:
    // connection.cpp
    EventSink& Sink();
    int Scale() const;
    int CursorScale() const;
    const Output* Primary() const;
    void DescribeOutput(Output& out);
    void Dispatch();
    void Pump(std::optional<DWORD> deadline);
    bool Flush();
    void ConnectionLost();
    void DeliverEndSession();
    void ReadSignals();
    void CheckEnd();
    // surfaces.cpp
    Surf* Get(SurfaceId s);
    Surf* Find(wl_surface* s);
    void NewSurface(Surf& sf);
    void SizeSurface(Surf& sf, const LogicalPlace& p);
    void MakeShell(Surf& sf);
    void DropShell(Surf& sf);
    void DetachShell(Surf& sf);
    void RetireShell(Surf& sf);
    void EndFormer(Surf& sf);
    void MakePopup(Surf& sf);
    void DropPopup(Surf& sf);
    void Reopen(Surf& sf);
    void ApplyPlace(Surf& sf);
    void Draw(Surf& sf);
    Buffer* FreeBuffer(Surf& sf, int width, int height);
    void FreeBuffers(Surf& sf);
    void SetInteractivity(Surf& sf, uint32_t mode);
    void Raise(SurfaceId s);
    void Reorder(uint32_t layer);
    // pointer.cpp
    void ApplyCursor();
    void LoadCursors();
    // focus.cpp
    void SettleFocus();
    bool IsMenu(SurfaceId id);
    void Tell(const KeyboardFocus::Outcome& out);
    void GiveUpKeyboard();
    void MakeAnew(Surf& sf, uint32_t interactivity);
    void ClosePopup(Surf& sf);
    void ReleaseOthers(SurfaceId s);
    void Mapped(Surf& sf);
    SurfaceId SurfaceOfClass(const std::string& className);

    wl_display* display_;
    wl_registry* registry_;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    uint32_t layerShellVersion_ = 0;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_data_control_manager_v1* dataControl_ = nullptr;
    wl_data_device_manager* dataDeviceManager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::vector<Output> outputs_;

    EventLoop loop_;
    EventSink* sink_ = nullptr;
    uint64_t delivered_ = 0;
    bool dead_ = false;
    bool endDelivered_ = false;
    std::optional<DWORD> endAskedAt_; // a signal asked to end; held while a read finishes
    EventLoop::TimerId endTimer_ = 0;
    bool flushWaits_ = false; // the socket was full: the loop flushes when it can take more
    int signalFd_ = -1;

    std::map<SurfaceId, Surf> surfs_;
    SurfaceId nextId_ = 1;
    // Our top-level surfaces from the bottom up, as the program stacks them.
    std::vector<SurfaceId> order_;
    // Our layer surfaces from the bottom up as the compositor stacks them within a layer.
    std::vector<SurfaceId> stacked_;

    // Pointer.
    wl_pointer* pointer_ = nullptr;
    SurfaceId pointerOn_ = 0;
    double pointerX_ = 0, pointerY_ = 0; // logical, on pointerOn_
    int cursorX_ = 0, cursorY_ = 0;      // screen pixels, the last place on our surfaces
    int pressLeft_ = 0, pressTop_ = 0;   // the surface's place at the press of a drag
    bool moved_ = false;                 // a motion waits for its frame
    int wheel_ = 0;                      // notches of this frame, 120 each
    double wheelSmooth_ = 0;
    bool left_ = false, middle_ = false, right_ = false;
    uint32_t enterSerial_ = 0;
    uint32_t inputSerial_ = 0; // of the latest press, for a popup's grab
    Cursor cursor_ = Cursor::Arrow;
    wl_cursor_theme* cursorTheme_ = nullptr;
    int cursorThemeScale_ = 0;
    wl_surface* cursorSurface_ = nullptr;
    Buffer programCursor_;
    int programHotX_ = 0, programHotY_ = 0;

    // Keyboard and focus.
    wl_keyboard* keyboard_ = nullptr;
    std::unique_ptr<Keyboard> keys_;
    KeyboardFocus focus_;
    EventLoop::TimerId lossTimer_ = 0;
    SurfaceId activating_ = 0; // activated before it was mapped
    SurfaceId reclaim_ = 0;    // takes the keyboard back once the popup it closed let it go

    std::unique_ptr<DataControlClipboard> clipboard_;
    std::unique_ptr<DropTarget> drop_;
    std::unique_ptr<PeerChannel> peers_;
};

} // namespace win16::display::wayland
