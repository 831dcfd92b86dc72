// File drops: the target side of the core drag and drop, for text/uri-list, on the
// surfaces that accept files. The list is read through a pipe watched by the event loop,
// within the same size and time limits as an XDND drop.
#include "display/wayland/drop.h"

#include "display/bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace win16::display::wayland {

namespace {

constexpr const char* kUriList = "text/uri-list";

} // namespace

// The state that the Wayland callbacks share with the event loop handlers. An offer passes from
// offers to drag at Enter and to transfer at Drop, but its entry in offers stays until Destroy, so
// whatever remains at the end can be found there.
struct DropTarget::State {
    EventLoop& loop;
    wl_display* display;
    Hooks hooks;
    wl_data_device* device = nullptr;
    uint32_t version = 1;
    std::string hostname;
    // Every offer not yet destroyed, with whether it offers a uri-list.
    std::map<wl_data_offer*, bool> offers;

    // The drag over one of our surfaces.
    wl_data_offer* drag = nullptr;
    wl_surface* dragSurface = nullptr;
    // The answer given at Enter; Drop relies on it instead of looking at the mime types again.
    bool accepted = false;
    wl_fixed_t x = 0, y = 0;

    // The one drop being read.
    struct Transfer {
        // Kept alive until EndTransfer, since finishing the drop is a request on this offer.
        wl_data_offer* offer = nullptr;
        int fd = -1;
        std::string list;
        // Taken at the drop, so the surface that gets the files is settled before the list has
        // arrived.
        Site site;
        int x = 0, y = 0;
        EventLoop::TimerId timer = 0;
    };
    std::optional<Transfer> transfer;

    // The last byte of the zeroed buffer is never handed out, so a truncated name still ends in a
    // zero. When the call fails, hostname stays empty.
    State(EventLoop& l, wl_display* d, Hooks h) : loop(l), display(d), hooks(std::move(h)) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) {
            hostname = host;
        }
    }

    ~State() {
        // Goes first because the watch and the timer in the loop both hold this object's address.
        // Like ForgetDrag, it also removes its offer from the map, so the loop below destroys no
        // offer twice.
        EndTransfer(false);
        ForgetDrag();
        for (auto& [offer, uris] : offers) {
            wl_data_offer_destroy(offer);
        }
        if (device) {
            if (version >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION) {
                wl_data_device_release(device);
            } else {
                wl_data_device_destroy(device);
            }
        }
    }

    // Takes null as nothing to do, which lets callers pass an absent drag or an empty selection.
    void Destroy(wl_data_offer* offer) {
        if (offer) {
            offers.erase(offer);
            wl_data_offer_destroy(offer);
        }
    }

    void ForgetDrag() {
        Destroy(drag);
        drag = nullptr;
        dragSurface = nullptr;
        accepted = false;
    }

    void Enter(uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy,
               wl_data_offer* offer) {
        ForgetDrag();
        drag = offer;
        dragSurface = surface;
        x = sx;
        y = sy;
        if (!offer) {
            return; // a drag within another client: nothing is offered to us
        }
        // Refused while a drop is still being read, so the source hears it at once.
        accepted = !transfer && offers[offer] && surface && hooks.accepting(surface);
        // A null mime type tells the source that this surface refuses the drag.
        wl_data_offer_accept(offer, serial, accepted ? kUriList : nullptr);
        if (version >= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
            // Copy is the one action ever asked for, so no move is negotiated that would have the
            // source remove its files.
            uint32_t copy = accepted ? WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
                                     : WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE;
            wl_data_offer_set_actions(offer, copy, copy);
        }
    }

    void Leave() { ForgetDrag(); }

    void Drop() {
        wl_data_offer* offer = drag;
        wl_surface* surface = dragSurface;
        bool wanted = accepted;
        // Cleared before ForgetDrag, which would otherwise destroy the offer that is still needed
        // to receive the data. The position in x and y survives the reset and is read further
        // down.
        drag = nullptr;
        ForgetDrag();
        std::optional<Site> site;
        if (wanted && !transfer && surface) {
            site = hooks.accepting(surface); // where the surface is now
        }
        // Only our end is non-blocking: the source's, a blocking one, may write it all at once.
        int fds[2];
        if (!site || pipe2(fds, O_CLOEXEC) != 0) {
            Destroy(offer); // unfinished: the source hears the drop failed
            return;
        }
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        wl_data_offer_receive(offer, kUriList, fds[1]);
        // The request carries its own duplicate of the write end. Were ours left open, read would
        // never return 0 and a complete list would look unfinished until the timeout.
        close(fds[1]);
        // Sent now, as the source writes nothing before the request reaches it.
        wl_display_flush(display);
        Transfer t;
        t.offer = offer;
        t.fd = fds[0];
        t.site = *site;
        // Fixed-point coordinates count 1/256ths: an x of 2560 becomes 10.0 logical pixels from
        // the surface's left edge before ToScreen applies the origin and scale.
        t.x = ToScreen(site->left, wl_fixed_to_double(x), site->scale);
        t.y = ToScreen(site->top, wl_fixed_to_double(y), site->scale);
        // One deadline for the whole list; data that arrives in the meantime does not extend it.
        t.timer = loop.At(EventLoop::Now() + kDropTimeoutMs, [this] {
            // The loop has already removed this timer, and 0 tells EndTransfer that there is none
            // to cancel.
            transfer->timer = 0;
            EndTransfer(false);
        });
        transfer = std::move(t);
        loop.Watch(fds[0], POLLIN, [this](short) { Read(); });
    }

    // Drains the pipe until it would block, then waits for the next POLLIN. After EndTransfer it
    // must return at once, because transfer is empty from then on.
    void Read() {
        char buf[16384];
        for (;;) {
            ssize_t n = read(transfer->fd, buf, sizeof buf);
            if (n > 0) {
                // Checked before the append, so the list never grows past the cap; one byte too
                // many gives up the whole drop, not just the tail.
                if (transfer->list.size() + static_cast<size_t>(n) > kDropListCap) {
                    EndTransfer(false);
                    return;
                }
                transfer->list.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            // Zero means that every write end is closed and the list is whole. Any other error
            // lands here too and discards what was read.
            EndTransfer(n == 0);
            return;
        }
    }

    void EndTransfer(bool complete) {
        if (!transfer) {
            return;
        }
        // Moved out and reset before anything else, so the hook at the end runs with no transfer
        // pending and a repeated call returns at the check above.
        Transfer t = std::move(*transfer);
        transfer.reset();
        // Done before the close, after which the system may reuse the number that the loop keys
        // its handlers by.
        loop.Unwatch(t.fd);
        close(t.fd);
        if (t.timer) {
            loop.Cancel(t.timer);
        }
        std::vector<std::string> paths;
        if (complete) {
            paths = UriListToPaths(t.list, hostname);
        }
        // Finish reports success and has to precede the destruction of the offer. An empty result
        // skips it, as does a version that lacks the request.
        if (!paths.empty() && version >= WL_DATA_OFFER_FINISH_SINCE_VERSION) {
            wl_data_offer_finish(t.offer);
        }
        Destroy(t.offer);
        wl_display_flush(display);
        if (!paths.empty()) {
            hooks.dropped(t.site.id, t.x, t.y, paths);
        }
    }

    static State* Of(void* data) { return static_cast<State*>(data); }

    static void OnOffer(void* data, wl_data_offer* offer, const char* mime) {
        if (std::strcmp(mime, kUriList) == 0) {
            Of(data)->offers[offer] = true;
        }
    }
    static void OnSourceActions(void*, wl_data_offer*, uint32_t) {}
    static void OnAction(void*, wl_data_offer*, uint32_t) {}
    static constexpr wl_data_offer_listener kOfferListener = {OnOffer, OnSourceActions, OnAction};

    static void OnDataOffer(void* data, wl_data_device*, wl_data_offer* offer) {
        // The entry starts as false and the listener is attached right here, because the offer's
        // mime types are announced in the events that follow, before any enter.
        Of(data)->offers[offer] = false;
        wl_data_offer_add_listener(offer, &kOfferListener, data);
    }
    static void OnEnter(void* data, wl_data_device*, uint32_t serial, wl_surface* surface,
                        wl_fixed_t x, wl_fixed_t y, wl_data_offer* offer) {
        Of(data)->Enter(serial, surface, x, y, offer);
    }
    static void OnLeave(void* data, wl_data_device*) { Of(data)->Leave(); }
    static void OnMotion(void* data, wl_data_device*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Of(data)->x = x;
        Of(data)->y = y;
    }
    static void OnDrop(void* data, wl_data_device*) { Of(data)->Drop(); }
    // The regular clipboard, offered to the focused client: data control reads it.
    static void OnSelection(void* data, wl_data_device*, wl_data_offer* offer) {
        Of(data)->Destroy(offer);
    }
    static constexpr wl_data_device_listener kDeviceListener = {OnDataOffer, OnEnter, OnLeave,
                                                                OnMotion,    OnDrop,  OnSelection};
};

DropTarget::DropTarget(EventLoop& loop, wl_display* display, wl_data_device_manager* manager,
                       wl_seat* seat, Hooks hooks)
    : state_(std::make_unique<State>(loop, display, std::move(hooks))) {
    State& s = *state_;
    // The device and its offers inherit the manager's version, so this one number decides which
    // requests may be sent on them.
    s.version = wl_data_device_manager_get_version(manager);
    s.device = wl_data_device_manager_get_data_device(manager, seat);
    wl_data_device_add_listener(s.device, &State::kDeviceListener, &s);
}

DropTarget::~DropTarget() = default;

} // namespace win16::display::wayland
