// File drops on a real compositor: a surface of the test's own takes drops through the
// driver's DropTarget, and a drag source of the project's own drags uri-lists onto it.
#include "display/bridge.h"
#include "display/wayland/drop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <string>
#include <vector>

// The protocol names an argument with a C++ keyword; what it includes is in already.
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace

// Runs the driver's drop handling against a live compositor and checks what it reports. SetUp maps
// a small layer surface at a known screen place and builds a DropTarget whose two hooks answer
// from the fixture's fields and record into drops_. Each test then spawns a separate drag source
// process, and Wait keeps calling Pump so that the target can answer the compositor while that
// process runs. A test reads the result from two sides: the exit code of the source (0 for a drop
// taken, 2 for one refused) and the contents of drops_.
extern char** environ;

using namespace win16;
using namespace win16::display;
using namespace win16::display::wayland;

namespace {

constexpr int kLeft = 200, kTop = 100, kWidth = 240, kHeight = 160;
// Handed out in the Site and expected back in each drop, which ties the two hooks together.
constexpr SurfaceId kId = 7;

struct Drop {
    SurfaceId id;
    int x, y;
    std::vector<std::string> paths;
};

// Holds the client side of the connection for one test. TearDown also runs after a skipped or
// failed SetUp, so the pointers start null and are tested before they are released.
class WaylandDrop : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = wl_display_connect(nullptr);
        if (!display_) {
            GTEST_SKIP() << "no Wayland compositor";
        }
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistry, this);
        // The compositor announces its globals before it answers this roundtrip, so OnGlobal has
        // bound them all by the check below.
        wl_display_roundtrip(display_);
        ASSERT_TRUE(compositor_ && shm_ && seat_ && manager_ && layers_) << "a global is missing";

        surface_ = wl_compositor_create_surface(compositor_);
        layer_ = zwlr_layer_shell_v1_get_layer_surface(layers_, surface_, nullptr,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_TOP, "drop-test");
        zwlr_layer_surface_v1_add_listener(layer_, &kLayer, this);
        zwlr_layer_surface_v1_set_size(layer_, kWidth, kHeight);
        zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        // The order is top, right, bottom, left. With the anchor in the top left corner this puts
        // the surface's origin at (200, 100).
        zwlr_layer_surface_v1_set_margin(layer_, kTop, 0, 0, kLeft);
        // With -1 the compositor does not shift the surface to make room for panels, so the
        // margins count from the output's edge.
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
        // A commit without a buffer asks for the first configure. Attaching a buffer before that
        // configure is acknowledged is a protocol error, hence the loop.
        wl_surface_commit(surface_);
        while (!configured_ && wl_display_dispatch(display_) >= 0) {
        }
        wl_surface_attach(surface_, Buffer(), 0, 0);
        wl_surface_commit(surface_);
        wl_display_roundtrip(display_);

        DropTarget::Hooks hooks;
        // Reads accepting_ and scale_ at the time of the call, so a test can change them between
        // drags without building a new target.
        hooks.accepting = [this](wl_surface* s) -> std::optional<DropTarget::Site> {
            if (s != surface_ || !accepting_) {
                return std::nullopt;
            }
            return DropTarget::Site{kId, kLeft, kTop, scale_};
        };
        hooks.dropped = [this](SurfaceId id, int x, int y, const std::vector<std::string>& p) {
            drops_.push_back({id, x, y, p});
        };
        target_.emplace(loop_, display_, manager_, seat_, std::move(hooks));
        wl_display_roundtrip(display_);
    }

    void TearDown() override {
        // The target goes first, as it was built on the display, seat and manager of this
        // connection.
        target_.reset();
        if (layer_) {
            zwlr_layer_surface_v1_destroy(layer_);
        }
        if (surface_) {
            wl_surface_destroy(surface_);
        }
        if (display_) {
            wl_display_disconnect(display_);
        }
    }

    // Makes a filled buffer, since a surface without content is not mapped and could get no drag.
    // The stride is 240 * 4 = 960 bytes and the size 960 * 160 = 153600.
    wl_buffer* Buffer() {
        int stride = kWidth * 4, size = stride * kHeight;
        int fd = memfd_create("drop-test", MFD_CLOEXEC);
        EXPECT_EQ(ftruncate(fd, size), 0);
        void* px = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        std::memset(px, 0x80, size);
        munmap(px, size);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, size);
        wl_buffer* b =
            wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when
        // the request was made, so both can go now.
        wl_shm_pool_destroy(pool);
        close(fd);
        return b;
    }

    // One round of the driver's loop: the compositor's events and the target's pipe.
    void Pump(DWORD deadline) {
        // Fails while events are still queued, so those are dispatched before the thread may sleep
        // on the socket.
        while (wl_display_prepare_read(display_) != 0) {
            wl_display_dispatch_pending(display_);
        }
        // Requests still in the client's buffer would otherwise wait there while the loop sleeps
        // for their answer.
        wl_display_flush(display_);
        bool error = false;
        bool ready = loop_.RunOnce(deadline, wl_display_get_fd(display_), &error);
        if (ready) {
            wl_display_read_events(display_);
        } else {
            // A successful prepare_read must be paired with a read or a cancel.
            wl_display_cancel_read(display_);
        }
        wl_display_dispatch_pending(display_);
        ASSERT_FALSE(error) << "lost the compositor";
    }

    // Starts the source and returns at once; the caller passes the pid to Wait. The argv pointers
    // refer to local strings, which need to last only until posix_spawn returns.
    pid_t Drag(int x, int y, const std::string& list, std::string mode = "") {
        std::string exe = std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_drag_source";
        std::string sx = std::to_string(x), sy = std::to_string(y);
        std::vector<char*> argv = {exe.data(), sx.data(), sy.data(),
                                   const_cast<char*>(list.c_str())};
        if (!mode.empty()) {
            argv.push_back(mode.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    // Pumps until the drag source ends or `until` holds; its exit code, -1 on the deadline.
    template <typename Until> int Wait(pid_t pid, Until until, DWORD ms = 30000) {
        DWORD deadline = EventLoop::Now() + ms;
        // The signed difference survives a wrap of the millisecond counter: from 0xFFFFFFF0 with
        // ms 0x20 the deadline is 0x10, and the subtraction still gives 32.
        while (static_cast<int32_t>(deadline - EventLoop::Now()) > 0) {
            int status = 0;
            // WNOHANG keeps the loop pumping, without which the drag could not proceed.
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (until()) {
                // The child is left running and unreaped, so a later Wait on the same pid can
                // collect its exit code.
                return -1;
            }
            // The child's exit does not wake the display's socket, so the sleep is kept short.
            Pump(EventLoop::Now() + 50);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    int Wait(pid_t pid) {
        return Wait(pid, [] { return false; });
    }

    static void OnGlobal(void* data, wl_registry* r, uint32_t name, const char* iface,
                         uint32_t version) {
        auto* t = static_cast<WaylandDrop*>(data);
        auto bind = [&](const wl_interface* i, uint32_t max) {
            // Binding above the advertised version is a protocol error, so the lower of the two is
            // taken.
            return wl_registry_bind(r, name, i, version < max ? version : max);
        };
        if (!std::strcmp(iface, wl_compositor_interface.name)) {
            t->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (!std::strcmp(iface, wl_shm_interface.name)) {
            t->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (!std::strcmp(iface, wl_seat_interface.name) && !t->seat_) {
            t->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        } else if (!std::strcmp(iface, wl_data_device_manager_interface.name)) {
            t->manager_ =
                static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
        } else if (!std::strcmp(iface, zwlr_layer_shell_v1_interface.name)) {
            t->layers_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        }
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
    // libwayland keeps the pointer to a listener, not a copy, so it has to be static.
    static constexpr wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

    static void OnConfigure(void* data, zwlr_layer_surface_v1* l, uint32_t serial, uint32_t,
                            uint32_t) {
        zwlr_layer_surface_v1_ack_configure(l, serial);
        static_cast<WaylandDrop*>(data)->configured_ = true;
    }
    static void OnClosed(void*, zwlr_layer_surface_v1*) {}
    static constexpr zwlr_layer_surface_v1_listener kLayer = {OnConfigure, OnClosed};

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    zwlr_layer_shell_v1* layers_ = nullptr;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    bool configured_ = false;
    bool accepting_ = true;
    int scale_ = kScaleUnit;
    EventLoop loop_;
    std::optional<DropTarget> target_;
    std::vector<Drop> drops_;
};

TEST_F(WaylandDrop, DroppedUriListBecomesTheLocalPathsAtTheScreenPoint) {
    const std::string list = "# from a file manager\r\n"
                             "file:///tmp/zelbrim%20drop/a%20b.txt\r\n"
                             "https://example.com/not-a-file\r\n"
                             "file://localhost/tmp/c.txt\r\n";
    // A surface drawn at twice the pixels has its screen point twice as far in.
    for (int scale : {kScaleUnit, 2 * kScaleUnit, 3 * kScaleUnit / 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale) + "/120");
        scale_ = scale;
        // The three rounds share one fixture, so the earlier drop must not be counted again.
        drops_.clear();
        EXPECT_EQ(Wait(Drag(kLeft + 90, kTop + 70, list)), 0);
        ASSERT_EQ(drops_.size(), 1u);
        EXPECT_EQ(drops_[0].id, kId);
        // At twice the unit x is 200 + 180 = 380; at one and a half it is 200 + 135 = 335.
        EXPECT_EQ(drops_[0].x, kLeft + 90 * scale / kScaleUnit);
        EXPECT_EQ(drops_[0].y, kTop + 70 * scale / kScaleUnit);
        // The comment line and the https entry yield no path, the escapes are decoded, and
        // localhost counts as this machine.
        EXPECT_EQ(drops_[0].paths,
                  (std::vector<std::string>{"/tmp/zelbrim drop/a b.txt", "/tmp/c.txt"}));
    }
}

TEST_F(WaylandDrop, SurfaceThatTakesNoFilesRefusesTheDrag) {
    accepting_ = false;
    EXPECT_EQ(Wait(Drag(kLeft + 20, kTop + 20, "file:///tmp/x\r\n")), 2);
    EXPECT_TRUE(drops_.empty());
}

TEST_F(WaylandDrop, LongListArrivesWholeAndOneAboveTheCapIsRefused) {
    // Longer than a pipe holds: a source that writes it in one go must not be cut short.
    EXPECT_EQ(Wait(Drag(kLeft + 50, kTop + 50, "file:///tmp/first\r\n", "pad=500000")), 0);
    ASSERT_EQ(drops_.size(), 1u);
    // The second path follows the padding, so it is present only if the transfer was read to its
    // end.
    EXPECT_EQ(drops_[0].paths, (std::vector<std::string>{"/tmp/first", "/tmp/after padding"}));

    drops_.clear();
    std::string pad = "pad=" + std::to_string(kDropListCap);
    EXPECT_EQ(Wait(Drag(kLeft + 50, kTop + 50, "file:///tmp/first\r\n", pad)), 2);
    EXPECT_TRUE(drops_.empty());
    // A refused transfer must not leave its deadline behind in the loop.
    EXPECT_FALSE(loop_.NextTimer());
}

TEST_F(WaylandDrop, SilentSourceTimesOutAndRefusesDropsMeanwhile) {
    pid_t silent = Drag(kLeft + 30, kTop + 30, "file:///tmp/never\r\n", "stall");
    // The transfer has begun once its deadline is set.
    ASSERT_EQ(Wait(silent, [this] { return loop_.NextTimer().has_value(); }), -1);
    DWORD began = EventLoop::Now();
    EXPECT_EQ(Wait(Drag(kLeft + 60, kTop + 60, "file:///tmp/second\r\n")), 2);
    // Pumping for the second source has also served the first, whose transfer ends only by the
    // timeout.
    EXPECT_EQ(Wait(silent), 2);
    // began is taken a little after the deadline was set, which the 100 ms allow for.
    EXPECT_GE(static_cast<int32_t>(EventLoop::Now() - began),
              static_cast<int32_t>(kDropTimeoutMs) - 100);
    EXPECT_TRUE(drops_.empty());
    EXPECT_FALSE(loop_.NextTimer());
}

} // namespace
