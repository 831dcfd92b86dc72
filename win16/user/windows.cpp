// Classes and the window tree: creation, destruction, geometry, z-order, styles, text.
#include "user/state.h"

#include "gdi/frame.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win16::user {

// Holds the window tree and the class list, and builds the public window calls on them. W and Keep
// turn a handle into a window and hide those already gone. Creating, moving, showing and
// destroying send messages on the way, and a window procedure may destroy windows in response,
// which is why handles are looked up again after sending. Top-level windows are mirrored to the
// display driver as surfaces; children live in their parent's list and share its top-level
// window's pixels. Windows of other programs are answered by asking the driver.
State& S() {
    static State* state = new State();
    return *state;
}

void ResetForTests() {
    State& s = S();
    // Rebuilds the state at the same address, so references from S() stay usable, while pointers
    // to windows or classes inside the old state are dead.
    s.~State();
    new (&s) State();
}

// The pointer is good only while the table holds the window, and a Send can end that. Look the
// handle up again after sending, or hold the window with Keep.
Window* W(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    auto& m = S().windows;
    auto it = m.find(hwnd);
    return it == m.end() || !it->second->alive ? nullptr : it->second.get();
}

// Like W, but the shared pointer keeps the memory valid even if the window is destroyed meanwhile;
// alive is then false.
std::shared_ptr<Window> Keep(HWND hwnd) {
    auto& m = S().windows;
    auto it = m.find(hwnd);
    return it == m.end() || !it->second->alive ? nullptr : it->second;
}

// Steps by 4 from 0x4000 and skips handles in use by our windows or by proxies of foreign ones.
// After 0xFF00 comes 0xFF04, which is past the limit, so the count starts again at 0x4000.
HWND NewHandle() {
    State& s = S();
    for (;;) {
        HWND h = s.nextHandle;
        s.nextHandle = static_cast<HWND>(s.nextHandle + 4);
        if (s.nextHandle < 0x4000 || s.nextHandle > 0xFF00)
            s.nextHandle = 0x4000;
        if (!s.windows.count(h) && !s.foreign.count(h))
            return h;
    }
}

RECT ClientRectOf(Window* w) {
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    // Only a window without a parent gives up room for a menu bar. The result is relative to the
    // window's own corner.
    FrameLayout f = LayoutFrame(w->style, w->exStyle, w->menu != 0 && !w->parent, width, height);
    return f.client;
}

// Follows parents, not owners, so an owned popup is its own top. Null when a parent on the way is
// gone.
Window* TopOf(Window* w) {
    while (w && w->parent)
        w = W(w->parent);
    return w;
}

// Works with ClientOriginOnScreen by mutual recursion, since a child's rect is relative to its
// parent's client area. For a top-level window at (100,50) with its client area inset by (4,24), a
// child at (10,10) starts at (114,84) on the screen.
static POINT WindowOriginOnScreen(Window* w) {
    POINT p{w->rect.left, w->rect.top};
    if (w->parent) {
        if (Window* parent = W(w->parent)) {
            POINT o = ClientOriginOnScreen(parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

POINT ClientOriginOnScreen(Window* w) {
    POINT p = WindowOriginOnScreen(w);
    RECT c = ClientRectOf(w);
    return MakePt(p.x + c.left, p.y + c.top);
}

static std::shared_ptr<Class> FindClass(LPCSTR name) {
    if (!name)
        return nullptr;
    auto& classes = S().classes;
    // An atom is a number carried in the pointer, not a string, so this test has to come before
    // strcasecmp reads the name.
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& c : classes)
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    for (auto& c : classes)
        if (strcasecmp(c->name.c_str(), name) == 0)
            return c;
    return nullptr;
}

// ---- z-order of top-level windows -------------------------------------------------

static display::ZOrder DriverOrder(Window* w, HWND after) {
    if (after == HWND_BOTTOM)
        return display::ZOrder::Bottom;
    return w->topmost ? display::ZOrder::Topmost : display::ZOrder::Top;
}

// Removing the handle first keeps it in the list only once. A named window gets this one directly
// below it; if it is not in the list, the top of the band is used. With T topmost and A, B normal
// in the order T, A, B, a normal window N placed with HWND_TOP gives T, N, A, B.
static void PlaceInZOrder(Window* w, HWND after) {
    auto& z = S().zorder;
    z.erase(std::remove(z.begin(), z.end(), w->hwnd), z.end());
    if (after == HWND_BOTTOM) {
        z.push_back(w->hwnd);
        return;
    }
    if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(z.begin(), z.end(), after);
        if (it != z.end()) {
            z.insert(it + 1, w->hwnd);
            return;
        }
    }
    // The top of its band: topmost windows above all others.
    auto it = z.begin();
    if (!w->topmost) {
        while (it != z.end()) {
            Window* o = W(*it);
            if (!o || !o->topmost)
                break;
            ++it;
        }
    }
    z.insert(it, w->hwnd);
}

// Places hwnd, then keeps the windows it owns directly above it, as Windows does.
void RestackTop(HWND hwnd, HWND after) {
    // Children are left alone here: their order is that of the parent's children list, which
    // SetWindowPos keeps.
    Window* w = W(hwnd);
    if (!w || w->parent)
        return;
    if (after == HWND_TOPMOST) {
        w->topmost = true;
    } else if (after == HWND_NOTOPMOST || after == HWND_BOTTOM) {
        w->topmost = false;
    }
    // The flag and the style bit are kept equal, so GetWindowLong reports the band the window is
    // really in.
    if (w->topmost) {
        w->exStyle |= WS_EX_TOPMOST;
    } else {
        w->exStyle &= ~WS_EX_TOPMOST;
    }
    PlaceInZOrder(w, after);
    if (w->surface)
        display::Current().Restack(w->surface, DriverOrder(w, after));
    // Collected before anything moves, because the recursive calls below reorder zorder itself.
    std::vector<HWND> owned;
    for (HWND h : S().zorder)
        if (Window* o = W(h); o && o->owner == hwnd)
            owned.push_back(h);
    // Each owned window is raised to the top of the band, so going from the lowest to the highest
    // keeps their order: with P above Q, Q is raised first and P then lands above it. The
    // recursion does the same for the windows they own.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* o = W(*it);
        if (!o)
            continue;
        o->topmost = w->topmost;
        RestackTop(*it, w->topmost ? HWND_TOPMOST : HWND_TOP);
    }
}

// ---- painting bookkeeping helpers ---------------------------------------------------

void InvalidateWhole(Window* w, bool erase, bool children) {
    // An empty client area has nothing to update, but the frame is still marked for painting.
    // Passing erase as false does not cancel an erase asked for earlier.
    RECT c = ClientRectOf(w);
    w->hasUpdate = c.right > c.left && c.bottom > c.top;
    w->update = MakeRect(0, 0, c.right - c.left, c.bottom - c.top);
    if (w->hasUpdate && erase)
        w->erase = true;
    w->ncDirty = true;
    if (children)
        for (HWND h : w->children)
            if (Window* ch = W(h))
                InvalidateWhole(ch, erase, true);
}

static void ResizeSurface(Window* w) {
    if (w->parent)
        return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (w->pixels.width != width || w->pixels.height != height)
        w->pixels.Resize(width, height);
}

static display::ScreenRect ToScreenRect(const RECT& r) {
    return display::ScreenRect{r.left, r.top, r.right, r.bottom};
}

// ---- windows ----------------------------------------------------------------------

static void DestroyTree(Window* w);

} // namespace win16::user

using namespace win16;
using namespace win16::user;

ATOM RegisterClass(const WNDCLASS FAR* wc) {
    // A class needs a procedure and a name that is a real string, not an atom. The result 0 means
    // nothing was registered.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    // The lookup ignores case, so "Main" and "MAIN" count as the same class.
    if (FindClass(wc->lpszClassName))
        return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 1024 || wc->cbWndExtra > 1024)
        return 0;
    auto c = std::make_shared<Class>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    // The caller's strings may not outlive this call. The class keeps its own copies, and
    // GetClassInfo points to those instead.
    c->wc.lpszClassName = nullptr;
    c->wc.lpszMenuName = nullptr;
    c->atom = S().nextAtom++;
    // The program's first class claims its single-instance token, so a later copy finds
    // that this one runs (hPrevInstance).
    if (wc->hInstance && !S().instanceClaimed) {
        S().instanceClaimed = true;
        display::Current().ClaimInstance(c->name);
    }
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    S().classes.push_back(c);
    return c->atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    auto c = FindClass(className);
    if (!c)
        return FALSE;
    // A class stays registered while a live window uses it.
    for (auto& [h, w] : S().windows)
        if (w->alive && w->cls == c)
            return FALSE;
    auto& v = S().classes;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS wc) {
    auto c = FindClass(className);
    if (!c || !wc)
        return FALSE;
    *wc = c->wc;
    // These pointers borrow the class's own strings and are valid only while the class exists.
    wc->lpszClassName = c->name.c_str();
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    std::string name;
    if (Window* w = W(hwnd)) {
        name = w->cls->name;
    } else if (IsForeignWindow(hwnd)) {
        name = display::Current().QueryForeign(ForeignIdOf(hwnd)).className;
    } else {
        return 0;
    }
    // Cuts the name to leave room for the terminator, which the result does not count: "Button"
    // into a buffer of 4 gives "But" and 3.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    Class& c = *w->cls;
    switch (index) {
    case GCW_HBRBACKGROUND:
        return c.wc.hbrBackground;
    case GCW_HCURSOR:
        return c.wc.hCursor;
    case GCW_HICON:
        return c.wc.hIcon;
    case GCW_HMODULE:
        return c.wc.hInstance;
    case GCW_CBWNDEXTRA:
        return static_cast<WORD>(c.wc.cbWndExtra);
    case GCW_CBCLSEXTRA:
        return static_cast<WORD>(c.wc.cbClsExtra);
    case GCW_STYLE:
        return c.wc.style;
    case GCW_ATOM:
        return c.atom;
    default:
        // Extra bytes are stored low byte first, so 0x34, 0x12 reads as 0x1234. Both bytes must
        // fit: with 4 extra bytes, the indexes 0 to 2 are valid.
        if (index >= 0 && static_cast<size_t>(index) + 2 <= c.extra.size())
            return static_cast<WORD>(c.extra[index] | (c.extra[index + 1] << 8));
        return 0;
    }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    Class& c = *w->cls;
    // Read before the write, for the return value. The class record is shared, so the change is
    // seen by every window of the class.
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
    case GCW_HBRBACKGROUND:
        c.wc.hbrBackground = value;
        break;
    case GCW_HCURSOR:
        c.wc.hCursor = value;
        break;
    case GCW_HICON:
        c.wc.hIcon = value;
        break;
    case GCW_STYLE:
        c.wc.style = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= c.extra.size()) {
            c.extra[index] = static_cast<BYTE>(value);
            c.extra[index + 1] = static_cast<BYTE>(value >> 8);
        } else {
            return 0;
        }
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    if (index >= 0 && static_cast<size_t>(index) + 4 <= w->cls->extra.size()) {
        const BYTE* b = &w->cls->extra[index];
        // The top byte is made unsigned before the shift, so a value of 0x80 or more is not
        // shifted into the sign bit of an int.
        return static_cast<LONG>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                 (static_cast<DWORD>(b[3]) << 24));
    }
    return 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void FAR* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                          instance, param);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void FAR* param) {
    State& s = S();
    if (!s.systemClassesRegistered) {
        // Set before the call, so creating a window during registration would not start it again.
        s.systemClassesRegistered = true;
        RegisterSystemClasses();
    }
    auto cls = FindClass(className);
    if (!cls)
        return 0;
    Window* parentWindow = nullptr;
    // A child needs a live parent of ours. A top-level window may have none, or name a window of
    // another program.
    if (style & WS_CHILD) {
        parentWindow = W(parent);
        if (!parentWindow)
            return 0;
    } else if (parent && !W(parent) && !IsForeignWindow(parent)) {
        return 0;
    }
    auto w = std::make_shared<Window>();
    w->hwnd = NewHandle();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // WS_VISIBLE is held back until the ShowWindow at the end, so the procedure gets its creation
    // messages while hidden and the showing goes through the usual steps.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child the menu argument carries its control id, so its menu field stays 0.
        w->id = menu;
    } else {
        // The owner is the top-level window of whatever was passed: naming a button makes the
        // button's top window the owner. A window of another program leaves the owner 0.
        if (Window* p = W(parent))
            w->owner = TopOf(p)->hwnd;
        w->menu = menu;
        // A window owned by a topmost one is topmost too, so it stays above its owner.
        Window* owner = W(w->owner);
        w->topmost = (exStyle & WS_EX_TOPMOST) != 0 || (owner && owner->topmost);
        if (w->topmost)
            w->exStyle |= WS_EX_TOPMOST;
    }
    if (x == CW_USEDEFAULT) {
        static int cascade = 0;
        // A default x sets y as well. Windows step down the diagonal from 16, 40, 64 up to 184,
        // and the ninth starts at 16 again.
        x = y = 16 + 24 * (cascade++ % 8);
    }
    // A default width replaces the given height too: an 800 by 600 screen gives 600 by 450.
    if (width == CW_USEDEFAULT) {
        width = display::Current().ScreenWidth() * 3 / 4;
        height = display::Current().ScreenHeight() * 3 / 4;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    w->rect = MakeRect(x, y, x + width, y + height);
    HWND hwnd = w->hwnd;
    // In the table before the first message, since W, and through it the calls a window procedure
    // makes, find windows only there.
    s.windows[hwnd] = w;
    if (parentWindow) {
        // New children join at the bottom of the z-order, so among overlapping siblings the first
        // one created stays on top.
        parentWindow->children.push_back(hwnd);
    } else {
        display::SurfaceParams p;
        p.kind = (exStyle & kExPopupMenu) ? display::SurfaceKind::PopupMenu
                                          : display::SurfaceKind::TopLevel;
        p.className = cls->name;
        p.title = w->text;
        if (Window* o = W(w->owner))
            p.owner = o->surface;
        p.rect = ToScreenRect(w->rect);
        p.topmost = w->topmost;
        p.fixedSize = !(style & WS_THICKFRAME);
        // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared: a plain
        // border does not count as a caption.
        p.gadget = !w->owner && (style & WS_CAPTION) != WS_CAPTION;
        ResizeSurface(w.get());
        w->surface = display::Current().CreateSurface(p);
        PlaceInZOrder(w.get(), w->topmost ? HWND_TOPMOST : HWND_TOP);
    }

    CREATESTRUCT cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. What was built is then taken
    // down the normal way, provided the procedure has not already destroyed it.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Window* dying = W(hwnd))
            DestroyTree(dying);
        return 0;
    }
    Window* created = W(hwnd);
    if (!created)
        return 0; // destroyed itself inside WM_CREATE
    created->created = true;
    RECT c = ClientRectOf(created);
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    // The handler of WM_SIZE may have destroyed the window. The handle is looked up again, and the
    // caller then gets 0 instead of a dead handle.
    if ((created = W(hwnd)) == nullptr)
        return 0;
    POINT origin = MakePt(created->rect.left + c.left, created->rect.top + c.top);
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if ((created = W(hwnd)) == nullptr)
        return 0;
    // The pointer serves only as a flag here: the parent may be gone after the messages above, so
    // the notice is sent by handle.
    if (parentWindow && !(exStyle & WS_EX_NOPARENTNOTIFY))
        Send(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(hwnd, created->id));
    if ((style & WS_VISIBLE) && W(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return W(hwnd) ? hwnd : 0;
}

namespace win16::user {

static void SendDestroy(Window* w) {
    HWND hwnd = w->hwnd;
    Send(hwnd, WM_DESTROY, 0, 0);
    Window* again = W(hwnd);
    if (!again)
        return;
    // The parent hears WM_DESTROY before its children. The list is copied because the handlers can
    // change it, and marking each child makes a DestroyWindow on it return at once instead of
    // starting a second teardown.
    std::vector<HWND> kids = again->children;
    for (HWND h : kids)
        if (Window* ch = W(h); ch && !ch->destroying) {
            ch->destroying = true;
            SendDestroy(ch);
        }
}

// Second pass, from the leaves up. For a parent P with a child C the order is WM_DESTROY to P,
// then to C, then WM_NCDESTROY to C, then to P.
static void Finish(Window* w) {
    HWND hwnd = w->hwnd;
    std::vector<HWND> kids = w->children;
    for (HWND h : kids)
        if (Window* ch = W(h))
            Finish(ch);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    // Holds the object until the end of the function; otherwise erasing it from the table below
    // could free it while still in use.
    auto keep = Keep(hwnd);
    if (!keep)
        return;
    OnWindowGone(keep.get());
    State& s = S();
    if (Window* p = W(keep->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
    }
    s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), hwnd), s.zorder.end());
    // Timers and queued messages go with the window, so a new window that later gets the same
    // handle does not receive them.
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase_if(s.queue, [&](const MSG& m) { return m.hwnd == hwnd; });
    if (keep->surface)
        display::Current().DestroySurface(keep->surface);
    keep->surface = 0;
    // Cleared before the extra data is freed, so a destructor that looks the handle up finds no
    // window.
    keep->alive = false;
    keep->extraData.reset();
    s.windows.erase(hwnd);
}

static void DestroyTree(Window* w) {
    HWND hwnd = w->hwnd;
    // Set before any message goes out, so a DestroyWindow on the same window from a handler
    // returns TRUE without starting again.
    w->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    for (auto& [h, o] : S().windows)
        if (o->alive && o->owner == hwnd && !o->destroying)
            owned.push_back(h);
    // Works from the copied list, since each destruction changes the table. One may take others
    // with it, so each handle is checked first.
    for (HWND h : owned)
        if (W(h))
            DestroyWindow(h);
    if (!W(hwnd))
        return;
    // A visible window is hidden first through SetWindowPos, so WM_SHOWWINDOW is sent and the
    // activation passes to another window before WM_DESTROY.
    if (w->style & WS_VISIBLE) {
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        if (!W(hwnd))
            return;
    }
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        Send(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, w->id));
    if (!W(hwnd))
        return;
    SendDestroy(w);
    if (Window* again = W(hwnd))
        Finish(again);
}

} // namespace win16::user

BOOL DestroyWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    DestroyTree(w);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // The result is whether the window was visible before, not whether the call worked.
    BOOL was = (w->style & WS_VISIBLE) != 0;
    switch (cmdShow) {
    case SW_HIDE:
        if (was)
            SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return was;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return was;
    default: {
        if (Window* again = W(hwnd))
            again->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
        Window* again = W(hwnd);
        if (!again)
            return was;
        // Children and popup menus are shown where they are, without taking the activation or
        // changing the z-order.
        if (again->parent || (again->exStyle & kExPopupMenu))
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
        return was;
    }
    }
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace win16::user {

static void ActivateAnother(HWND leaving) {
    State& s = S();
    if (s.active != leaving)
        return;
    Window* w = W(leaving);
    HWND next = 0;
    // The owner comes first, so closing a dialog returns to its window. Failing that, the highest
    // visible and enabled top-level window that is not a popup menu is taken.
    if (w && w->owner) {
        Window* o = W(w->owner);
        if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
            next = o->hwnd;
    }
    if (!next)
        for (HWND h : s.zorder) {
            Window* o = W(h);
            if (h != leaving && o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) &&
                !(o->exStyle & kExPopupMenu)) {
                next = h;
                break;
            }
        }
    if (next) {
        Activate(next, WA_ACTIVE);
    } else {
        // Nothing of ours left to activate: the window keeps the activation in name only.
        if (s.focus && (s.focus == leaving || IsChild(leaving, s.focus)))
            SetFocus(0);
    }
}

} // namespace win16::user

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // The unused fields get the current values, so a WM_WINDOWPOSCHANGING handler sees the real
    // position and size.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    auto keep = Keep(hwnd);
    if (!keep)
        return FALSE;
    w = keep.get();
    // The handler may have edited the structure, so flags, position and size are read back from
    // it.
    flags = wp.flags;
    RECT old = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // Right and bottom move by the same offset while left and top still hold the old values.
        // With left 10, right 60 and a new x of 30, right becomes 80 and then left 30, so the
        // width stays 50.
        w->rect.right += wp.x - w->rect.left;
        w->rect.bottom += wp.y - w->rect.top;
        w->rect.left = wp.x;
        w->rect.top = wp.y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the new corner, so this has to follow the move. Negative sizes count as 0.
        w->rect.right = w->rect.left + std::max(wp.cx, 0);
        w->rect.bottom = w->rect.top + std::max(wp.cy, 0);
    }
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = (old.right - old.left) != (w->rect.right - w->rect.left) ||
                 (old.bottom - old.top) != (w->rect.bottom - w->rect.top);
    if (flags & SWP_FRAMECHANGED)
        w->ncDirty = true;
    if (sized) {
        ResizeSurface(w);
        if (!(flags & SWP_NOREDRAW))
            InvalidateWhole(w, true, true);
    }
    if ((moved || sized) && w->surface)
        display::Current().MoveSurface(w->surface, ToScreenRect(w->rect));
    // A child that moved or shrank uncovers part of its parent, which has to paint there again.
    if ((moved || sized) && w->parent) {
        if (Window* p = W(w->parent); p && !(flags & SWP_NOREDRAW))
            InvalidateWhole(p, true, false);
    }
    bool showing = (flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    bool hiding = (flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    if (showing) {
        // Sent before the style changes, so the handler still sees the window hidden. It may also
        // destroy the window, hence the lookup before w is used again.
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = W(hwnd)))
            return FALSE;
        w->style |= WS_VISIBLE;
        InvalidateWhole(w, true, true);
        if (w->surface)
            display::Current().ShowSurface(w->surface, true);
        if (Window* p = W(w->parent))
            InvalidateWhole(p, true, false);
    } else if (hiding) {
        Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = W(hwnd)))
            return FALSE;
        w->style &= ~WS_VISIBLE;
        if (w->surface)
            display::Current().ShowSurface(w->surface, false);
        if (Window* p = W(w->parent))
            InvalidateWhole(p, true, false);
        State& s = S();
        // A hidden window or a child inside it must not go on receiving the mouse.
        if (s.capture == hwnd || (s.capture && IsChild(hwnd, s.capture)))
            s.capture = 0;
        // A hidden top-level window passes the activation on; a hidden child passes the focus, if
        // it or a descendant had it, to its parent.
        if (!w->parent)
            ActivateAnother(hwnd);
        else if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
            SetFocus(w->parent);
    }
    if (!(w = W(hwnd)))
        return FALSE;
    if (!(flags & SWP_NOZORDER) && !w->parent)
        RestackTop(hwnd, insertAfter);
    if (!(flags & SWP_NOZORDER) && w->parent) {
        if (Window* p = W(w->parent)) {
            // The front of the list is the top. HWND_TOP, or a handle that is not a sibling, puts
            // the child there; a sibling's handle puts it directly below that sibling.
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
            if (insertAfter == HWND_BOTTOM)
                c.push_back(hwnd);
            else if (auto it = std::find(c.begin(), c.end(), insertAfter); it != c.end())
                c.insert(it + 1, hwnd);
            else
                c.insert(c.begin(), hwnd);
        }
    }
    // Hidden windows, disabled ones, children and popup menus are not activated.
    if (!(flags & SWP_NOACTIVATE) && !w->parent && (w->style & WS_VISIBLE) &&
        !(w->exStyle & kExPopupMenu) && !(w->style & WS_DISABLED))
        Activate(hwnd, WA_ACTIVE);
    if (!(w = W(hwnd)))
        return FALSE;
    // Reports the rectangle actually reached, and adds SWP_NOMOVE or SWP_NOSIZE when that part did
    // not change, even if the caller asked for it.
    WINDOWPOS done{hwnd,
                   insertAfter,
                   w->rect.left,
                   w->rect.top,
                   w->rect.right - w->rect.left,
                   w->rect.bottom - w->rect.top,
                   static_cast<UINT>(flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE))};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect)
        return;
    Window* w = W(hwnd);
    // A window that is not ours gives an empty rectangle, so the caller does not read leftover
    // values.
    if (!w) {
        *rect = MakeRect(0, 0, 0, 0);
        return;
    }
    POINT o = WindowOriginOnScreen(w);
    *rect =
        MakeRect(o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top);
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect)
        return;
    Window* w = W(hwnd);
    if (!w) {
        *rect = MakeRect(0, 0, 0, 0);
        return;
    }
    RECT c = ClientRectOf(w);
    *rect = MakeRect(0, 0, c.right - c.left, c.bottom - c.top);
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = W(hwnd);
    if (!w || !point)
        return;
    POINT o = ClientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = W(hwnd);
    if (!w || !point)
        return;
    POINT o = ClientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
}

void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    // A handle that is not one of our windows, such as 0, keeps the origin (0,0) and so means
    // screen coordinates. Between client origins (100,50) and (20,10), the point (5,5) becomes
    // (85,45).
    POINT a{0, 0}, b{0, 0};
    if (Window* w = W(from))
        a = ClientOriginOnScreen(w);
    if (Window* w = W(to))
        b = ClientOriginOnScreen(w);
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
}

namespace win16::user {
namespace {
// Whether child c is visible and covers a screen point; `origin` is its parent's client
// origin on the screen.
bool ShownAt(const Window* c, POINT origin, POINT screen) {
    if (!c || !(c->style & WS_VISIBLE))
        return false;
    RECT r = c->rect;
    // A child's rect is relative to its parent's client area, so it is shifted to the screen
    // before the test.
    OffsetRect(&r, origin.x, origin.y);
    return PtInRect(&r, screen);
}

// w's topmost visible child at a screen point, or null.
Window* TopChildAt(Window* w, POINT screen) {
    POINT o = ClientOriginOnScreen(w);
    for (HWND h : w->children) {
        if (Window* c = W(h); ShownAt(c, o, screen))
            return c;
    }
    return nullptr;
}
} // namespace

// w's visible children at a screen point, topmost first.
std::vector<Window*> ChildrenAt(Window* w, POINT screen) {
    std::vector<Window*> found;
    POINT o = ClientOriginOnScreen(w);
    for (HWND h : w->children) {
        if (Window* c = W(h); ShownAt(c, o, screen))
            found.push_back(c);
    }
    return found;
}

// The deepest visible, enabled child of w at a screen point (w itself when none).
Window* ChildAt(Window* w, POINT screen) {
    // Each round goes one level deeper and takes the topmost visible child, until none is hit or
    // the one hit is disabled.
    for (;;) {
        Window* hit = TopChildAt(w, screen);
        // A disabled child is passed over: its parent gets the mouse, as in Windows.
        if (!hit || (hit->style & WS_DISABLED))
            return w;
        w = hit;
    }
}
} // namespace win16::user

HWND WindowFromPoint(POINT screen) {
    for (HWND h : S().zorder) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        // A top-level rect is already in screen coordinates, so the point is tested as it is.
        if (PtInRect(&w->rect, screen))
            return ChildAt(w, screen)->hwnd;
    }
    return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
    Window* w = W(parent);
    if (!w)
        return 0;
    RECT c;
    GetClientRect(parent, &c);
    if (!PtInRect(&c, client))
        return 0;
    // Looks at direct children only and, unlike WindowFromPoint, counts hidden and disabled ones
    // too. A point on no child gives the parent itself; one outside the client area gives 0.
    for (HWND h : w->children) {
        Window* ch = W(h);
        if (ch && PtInRect(&ch->rect, client))
            return h;
    }
    return parent;
}

namespace {
LONG ReadLong(const std::vector<BYTE>& v, int i) {
    const BYTE* b = &v[static_cast<size_t>(i)];
    return static_cast<LONG>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24));
}
// Reverse of ReadLong, low byte first: 0x12345678 is stored as 78 56 34 12. Callers check that all
// four bytes fit.
void WriteLong(std::vector<BYTE>& v, int i, LONG value) {
    for (int k = 0; k < 4; ++k)
        v[static_cast<size_t>(i + k)] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * k));
}
// Stands in for the style of another program's window; GetWindowLong adds only the visible and
// disabled bits from what the driver reports.
constexpr DWORD kForeignStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
} // namespace

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w) {
        if (IsForeignWindow(hwnd) && index == GWL_STYLE) {
            auto info = display::Current().QueryForeign(ForeignIdOf(hwnd));
            if (!info.exists)
                return 0;
            return static_cast<LONG>(kForeignStyle | (info.visible ? WS_VISIBLE : 0) |
                                     (info.enabled ? 0 : WS_DISABLED));
        }
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        // The platform's own bit is kept from programs. SetWindowLong carries it over, so reading
        // the style, changing it and writing it back does not lose it.
        return static_cast<LONG>(w->exStyle & ~kExPopupMenu);
    case GWL_WNDPROC:
        return 0;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size())
            return ReadLong(w->extra, index);
        return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        DWORD before = w->style;
        w->style = static_cast<DWORD>(value);
        // The XOR leaves the bits that changed, so the driver is told only when visibility did. No
        // message is sent and nothing is invalidated here.
        if (w->surface && ((before ^ w->style) & WS_VISIBLE))
            display::Current().ShowSurface(w->surface, (w->style & WS_VISIBLE) != 0);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value) | (w->exStyle & kExPopupMenu);
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size())
            WriteLong(w->extra, index, value);
        else
            return 0;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        // A child gives its parent, a top-level window its owner, as GetParent does.
        return w->parent ? w->parent : w->owner;
    case GWW_ID:
        return w->id;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size())
            return static_cast<WORD>(w->extra[index] | (w->extra[index + 1] << 8));
        return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_ID:
        w->id = value;
        break;
    case GWW_HINSTANCE:
        w->instance = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
            w->extra[index] = static_cast<BYTE>(value);
            w->extra[index + 1] = static_cast<BYTE>(value >> 8);
        } else {
            return 0;
        }
    }
    return old;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0 || !W(hwnd))
        return 0;
    // Leaves a valid empty string if the procedure writes nothing.
    buffer[0] = 0;
    return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                 reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return W(hwnd) ? static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    if (W(hwnd))
        Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // This is also the result: it tells the earlier state, not success. WM_ENABLE goes out only on
    // a real change, after the style bit has changed, so the handler sees the new state.
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        State& s = S();
        // A disabled window may not keep the keyboard, and neither may a child inside it.
        if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
            SetFocus(0);
        if (s.capture == hwnd)
            s.capture = 0;
        Send(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindow(HWND hwnd) {
    if (W(hwnd))
        return TRUE;
    // The driver is asked on each call, since another program's window can vanish at any time.
    if (IsForeignWindow(hwnd))
        return display::Current().QueryForeign(ForeignIdOf(hwnd)).exists;
    return FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    if (W(hwnd))
        return IsShown(hwnd);
    if (IsForeignWindow(hwnd)) {
        auto info = display::Current().QueryForeign(ForeignIdOf(hwnd));
        return info.exists && info.visible;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    if (Window* w = W(hwnd))
        return (w->style & WS_DISABLED) == 0;
    if (IsForeignWindow(hwnd)) {
        auto info = display::Current().QueryForeign(ForeignIdOf(hwnd));
        return info.exists && info.enabled;
    }
    return FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = W(hwnd);
    // Climbs parents only: a window is not its own child, and an owned popup is not a child of its
    // owner.
    while (w && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = W(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = W(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = W(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

HWND GetParent(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = W(child);
    Window* p = W(newParent);
    // Works only on a window that already has a parent, and only between windows of ours. The
    // child goes to the top of its new siblings and keeps its rect, which now counts from the new
    // parent's client area.
    if (!w || !w->parent || !p)
        return 0;
    HWND old = w->parent;
    if (Window* op = W(old)) {
        auto& c = op->children;
        c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    w->parent = newParent;
    p->children.insert(p->children.begin(), child);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    if (relation == GW_OWNER)
        return w->owner;
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    // Siblings are the top-level list, or the parent's children for a child. Both run from the top
    // down, so GW_HWNDNEXT is the window below and GW_HWNDPREV the one above.
    const std::vector<HWND>* list = &S().zorder;
    if (w->parent) {
        Window* p = W(w->parent);
        if (!p)
            return 0;
        list = &p->children;
    }
    if (list->empty())
        return 0;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return it == list->end() || it + 1 == list->end() ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return it == list->begin() || it == list->end() ? 0 : *(it - 1);
    default:
        return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd)
        return S().zorder.empty() ? 0 : S().zorder.front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    // The desktop is 0: GetTopWindow takes 0 for the list of top-level windows, and
    // MapWindowPoints takes it as the screen.
    return 0;
}

HWND GetLastActivePopup(HWND owner) {
    Window* w = W(owner);
    if (!w)
        return owner;
    // The last active window is read from the root of the owner chain. Say M owns D, D owns B, and
    // B was active last: asking about M or D gives B. If D was last, asking about B gives B
    // itself, since B does not own D.
    Window* root = w;
    while (root->owner && W(root->owner))
        root = W(root->owner);
    // Hidden or not: a box that another program hid (a virtual desktop switch) must still
    // be found, so that it can be brought back.
    Window* last = W(root->lastActive);
    if (!last || last == w)
        return owner;
    // Only windows owned, directly or not, by the window asked about.
    for (Window* o = W(last->owner); o; o = W(o->owner))
        if (o == w)
            return last->hwnd;
    return owner;
}

BOOL SetWindowOnEveryDesktop(HWND hwnd, BOOL every) {
    Window* w = W(hwnd);
    if (!w || !w->surface)
        return FALSE;
    display::Current().SetEveryDesktop(w->surface, every != FALSE);
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : S().zorder) {
        Window* w = W(h);
        if (!w || w->destroying)
            continue;
        if (className && !IS_INTRESOURCE(className) &&
            strcasecmp(w->cls->name.c_str(), className) != 0)
            continue;
        if (windowName && w->text != windowName)
            continue;
        return h;
    }
    // Our own windows come first, in z-order. Other programs' windows are looked up by class name
    // alone, so without a string there is nothing to ask for.
    if (!className || IS_INTRESOURCE(className))
        return 0;
    display::ForeignId id = display::Current().FindForeign(className);
    return id ? ForeignWindowFor(id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    // A copy, since the callback may create, destroy or reorder windows. Those gone by their turn
    // are skipped.
    std::vector<HWND> list = S().zorder;
    for (HWND h : list)
        if (W(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* p = W(parent);
    if (!p)
        return FALSE;
    std::vector<HWND> list = p->children;
    for (HWND h : list) {
        if (!W(h))
            continue;
        if (!proc(h, lParam))
            return FALSE;
        // A nested FALSE can also mean that h was destroyed by its callback, which must not end
        // the walk. It counts as a stop only while h lives and still has children.
        if (!EnumChildWindows(h, proc, lParam) && W(h) && !W(h)->children.empty())
            return FALSE;
    }
    return TRUE;
}

// ---- internal accessors -------------------------------------------------------------

namespace win16::user {

HWND TopLevelOf(HWND hwnd) {
    Window* t = TopOf(W(hwnd));
    return t ? t->hwnd : 0;
}

Surface* WindowSurface(HWND hwnd) {
    Window* t = TopOf(W(hwnd));
    return t ? &t->pixels : nullptr;
}

display::SurfaceId WindowSurfaceId(HWND hwnd) {
    Window* t = TopOf(W(hwnd));
    return t ? t->surface : 0;
}

bool WindowRectOnScreen(HWND hwnd, RECT* out) {
    Window* w = W(hwnd);
    if (!w || !out)
        return false;
    GetWindowRect(hwnd, out);
    return true;
}

bool ClientRectOnScreen(HWND hwnd, RECT* out) {
    Window* w = W(hwnd);
    if (!w || !out)
        return false;
    POINT o = ClientOriginOnScreen(w);
    RECT c = ClientRectOf(w);
    *out = MakeRect(o.x, o.y, o.x + c.right - c.left, o.y + c.bottom - c.top);
    return true;
}

bool WindowRectInSurface(HWND hwnd, RECT* out) {
    Window* t = TopOf(W(hwnd));
    if (!t || !WindowRectOnScreen(hwnd, out))
        return false;
    // The surface begins at the corner of the top-level window, frame included. With that window
    // at (100,50), a child at (114,84) on the screen is at (14,34) in the surface.
    OffsetRect(out, -t->rect.left, -t->rect.top);
    return true;
}

bool ClientRectInSurface(HWND hwnd, RECT* out) {
    Window* t = TopOf(W(hwnd));
    if (!t || !ClientRectOnScreen(hwnd, out))
        return false;
    OffsetRect(out, -t->rect.left, -t->rect.top);
    return true;
}

DWORD WindowStyle(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->style : 0;
}
DWORD WindowExStyle(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->exStyle : 0;
}
HBRUSH ClassBackground(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->cls->wc.hbrBackground : 0;
}
UINT ClassStyle(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->cls->wc.style : 0;
}
HCURSOR ClassCursor(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->cls->wc.hCursor : 0;
}
bool IsShown(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return false;
    // One hidden ancestor is enough to hide the window. Owners are not looked at.
    for (; w; w = W(w->parent))
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}
bool IsFrameActive(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->frameActive;
}
bool RedrawEnabled(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->redraw;
}
bool NeedsFramePaint(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->ncDirty;
}

HMENU WindowMenu(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !w->parent ? w->menu : 0;
}
void SetWindowMenu(HWND hwnd, HMENU menu) {
    Window* w = W(hwnd);
    if (!w || w->parent)
        return;
    // Only gaining or losing the bar changes the client area, so only then is everything
    // invalidated and WM_SIZE sent. Swapping one menu for another just marks the frame.
    if ((w->menu != 0) != (menu != 0)) {
        w->menu = menu;
        InvalidateWhole(w, true, true);
        RECT c = ClientRectOf(w);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    } else {
        w->menu = menu;
        w->ncDirty = true;
    }
}

void SetWindowExtra(HWND hwnd, std::unique_ptr<WindowExtra> extra) {
    // Data set earlier is destroyed here. When the handle is not one of our windows, the new data
    // is freed on return.
    if (Window* w = W(hwnd))
        w->extraData = std::move(extra);
}
WindowExtra* GetWindowExtra(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->extraData.get() : nullptr;
}

WNDPROCFN SetWindowProc(HWND hwnd, WNDPROCFN proc) {
    Window* w = W(hwnd);
    if (!w || !proc)
        return nullptr;
    // The old procedure is returned so that the new one can pass on the messages it does not
    // handle.
    WNDPROCFN old = w->proc;
    w->proc = proc;
    return old;
}
WNDPROCFN GetWindowProc(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->proc : nullptr;
}

} // namespace win16::user
