// A program that owns the selection through data control, as the tests need one:
//   zelbrim_clip_source secret TEXT        TEXT marked secret by a password manager's hint
//   zelbrim_clip_source mute TEXT          offers TEXT but never writes it, nor closes
//   zelbrim_clip_source slow MS TEXT       writes TEXT to each reader MS milliseconds after
//                                          it asked, printing "send" as it asks
//   zelbrim_clip_source bare               offers no type at all
//   zelbrim_clip_source pace N MS SIZE     N texts of SIZE bytes, one every MS milliseconds
//   zelbrim_clip_source timed TAG N MS SIZE  as pace, the texts "TAG <i> ...", telling at once
// With secret, mute, slow and bare it prints "set" once the compositor has its selection. With
// pace, once all are made it prints "<i> <microseconds>" for each, the monotonic time its request
// for copy i was sent, then "end". It runs until it is killed, and serves each reader the text of
// the copy it asked. With timed, it prints "set <i> <microseconds>" as each copy is made and "send
// <i> <microseconds>" as each reader asks for copy i's text, which is when a reader's read reaches
// the owner.
#include "wlr-data-control-unstable-v1-client.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

wl_seat* gSeat = nullptr;
zwlr_data_control_manager_v1* gManager = nullptr;

void Global(void*, wl_registry* reg, uint32_t name, const char* iface, uint32_t) {
    if (std::strcmp(iface, wl_seat_interface.name) == 0 && !gSeat) {
        gSeat = static_cast<wl_seat*>(wl_registry_bind(reg, name, &wl_seat_interface, 1));
    } else if (std::strcmp(iface, zwlr_data_control_manager_v1_interface.name) == 0) {
        gManager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(reg, name, &zwlr_data_control_manager_v1_interface, 1));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

enum class Mode { Secret, Mute, Slow, Bare, Pace, Timed };

struct Copy {
    std::string text;
    Mode mode = Mode::Pace;
    size_t index = 0; // from 1, for timed
};

long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<int> gHeld; // the mute owner's readers, kept open
// The slow owner's readers, and when each is written to.
struct Late {
    int fd;
    std::chrono::steady_clock::time_point due;
};
std::vector<Late> gLate;
std::chrono::milliseconds gSlowness{0};

void WriteAll(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        off += static_cast<size_t>(n);
    }
}

void Send(void* data, zwlr_data_control_source_v1*, const char* mime, int32_t fd) {
    auto* c = static_cast<Copy*>(data);
    if (c->mode == Mode::Mute) {
        gHeld.push_back(fd);
        return;
    }
    if (c->mode == Mode::Slow) {
        std::printf("send\n");
        std::fflush(stdout);
        gLate.push_back({fd, std::chrono::steady_clock::now() + gSlowness});
        return;
    }
    if (c->mode == Mode::Timed && std::strcmp(mime, "x-kde-passwordManagerHint") != 0) {
        std::printf("send %zu %lld\n", c->index, NowUs());
        std::fflush(stdout);
    }
    WriteAll(fd, std::strcmp(mime, "x-kde-passwordManagerHint") == 0 ? "secret" : c->text);
    close(fd);
}

void Cancelled(void* data, zwlr_data_control_source_v1* src) {
    auto* c = static_cast<Copy*>(data);
    zwlr_data_control_source_v1_destroy(src);
    if (c->mode == Mode::Secret || c->mode == Mode::Bare) {
        std::exit(0);
    }
}

const zwlr_data_control_source_v1_listener kSource = {Send, Cancelled};

void Own(zwlr_data_control_device_v1* device, Copy* c) {
    zwlr_data_control_source_v1* src = zwlr_data_control_manager_v1_create_data_source(gManager);
    zwlr_data_control_source_v1_add_listener(src, &kSource, c);
    for (const char* mime : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"}) {
        if (c->mode != Mode::Bare) {
            zwlr_data_control_source_v1_offer(src, mime);
        }
    }
    if (c->mode == Mode::Secret) {
        zwlr_data_control_source_v1_offer(src, "x-kde-passwordManagerHint");
    }
    zwlr_data_control_device_v1_set_selection(device, src);
}

int Usage() {
    std::fprintf(stderr, "usage: zelbrim_clip_source secret|mute TEXT | slow MS TEXT | bare | "
                         "pace N MS SIZE | timed TAG N MS SIZE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    std::string mode = argv[1];
    signal(SIGPIPE, SIG_IGN);
    wl_display* dpy = wl_display_connect(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "zelbrim_clip_source: no compositor\n");
        return 1;
    }
    wl_registry* reg = wl_display_get_registry(dpy);
    wl_registry_add_listener(reg, &kRegistry, nullptr);
    wl_display_roundtrip(dpy);
    if (!gSeat || !gManager) {
        std::fprintf(stderr, "zelbrim_clip_source: no data control\n");
        return 1;
    }
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(gManager, gSeat);

    std::vector<Copy> copies;
    std::chrono::microseconds period{0};
    if ((mode == "secret" || mode == "mute") && argc == 3) {
        copies.push_back({argv[2], mode == "secret" ? Mode::Secret : Mode::Mute});
    } else if (mode == "slow" && argc == 4) {
        gSlowness = std::chrono::milliseconds(std::atoi(argv[2]));
        copies.push_back({argv[3], Mode::Slow});
    } else if (mode == "bare") {
        copies.push_back({"", Mode::Bare});
    } else if ((mode == "pace" && argc == 5) || (mode == "timed" && argc == 6)) {
        bool timed = mode == "timed";
        std::string tag = timed ? argv[2] : "pace";
        char** counts = argv + (timed ? 3 : 2);
        int n = std::atoi(counts[0]);
        period = std::chrono::microseconds(static_cast<long long>(std::atof(counts[1]) * 1000));
        size_t size = static_cast<size_t>(std::atoi(counts[2]));
        for (int i = 1; i <= n; ++i) {
            std::string t = tag + " " + std::to_string(i) + " ";
            t.resize(std::max(size, t.size()), 'x');
            copies.push_back({t, timed ? Mode::Timed : Mode::Pace, static_cast<size_t>(i)});
        }
    } else {
        return Usage();
    }

    using Clock = std::chrono::steady_clock;
    std::vector<long long> sentUs;
    auto next = Clock::now();
    size_t made = 0;
    for (;;) {
        timespec wait{};
        timespec* timeout = nullptr;
        if (made < copies.size()) {
            auto now = Clock::now();
            if (now >= next) {
                Own(device, &copies[made]);
                wl_display_flush(dpy);
                sentUs.push_back(NowUs());
                next += period;
                if (mode == "timed") {
                    std::printf("set %zu %lld\n", made + 1, sentUs.back());
                    std::fflush(stdout);
                } else if (mode != "pace") {
                    // The compositor has it: the next program's copy comes after ours.
                    wl_display_roundtrip(dpy);
                    std::printf("set\n");
                    std::fflush(stdout);
                }
                if (++made == copies.size() && mode == "pace") {
                    for (size_t i = 0; i < sentUs.size(); ++i) {
                        std::printf("%zu %lld\n", i + 1, sentUs[i]);
                    }
                    std::printf("end\n");
                    std::fflush(stdout);
                }
                continue;
            }
            long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count();
            wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            timeout = &wait;
        }
        // The slow owner's readers whose time has come get their text; the loop wakes for
        // the next one.
        auto now = Clock::now();
        for (auto it = gLate.begin(); it != gLate.end();) {
            if (it->due <= now) {
                WriteAll(it->fd, copies.front().text);
                close(it->fd);
                it = gLate.erase(it);
                continue;
            }
            long long ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(it->due - now).count();
            if (!timeout || ns < timeout->tv_sec * 1000000000LL + timeout->tv_nsec) {
                wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
                timeout = &wait;
            }
            ++it;
        }
        while (wl_display_prepare_read(dpy) != 0) {
            wl_display_dispatch_pending(dpy);
        }
        wl_display_flush(dpy);
        pollfd p = {wl_display_get_fd(dpy), POLLIN, 0};
        if (ppoll(&p, 1, timeout, nullptr) > 0) {
            if (wl_display_read_events(dpy) < 0) {
                return 1;
            }
        } else {
            wl_display_cancel_read(dpy);
        }
        if (wl_display_dispatch_pending(dpy) < 0) {
            return 1;
        }
    }
}
