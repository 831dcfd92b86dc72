// Menus: menu bars and pop-up menus (from resources or built by calls), the menu bar
// drawn in the non-client area, the menu loop (mouse and keyboard) and the system menu.
#include "gdi/frame.h"
#include "gdi/style.h"
#include "user/controls_internal.h"
#include "user/state.h"
#include "win16/resources.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace win16::ctl {

namespace {

// One entry of a menu. A plain command carries an id and leaves sub at 0, while an entry made with
// MF_POPUP carries the handle of the menu it opens and keeps id at 0 when it comes from MakeItem.
struct Item {
    // Kept raw, with the & mnemonic marks and the tab before a shortcut; Visible and PopupSize
    // interpret them when measuring.
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU sub = 0;
};
struct Menu {
    std::vector<Item> items;
    bool popup = false;
};

// Being a std::map, it keeps a Menu* valid while other menus are added or erased. An Item* has no
// such stability: it points into a vector and dies when that menu's items grow or shrink.
std::map<HMENU, Menu>& Menus() {
    static std::map<HMENU, Menu> menus;
    return menus;
}

// Returns a free handle for a new empty menu, or 0 when every number in the range is taken.
HMENU NewMenu(bool popup) {
    // 3 modulo 4: never the number of a window (0), a memory block (2) or a GDI object (1).
    static WORD next = 0x6003;
    // The range 0x6003 to 0x6FFF in steps of 4 holds exactly 0x400 numbers, so this many tries
    // looks at each one once before giving up. Numbers are handed out in rotation, which delays
    // the reuse of a destroyed menu's handle.
    for (int tries = 0; tries < 0x400; tries++) {
        HMENU h = next;
        next = static_cast<WORD>(next >= 0x6FFF ? 0x6003 : next + 4);
        if (!Menus().count(h)) {
            Menus()[h].popup = popup;
            return h;
        }
    }
    return 0;
}

// Turns a handle into its menu, or null for 0 and for a menu already destroyed. Handles are kept
// across calls and looked up again here, so a stale one is noticed.
Menu* M(HMENU h) {
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : &it->second;
}

// Copies a resource tree depth first. Each nested node becomes a menu of its own, and the parent's
// item holds only its handle.
HMENU Build(const std::vector<res::MenuNode>& nodes, bool popup) {
    HMENU h = NewMenu(popup);
    if (!h)
        return 0;
    for (const res::MenuNode& n : nodes) {
        Item it;
        it.text = n.text;
        it.id = n.id;
        // MF_POPUP is taken off here and put back below, together with the handle of the submenu.
        it.flags = n.flags & ~MF_POPUP;
        if (n.flags & MF_POPUP) {
            it.sub = Build(n.items, true);
            it.flags |= MF_POPUP;
        }
        M(h)->items.push_back(std::move(it));
    }
    return h;
}

// The item at a position or with a command id (searched through the pop-ups).
Item* Find(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr) {
    Menu* m = M(menu);
    if (!m)
        return nullptr;
    // A position counts only within the given menu; the submenus are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        return &m->items[item];
    }
    // By command id the search is depth first in item order, so the first match wins. Pop-up
    // entries and separators never match, but the contents of pop-ups are searched. The owner
    // receives the menu that directly holds the item, which may be a nested one.
    for (Item& i : m->items) {
        if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == item) {
            if (owner)
                *owner = menu;
            return &i;
        }
        if (i.sub)
            if (Item* found = Find(i.sub, item, flags, owner))
                return found;
    }
    return nullptr;
}

// Sets the bits of `mask` from `flags` on one item and returns the ones it had; -1 when
// there is no such item.
BOOL SwapItemFlags(HMENU menu, UINT item, UINT flags, UINT mask) {
    Item* it = Find(menu, item, flags);
    if (!it)
        return -1;
    UINT old = it->flags & mask;
    it->flags = (it->flags & ~mask) | (flags & mask);
    return static_cast<BOOL>(old);
}

// Builds an item from the arguments of the append, insert and modify calls, where idOrPopup is a
// menu handle or a command id depending on MF_POPUP.
Item MakeItem(UINT flags, UINT idOrPopup, LPCSTR text) {
    Item it;
    // Only state and layout bits are stored. MF_BYPOSITION says how the caller addresses an item,
    // so it must not end up in the item's flags.
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                        MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP);
    if (flags & MF_POPUP)
        it.sub = static_cast<HMENU>(idOrPopup);
    else
        it.id = idOrPopup;
    if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    return it;
}

// Frees a menu and all the menus below it.
void Destroy(HMENU h) {
    Menu* m = M(h);
    if (!m)
        return;
    // The submenu handles are copied first because the erase frees the items that hold them.
    // Erasing before descending also means a menu reached a second time is no longer found, which
    // ends the recursion.
    std::vector<HMENU> subs;
    for (const Item& i : m->items)
        if (i.sub)
            subs.push_back(i.sub);
    Menus().erase(h);
    for (HMENU s : subs)
        Destroy(s);
}

// ---- Layout and painting ------------------------------------------------------------

HFONT MenuFont() {
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// The text as it appears on screen, for measuring: "&File" gives "File" and "A&&B" gives "A&B". A
// lone & at the very end is kept, having no character to mark.
std::string Visible(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '&' && i + 1 < text.size()) {
            i++;
        }
        out += text[i];
    }
    return out;
}

// The bar's strip in window coordinates, computed afresh from the window's current styles and
// size, with a menu bar assumed present.
RECT BarRect(HWND hwnd) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    FrameLayout f = LayoutFrame(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)),
                                static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)), true,
                                wr.right - wr.left, wr.bottom - wr.top);
    return f.menuBar;
}

// Each bar item's rectangle in window coordinates.
std::vector<RECT> BarItems(HWND hwnd, HMENU menu) {
    std::vector<RECT> out;
    Menu* m = M(menu);
    if (!m)
        return out;
    RECT bar = BarRect(hwnd);
    // Each item is its text plus one average character on either side. With an average of 8 and a
    // text 30 wide, the item is 46 wide and the first one runs from bar.left + 4 to bar.left + 50.
    int pad = AverageCharWidth(MenuFont());
    int x = bar.left + pad / 2;
    for (const Item& i : m->items) {
        int w = TextWidth(MenuFont(), Visible(i.text)) + 2 * pad;
        out.push_back(R(x, bar.top, x + w, bar.bottom));
        x += w;
    }
    return out;
}

struct Loop;
// The menu loop now running, or null. MenuHandler and TrackPopupMenu test it so that a second menu
// cannot start inside the first, and PaintMenuBar reads the highlighted item from it.
Loop* g_loop = nullptr;

// Draws the whole bar with one item highlighted; -1 highlights none. The rectangles come from
// BarItems, as they do for hit testing, so what is drawn and what is clicked agree.
void PaintBar(HWND hwnd, int highlighted) {
    HMENU menu = user::WindowMenu(hwnd);
    Menu* m = M(menu);
    if (!m)
        return;
    // The bar lies outside the client area, so a window DC is needed; its origin is the window's
    // corner, matching the coordinates of BarRect.
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    RECT bar = BarRect(hwnd);
    Fill(dc, bar, GetSysColor(COLOR_MENU));
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = BarItems(hwnd, menu);
    for (size_t i = 0; i < rects.size(); i++) {
        const Item& it = m->items[i];
        bool hi = static_cast<int>(i) == highlighted;
        if (hi)
            Fill(dc, rects[i], GetSysColor(COLOR_HIGHLIGHT));
        bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        SetTextColor(dc, GetSysColor(hi     ? COLOR_HIGHLIGHTTEXT
                                     : grey ? COLOR_GRAYTEXT
                                            : COLOR_MENUTEXT));
        DrawLabel(dc, it.text, rects[i], DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

// The one source of item heights: PopupSize adds them up and PopupItemRect stacks them, so a
// change here keeps both in step.
int ItemHeight(const Item& i) {
    return (i.flags & MF_SEPARATOR) ? style::Px(8) : FontHeight(MenuFont()) + style::Px(2);
}

// Outer size of a pop-up: the widest item plus a check mark's width on both sides, and the sum of
// the item heights plus the frame.
SIZE PopupSize(HMENU menu) {
    Menu* m = M(menu);
    int w = 0, h = 0;
    if (m) {
        for (const Item& i : m->items) {
            std::string t = Visible(i.text);
            size_t tab = t.find('\t');
            // Text after a tab is the shortcut, as in "&Close\tAlt+F4". Both parts are measured
            // separately with a gap of three average characters between them.
            int tw = tab == std::string::npos ? TextWidth(MenuFont(), t)
                                              : TextWidth(MenuFont(), t.substr(0, tab)) +
                                                    AverageCharWidth(MenuFont()) * 3 +
                                                    TextWidth(MenuFont(), t.substr(tab + 1));
            w = std::max(w, tw);
            h += ItemHeight(i);
        }
    }
    int margin = style::CheckMarkWidth();
    return SIZE{static_cast<int16_t>(w + 2 * margin + 2),
                static_cast<int16_t>(h + 2 + style::Px(2))};
}

// Walks down from the top, adding up heights until it reaches the index. An index that is not
// there gives an empty rectangle, which no point can hit.
RECT PopupItemRect(HWND popup, HMENU menu, int index) {
    RECT rc;
    GetClientRect(popup, &rc);
    Menu* m = M(menu);
    int y = 1;
    for (int i = 0; m && i < static_cast<int>(m->items.size()); i++) {
        int h = ItemHeight(m->items[static_cast<size_t>(i)]);
        if (i == index)
            return R(1, y, rc.right - 1, y + h);
        y += h;
    }
    return R(0, 0, 0, 0);
}

// Index of the item under a client point, or -1 over the frame. Separators are returned too;
// Choose is what turns them down.
int PopupItemAt(HWND popup, HMENU menu, POINT client) {
    Menu* m = M(menu);
    for (int i = 0; m && i < static_cast<int>(m->items.size()); i++) {
        RECT r = PopupItemRect(popup, menu, i);
        if (PtInRect(&r, client))
            return i;
    }
    return -1;
}

// State attached to each pop-up window. OpenPopup fills in the menu after the window exists, so
// until then it is 0 and painting draws just the frame.
struct PopupData : user::WindowExtra {
    HMENU menu = 0;
    int sel = -1;
};

// Window procedure of the pop-up window. It only paints: selection and clicks are handled by the
// menu loop, which changes sel and invalidates the window.
LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* p = static_cast<PopupData*>(user::GetWindowExtra(hwnd));
    // Messages can arrive before the data is attached, which happens at WM_NCCREATE; until then
    // the default procedure handles them.
    if (!p) {
        if (msg == WM_NCCREATE)
            user::SetWindowExtra(hwnd, std::make_unique<PopupData>());
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        style::PopupMenuFrame(dc, rc);
        HGDIOBJ old = SelectObject(dc, MenuFont());
        SetBkMode(dc, TRANSPARENT);
        if (Menu* m = M(p->menu)) {
            for (int i = 0; i < static_cast<int>(m->items.size()); i++) {
                const Item& it = m->items[static_cast<size_t>(i)];
                RECT r = PopupItemRect(hwnd, p->menu, i);
                if (it.flags & MF_SEPARATOR)
                    style::MenuSeparator(dc, r);
                else
                    style::MenuItem(dc, r, it.text, i == p->sel,
                                    (it.flags & (MF_GRAYED | MF_DISABLED)) != 0,
                                    (it.flags & MF_CHECKED) != 0, style::CheckMarkWidth());
            }
        }
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        ValidateRect(hwnd, nullptr);
        return 0;
    }
    // Claiming the background as erased avoids a flash, since painting draws the frame and the
    // items itself.
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- The menu loop -------------------------------------------------------------------

struct Loop {
    HWND owner = 0;
    HMENU bar = 0;    // the menu bar (0 for the system menu alone)
    HMENU system = 0; // the system menu while it is the one shown
    // Highlighted bar item, -1 for none.
    int barSel = -1;
    HWND popup = 0;
    // Set and cleared together with popup, so a menu found through it implies an open pop-up
    // window.
    HMENU popupMenu = 0;
    bool done = false;
    // The chosen command id; 0 means nothing was chosen, and RunLoop then posts nothing.
    UINT chosen = 0;
    bool choseSystem = false;
};

// The window's system menu, built on first use and then reused, so changes a program makes to it
// persist. The lookup through M notices a menu that has been destroyed and builds a new one.
HMENU SystemMenuFor(HWND hwnd) {
    static std::map<HWND, HMENU> menus;
    auto it = menus.find(hwnd);
    if (it != menus.end() && M(it->second))
        return it->second;
    HMENU m = NewMenu(true);
    auto add = [&](UINT flags, UINT id, const char* text) {
        M(m)->items.push_back(MakeItem(flags, id, text));
    };
    add(MF_GRAYED, SC_RESTORE, "&Restore");
    add(0, SC_MOVE, "&Move");
    add(MF_GRAYED, SC_SIZE, "&Size");
    add(MF_GRAYED, SC_MINIMIZE, "Mi&nimize");
    add(MF_GRAYED, SC_MAXIMIZE, "Ma&ximize");
    add(MF_SEPARATOR, 0, nullptr);
    add(0, SC_CLOSE, "&Close\tAlt+F4");
    menus[hwnd] = m;
    return m;
}

// Does nothing when no pop-up is open, and clears the handles so that repeated calls are harmless.
void ClosePopup(Loop& l) {
    if (l.popup) {
        DestroyWindow(l.popup);
        l.popup = 0;
        l.popupMenu = 0;
    }
}

PopupData* PD(HWND popup) {
    return static_cast<PopupData*>(user::GetWindowExtra(popup));
}

// Replaces any open pop-up with one for the given menu, at a screen position. The index is that of
// the bar item it hangs from and is passed on to the owner.
void OpenPopup(Loop& l, HMENU menu, POINT screen, int index) {
    ClosePopup(l);
    // Sent before the size is taken, because the owner may add, grey or check items in reply and
    // the window must fit the result.
    SendMessage(l.owner, WM_INITMENUPOPUP, menu, MAKELPARAM(index, l.system ? 1 : 0));
    SIZE s = PopupSize(menu);
    // Shifts the pop-up left or up when it would cross the screen edge: on a screen 640 wide, a
    // pop-up of 100 asked for at 600 opens at 540.
    int x = std::min<int>(screen.x, GetSystemMetrics(SM_CXSCREEN) - s.cx);
    int y = std::min<int>(screen.y, GetSystemMetrics(SM_CYSCREEN) - s.cy);
    l.popup = CreateWindowEx(user::kExPopupMenu, "#32768", "", WS_POPUP, x, y, s.cx, s.cy, l.owner,
                             0, 0, nullptr);
    if (!l.popup)
        return;
    l.popupMenu = menu;
    PD(l.popup)->menu = menu;
    ShowWindow(l.popup, SW_SHOWNOACTIVATE);
    UpdateWindow(l.popup);
    // The capture brings mouse messages from outside the pop-up here too, which lets Mouse track
    // the bar and see clicks elsewhere.
    SetCapture(l.popup);
}

// Highlights a bar item and, when open is set and it has a submenu, drops that down. An already
// open pop-up is closed either way.
void SelectBar(Loop& l, int index, bool open) {
    Menu* m = M(l.bar);
    if (!m || m->items.empty())
        return;
    int n = static_cast<int>(m->items.size());
    // Wraps at both ends: with three items, -1 becomes 2 and 3 becomes 0. The second + n is needed
    // because % keeps the sign of a negative number.
    index = (index % n + n) % n;
    l.barSel = index;
    PaintBar(l.owner, index);
    ClosePopup(l);
    const Item& it = m->items[static_cast<size_t>(index)];
    if (open && it.sub) {
        // BarItems works in window coordinates, so the window's origin is added to place the
        // pop-up just below its item.
        std::vector<RECT> rects = BarItems(l.owner, l.bar);
        RECT wr;
        GetWindowRect(l.owner, &wr);
        OpenPopup(l, it.sub,
                  P(wr.left + rects[static_cast<size_t>(index)].left,
                    wr.top + rects[static_cast<size_t>(index)].bottom + 1),
                  index);
    } else {
        SetCapture(l.owner);
    }
}

// Moves the highlight, with -1 for none. Repainting only on a change keeps a stream of mouse moves
// over one item from redrawing the pop-up each time.
void SelectInPopup(Loop& l, int index) {
    if (!l.popup)
        return;
    PopupData* p = PD(l.popup);
    if (p->sel != index) {
        p->sel = index;
        InvalidateRect(l.popup, nullptr, FALSE);
    }
}

// Steps the highlight by one in the direction of delta, passing over separators. Greyed items can
// be highlighted, though not chosen.
void MovePopupSel(Loop& l, int delta) {
    Menu* m = M(l.popupMenu);
    if (!m || m->items.empty())
        return;
    int n = static_cast<int>(m->items.size());
    int i = PD(l.popup)->sel;
    // With nothing selected, down starts at the first item and up at the last. In the list item,
    // separator, item, going down from 0 passes 1 and stops at 2. The limit of n steps ends the
    // search when the menu holds nothing but separators.
    for (int k = 0; k < n; k++) {
        i = i < 0 ? (delta > 0 ? 0 : n - 1) : ((i + delta) % n + n) % n;
        if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR))
            break;
    }
    SelectInPopup(l, i);
}

// Records a command and ends the loop; the message itself is posted by whoever started the menu,
// after it is closed. Greyed, disabled and separator items leave the menu open.
void Choose(Loop& l, const Item& it) {
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
        return;
    if (it.sub) {
        return;
    }
    l.chosen = it.id;
    l.choseSystem = l.system != 0;
    l.done = true;
}

// Acts on a typed letter, ignoring case, and reports whether some item had it. While a pop-up is
// open only its items are searched, not the bar.
bool Mnemonic(Loop& l, char c) {
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (l.popup) {
        Menu* m = M(l.popupMenu);
        for (size_t i = 0; m && i < m->items.size(); i++) {
            // The ctl:: prefix is required: inside this function the plain name finds the function
            // itself and hides the one that reads an item's text.
            if (ctl::Mnemonic(m->items[i].text) == up) {
                SelectInPopup(l, static_cast<int>(i));
                Choose(l, m->items[i]);
                return true;
            }
        }
        return false;
    }
    Menu* m = M(l.bar);
    for (size_t i = 0; m && i < m->items.size(); i++) {
        if (ctl::Mnemonic(m->items[i].text) == up) {
            SelectBar(l, static_cast<int>(i), true);
            if (!m->items[i].sub)
                Choose(l, m->items[i]);
            return true;
        }
    }
    return false;
}

// Whether the menu took the key; any other key may still type a mnemonic.
bool Key(Loop& l, UINT vk) {
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
        // The neighbour opens only if a pop-up is open now. That is read as the argument is
        // evaluated, before SelectBar closes the old one.
        if (l.bar && !l.system)
            SelectBar(l, l.barSel + (vk == VK_LEFT ? -1 : 1), l.popup != 0);
        break;
    case VK_UP:
    case VK_DOWN:
        if (l.popup)
            MovePopupSel(l, vk == VK_UP ? -1 : 1);
        else if (l.bar)
            SelectBar(l, l.barSel, true);
        break;
    case VK_RETURN:
        if (l.popup) {
            int sel = PD(l.popup)->sel;
            Menu* m = M(l.popupMenu);
            if (m && sel >= 0)
                Choose(l, m->items[static_cast<size_t>(sel)]);
        } else if (l.bar && l.barSel >= 0) {
            const Item& it = M(l.bar)->items[static_cast<size_t>(l.barSel)];
            if (it.sub)
                SelectBar(l, l.barSel, true);
            else
                Choose(l, it);
        }
        break;
    case VK_ESCAPE:
        // Under a bar, the first Esc closes only the pop-up and leaves the bar active, and a
        // second one ends the menu. A system menu or a free pop-up ends at once.
        if (l.popup && l.bar && !l.system) {
            ClosePopup(l);
            SetCapture(l.owner);
        } else {
            l.done = true;
        }
        break;
    case VK_F10:
    case VK_MENU:
        l.done = true;
        break;
    default:
        return false;
    }
    return true;
}

// Handles a move, press or release at a screen point. The pop-up is tested first because it can
// lie over the bar.
void Mouse(Loop& l, UINT msg, POINT screen) {
    if (l.popup) {
        RECT pr;
        GetWindowRect(l.popup, &pr);
        if (PtInRect(&pr, screen)) {
            POINT c = screen;
            ScreenToClient(l.popup, &c);
            int i = PopupItemAt(l.popup, l.popupMenu, c);
            SelectInPopup(l, i);
            if (msg == WM_LBUTTONUP && i >= 0)
                Choose(l, M(l.popupMenu)->items[static_cast<size_t>(i)]);
            return;
        }
    }
    if (l.bar && !l.system) {
        RECT wr;
        GetWindowRect(l.owner, &wr);
        std::vector<RECT> rects = BarItems(l.owner, l.bar);
        for (size_t i = 0; i < rects.size(); i++) {
            RECT r = rects[i];
            OffsetRect(&r, wr.left, wr.top);
            if (PtInRect(&r, screen)) {
                // Merely moving over the bar switches items only while a pop-up is open; a press
                // switches in any case. A release over an item with a submenu leaves it open, so
                // both click and drag work.
                if (static_cast<int>(i) != l.barSel && (msg != WM_MOUSEMOVE || l.popup))
                    SelectBar(l, static_cast<int>(i), true);
                if (msg == WM_LBUTTONUP && !M(l.bar)->items[i].sub)
                    Choose(l, M(l.bar)->items[i]);
                return;
            }
        }
    }
    if (msg == WM_LBUTTONDOWN)
        l.done = true; // a click elsewhere closes the menu
}

// Runs a modal message loop until a choice, a cancel, the end of the owner window or WM_QUIT, then
// closes the pop-up and posts the chosen command.
void RunLoop(Loop& l) {
    SendMessage(l.owner, WM_INITMENU, l.bar ? l.bar : l.system, 0);
    Loop* outer = g_loop;
    g_loop = &l;
    MSG msg;
    while (!l.done && IsWindow(l.owner)) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // WM_QUIT was meant for the program's own loop, so it is posted again with its exit
            // code for that loop to find.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        // A key that Key declines is translated, and the character message this produces comes
        // back to this loop, where Mnemonic looks it up.
        case WM_SYSKEYDOWN:
            // A key the menu takes types nothing: its Esc or Enter would otherwise reach
            // the window behind once the menu has closed.
            if (!Key(l, msg.wParam))
                TranslateMessage(&msg);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (!Mnemonic(l, static_cast<char>(msg.wParam)))
                MessageBeep(0);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDBLCLK: {
            POINT p = PointOf(msg.lParam);
            // Client messages carry coordinates relative to the window that received them, either
            // the pop-up or the owner, while Mouse expects screen coordinates.
            ClientToScreen(msg.hwnd, &p);
            Mouse(l, msg.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg.message, p);
            break;
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCMOUSEMOVE:
            // The non-client mouse messages follow the same order as the client ones, so shifting
            // the base converts them: WM_NCLBUTTONDOWN 0xA1 - 0xA0 + 0x200 gives WM_LBUTTONDOWN
            // 0x201. Their coordinates are already in screen terms.
            Mouse(l, msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE, PointOf(msg.lParam));
            break;
        default:
            // Other messages, painting and timers among them, go to their windows as usual, so the
            // program stays alive behind the menu.
            DispatchMessage(&msg);
        }
    }
    ClosePopup(l);
    if (GetCapture() && (GetCapture() == l.owner))
        ReleaseCapture();
    g_loop = outer;
    // The owner may have been destroyed while the loop ran. The command is posted rather than
    // sent, so it is handled after the menu is gone and g_loop has been restored.
    if (IsWindow(l.owner)) {
        PaintBar(l.owner, -1);
        if (l.chosen) {
            if (l.choseSystem)
                PostMessage(l.owner, WM_SYSCOMMAND, l.chosen, 0);
            else
                PostMessage(l.owner, WM_COMMAND, l.chosen, 0);
        }
    }
}

// Opens the system menu just below the system box of the caption. The loop gets no bar, so left
// and right do nothing and Esc closes it directly.
void SystemMenu(HWND hwnd) {
    Loop l;
    l.owner = hwnd;
    l.system = SystemMenuFor(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    FrameLayout f =
        LayoutFrame(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)),
                    static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)),
                    user::WindowMenu(hwnd) != 0, wr.right - wr.left, wr.bottom - wr.top);
    OpenPopup(l, l.system, P(wr.left + f.sysMenu.left, wr.top + f.sysMenu.bottom), 0);
    RunLoop(l);
}

// Starts a menu from a system command. TRUE means the command is dealt with; FALSE leaves it to
// the caller.
BOOL MenuHandler(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // While a menu is up, further system commands are swallowed, so loops do not nest.
    if (g_loop)
        return TRUE;
    // The low four bits of wParam are not part of the command. For SC_MOUSEMENU they hold the
    // hit-test code: 0xF093 splits into 0xF090 and 3, which is HTSYSMENU.
    UINT cmd = wParam & 0xFFF0;
    HMENU bar = user::WindowMenu(hwnd);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (cmd == SC_MOUSEMENU) {
        if ((wParam & 0x000F) == HTSYSMENU) {
            if (style & WS_SYSMENU)
                SystemMenu(hwnd);
            return TRUE;
        }
        if (!M(bar))
            return TRUE;
        Loop l;
        l.owner = hwnd;
        l.bar = bar;
        POINT screen = PointOf(lParam);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        std::vector<RECT> rects = BarItems(hwnd, bar);
        int index = -1;
        for (size_t i = 0; i < rects.size(); i++) {
            RECT r = rects[i];
            OffsetRect(&r, wr.left, wr.top);
            if (PtInRect(&r, screen))
                index = static_cast<int>(i);
        }
        if (index < 0)
            return TRUE;
        SelectBar(l, index, true);
        if (!M(bar)->items[static_cast<size_t>(index)].sub) {
            // A command on the bar itself: chosen when the button is released over it.
            l.barSel = index;
        }
        RunLoop(l);
        return TRUE;
    }
    if (cmd == SC_KEYMENU) {
        char c = static_cast<char>(LOWORD(lParam));
        // A space asks for the system menu, and so does the menu key alone (no character) in a
        // window without a bar.
        if (c == ' ' || (!M(bar) && c == 0)) {
            if (style & WS_SYSMENU)
                SystemMenu(hwnd);
            return TRUE;
        }
        if (!M(bar)) {
            MessageBeep(0);
            return TRUE;
        }
        Loop l;
        l.owner = hwnd;
        l.bar = bar;
        if (c) {
            if (!Mnemonic(l, c)) {
                MessageBeep(0);
                return TRUE;
            }
            if (l.done) { // a command on the bar
                PaintBar(hwnd, -1);
                PostMessage(hwnd, WM_COMMAND, l.chosen, 0);
                return TRUE;
            }
        } else {
            // The menu key alone highlights the first item without opening it; Down or Enter then
            // opens it.
            SelectBar(l, 0, false);
        }
        RunLoop(l);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// A repaint that arrives while this window's menu is active must keep the highlight, so it is
// taken from the running loop.
void PaintMenuBar(HWND hwnd) {
    PaintBar(hwnd, g_loop && g_loop->owner == hwnd ? g_loop->barSel : -1);
}

void RegisterMenus() {
    RegisterSystemClass("#32768", CS_SAVEBITS, PopupProc);
    // A handler installed before (a test's own) is kept.
    if (!user::S().systemMenu)
        user::SetSystemMenuHandler(MenuHandler);
}

} // namespace win16::ctl

using namespace win16::ctl;

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const win16::res::MenuResource* r = win16::res::FindMenu(name);
    return r ? Build(r->items, false) : 0;
}

HMENU CreateMenu() {
    return NewMenu(false);
}
HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
    if (!M(menu))
        return FALSE;
    Destroy(menu);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

// Inserts before the given item. A position past the end is cut back to the end, and a command id
// not found directly in this menu also appends.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        at = std::min<size_t>(position, m->items.size());
    } else {
        for (size_t i = 0; i < m->items.size(); i++)
            if (m->items[i].id == position && !m->items[i].sub)
                at = i;
    }
    m->items.insert(m->items.begin() + static_cast<long>(at), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

// Replaces the whole item, so check and grey marks not repeated in flags are lost. The same flags
// say how to find the item and what the new one is.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
    Item* it = Find(menu, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in what happens to an attached submenu.
static BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
    HMENU owner = 0;
    Item* it = Find(menu, position, flags, &owner);
    if (!it)
        return FALSE;
    // The submenu handle is read before the erase, after which the item pointer no longer refers
    // to this item. The erase goes through owner because a search by id may have found the item in
    // a nested menu.
    HMENU sub = it->sub;
    Menu* m = M(owner);
    m->items.erase(m->items.begin() + (it - m->items.data()));
    if (destroy && sub)
        Destroy(sub);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, true);
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    // The detached submenu stays alive, so its handle can be attached elsewhere or destroyed by
    // the caller.
    return Remove(menu, position, flags, false);
}

BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    return SwapItemFlags(menu, item, flags, MF_CHECKED);
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    return SwapItemFlags(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

// Returns the item's flags, or -1 cast to UINT when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Item* it = Find(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    if (it->sub) {
        Menu* sub = M(it->sub);
        // For a pop-up the item count sits above the low byte: three items and a flag value of
        // MF_POPUP (0x10) give 0x0310. Flags above the low byte are cut off to make room.
        return static_cast<UINT>(((sub ? sub->items.size() : 0) << 8) | (it->flags & 0xFF));
    }
    return it->flags;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const Item& it = m->items[static_cast<size_t>(position)];
    // A pop-up entry has no command id and reports the same -1 as a bad position.
    return it.sub ? static_cast<UINT>(-1) : it.id;
}

// Copies the raw text, & marks and tab included, and returns its length without the final zero.
// The buffer is made an empty string first, so it is valid even when the item is not found.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    Item* it = Find(menu, item, flags);
    if (buffer && size > 0)
        buffer[0] = 0;
    if (!it || !buffer || size <= 0)
        return 0;
    // One byte is kept for the final zero: "Open" into a buffer of 3 gives "Op" and returns 2.
    int n = std::min<int>(static_cast<int>(it->text.size()), size - 1);
    std::copy(it->text.begin(), it->text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return 0;
    return m->items[static_cast<size_t>(position)].sub;
}

HMENU GetMenu(HWND window) {
    return win16::user::WindowMenu(window);
}

// A menu of 0 is accepted and takes the bar away, but a handle that names no menu is refused. The
// previous menu is not destroyed here.
BOOL SetMenu(HWND window, HMENU menu) {
    if (!IsWindow(window) || (menu && !M(menu)))
        return FALSE;
    win16::user::SetWindowMenu(window, menu);
    DrawMenuBar(window);
    return TRUE;
}

void DrawMenuBar(HWND window) {
    if (IsWindow(window) && IsWindowVisible(window))
        PaintMenuBar(window);
}

// Gives the same menu that the system box opens, so items a program changes through this handle
// show up there. A window without WS_SYSMENU gets 0.
HMENU GetSystemMenu(HWND window, BOOL) {
    if (!IsWindow(window) || !(GetWindowLong(window, GWL_STYLE) & WS_SYSMENU))
        return 0;
    return SystemMenuFor(window);
}

// Shows a free pop-up and returns only after it has closed. TRUE does not mean that something was
// chosen: a choice reaches the owner as a posted WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const void FAR*) {
    if (!M(menu) || !IsWindow(owner) || g_loop)
        return FALSE;
    Loop l;
    l.owner = owner;
    OpenPopup(l, menu, P(x, y), 0);
    RunLoop(l);
    return TRUE;
}
