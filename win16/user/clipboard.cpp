// The clipboard and the clipboard-viewer chain. One thread: WM_DRAWCLIPBOARD reaches the
// head of the chain inside CloseClipboard when our own program changed the content, and
// from the message loop when another program did.
#include "user/state.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win16::user {

namespace {

// Keeps the clipboard's contents in S().clip as two views of one set: formats maps a format to its
// global memory handle, and order remembers the order of insertion for EnumClipboardFormats. A
// program goes through OpenClipboard, EmptyClipboard, SetClipboardData and CloseClipboard; the
// changed flag gathered on the way decides whether closing exports the CF_TEXT text to the display
// and tells the viewers. Changes from outside enter through ApplyForeignClipboard, which parks
// them in pendingForeign while the clipboard is open. Stored handles belong to the clipboard,
// which frees them in FreeAll or when Store replaces them.
constexpr UINT kFirstRegistered = 0xC000;
constexpr int kMaxNoticeDepth = 8;

// Both containers are emptied together, since Store and EnumClipboardFormats rely on them holding
// the same formats.
void FreeAll(ClipboardState& c) {
    for (auto& [fmt, h] : c.formats)
        if (h)
            GlobalFree(h);
    c.formats.clear();
    c.order.clear();
}

void Store(ClipboardState& c, UINT format, HANDLE data) {
    auto it = c.formats.find(format);
    if (it != c.formats.end()) {
        // Storing the same handle again must not free it, or the entry would point at a dead
        // block. A replaced format keeps its old place in order.
        if (it->second && it->second != data)
            GlobalFree(it->second);
        it->second = data;
        return;
    }
    c.formats[format] = data;
    c.order.push_back(format);
}

// The text block's bytes up to its NUL (or its end).
std::string TextOf(HANDLE h) {
    if (!h)
        return {};
    DWORD size = GlobalSize(h);
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (!p)
        return {};
    size_t n = 0;
    // The size bound comes first, so a block without a NUL is not read past its end.
    while (n < size && p[n])
        ++n;
    // The bytes are copied while the block is still locked; p may not be used after GlobalUnlock.
    std::string text(p, n);
    GlobalUnlock(h);
    return text;
}

UINT SecretFormat() {
    return RegisterClipboardFormat(CLIPBOARD_SECRET_FORMAT);
}

} // namespace

void NotifyViewers() {
    ClipboardState& c = S().clip;
    // A viewer that changes and closes the clipboard inside WM_DRAWCLIPBOARD comes back here
    // through CloseClipboard. Eight nested notices are sent and a ninth is dropped, which ends the
    // recursion.
    if (c.noticeDepth >= kMaxNoticeDepth)
        return; // a viewer that keeps changing it
    HWND head = c.viewer;
    if (!W(head))
        return;
    ++c.noticeDepth;
    Send(head, WM_DRAWCLIPBOARD, 0, 0);
    --c.noticeDepth;
}

// Another program's change replaces everything: its text, when it has one, in one new block
// of exactly length + 1 bytes.
void ApplyForeignClipboard(const display::ClipboardText& content) {
    ClipboardState& c = S().clip;
    if (c.open) {
        // Our program holds it open: the change lands when it closes.
        c.pendingForeign = true;
        c.foreignText = content;
        return;
    }
    FreeAll(c);
    c.owner = 0;
    size_t len = content.text.size();
    // Text ends at its first NUL: for the four bytes "ab\0c" len becomes 2 and the block gets 3
    // bytes. The limit below keeps len + 1 within a DWORD.
    if (const void* nul = std::memchr(content.text.data(), 0, len))
        len = static_cast<size_t>(static_cast<const char*>(nul) - content.text.data());
    if (content.hasText && len < 0xFFFFFFF0u) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(len + 1));
        if (char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr) {
            std::memcpy(p, content.text.data(), len);
            p[len] = 0;
            GlobalUnlock(h);
            Store(c, CF_TEXT, h);
        } else if (h) {
            GlobalFree(h);
        }
    }
    // The secret mark is a format of its own with a one-byte block; its presence is the message,
    // so the byte is left unset.
    if (content.secret) {
        HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 1);
        if (m)
            Store(c, SecretFormat(), m);
    }
    NotifyViewers();
}

void CloseClipboardOfGoneWindow() {
    ClipboardState& c = S().clip;
    // Does the export half of CloseClipboard, without a notice to the viewers. Content without
    // CF_TEXT is exported as an empty string.
    bool changed = c.changed;
    c.open = false;
    c.openBy = 0;
    c.changed = false;
    if (changed) {
        auto it = c.formats.find(CF_TEXT);
        display::Current().ExportClipboard(it == c.formats.end() ? std::string()
                                                                 : TextOf(it->second));
    }
}

void ReleaseClipboardForTests() {
    ClipboardState& c = S().clip;
    FreeAll(c);
    c.open = false;
    c.openBy = 0;
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

BOOL OpenClipboard(HWND hwnd) {
    ClipboardState& c = S().clip;
    if (c.open)
        return FALSE;
    // A null window may open the clipboard, and EmptyClipboard then leaves it without an owner; a
    // handle of a destroyed window is refused.
    if (hwnd && !W(hwnd))
        return FALSE;
    if (display::Current().ClipboardBusy())
        return FALSE;
    c.open = true;
    c.openBy = hwnd;
    c.changed = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& c = S().clip;
    if (!c.open)
        return FALSE;
    // The old owner hears of the loss before FreeAll runs, so the data still exists while it
    // handles the message.
    HWND oldOwner = c.owner;
    if (oldOwner && W(oldOwner))
        Send(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll(c);
    c.owner = c.openBy;
    c.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    ClipboardState& c = S().clip;
    if (!c.open || format == 0)
        return 0;
    // From here the clipboard owns data and the caller must not free it. A null handle is recorded
    // too, so the format counts as available although GetClipboardData returns 0 for it.
    Store(c, format, data);
    c.changed = true;
    return data ? data : 0;
}

HANDLE GetClipboardData(UINT format) {
    ClipboardState& c = S().clip;
    if (!c.open)
        return 0;
    auto it = c.formats.find(format);
    return it == c.formats.end() ? 0 : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    ClipboardState& c = S().clip;
    return c.formats.count(format) ? TRUE : FALSE;
}

BOOL CloseClipboard() {
    ClipboardState& c = S().clip;
    if (!c.open)
        return FALSE;
    // The open state is cleared before anything is sent: ApplyForeignClipboard would otherwise
    // park the change again, and a viewer could not open the clipboard from its WM_DRAWCLIPBOARD.
    c.open = false;
    c.openBy = 0;
    bool changed = c.changed;
    c.changed = false;
    if (c.pendingForeign) {
        c.pendingForeign = false;
        // When both sides changed the content, our program's change wins and the parked one is
        // dropped.
        if (!changed) {
            display::ClipboardText t = std::move(c.foreignText);
            ApplyForeignClipboard(t);
            return TRUE;
        }
    }
    if (changed) {
        auto it = c.formats.find(CF_TEXT);
        display::Current().ExportClipboard(it == c.formats.end() ? std::string()
                                                                 : TextOf(it->second));
        NotifyViewers();
    }
    return TRUE;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || IS_INTRESOURCE(name) || !*name)
        return 0;
    auto& r = S().clip.registered;
    // Names match without regard to case, so "Rich" and "RICH" share one id, and the first
    // spelling is the one kept.
    for (auto& [id, n] : r)
        if (strcasecmp(n.c_str(), name) == 0)
            return id;
    if (r.size() >= 0x3FFF)
        return 0;
    // The id follows from the count: the third name gets 0xC002. This stays unique as long as
    // entries are not removed. The limit above makes 0xFFFE the last id.
    UINT id = static_cast<UINT>(kFirstRegistered + r.size());
    r.emplace_back(id, name);
    return id;
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    for (auto& [id, n] : S().clip.registered)
        if (id == format) {
            // One byte is kept for the NUL: a name of 10 characters in a buffer of 5 gives 4
            // characters and returns 4.
            int len = std::min<int>(static_cast<int>(n.size()), size - 1);
            std::memcpy(buffer, n.data(), static_cast<size_t>(len));
            buffer[len] = 0;
            return len;
        }
    return 0;
}

int CountClipboardFormats() {
    return static_cast<int>(S().clip.formats.size());
}

UINT EnumClipboardFormats(UINT format) {
    ClipboardState& c = S().clip;
    if (!c.open)
        return 0;
    if (format == 0)
        return c.order.empty() ? 0 : c.order.front();
    // Returns the format after the given one. With order {CF_TEXT, 0xC000}, 0 gives CF_TEXT,
    // CF_TEXT gives 0xC000, and 0xC000 gives 0; an unknown format ends the walk as well.
    auto it = std::find(c.order.begin(), c.order.end(), format);
    if (it == c.order.end() || ++it == c.order.end())
        return 0;
    return *it;
}

HWND GetClipboardOwner() {
    return S().clip.owner;
}
HWND GetOpenClipboardWindow() {
    return S().clip.open ? S().clip.openBy : 0;
}
HWND GetClipboardViewer() {
    return S().clip.viewer;
}

HWND SetClipboardViewer(HWND hwnd) {
    ClipboardState& c = S().clip;
    if (!W(hwnd))
        return 0;
    HWND previous = c.viewer;
    c.viewer = hwnd;
    return previous;
}

BOOL ChangeClipboardChain(HWND remove, HWND next) {
    ClipboardState& c = S().clip;
    if (!remove)
        return FALSE;
    // Removing the head is settled here. Otherwise the head gets the message, and each viewer is
    // expected to relink itself or pass it on.
    if (c.viewer == remove) {
        c.viewer = next;
        return TRUE;
    }
    if (W(c.viewer))
        Send(c.viewer, WM_CHANGECBCHAIN, remove, MAKELPARAM(next, 0));
    return TRUE;
}
