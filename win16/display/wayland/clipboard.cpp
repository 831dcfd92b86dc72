// The selection through data control.
//
// Reading: each new selection's offer is asked for its text (and the password manager's
// hint, when it lists one) through pipes the moment it is announced, before a later
// selection can make it inert; the pipes are read in the event loop, several at once,
// and each change is reported once the earlier ones have been (clipboard_reads.h).
//
// Serving: our sources offer the text types and a marker type of ours, by which our own
// selection is known when it comes back; each reader gets the text through a pipe written
// without blocking. When the selection is cleared (its owner quit), our newest text is
// offered again.
#include "display/wayland/clipboard.h"

#include "display/bridge.h"
#include "display/wayland/clipboard_reads.h"

#include "wlr-data-control-unstable-v1-client.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <list>
#include <map>

namespace win16::display::wayland {

namespace {

// Readers of our content served at once, and how long one may stall; as X11 does with
// its INCR transfers.
constexpr size_t kMaxWrites = 32;
constexpr DWORD kWriteTimeoutMs = kClipboardTimeoutMs * 5;
// An offer listing more types than this is not one a program means; the rest are ignored.
constexpr size_t kMaxOfferMimes = 256;
// Bytes read from one pipe before the other files get their turn.
constexpr size_t kReadTurn = 1u << 20;

struct Clipboard {
    EventLoop& loop;
    wl_display* display;
    zwlr_data_control_manager_v1* manager;
    zwlr_data_control_device_v1* device = nullptr;
    DataControlClipboard::ChangedHandler changed;
    std::string marker;

    // Offers announced, with their types so far, until a selection names them.
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers;

    struct Read {
        zwlr_data_control_offer_v1* offer = nullptr;
        std::string mime;
        int dataFd = -1, hintFd = -1;
        std::string data, hint;
        bool tooBig = false;
    };
    std::map<ChangeQueue::Id, Read> reads;
    ChangeQueue queue;

    struct Source {
        Clipboard* state = nullptr;
        zwlr_data_control_source_v1* source = nullptr;
        std::shared_ptr<const std::string> utf8, latin1;
        bool latin1Exact = false;
    };
    std::list<Source> sources;

    struct Write {
        std::shared_ptr<const std::string> data;
        size_t offset = 0;
        DWORD deadline = 0;
    };
    std::map<int, Write> writes;

    // What the keep-alive offers: the newest text reported or exported, if it may be kept.
    std::shared_ptr<const std::string> newest;
    // Our selections the compositor has not told us of yet: another program's selection
    // that it tells of meanwhile was set before ours, and ours has replaced it. A
    // compositor that never tells is waited for only so long.
    unsigned ownUnseen = 0;
    DWORD ownSetAt = 0;
    std::optional<EventLoop::TimerId> timer;

    Clipboard(EventLoop& l, wl_display* d, zwlr_data_control_manager_v1* m,
              DataControlClipboard::ChangedHandler c)
        : loop(l), display(d), manager(m), changed(std::move(c)) {}

    void Selection(zwlr_data_control_offer_v1* offer);
    void StartRead(zwlr_data_control_offer_v1* offer, const std::string& mime, bool hint);
    void Readable(ChangeQueue::Id id, bool data);
    void EndRead(ChangeQueue::Id id);
    void Deliver();
    void Own(std::shared_ptr<const std::string> utf8);
    void Send(Source& s, const char* mime, int fd);
    void StartWrite(int fd, std::shared_ptr<const std::string> data);
    void Writable(int fd);
    void EndWrite(int fd);
    void Deadlines();
    void Reschedule();
    void Stop();
};

void OfferMime(void* data, zwlr_data_control_offer_v1* offer, const char* mime) {
    auto* st = static_cast<Clipboard*>(data);
    auto it = st->offers.find(offer);
    if (it != st->offers.end() && it->second.size() < kMaxOfferMimes) {
        it->second.emplace_back(mime);
    }
}

const zwlr_data_control_offer_v1_listener kOfferListener = {OfferMime};

void DeviceDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* st = static_cast<Clipboard*>(data);
    st->offers[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, st);
}

void DeviceSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    static_cast<Clipboard*>(data)->Selection(offer);
}

void DeviceFinished(void* data, zwlr_data_control_device_v1*) {
    static_cast<Clipboard*>(data)->Stop();
}

void DevicePrimarySelection(void* data, zwlr_data_control_device_v1*,
                            zwlr_data_control_offer_v1* offer) {
    if (offer) {
        static_cast<Clipboard*>(data)->offers.erase(offer);
        zwlr_data_control_offer_v1_destroy(offer);
    }
}

const zwlr_data_control_device_v1_listener kDeviceListener = {
    DeviceDataOffer, DeviceSelection, DeviceFinished, DevicePrimarySelection};

void SourceSend(void* data, zwlr_data_control_source_v1*, const char* mime, int32_t fd) {
    auto* s = static_cast<Clipboard::Source*>(data);
    s->state->Send(*s, mime, fd);
}

void SourceCancelled(void* data, zwlr_data_control_source_v1* source) {
    auto* s = static_cast<Clipboard::Source*>(data);
    zwlr_data_control_source_v1_destroy(source);
    s->state->sources.remove_if([&](const Clipboard::Source& o) { return &o == s; });
}

const zwlr_data_control_source_v1_listener kSourceListener = {SourceSend, SourceCancelled};

bool Contains(const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

void Clipboard::Selection(zwlr_data_control_offer_v1* offer) {
    std::vector<std::string> mimes;
    if (auto it = offers.find(offer); offer && it != offers.end()) {
        mimes = std::move(it->second);
        offers.erase(it);
    }
    bool ours = offer && Contains(mimes, marker);
    if (ours && ownUnseen) {
        --ownUnseen;
    }
    if (ownUnseen && EventLoop::Now() - ownSetAt >= kClipboardTimeoutMs) {
        ownUnseen = 0;
    }
    if (ours || ownUnseen) {
        if (offer) {
            zwlr_data_control_offer_v1_destroy(offer);
        }
        queue.AddOwn();
        return;
    }
    if (!offer) {
        queue.AddCleared();
        Deliver();
        return;
    }
    std::string mime = ChooseTextMime(mimes);
    if (mime.empty()) {
        zwlr_data_control_offer_v1_destroy(offer);
        // An owner that offers nothing at all has left an empty clipboard.
        if (mimes.empty()) {
            queue.AddCleared();
        } else {
            queue.AddDone({}, EventLoop::Now());
        }
        Deliver();
        return;
    }
    StartRead(offer, mime, Contains(mimes, kPasswordHintMime));
}

void Clipboard::StartRead(zwlr_data_control_offer_v1* offer, const std::string& mime, bool hint) {
    int dataPipe[2] = {-1, -1}, hintPipe[2] = {-1, -1};
    bool ok = pipe2(dataPipe, O_CLOEXEC | O_NONBLOCK) == 0;
    // Without the hint a secret would be taken for a plain text: no pipe, no text.
    if (ok && hint && pipe2(hintPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(dataPipe[0]);
        close(dataPipe[1]);
        ok = false;
    }
    if (!ok) {
        zwlr_data_control_offer_v1_destroy(offer);
        queue.AddDone({}, EventLoop::Now());
        Deliver();
        return;
    }
    // Both requests at once, so that both reach this owner before another replaces it.
    zwlr_data_control_offer_v1_receive(offer, mime.c_str(), dataPipe[1]);
    close(dataPipe[1]);
    if (hint) {
        zwlr_data_control_offer_v1_receive(offer, kPasswordHintMime.data(), hintPipe[1]);
        close(hintPipe[1]);
    }
    wl_display_flush(display);

    if (std::optional<ChangeQueue::Id> oldest = queue.MakeRoomForRead(EventLoop::Now())) {
        EndRead(*oldest);
    }
    ChangeQueue::Id id = queue.StartRead(EventLoop::Now());
    Read& r = reads[id];
    r.offer = offer;
    r.mime = mime;
    r.dataFd = dataPipe[0];
    r.hintFd = hintPipe[0];
    loop.Watch(r.dataFd, POLLIN, [this, id](short) { Readable(id, true); });
    if (hint) {
        loop.Watch(r.hintFd, POLLIN, [this, id](short) { Readable(id, false); });
    }
    Deliver();
    Reschedule();
}

void Clipboard::Readable(ChangeQueue::Id id, bool data) {
    auto it = reads.find(id);
    if (it == reads.end()) {
        return;
    }
    Read& r = it->second;
    int& fd = data ? r.dataFd : r.hintFd;
    std::string& into = data ? r.data : r.hint;
    size_t cap = data ? kClipboardCap : kPasswordHintCap;
    char buf[65536];
    size_t taken = 0;
    bool ended = false;
    while (taken < kReadTurn) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            break;
        }
        if (n <= 0) {
            ended = true;
            break;
        }
        taken += static_cast<size_t>(n);
        if (into.size() + static_cast<size_t>(n) > cap) {
            // Above the cap: a text is no text, a hint no hint; neither is read further.
            if (data) {
                r.tooBig = true;
            }
            into.clear();
            into.shrink_to_fit();
            ended = true;
            break;
        }
        into.append(buf, static_cast<size_t>(n));
    }
    if (ended) {
        loop.Unwatch(fd);
        close(fd);
        fd = -1;
    }
    if (r.tooBig || (r.dataFd < 0 && r.hintFd < 0)) {
        SelectionResult res;
        res.hasText = !r.tooBig;
        res.secret = HintMarksSecret(r.hint);
        if (res.hasText) {
            res.utf8 = SelectionBytesToUtf8(r.mime, r.data);
        }
        queue.Finish(id, std::move(res), EventLoop::Now());
        EndRead(id);
        Deliver();
    } else if (taken) {
        queue.Progress(id, EventLoop::Now());
    }
    Reschedule();
}

void Clipboard::EndRead(ChangeQueue::Id id) {
    auto it = reads.find(id);
    if (it == reads.end()) {
        return;
    }
    for (int fd : {it->second.dataFd, it->second.hintFd}) {
        if (fd >= 0) {
            loop.Unwatch(fd);
            close(fd);
        }
    }
    zwlr_data_control_offer_v1_destroy(it->second.offer);
    reads.erase(it);
}

void Clipboard::Deliver() {
    while (std::optional<ChangeQueue::Ready> r = queue.PopReady()) {
        if (r->cleared) {
            // Only when nothing has replaced the cleared selection since.
            if (r->id == queue.LastId() && newest && device) {
                Own(newest);
            }
            continue;
        }
        SelectionResult& res = r->result;
        if (!res.hasText || res.secret) {
            newest.reset();
        } else if (!res.utf8.empty()) {
            newest = std::make_shared<const std::string>(res.utf8);
        }
        ClipboardText ct;
        ct.hasText = res.hasText;
        ct.secret = res.secret;
        if (res.hasText) {
            ct.text = ClipboardUtf8ToAnsi(res.utf8);
        }
        changed(ct);
    }
}

void Clipboard::Own(std::shared_ptr<const std::string> utf8) {
    Source& s = sources.emplace_back();
    s.state = this;
    s.source = zwlr_data_control_manager_v1_create_data_source(manager);
    s.utf8 = std::move(utf8);
    zwlr_data_control_source_v1_add_listener(s.source, &kSourceListener, &s);
    for (const std::string& mime : kServedMimes) {
        zwlr_data_control_source_v1_offer(s.source, mime.c_str());
    }
    zwlr_data_control_source_v1_offer(s.source, marker.c_str());
    zwlr_data_control_device_v1_set_selection(device, s.source);
    wl_display_flush(display);
    ++ownUnseen;
    ownSetAt = EventLoop::Now();
}

void Clipboard::Send(Source& s, const char* mime, int fd) {
    bool latin1 = std::string_view(mime) == "STRING" || std::string_view(mime) == "TEXT";
    if (latin1 && !s.latin1) {
        s.latin1 = std::make_shared<const std::string>(Utf8ToLatin1(*s.utf8, &s.latin1Exact));
    }
    switch (FormToServe(mime, s.latin1Exact)) {
    case ServedForm::Utf8:
        StartWrite(fd, s.utf8);
        break;
    case ServedForm::Latin1:
        StartWrite(fd, s.latin1);
        break;
    case ServedForm::None:
        close(fd);
        break;
    }
}

void Clipboard::StartWrite(int fd, std::shared_ptr<const std::string> data) {
    DWORD now = EventLoop::Now();
    if (writes.size() >= kMaxWrites) {
        // Full: the reader is refused (it may ask again), unless a reader has stalled as
        // long as we wait for an owner: that one makes room.
        auto idle =
            std::min_element(writes.begin(), writes.end(), [](const auto& a, const auto& b) {
                return static_cast<int32_t>(a.second.deadline - b.second.deadline) < 0;
            });
        if (now - (idle->second.deadline - kWriteTimeoutMs) < kClipboardTimeoutMs) {
            close(fd);
            return;
        }
        EndWrite(idle->first);
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        close(fd);
        return;
    }
    writes[fd] = {std::move(data), 0, now + kWriteTimeoutMs};
    loop.Watch(fd, POLLOUT, [this, fd](short) { Writable(fd); });
    Writable(fd);
}

void Clipboard::Writable(int fd) {
    auto it = writes.find(fd);
    if (it == writes.end()) {
        return;
    }
    Write& w = it->second;
    while (w.offset < w.data->size()) {
        ssize_t n = write(fd, w.data->data() + w.offset, w.data->size() - w.offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            w.deadline = EventLoop::Now() + kWriteTimeoutMs;
            Reschedule();
            return;
        }
        if (n < 0) {
            break; // the reader went away
        }
        w.offset += static_cast<size_t>(n);
    }
    EndWrite(fd);
}

void Clipboard::EndWrite(int fd) {
    loop.Unwatch(fd);
    close(fd);
    writes.erase(fd);
}

void Clipboard::Deadlines() {
    DWORD now = EventLoop::Now();
    for (ChangeQueue::Id id : queue.GiveUpDue(now)) {
        EndRead(id);
    }
    for (auto it = writes.begin(); it != writes.end();) {
        int fd = it->first;
        bool due = static_cast<int32_t>(now - it->second.deadline) >= 0;
        ++it;
        if (due) {
            EndWrite(fd);
        }
    }
    Deliver();
    Reschedule();
}

void Clipboard::Reschedule() {
    DWORD now = EventLoop::Now();
    Earliest next(now);
    next.Consider(queue.NextDeadline(now));
    for (const auto& [fd, w] : writes) {
        next.Consider(w.deadline);
    }
    if (timer) {
        loop.Cancel(*timer);
        timer.reset();
    }
    if (std::optional<DWORD> when = next.Get()) {
        timer = loop.At(*when, [this] {
            timer.reset();
            Deadlines();
        });
    }
}

void Clipboard::Stop() {
    queue.DropAll();
    while (!reads.empty()) {
        EndRead(reads.begin()->first);
    }
    for (auto& [offer, mimes] : offers) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
    offers.clear();
    while (!writes.empty()) {
        EndWrite(writes.begin()->first);
    }
    for (Source& s : sources) {
        zwlr_data_control_source_v1_destroy(s.source);
    }
    sources.clear();
    if (timer) {
        loop.Cancel(*timer);
        timer.reset();
    }
    newest.reset();
    if (device) {
        zwlr_data_control_device_v1_destroy(device);
        device = nullptr;
        wl_display_flush(display);
    }
}

} // namespace

struct DataControlClipboard::State : Clipboard {
    using Clipboard::Clipboard;
};

DataControlClipboard::DataControlClipboard(EventLoop& loop, wl_display* display,
                                           zwlr_data_control_manager_v1* manager, wl_seat* seat,
                                           ChangedHandler changed)
    : state_(std::make_unique<State>(loop, display, manager, std::move(changed))) {
    // A reader that goes away while we write must not end the program.
    signal(SIGPIPE, SIG_IGN);
    static unsigned instances = 0;
    state_->marker = "application/x-zelbrim-owner-" + std::to_string(getpid()) + "-" +
                     std::to_string(++instances);
    state_->device = zwlr_data_control_manager_v1_get_data_device(manager, seat);
    zwlr_data_control_device_v1_add_listener(state_->device, &kDeviceListener, state_.get());
    wl_display_flush(display);
}

DataControlClipboard::~DataControlClipboard() {
    state_->Stop();
}

bool DataControlClipboard::Reading() const {
    return !state_->reads.empty();
}

void DataControlClipboard::Export(const std::string& ansiText) {
    Clipboard& st = *state_;
    if (!st.device) {
        return;
    }
    // Our content replaces whatever other owners' changes are still being read.
    for (ChangeQueue::Id id : st.queue.DropAll()) {
        st.EndRead(id);
    }
    st.newest = std::make_shared<const std::string>(ClipboardAnsiToUtf8(ansiText));
    st.Own(st.newest);
    st.Reschedule();
}

} // namespace win16::display::wayland
