// Our windows: each top-level one a layer surface anchored top-left whose margins are its
// place; menus and drop-down lists xdg popups of their owner's surface. Pixels go through
// two shared-memory buffers, damaged only where the program painted, one frame in flight.
#include "display/bridge.h"
#include "display/wayland/wayland_driver.h"

#include "viewporter-client.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace win16::display::wayland {

namespace {

constexpr const char* kNamespace = "zelbrim";

// What a damage so far (if any) and a new one cover together.
ScreenRect Join(const std::optional<ScreenRect>& a, ScreenRect b) {
    return a ? Union(*a, b) : b;
}

Surf* SurfOf(void* data) {
    return static_cast<Surf*>(data);
}

// The listeners reach the driver through the one instance there is.
WaylandDriver* gDriver = nullptr;

const zwlr_layer_surface_v1_listener kLayer = {
    [](void* d, zwlr_layer_surface_v1*, uint32_t serial, uint32_t, uint32_t) {
        gDriver->LayerConfigured(*SurfOf(d), serial);
    },
    [](void* d, zwlr_layer_surface_v1*) { gDriver->LayerClosed(*SurfOf(d)); },
};

const xdg_surface_listener kXdgSurface = {
    [](void* d, xdg_surface*, uint32_t serial) { gDriver->PopupConfigured(*SurfOf(d), serial); },
};

const xdg_popup_listener kPopup = {
    [](void* d, xdg_popup*, int32_t x, int32_t y, int32_t, int32_t) {
        gDriver->PopupPlaced(*SurfOf(d), x, y);
    },
    [](void* d, xdg_popup*) { gDriver->PopupDone(*SurfOf(d)); },
    nullptr, // repositioned: not in the version we bind
};

const wl_callback_listener kFrame = {
    [](void* d, wl_callback*, uint32_t) { gDriver->FrameDone(*SurfOf(d)); },
};

const wl_callback_listener kMoved = {
    [](void* d, wl_callback* cb, uint32_t) { gDriver->MoveHandled(*SurfOf(d), cb); },
};

const wl_buffer_listener kBuffer = {
    [](void* d, wl_buffer*) { gDriver->BufferReleased(static_cast<Buffer*>(d)); },
};

} // namespace

bool MakeBuffer(wl_shm* shm, Buffer& b, int width, int height, uint32_t format) {
    size_t stride = static_cast<size_t>(width) * 4;
    size_t bytes = stride * static_cast<size_t>(height);
    int fd = memfd_create("zelbrim-buffer", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    b.buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), format);
    wl_shm_pool_destroy(pool);
    close(fd);
    b.data = static_cast<uint32_t*>(data);
    b.bytes = bytes;
    b.width = width;
    b.height = height;
    b.busy = false;
    b.stale = ScreenRect{0, 0, width, height};
    wl_buffer_add_listener(b.buffer, &kBuffer, &b);
    return true;
}

void DropBuffer(Buffer& b) {
    if (b.buffer) {
        wl_buffer_destroy(b.buffer);
    }
    if (b.data) {
        munmap(b.data, b.bytes);
    }
    b = Buffer{};
}

Surf* WaylandDriver::Get(SurfaceId s) {
    auto it = surfs_.find(s);
    return it == surfs_.end() ? nullptr : &it->second;
}

Surf* WaylandDriver::Find(wl_surface* s) {
    if (!s) {
        return nullptr;
    }
    for (auto& [id, sf] : surfs_) {
        if (sf.surface == s) {
            return &sf;
        }
    }
    return nullptr;
}

SurfaceId WaylandDriver::CreateSurface(const SurfaceParams& p) {
    if (dead_) {
        return 0;
    }
    gDriver = this;
    SurfaceId id = nextId_++;
    Surf& sf = surfs_[id];
    sf.id = id;
    sf.params = p;
    sf.rect = p.rect;
    sf.placedLeft = p.rect.left;
    sf.placedTop = p.rect.top;
    // Above other programs' windows until the program puts it at the bottom.
    sf.layerNow = ZWLR_LAYER_SHELL_V1_LAYER_TOP;
    // A menu's popup is made when it is shown, beside its owner as the owner is then.
    if (p.kind == SurfaceKind::TopLevel) {
        order_.push_back(id);
        MakeShell(sf);
    }
    return id;
}

// A layer surface for the window, committed without a buffer: the compositor answers with
// a configure, and the window maps at its first buffer.
void WaylandDriver::MakeShell(Surf& sf) {
    sf.scale = Scale();
    NewSurface(sf);
    const Output* out = Primary();
    sf.layer = zwlr_layer_shell_v1_get_layer_surface(
        layerShell_, sf.surface, out ? out->output : nullptr, sf.layerNow, kNamespace);
    zwlr_layer_surface_v1_add_listener(sf.layer, &kLayer, &sf);
    zwlr_layer_surface_v1_set_anchor(sf.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Nothing pushes it aside, and it pushes nothing.
    zwlr_layer_surface_v1_set_exclusive_zone(sf.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(sf.layer, sf.interactivity);
    sf.hadKeyboard = sf.interactivity != ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    ApplyPlace(sf);
    sf.configured = false;
    sf.mapped = false;
    wl_surface_commit(sf.surface);
    std::erase(stacked_, sf.id);
    stacked_.insert(stacked_.begin(), sf.id);
}

void WaylandDriver::DropShell(Surf& sf) {
    if (sf.popup) {
        xdg_popup_destroy(sf.popup);
        sf.popup = nullptr;
    }
    if (sf.xdgSurface) {
        xdg_surface_destroy(sf.xdgSurface);
        sf.xdgSurface = nullptr;
    }
    RetireShell(sf);
    EndFormer(sf);
}

// What ties the window's state to its compositor surface, undone; the surface itself is
// left to the caller.
void WaylandDriver::DetachShell(Surf& sf) {
    std::erase(stacked_, sf.id);
    for (auto& [cb, r] : sf.moves) {
        wl_callback_destroy(cb);
    }
    sf.moves.clear();
    sf.placedLeft = sf.rect.left;
    sf.placedTop = sf.rect.top;
    if (sf.frame) {
        wl_callback_destroy(sf.frame);
        sf.frame = nullptr;
    }
    sf.configured = false;
    sf.mapped = false;
    if (pointerOn_ == sf.id) {
        pointerOn_ = 0;
    }
}

// The window's surface and the buffers it shows become its former one, which stays on
// screen until EndFormer; a former one still there ends first.
void WaylandDriver::RetireShell(Surf& sf) {
    EndFormer(sf);
    DetachShell(sf);
    if (!sf.surface) {
        FreeBuffers(sf);
        return;
    }
    Surf::Former& former = sf.former.emplace();
    former.surface = std::exchange(sf.surface, nullptr);
    former.viewport = std::exchange(sf.viewport, nullptr);
    former.layer = std::exchange(sf.layer, nullptr);
    for (int i = 0; i < 2; ++i) {
        former.buffers[i] = std::exchange(sf.buffers[i], Buffer{});
        if (former.buffers[i].buffer) {
            wl_buffer_set_user_data(former.buffers[i].buffer, &former.buffers[i]);
        }
    }
}

// The surface a new one replaced, ended now that the new one shows (or never will).
void WaylandDriver::EndFormer(Surf& sf) {
    if (!sf.former) {
        return;
    }
    if (sf.former->layer) {
        zwlr_layer_surface_v1_destroy(sf.former->layer);
    }
    if (sf.former->viewport) {
        wp_viewport_destroy(sf.former->viewport);
    }
    wl_surface_destroy(sf.former->surface);
    for (Buffer& b : sf.former->buffers) {
        DropBuffer(b);
    }
    sf.former.reset();
}

// A surface whose buffer pixels are device pixels: the viewport gives it its logical size
// at any scale, or else the buffer scale does at a whole-number one.
void WaylandDriver::NewSurface(Surf& sf) {
    sf.surface = wl_compositor_create_surface(compositor_);
    if (viewporter_) {
        sf.viewport = wp_viewporter_get_viewport(viewporter_, sf.surface);
    } else {
        wl_surface_set_buffer_scale(sf.surface, sf.scale / kScaleUnit);
    }
}

void WaylandDriver::SizeSurface(Surf& sf, const LogicalPlace& p) {
    if (sf.viewport) {
        wp_viewport_set_destination(sf.viewport, p.width, p.height);
    }
}

// Margins and size take effect at the next commit.
void WaylandDriver::ApplyPlace(Surf& sf) {
    if (!sf.layer) {
        return;
    }
    LogicalPlace p = ToLogical(sf.rect, sf.scale);
    zwlr_layer_surface_v1_set_size(sf.layer, static_cast<uint32_t>(p.width),
                                   static_cast<uint32_t>(p.height));
    zwlr_layer_surface_v1_set_margin(sf.layer, p.top, 0, 0, p.left);
    SizeSurface(sf, p);
}

// A menu: a popup of its owner's surface, at its place relative to the owner, taking the
// pointer and the keyboard (a click outside our surfaces dismisses it). Without a shown
// owner it is a layer surface of its own, above every window.
void WaylandDriver::MakePopup(Surf& sf) {
    Surf* owner = Get(sf.params.owner);
    bool parentLayer = owner && owner->layer && owner->mapped;
    bool parentPopup = owner && owner->popup && owner->mapped;
    if (!wmBase_ || (!parentLayer && !parentPopup)) {
        sf.layerNow = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
        MakeShell(sf);
        return;
    }
    sf.scale = owner->scale;
    sf.popupParent = owner->id;
    NewSurface(sf);
    sf.xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, sf.surface);
    xdg_surface_add_listener(sf.xdgSurface, &kXdgSurface, &sf);
    LogicalPlace size = ToLogical(sf.rect, sf.scale);
    SizeSurface(sf, size);
    xdg_positioner* pos = xdg_wm_base_create_positioner(wmBase_);
    xdg_positioner_set_size(pos, size.width, size.height);
    ScreenRect rel{sf.rect.left - owner->rect.left, sf.rect.top - owner->rect.top, 0, 0};
    LogicalPlace at = ToLogical({rel.left, rel.top, rel.left + 1, rel.top + 1}, sf.scale);
    xdg_positioner_set_anchor_rect(pos, at.left, at.top, 1, 1);
    xdg_positioner_set_anchor(pos, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(pos, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    sf.popup = xdg_surface_get_popup(sf.xdgSurface, parentPopup ? owner->xdgSurface : nullptr, pos);
    xdg_positioner_destroy(pos);
    xdg_popup_add_listener(sf.popup, &kPopup, &sf);
    if (parentLayer) {
        zwlr_layer_surface_v1_get_popup(owner->layer, sf.popup);
    }
    if (seat_ && inputSerial_) {
        xdg_popup_grab(sf.popup, seat_, inputSerial_);
    }
    sf.configured = false;
    sf.mapped = false;
    wl_surface_commit(sf.surface);
}

void WaylandDriver::DropPopup(Surf& sf) {
    // Popups of this one go first, as the protocol wants.
    for (auto& [id, child] : surfs_) {
        if (child.popupParent == sf.id && child.surface) {
            DropPopup(child);
        }
    }
    sf.popupParent = 0;
    DropShell(sf);
}

// A popup shows where it was made: one whose place or owner moved is made again there.
void WaylandDriver::Reopen(Surf& sf) {
    if (!sf.surface) {
        return;
    }
    DropPopup(sf);
    if (sf.wantVisible) {
        MakePopup(sf);
        sf.damage = ScreenRect{0, 0, sf.pixels.width, sf.pixels.height};
    }
}

void WaylandDriver::DestroySurface(SurfaceId s) {
    Surf* sf = Get(s);
    if (!sf) {
        return;
    }
    if (!dead_) {
        ClosePopup(*sf);
        wl_display_flush(display_);
    } else {
        FreeBuffers(*sf);
    }
    focus_.Forget(s);
    if (activating_ == s) {
        activating_ = 0;
    }
    std::erase(order_, s);
    surfs_.erase(s);
}

void WaylandDriver::MoveSurface(SurfaceId s, ScreenRect r) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    if (r == sf->rect) {
        return;
    }
    bool resized = r.Width() != sf->rect.Width() || r.Height() != sf->rect.Height();
    sf->rect = r;
    if (sf->params.kind == SurfaceKind::PopupMenu && sf->popup) {
        Reopen(*sf);
        return;
    }
    if (sf->layer) {
        ApplyPlace(*sf);
        if (sf->mapped && resized) {
            sf->damage = ScreenRect{0, 0, sf->pixels.width, sf->pixels.height};
            Draw(*sf);
        } else {
            wl_surface_commit(sf->surface);
        }
        wl_callback* cb = wl_display_sync(display_);
        wl_callback_add_listener(cb, &kMoved, sf);
        sf->moves.emplace_back(cb, r);
    }
    for (auto& [id, child] : surfs_) {
        if (child.popupParent == s && child.popup) {
            Reopen(child);
        }
    }
}

void WaylandDriver::ShowSurface(SurfaceId s, bool show) {
    Surf* sf = Get(s);
    if (!sf || dead_ || sf->wantVisible == show) {
        return;
    }
    sf->wantVisible = show;
    if (sf->params.kind == SurfaceKind::PopupMenu && !sf->layer) {
        if (show) {
            MakePopup(*sf);
        } else {
            ClosePopup(*sf);
        }
        wl_display_flush(display_);
        return;
    }
    if (!sf->layer) {
        if (!show) {
            return;
        }
        MakeShell(*sf);
    }
    if (show) {
        // Mapped at once when the compositor has configured it meanwhile, else at the
        // configure.
        sf->damage = ScreenRect{0, 0, sf->pixels.width, sf->pixels.height};
        if (sf->configured) {
            Draw(*sf);
        } else {
            // Unmapped, a surface is configured again after a commit without a buffer
            // (sway does so unasked, others wait for it).
            wl_surface_commit(sf->surface);
        }
    } else {
        if (sf->frame) {
            wl_callback_destroy(sf->frame);
            sf->frame = nullptr;
        }
        for (auto& [id, child] : surfs_) {
            if (child.popupParent == s && child.surface) {
                DropPopup(child);
            }
        }
        // Unmapped, it is as if new: it maps again after a configure.
        wl_surface_attach(sf->surface, nullptr, 0, 0);
        wl_surface_commit(sf->surface);
        sf->mapped = false;
        sf->configured = false;
        if (sf->params.kind == SurfaceKind::PopupMenu) {
            DropShell(*sf);
        }
    }
    wl_display_flush(display_);
}

void WaylandDriver::LayerConfigured(Surf& sf, uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(sf.layer, serial);
    bool first = !sf.configured;
    sf.configured = true;
    // A hidden surface is configured too: it must get no buffer, or it maps itself again.
    if (sf.wantVisible && (first || !sf.mapped)) {
        sf.damage = ScreenRect{0, 0, sf.pixels.width, sf.pixels.height};
        Draw(sf);
    }
}

// The output went away: the surface is made again when the window is still wanted.
void WaylandDriver::LayerClosed(Surf& sf) {
    bool wanted = sf.wantVisible;
    DropShell(sf);
    if (wanted) {
        MakeShell(sf);
    }
}

void WaylandDriver::PopupConfigured(Surf& sf, uint32_t serial) {
    xdg_surface_ack_configure(sf.xdgSurface, serial);
    bool first = !sf.configured;
    sf.configured = true;
    if (sf.wantVisible && first) {
        sf.damage = ScreenRect{0, 0, sf.pixels.width, sf.pixels.height};
        Draw(sf);
    }
}

// Where the compositor put the popup, relative to its owner: where its pointer events count
// from.
void WaylandDriver::PopupPlaced(Surf& sf, int x, int y) {
    if (Surf* owner = Get(sf.popupParent)) {
        sf.placedLeft = ToScreen(owner->placedLeft, x, sf.scale);
        sf.placedTop = ToScreen(owner->placedTop, y, sf.scale);
    }
}

// A click outside our surfaces dismissed the menu: the program hears of a click on no
// window of its own, which closes a menu and a dropped list as on any other desktop.
void WaylandDriver::PopupDone(Surf& sf) {
    SurfaceId id = sf.id;
    DropPopup(sf);
    constexpr int kNowhere = -16384;
    InputState st = Input();
    st.left = true;
    Sink().MouseButton(id, kNowhere, kNowhere, ButtonLeft, true, st);
    st.left = false;
    Sink().MouseButton(id, kNowhere, kNowhere, ButtonLeft, false, st);
}

void WaylandDriver::MoveHandled(Surf& sf, wl_callback* cb) {
    while (!sf.moves.empty()) {
        auto [done, r] = sf.moves.front();
        sf.moves.pop_front();
        wl_callback_destroy(done);
        if (done == cb) {
            sf.placedLeft = r.left;
            sf.placedTop = r.top;
            return;
        }
    }
}

void WaylandDriver::FrameDone(Surf& sf) {
    if (sf.frame) {
        wl_callback_destroy(sf.frame);
        sf.frame = nullptr;
    }
    if (sf.damage) {
        Draw(sf);
    }
}

void WaylandDriver::FreeBuffers(Surf& sf) {
    for (Buffer& b : sf.buffers) {
        DropBuffer(b);
    }
}

// A buffer the compositor does not hold, of the size; null when both are in use.
Buffer* WaylandDriver::FreeBuffer(Surf& sf, int width, int height) {
    for (Buffer& b : sf.buffers) {
        if (b.buffer && !b.busy && (b.width != width || b.height != height)) {
            DropBuffer(b);
        }
    }
    for (Buffer& b : sf.buffers) {
        if (b.buffer && !b.busy) {
            return &b;
        }
    }
    for (Buffer& b : sf.buffers) {
        if (!b.buffer) {
            return MakeBuffer(shm_, b, width, height) ? &b : nullptr;
        }
    }
    return nullptr;
}

// Shows what changed since the last frame, when the surface can take a buffer.
void WaylandDriver::Draw(Surf& sf) {
    if (!sf.surface || !sf.configured || !sf.wantVisible || sf.frame || !sf.damage) {
        return;
    }
    if (!sf.mapped && sf.pixels.width == 0) {
        return; // mapped by its first picture, not by a black one
    }
    LogicalPlace place = ToLogical(sf.rect, sf.scale);
    Buffer* b = FreeBuffer(sf, place.bufferWidth, place.bufferHeight);
    if (!b) {
        return; // again when a buffer comes back
    }
    ScreenRect all{0, 0, b->width, b->height};
    ScreenRect damage = Intersect(*sf.damage, all);
    ScreenRect write = Intersect(Join(b->stale, damage), all);
    if (!sf.mapped) {
        write = damage = all;
    }
    for (int y = write.top; y < write.bottom; ++y) {
        uint32_t* dst = b->data + static_cast<size_t>(y) * b->width;
        for (int x = write.left; x < write.right; ++x) {
            dst[x] = x < sf.pixels.width && y < sf.pixels.height ? sf.pixels.Row(y)[x] | 0xFF000000u
                                                                 : 0xFF000000u;
        }
    }
    b->stale.reset();
    for (Buffer& other : sf.buffers) {
        if (&other != b && other.buffer) {
            other.stale = Join(other.stale, damage);
        }
    }
    sf.damage.reset();
    wl_surface_attach(sf.surface, b->buffer, 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(sf.surface)) >= 4) {
        wl_surface_damage_buffer(sf.surface, damage.left, damage.top, damage.Width(),
                                 damage.Height());
    } else {
        wl_surface_damage(sf.surface, 0, 0, place.width, place.height);
    }
    sf.frame = wl_surface_frame(sf.surface);
    wl_callback_add_listener(sf.frame, &kFrame, &sf);
    b->busy = true;
    bool first = !sf.mapped;
    sf.mapped = true;
    wl_surface_commit(sf.surface);
    if (first) {
        Mapped(sf);
    }
}

// Changes that found both buffers in use go out now that one is back.
void WaylandDriver::BufferReleased(Buffer* b) {
    b->busy = false;
    for (auto& [id, sf] : surfs_) {
        for (Buffer& mine : sf.buffers) {
            if (&mine == b) {
                Draw(sf);
                return;
            }
        }
    }
}

void WaylandDriver::Present(SurfaceId s, const Surface& pixels, ScreenRect dirty) {
    Surf* sf = Get(s);
    if (!sf || dead_ || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    if (sf->pixels.width != pixels.width || sf->pixels.height != pixels.height) {
        sf->pixels.Resize(pixels.width, pixels.height);
        dirty = {0, 0, pixels.width, pixels.height};
    }
    ScreenRect r = Intersect(dirty, {0, 0, pixels.width, pixels.height});
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(sf->pixels.Row(y) + r.left, pixels.Row(y) + r.left,
                    static_cast<size_t>(r.Width()) * 4);
    }
    sf->damage = Join(sf->damage, r);
    // While a frame is in flight, changes gather for the next one.
    Draw(*sf);
    wl_display_flush(display_);
}

void WaylandDriver::Restack(SurfaceId s, ZOrder z) {
    Surf* sf = Get(s);
    if (!sf || dead_ || sf->params.kind != SurfaceKind::TopLevel) {
        return;
    }
    // The bottom layer is beneath every window of other programs, where a tiling
    // compositor keeps a window out of sight for good: only a window put at the bottom on
    // purpose goes there, a window raised comes above the others' windows.
    uint32_t layer = sf->layerNow;
    if (z == ZOrder::Topmost || z == ZOrder::Top) {
        layer = ZWLR_LAYER_SHELL_V1_LAYER_TOP;
    } else if (z == ZOrder::Bottom) {
        layer = ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
    }
    if (z == ZOrder::Topmost) {
        sf->params.topmost = true;
    } else if (z == ZOrder::NoTopmost || z == ZOrder::Bottom) {
        sf->params.topmost = false;
    }
    std::erase(order_, s);
    if (z == ZOrder::Bottom) {
        order_.insert(order_.begin(), s);
    } else {
        order_.push_back(s);
    }
    if (layer != sf->layerNow) {
        sf->layerNow = layer;
        if (sf->layer && layerShellVersion_ >= 2) {
            zwlr_layer_surface_v1_set_layer(sf->layer, layer);
            wl_surface_commit(sf->surface);
            std::erase(stacked_, s);
            stacked_.insert(stacked_.begin(), s);
        } else if (sf->layer) {
            // Before set_layer a surface keeps its layer for life: it is made again.
            DropShell(*sf);
            MakeShell(*sf);
            sf->damage = ScreenRect{0, 0, sf->pixels.width, sf->pixels.height};
        }
    }
    Reorder(layer);
    wl_display_flush(display_);
}

// Within a layer the compositor stacks by its own rule: sway puts a surface that comes to
// a layer beneath those already there. So the program's order is made, when it is not so
// already, by bringing our surfaces of the layer to it again, from the top one down.
void WaylandDriver::Reorder(uint32_t layer) {
    if (layerShellVersion_ < 2) {
        return;
    }
    auto inLayer = [&](SurfaceId id) {
        Surf* sf = Get(id);
        return sf && sf->layer && sf->layerNow == layer && sf->params.kind == SurfaceKind::TopLevel
                   ? sf
                   : nullptr;
    };
    std::vector<Surf*> in;
    std::vector<SurfaceId> want, have;
    for (SurfaceId id : order_) {
        if (Surf* sf = inLayer(id)) {
            in.push_back(sf);
            want.push_back(id);
        }
    }
    for (SurfaceId id : stacked_) {
        if (inLayer(id)) {
            have.push_back(id);
        }
    }
    if (want == have) {
        return;
    }
    for (SurfaceId id : want) {
        std::erase(stacked_, id);
    }
    stacked_.insert(stacked_.begin(), want.begin(), want.end());
    uint32_t aside = layer == ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND
                         ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM
                         : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
    for (auto it = in.rbegin(); it != in.rend(); ++it) {
        zwlr_layer_surface_v1_set_layer((*it)->layer, aside);
        wl_surface_commit((*it)->surface);
        zwlr_layer_surface_v1_set_layer((*it)->layer, layer);
        wl_surface_commit((*it)->surface);
    }
}

void WaylandDriver::SetTitle(SurfaceId s, const std::string& title) {
    if (Surf* sf = Get(s)) {
        sf->params.title = title; // layer surfaces have no title to show
    }
}

void WaylandDriver::AcceptFiles(SurfaceId s, bool accept) {
    if (Surf* sf = Get(s)) {
        sf->acceptFiles = accept;
    }
}

void WaylandDriver::SetInteractivity(Surf& sf, uint32_t mode) {
    if (!sf.layer || sf.interactivity == mode) {
        return;
    }
    sf.interactivity = mode;
    sf.hadKeyboard |= mode != ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    zwlr_layer_surface_v1_set_keyboard_interactivity(sf.layer, mode);
    wl_surface_commit(sf.surface);
}

} // namespace win16::display::wayland
