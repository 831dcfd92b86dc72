// The CLIPBOARD bridge (ICCCM selections).
//
// Reading: XFixes tells of every new owner. For each one that is not us we send, in one
// burst, TARGETS, UTF8_STRING and the password manager's hint, fenced by two touches of
// a marker property. The server tells us of the markers, of the owner's answers and of
// owner changes in the order it handled them. A later change before the opening marker
// means our requests reached the next owner: nothing is taken for this change. One
// before the closing marker or the last answer means the answer may be a later text (the
// next owner's, or that of an owner that answers with what it holds when it reads the
// request, which it may have replaced meanwhile): it is taken only when it differs from
// the text of that later change. Changes are delivered in the order they happened.
//
// Serving: our content (the program's own, or the last text when its owner went away or the
// next owner offers nothing at all) in UTF-8 with LF line ends, with INCR for what does not
// fit in one request.
#include "display/x11/x11_driver.h"
#include "kernel/charset.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstring>

namespace win16::display::x11 {

bool X11Driver::ReadProperty(Window w, Atom prop, std::string& out, Atom& type, int& format,
                             size_t cap, bool remove) {
    out.clear();
    type = None;
    format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long want = static_cast<long>(cap / 4 + 1);
    if (XGetWindowProperty(dpy_, w, prop, 0, want, remove ? True : False, AnyPropertyType, &type,
                           &format, &n, &after, &data) != Success) {
        return false;
    }
    bool ok = type != None;
    if (data) {
        size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        out.assign(reinterpret_cast<char*>(data), n * unit);
        XFree(data);
    }
    if (after > 0) {
        // Larger than we take: remove it all the same, so an INCR sender moves on.
        if (remove) {
            XDeleteProperty(dpy_, w, prop);
        }
        return false;
    }
    return ok;
}

void X11Driver::ClipboardOwnerChanged(XEvent& ev) {
    auto& se = reinterpret_cast<XFixesSelectionNotifyEvent&>(ev);
    if (se.selection != a_.clipboard) {
        return;
    }
    if (se.timestamp) {
        lastTime_ = se.timestamp;
    }
    if (se.subtype == XFixesSetSelectionOwnerNotify) {
        uint64_t seq = nextSeq_;
        changes_.push_back({seq, dispatching_});
        if (changes_.size() > 256) {
            changes_.pop_front();
        }
        Window before = currentOwner_;
        currentOwner_ = se.owner;
        if (se.owner == clipOwner_) {
            ++nextSeq_; // our own change: the viewers heard of it already
            return;
        }
        if (se.owner == None) {
            ++nextSeq_;
            // Under XWayland the compositor, our window manager, holds the clipboard for
            // the Wayland programs and clears it when their owner quits: that owner is
            // gone. Anyone else cleared it on purpose: nothing to keep alive.
            if (before && OfWindowManager(before)) {
                OwnerGone(before, se.timestamp);
            } else {
                lastOwner_ = 0;
                lastHasText_ = false;
            }
            return;
        }
        StartFetch(se.owner, se.selection_timestamp ? se.selection_timestamp : se.timestamp);
        return;
    }
    // The owner's window or client went away, and the server cleared the selection.
    Window gone = currentOwner_;
    currentOwner_ = None;
    OwnerGone(gone, se.timestamp);
}

// Keeps the last text of an owner that has gone available, as the Windows clipboard keeps
// content after its owner quits.
void X11Driver::OwnerGone(Window gone, Time when) {
    if (!gone || gone == clipOwner_) {
        return;
    }
    for (auto it = fetches_.rbegin(); it != fetches_.rend(); ++it) {
        if (it->owner == gone && !it->superseded) {
            it->ownerGone = true;
            it->goneAt = when;
            return;
        }
    }
    if (lastOwner_ == gone && lastHasText_ && !lastSecret_ && !owning_) {
        TakeOwnership(lastUtf8_, when);
    }
}

// A window of the window manager's own client: X ids of one client differ only in the bits
// of the resource mask that the server gave every connection.
bool X11Driver::OfWindowManager(Window w) {
    std::optional<unsigned long> check = ReadValue32(root_, a_.netSupportingWmCheck, XA_WINDOW);
    // Xlib's copy of the resource-id-mask of the connection's setup.
    XID mask = reinterpret_cast<_XPrivDisplay>(dpy_)->private4;
    return check && *check && ((*check ^ w) & ~mask) == 0;
}

// What a bridge to another clipboard offers once the owner on the other side has gone: no
// target at all, or none but those every owner answers.
bool X11Driver::OffersNothing(const Fetch& f) const {
    return !f.hasText && !f.givenUp && !f.tooBig &&
           std::all_of(f.targets.begin(), f.targets.end(), [&](Atom t) {
               return t == a_.targets || t == a_.timestamp || t == a_.multiple;
           });
}

void X11Driver::StartFetch(Window owner, Time when) {
    Fetch f;
    f.seq = nextSeq_++;
    f.owner = owner;
    f.requestTime = when;
    DWORD now = Now();
    f.deadline = now + kClipboardTimeoutMs;
    f.overall = now + kFetchOverallMs;
    for (int s = 0; s < kFetchSlots && f.slot < 0; ++s) {
        bool busy = std::any_of(fetches_.begin(), fetches_.end(),
                                [&](const Fetch& g) { return !g.done && g.slot == s; });
        if (!busy) {
            f.slot = s;
        }
    }
    if (f.slot < 0) {
        // Every slot waits for an older owner, which has lost the clipboard since: the
        // oldest one gives up its change, never the newest owner.
        auto oldest = std::find_if(fetches_.begin(), fetches_.end(),
                                   [](const Fetch& g) { return !g.done && g.slot >= 0; });
        f.slot = oldest->slot;
        GiveUpFetch(*oldest);
    }
    fetches_.push_back(f);
    Fetch& g = fetches_.back();
    g.waitTargets = g.waitData = true;
    g.dataTarget = a_.utf8;
    // TARGETS and the text in one burst, so both reach this owner before the next one
    // can replace it; the hint only when the owner lists it (some owners answer every
    // target with their text).
    SendRound(g, {{a_.targets, a_.slotTargets[g.slot]}, {a_.utf8, a_.slotData[g.slot]}});
}

void X11Driver::NewSlotWindows(int slot) {
    for (Window* w : {&slotWin_[slot], &slotMarkWin_[slot]}) {
        if (*w) {
            XDestroyWindow(dpy_, *w);
        }
        *w = NewHiddenWindow();
    }
}

void X11Driver::SendRound(Fetch& f, const std::vector<std::pair<Atom, Atom>>& requests) {
    f.haveMark0 = f.haveMark1 = false;
    f.lastAnswer = 0;
    ++f.round;
    for (auto& [target, prop] : requests) {
        XDeleteProperty(dpy_, slotWin_[f.slot], prop);
    }
    XChangeProperty(dpy_, slotMarkWin_[f.slot], a_.slotMark0[f.slot], XA_INTEGER, 32,
                    PropModeAppend, nullptr, 0);
    for (auto& [target, prop] : requests) {
        XConvertSelection(dpy_, a_.clipboard, target, prop, slotWin_[f.slot], f.requestTime);
    }
    XChangeProperty(dpy_, slotMarkWin_[f.slot], a_.slotMark1[f.slot], XA_INTEGER, 32,
                    PropModeAppend, nullptr, 0);
    XFlush(dpy_);
}

void X11Driver::FetchSelectionNotify(XSelectionEvent& se) {
    if (se.selection != a_.clipboard) {
        return;
    }
    Fetch* f = nullptr;
    for (auto& g : fetches_) {
        if (g.done || g.slot < 0) {
            continue;
        }
        if (se.time != g.requestTime && se.time != CurrentTime) {
            continue;
        }
        bool mine = false;
        if (se.requestor != slotWin_[g.slot]) {
            continue;
        }
        if (se.property != None) {
            mine = se.property == a_.slotTargets[g.slot] || se.property == a_.slotData[g.slot] ||
                   se.property == a_.slotHint[g.slot];
        } else {
            mine = (se.target == a_.targets && g.waitTargets) ||
                   (se.target == g.dataTarget && g.waitData) ||
                   (se.target == a_.passwordHint && g.waitHint);
        }
        if (mine) {
            f = &g;
            break;
        }
    }
    if (!f) {
        return;
    }
    f->lastAnswer = dispatching_;
    f->deadline = Now() + kClipboardTimeoutMs;
    bool isTargets = se.property != None ? se.property == a_.slotTargets[f->slot]
                                         : se.target == a_.targets && f->waitTargets;
    bool isData = !isTargets && (se.property != None ? se.property == a_.slotData[f->slot]
                                                     : se.target == f->dataTarget && f->waitData);
    bool isHint = !isTargets && !isData;
    std::string value;
    Atom type = None;
    int format = 0;
    // Only the text's property is deleted on reading (it may start an INCR transfer):
    // some owners take any deletion on our window for progress of their transfer. The
    // others are cleared before the slot's next round.
    bool ok = se.property != None &&
              ReadProperty(se.requestor, se.property, value, type, format, kClipboardCap, isData);
    bool incr = ok && type == a_.incr;
    if (isTargets) {
        f->waitTargets = false;
        if (ok && !incr && format == 32) {
            size_t n = value.size() / sizeof(long);
            for (size_t i = 0; i < n; ++i) {
                long v = 0;
                std::memcpy(&v, value.data() + i * sizeof(long), sizeof v);
                f->targets.push_back(static_cast<Atom>(v));
            }
            f->targetsKnown = true;
        }
    } else if (isData) {
        if (incr) {
            f->dataIncr = true;
            f->data.clear();
            long size = 0;
            if (value.size() >= sizeof(long)) {
                std::memcpy(&size, value.data(), sizeof size);
            }
            if (size < 0 || static_cast<size_t>(size) > kClipboardCap) {
                f->tooBig = true;
            }
        } else {
            f->waitData = false;
            f->dataOk = ok && format == 8;
            if (f->dataOk) {
                f->data = std::move(value);
                f->dataType = type;
            } else if (se.property != None && !ok) {
                f->tooBig = true; // present but above the cap
            }
        }
    } else if (isHint) {
        if (incr) {
            f->hintIncr = true;
            XDeleteProperty(dpy_, se.requestor, se.property);
        } else {
            f->waitHint = false;
            if (ok && format == 8) {
                f->hint = std::move(value);
            }
        }
    }
    AdvanceFetch(*f);
    DeliverFetches();
}

void X11Driver::FetchProperty(XPropertyEvent& pe) {
    if (pe.state != PropertyNewValue) {
        return;
    }
    for (auto& f : fetches_) {
        if (f.done || f.slot < 0) {
            continue;
        }
        int s = f.slot;
        bool marker = pe.window == slotMarkWin_[s];
        if (marker && pe.atom == a_.slotMark0[s]) {
            f.haveMark0 = true;
            f.mark0 = dispatching_;
        } else if (marker && pe.atom == a_.slotMark1[s]) {
            if (f.haveMark0) {
                f.haveMark1 = true;
                f.mark1 = dispatching_;
            }
        } else if (pe.window == slotWin_[s] && ((pe.atom == a_.slotData[s] && f.dataIncr) ||
                                                (pe.atom == a_.slotHint[s] && f.hintIncr))) {
            bool data = pe.atom == a_.slotData[s];
            std::string chunk;
            Atom type = None;
            int format = 0;
            bool ok = ReadProperty(pe.window, pe.atom, chunk, type, format, kClipboardCap);
            if (type == None) {
                return; // a notice for a piece we have read already
            }
            f.lastAnswer = dispatching_;
            f.deadline = Now() + kClipboardTimeoutMs;
            std::string& into = data ? f.data : f.hint;
            size_t cap = data ? kClipboardCap : 64;
            if (!ok || chunk.empty()) {
                // The zero-length piece ends the transfer.
                if (data) {
                    f.dataIncr = false;
                    f.waitData = false;
                    f.dataOk = ok && !f.tooBig;
                } else {
                    f.hintIncr = false;
                    f.waitHint = false;
                }
            } else if (into.size() + chunk.size() > cap) {
                if (data) {
                    f.tooBig = true;
                }
                into.clear();
            } else if (!(data && f.tooBig)) {
                into += chunk;
                if (data) {
                    f.dataType = type;
                }
            }
        } else {
            continue;
        }
        AdvanceFetch(f);
        DeliverFetches();
        return;
    }
}

void X11Driver::AdvanceFetch(Fetch& f) {
    if (f.done || !f.haveMark1 || f.waitTargets || f.waitData || f.waitHint || f.dataIncr ||
        f.hintIncr) {
        return;
    }
    // Did another owner take over before our requests reached this one?
    for (const Change& c : changes_) {
        if (c.seq > f.seq) {
            if (c.order < f.mark0) {
                f.done = true; // before our requests: they went to the next owner
                f.unreliable = true;
                return;
            }
            if (c.order < std::max(f.mark1, f.lastAnswer)) {
                f.checkAgainst = c.seq;
            }
            break;
        }
    }
    auto has = [&](Atom a) {
        return std::find(f.targets.begin(), f.targets.end(), a) != f.targets.end();
    };
    if (f.round == 1 && f.targetsKnown && has(a_.passwordHint) && !f.tooBig) {
        // Second round: the hint, and the text in another form when UTF8_STRING failed.
        std::vector<std::pair<Atom, Atom>> req = {{a_.passwordHint, a_.slotHint[f.slot]}};
        f.waitHint = true;
        if (!f.dataOk) {
            Atom next = has(a_.textPlainUtf8) ? a_.textPlainUtf8
                        : has(a_.string)      ? a_.string
                                              : None;
            if (next != None) {
                f.dataTarget = next;
                f.waitData = true;
                req.push_back({next, a_.slotData[f.slot]});
            }
        }
        SendRound(f, req);
        return;
    }
    if (f.dataOk && !f.tooBig) {
        FinishFetch(f, true);
        return;
    }
    if (f.round == 1 && !f.tooBig && f.targetsKnown) {
        Atom next = None;
        if (has(a_.textPlainUtf8)) {
            next = a_.textPlainUtf8;
        } else if (has(a_.string)) {
            next = a_.string;
        }
        if (next != None) {
            f.dataTarget = next;
            f.waitData = true;
            SendRound(f, {{next, a_.slotData[f.slot]}});
            return;
        }
    }
    FinishFetch(f, false);
}

void X11Driver::FinishFetch(Fetch& f, bool hasText) {
    f.done = true;
    f.hasText = hasText;
    f.doneAt = Now();
}

void X11Driver::GiveUpFetch(Fetch& f) {
    FinishFetch(f, false);
    f.givenUp = true;
    f.waitTargets = f.waitData = f.waitHint = f.dataIncr = f.hintIncr = false;
    f.data.clear();
    f.data.shrink_to_fit();
    if (!dead_) {
        NewSlotWindows(f.slot);
    }
}

namespace {

// When a later owner's text has been read, since when; 0 when none has been.
DWORD OvertakenSince(const std::deque<Fetch>& fetches, const Fetch& f) {
    for (const Fetch& g : fetches) {
        if (g.seq > f.seq && g.done && !g.unreliable && !g.givenUp) {
            return g.doneAt ? g.doneAt : 1;
        }
    }
    return 0;
}

} // namespace

void X11Driver::DeliverFetches() {
    while (!fetches_.empty() && fetches_.front().done) {
        Fetch& head = fetches_.front();
        if (head.checkAgainst && !head.unreliable && !head.superseded) {
            // Keep it only when the next owner's own text differs: then this answer
            // cannot have come from the next owner.
            auto next = std::find_if(fetches_.begin(), fetches_.end(),
                                     [&](const Fetch& g) { return g.seq == head.checkAgainst; });
            if (next != fetches_.end() && !next->done) {
                return; // wait for it
            }
            bool differs = next != fetches_.end() && !next->unreliable && next->hasText &&
                           head.hasText && next->data != head.data;
            if (!differs) {
                head.unreliable = true;
            }
        }
        Fetch f = std::move(fetches_.front());
        fetches_.pop_front();
        if (f.unreliable || f.superseded) {
            continue;
        }
        if (OffersNothing(f) && lastHasText_ && !lastSecret_) {
            // An empty clipboard, no change: the newest text stays, as when its owner quits.
            if (!owning_ && fetches_.empty()) {
                TakeOwnership(lastUtf8_, 0);
            }
            continue;
        }
        ClipboardText ct;
        ct.hasText = f.hasText;
        std::string utf8;
        if (f.hasText) {
            // By the type of the reply, whatever was asked for; an unknown type by the target.
            bool latin1 = f.dataType == a_.string ||
                          (f.dataType != a_.utf8 && f.dataType != a_.textPlainUtf8 &&
                           f.dataTarget == a_.string);
            utf8 = latin1 ? Latin1ToUtf8(f.data) : std::move(f.data);
            size_t nul = utf8.find('\0');
            if (nul != std::string::npos) {
                utf8.resize(nul);
            }
            ct.text = ClipboardUtf8ToAnsi(utf8);
        }
        std::string hint = f.hint;
        while (!hint.empty() && (hint.back() == '\0' || hint.back() == '\n')) {
            hint.pop_back();
        }
        ct.secret = hint == "secret";
        lastOwner_ = f.owner;
        lastHasText_ = f.hasText;
        lastSecret_ = ct.secret;
        lastUtf8_ = utf8;
        Sink().ClipboardChanged(ct);
        if (f.ownerGone && f.hasText && !ct.secret && !owning_ && fetches_.empty()) {
            TakeOwnership(lastUtf8_, f.goneAt);
        }
    }
}

void X11Driver::ClipboardTimers() {
    DWORD now = Now();
    bool changed = false;
    auto due = [&](DWORD t) { return static_cast<int32_t>(now - t) >= 0; };
    for (auto& f : fetches_) {
        if (f.done) {
            continue;
        }
        // The owner never answered, stopped half-way, trickles for too long, or keeps a
        // later owner's text waiting: its own change goes without text.
        DWORD overtaken = OvertakenSince(fetches_, f);
        if (due(f.deadline) || due(f.overall) || (overtaken && due(overtaken + kOvertakenMs))) {
            GiveUpFetch(f);
            changed = true;
        }
    }
    if (changed) {
        DeliverFetches();
    }
    for (size_t i = 0; i < incrOut_.size();) {
        if (due(incrOut_[i].deadline)) {
            EndIncrOut(i);
        } else {
            ++i;
        }
    }
}

std::optional<DWORD> X11Driver::ClipboardDeadline() {
    Earliest next(Now());
    for (auto& f : fetches_) {
        if (!f.done) {
            next.Consider(f.deadline);
            next.Consider(f.overall);
            if (DWORD overtaken = OvertakenSince(fetches_, f)) {
                next.Consider(overtaken + kOvertakenMs);
            }
        }
    }
    for (auto& o : incrOut_) {
        next.Consider(o.deadline);
    }
    return next.Get();
}

// ---- Serving our content ----

const std::shared_ptr<const std::string>& X11Driver::OwnLatin1(bool* exact) {
    if (!ownLatin1_) {
        ownLatin1_ = std::make_shared<const std::string>(
            Utf8ToLatin1(ownUtf8_ ? *ownUtf8_ : std::string(), &ownLatin1Exact_));
    }
    *exact = ownLatin1Exact_;
    return ownLatin1_;
}

bool X11Driver::ConvertOwn(Window requestor, Atom target, Atom property) {
    Atom type = target;
    std::shared_ptr<const std::string> data;
    if (target == a_.targets) {
        Atom list[] = {a_.targets, a_.timestamp, a_.multiple,  a_.utf8,
                       a_.string,  a_.text,      a_.textPlain, a_.textPlainUtf8};
        XChangeProperty(dpy_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list), 8);
        return true;
    }
    if (target == a_.timestamp) {
        long t = static_cast<long>(ownTime_);
        XChangeProperty(dpy_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
        return true;
    }
    bool exact = false;
    if (!ownUtf8_) {
        return false;
    } else if (target == a_.utf8 || target == a_.textPlainUtf8 || target == a_.textPlain) {
        data = ownUtf8_;
    } else if (target == a_.string) {
        data = OwnLatin1(&exact);
    } else if (target == a_.text) {
        data = OwnLatin1(&exact);
        type = a_.string;
        if (!exact) {
            data = ownUtf8_;
            type = a_.utf8;
        }
    } else {
        return false;
    }
    if (data->size() > chunk_) {
        return StartIncrOut(requestor, property, type, std::move(data));
    }
    XChangeProperty(dpy_, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data->data()),
                    static_cast<int>(data->size()));
    return true;
}

bool X11Driver::StartIncrOut(Window requestor, Atom property, Atom type,
                             std::shared_ptr<const std::string> data) {
    size_t mine =
        static_cast<size_t>(std::count_if(incrOut_.begin(), incrOut_.end(), [&](const IncrOut& o) {
            return o.requestor == requestor;
        }));
    if (mine >= kIncrPerRequestor) {
        return false;
    }
    if (incrOut_.size() >= kIncrInAll) {
        // Full: the request is refused at once, so its requestor can ask again, unless a
        // transfer has waited for its reader as long as we wait for an owner's answer. That
        // one ends: a reader that takes its pieces is never pushed out, and one that does
        // not holds its place only for a while.
        auto idle = std::min_element(incrOut_.begin(), incrOut_.end(),
                                     [&](const IncrOut& a, const IncrOut& b) {
                                         return static_cast<int32_t>(a.deadline - b.deadline) < 0;
                                     });
        DWORD waited = Now() - (idle->deadline - kIncrOutTimeoutMs);
        if (waited < kClipboardTimeoutMs) {
            return false;
        }
        EndIncrOut(static_cast<size_t>(idle - incrOut_.begin()));
    }
    if (!Ours(requestor)) {
        XSelectInput(dpy_, requestor, PropertyChangeMask);
    }
    long size = static_cast<long>(data->size());
    XChangeProperty(dpy_, requestor, property, a_.incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    IncrOut o;
    o.requestor = requestor;
    o.property = property;
    o.type = type;
    o.data = std::move(data);
    o.deadline = Now() + kIncrOutTimeoutMs;
    incrOut_.push_back(std::move(o));
    return true;
}

void X11Driver::EndIncrOut(size_t i) {
    Window w = incrOut_[i].requestor;
    incrOut_.erase(incrOut_.begin() + static_cast<long>(i));
    bool more = std::any_of(incrOut_.begin(), incrOut_.end(),
                            [&](const IncrOut& o) { return o.requestor == w; });
    if (!more && !Ours(w)) {
        XSelectInput(dpy_, w, NoEventMask);
    }
}

void X11Driver::ServeRequest(XSelectionRequestEvent& req) {
    XEvent reply{};
    XSelectionEvent& se = reply.xselection;
    se.type = SelectionNotify;
    se.display = dpy_;
    se.requestor = req.requestor;
    se.selection = req.selection;
    se.target = req.target;
    se.time = req.time;
    se.property = None;
    bool ours = req.selection == a_.clipboard && req.owner == clipOwner_ && owning_ &&
                (req.time == CurrentTime || req.time >= ownTime_);
    if (ours) {
        Atom prop = req.property != None ? req.property : req.target; // obsolete requestors
        if (req.target == a_.multiple) {
            if (req.property != None) {
                Atom type = None;
                int format = 0;
                unsigned long n = 0, after = 0;
                unsigned char* data = nullptr;
                // More pairs than we serve: the whole request is refused.
                if (XGetWindowProperty(
                        dpy_, req.requestor, req.property, 0, static_cast<long>(2 * kMultiplePairs),
                        False, AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
                    data && format == 32 && after == 0) {
                    std::vector<long> pairs(reinterpret_cast<long*>(data),
                                            reinterpret_cast<long*>(data) + (n & ~1ul));
                    XFree(data);
                    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
                        Atom t = static_cast<Atom>(pairs[i]);
                        Atom p = static_cast<Atom>(pairs[i + 1]);
                        if (t == a_.multiple || p == None || !ConvertOwn(req.requestor, t, p)) {
                            pairs[i + 1] = None;
                        }
                    }
                    XChangeProperty(dpy_, req.requestor, req.property, a_.atomPair, 32,
                                    PropModeReplace, reinterpret_cast<unsigned char*>(pairs.data()),
                                    static_cast<int>(pairs.size()));
                    se.property = req.property;
                } else if (data) {
                    XFree(data);
                }
            }
        } else if (ConvertOwn(req.requestor, req.target, prop)) {
            se.property = prop;
        }
    }
    XSendEvent(dpy_, req.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
}

void X11Driver::IncrOutProgress(XPropertyEvent& pe) {
    for (size_t i = 0; i < incrOut_.size(); ++i) {
        IncrOut& o = incrOut_[i];
        if (o.requestor != pe.window || o.property != pe.atom) {
            continue;
        }
        size_t n = std::min(chunk_, o.data->size() - o.offset);
        XChangeProperty(dpy_, o.requestor, o.property, o.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(o.data->data() + o.offset),
                        static_cast<int>(n));
        o.offset += n;
        o.deadline = Now() + kIncrOutTimeoutMs;
        if (n == 0) {
            EndIncrOut(i);
        }
        XFlush(dpy_);
        return;
    }
}

void X11Driver::TakeOwnership(const std::string& utf8, Time when) {
    if (dead_) {
        return;
    }
    ownUtf8_ = std::make_shared<const std::string>(utf8);
    ownLatin1_.reset();
    Time t = when ? when : ServerTime(clipOwner_, a_.ownMark);
    XSetSelectionOwner(dpy_, a_.clipboard, clipOwner_, t);
    owning_ = XGetSelectionOwner(dpy_, a_.clipboard) == clipOwner_;
    ownTime_ = t;
    XFlush(dpy_);
}

void X11Driver::ExportClipboard(const std::string& ansiText) {
    if (dead_) {
        return;
    }
    // Our change replaces whatever other owners' changes are still being read.
    for (auto& f : fetches_) {
        f.superseded = true;
    }
    lastOwner_ = 0;
    lastUtf8_ = ClipboardAnsiToUtf8(ansiText);
    lastHasText_ = true;
    lastSecret_ = false;
    TakeOwnership(lastUtf8_);
}

} // namespace win16::display::x11
