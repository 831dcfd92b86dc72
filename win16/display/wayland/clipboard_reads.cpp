/*
 * Picks which offered text type to read, turns the bytes received into UTF-8, and keeps selection
 * changes in a queue that reports them in order. Each change takes the next id and joins the back;
 * a read stays pending until Finish or a give-up marks it done, and PopReady takes only from the
 * front. A read that is given up keeps its place with an empty result, so later changes can move
 * forward. Time comes in as `now` from the caller, who uses NextDeadline to know when GiveUpDue
 * has work.
 */
#include "display/wayland/clipboard_reads.h"

#include <algorithm>
#include <cctype>

namespace win16::display::wayland {

namespace {

bool IsUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        if (len == 0 || i + len > s.size()) {
            return false;
        }
        // The lead byte keeps its low bits: for C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs each length. It refuses overlong forms such as C0 80,
        // which decodes to 0 but takes two bytes; surrogates and values past 10FFFF are refused
        // too.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

// Types are compared without case (some programs write UTF-8), and asked for as offered.
bool SameType(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The signed difference survives the wrap of the DWORD clock: now 5 and t FFFFFFF0 differ by 21,
// so t is due. The two times must be less than 2^31 apart.
bool Due(DWORD now, DWORD t) {
    return static_cast<int32_t>(now - t) >= 0;
}

} // namespace

std::string ChooseTextMime(const std::vector<std::string>& mimes) {
    static const std::string_view kPreferred[] = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                  "text/plain", "STRING", "TEXT"};
    // Preference is the outer loop, so our order decides and not the owner's.
    for (std::string_view want : kPreferred) {
        for (const std::string& m : mimes) {
            if (SameType(m, want)) {
                return m;
            }
        }
    }
    return {};
}

std::string SelectionBytesToUtf8(std::string_view mime, std::string_view bytes) {
    // Cut first, so that bytes after the NUL cannot sway the UTF-8 test below. Without a NUL, find
    // gives npos and everything stays.
    bytes = bytes.substr(0, bytes.find('\0'));
    // text/plain and TEXT name no charset: what programs send there is UTF-8 in practice,
    // and Latin-1 when it cannot be.
    bool latin1 = SameType(mime, "STRING") ||
                  ((SameType(mime, "text/plain") || SameType(mime, "TEXT")) && !IsUtf8(bytes));
    return latin1 ? Latin1ToUtf8(bytes) : std::string(bytes);
}

bool HintMarksSecret(std::string_view hint) {
    while (!hint.empty() && (hint.back() == '\0' || hint.back() == '\n')) {
        hint.remove_suffix(1);
    }
    return hint == "secret";
}

const std::vector<std::string> kServedMimes = {"text/plain;charset=utf-8", "text/plain",
                                               "UTF8_STRING", "STRING", "TEXT"};

// Unlike SameType, the match is by exact case. STRING and TEXT are settled before the list is
// searched, because the list holds them too and would answer Utf8.
ServedForm FormToServe(std::string_view mime, bool latin1Exact) {
    if (mime == "STRING") {
        return ServedForm::Latin1;
    }
    if (mime == "TEXT") {
        return latin1Exact ? ServedForm::Latin1 : ServedForm::Utf8;
    }
    if (std::find(kServedMimes.begin(), kServedMimes.end(), mime) != kServedMimes.end()) {
        return ServedForm::Utf8;
    }
    return ServedForm::None;
}

ChangeQueue::Id ChangeQueue::StartRead(DWORD now) {
    Change c;
    c.id = ++lastId_;
    c.progressDeadline = now + kClipboardTimeoutMs;
    c.overallDeadline = now + kFetchOverallMs;
    changes_.push_back(std::move(c));
    return lastId_;
}

std::optional<ChangeQueue::Id> ChangeQueue::MakeRoomForRead(DWORD now) {
    size_t reading = static_cast<size_t>(
        std::count_if(changes_.begin(), changes_.end(), [](const Change& c) { return !c.done; }));
    if (reading < kMaxReads) {
        return std::nullopt;
    }
    Change& oldest =
        *std::find_if(changes_.begin(), changes_.end(), [](const Change& c) { return !c.done; });
    // The change stays queued as done, without text; the caller gets its id to end the read
    // itself.
    GiveUp(oldest, now);
    return oldest.id;
}

ChangeQueue::Id ChangeQueue::AddDone(SelectionResult result, DWORD now) {
    Change c;
    c.id = ++lastId_;
    c.done = true;
    c.doneAt = now;
    c.result = std::move(result);
    changes_.push_back(std::move(c));
    return lastId_;
}

// doneAt stays 0 here: OvertakenSince skips cleared changes, so a clear never hurries an earlier
// read.
ChangeQueue::Id ChangeQueue::AddCleared() {
    Change c;
    c.id = ++lastId_;
    c.cleared = c.done = true;
    changes_.push_back(std::move(c));
    return lastId_;
}

ChangeQueue::Change* ChangeQueue::Find(Id id) {
    auto it =
        std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.id == id; });
    return it == changes_.end() ? nullptr : &*it;
}

// Only the progress deadline moves. The overall one stays as StartRead set it, so a steady trickle
// of data cannot hold the queue forever.
void ChangeQueue::Progress(Id id, DWORD now) {
    if (Change* c = Find(id); c && !c->done) {
        c->progressDeadline = now + kClipboardTimeoutMs;
    }
}

void ChangeQueue::Finish(Id id, SelectionResult result, DWORD now) {
    // The first outcome stands: a result that arrives after the read was given up, or for a change
    // already popped or dropped, is ignored.
    if (Change* c = Find(id); c && !c->done) {
        c->done = true;
        c->doneAt = now;
        c->result = std::move(result);
    }
}

std::optional<DWORD> ChangeQueue::OvertakenSince(const Change& c, DWORD now) const {
    Earliest first(now);
    for (const Change& g : changes_) {
        // Changes given up do not count, since they hold no content that is kept waiting. This
        // also means a give-up earlier in GiveUpDue's loop cannot make another read overdue.
        if (g.id > c.id && g.done && !g.cleared && !g.givenUp) {
            first.Consider(g.doneAt);
        }
    }
    return first.Get();
}

void ChangeQueue::GiveUp(Change& c, DWORD now) {
    c.done = c.givenUp = true;
    c.doneAt = now;
    c.result = {};
}

std::vector<ChangeQueue::Id> ChangeQueue::GiveUpDue(DWORD now) {
    std::vector<Id> given;
    for (Change& c : changes_) {
        if (c.done) {
            continue;
        }
        std::optional<DWORD> overtaken = OvertakenSince(c, now);
        if (Due(now, c.progressDeadline) || Due(now, c.overallDeadline) ||
            (overtaken && Due(now, *overtaken + kOvertakenMs))) {
            GiveUp(c, now);
            given.push_back(c.id);
        }
    }
    return given;
}

// Considers the same three limits as GiveUpDue; a limit added to one must be added to the other,
// or a wakeup comes late or finds nothing to do.
std::optional<DWORD> ChangeQueue::NextDeadline(DWORD now) const {
    Earliest next(now);
    for (const Change& c : changes_) {
        if (!c.done) {
            next.Consider(c.progressDeadline);
            next.Consider(c.overallDeadline);
            if (std::optional<DWORD> overtaken = OvertakenSince(c, now)) {
                next.Consider(*overtaken + kOvertakenMs);
            }
        }
    }
    return next.Get();
}

std::optional<ChangeQueue::Ready> ChangeQueue::PopReady() {
    // With 7 still reading and 8 done, nothing is handed out; once 7 ends, two calls give 7 and
    // then 8.
    if (changes_.empty() || !changes_.front().done) {
        return std::nullopt;
    }
    Change& c = changes_.front();
    Ready r{c.id, c.cleared, std::move(c.result)};
    changes_.pop_front();
    return r;
}

std::vector<ChangeQueue::Id> ChangeQueue::DropAll() {
    std::vector<Id> reads;
    for (const Change& c : changes_) {
        if (!c.done) {
            reads.push_back(c.id);
        }
    }
    // lastId_ is kept, so a late Finish for a dropped read finds no change instead of hitting a
    // newer one.
    changes_.clear();
    return reads;
}

} // namespace win16::display::wayland
