// LISTBOX: single-selection list of text lines, optionally sorted; also the drop-down
// list of a combo box.
#include "user/controls_internal.h"

#include <algorithm>
#include <vector>

namespace win16::ctl {

namespace {

struct Item {
    std::string text;
    DWORD data = 0;
};

struct ListBox : user::WindowExtra {
    std::vector<Item> items;
    int sel = -1;
    int caret = 0;
    int top = 0;
    HFONT font = 0;
    bool redraw = true;
    bool focused = false;
    bool tracking = false; // left button down in the list
    int tabCount = 0;
    int16_t tabs[32] = {};
    HWND combo = 0;        // the combo box this list drops down for
    bool wantsBar = false; // created with WS_VSCROLL
};

ListBox* L(HWND hwnd) {
    return static_cast<ListBox*>(user::GetWindowExtra(hwnd));
}

DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

int ItemHeight(ListBox* lb) {
    return FontHeight(ControlFont(lb->font));
}

int VisibleRows(HWND hwnd, ListBox* lb) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int h = ItemHeight(lb);
    int rows = h > 0 ? (rc.bottom - rc.top) / h : 0;
    return rows < 1 ? 1 : rows;
}

int Count(ListBox* lb) {
    return static_cast<int>(lb->items.size());
}

// As on Windows 3.1 the bar shows only while the lines do not all fit (always with
// LBS_DISABLENOSCROLL).
void UpdateScroll(HWND hwnd, ListBox* lb) {
    if (!lb->wantsBar)
        return;
    DWORD style = Style(hwnd);
    int rows = VisibleRows(hwnd, lb);
    bool need = Count(lb) > rows || (style & LBS_DISABLENOSCROLL);
    bool has = (style & WS_VSCROLL) != 0;
    if (need != has) {
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style ^ WS_VSCROLL));
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (lb->redraw)
            InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (!need)
        return;
    int maxTop = std::max(0, Count(lb) - rows);
    SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
    SetScrollPos(hwnd, SB_VERT, lb->top, lb->redraw);
}

void Redraw(HWND hwnd, ListBox* lb) {
    if (lb->redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

void SetTop(HWND hwnd, ListBox* lb, int top) {
    int maxTop = std::max(0, Count(lb) - VisibleRows(hwnd, lb));
    top = std::clamp(top, 0, maxTop);
    if (top != lb->top) {
        lb->top = top;
        Redraw(hwnd, lb);
    }
    UpdateScroll(hwnd, lb);
}

void EnsureVisible(HWND hwnd, ListBox* lb, int index) {
    if (index < 0)
        return;
    int rows = VisibleRows(hwnd, lb);
    if (index < lb->top)
        SetTop(hwnd, lb, index);
    else if (index >= lb->top + rows)
        SetTop(hwnd, lb, index - rows + 1);
}

void NotifyOwner(HWND hwnd, ListBox* lb, int code) {
    if (lb->combo) {
        SendMessage(lb->combo, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(hwnd, code));
        return;
    }
    if (Style(hwnd) & LBS_NOTIFY)
        Notify(hwnd, code);
}

// A selection made by the user: moves the caret, scrolls, tells the parent.
void UserSelect(HWND hwnd, ListBox* lb, int index) {
    if (Count(lb) == 0)
        return;
    index = std::clamp(index, 0, Count(lb) - 1);
    lb->caret = index;
    EnsureVisible(hwnd, lb, index);
    if (index == lb->sel)
        return;
    lb->sel = index;
    Redraw(hwnd, lb);
    NotifyOwner(hwnd, lb, LBN_SELCHANGE);
}

LRESULT Insert(HWND hwnd, ListBox* lb, int index, LPCSTR text, bool sorted) {
    if (Count(lb) >= 32767)
        return LB_ERRSPACE;
    Item item;
    if (text)
        item.text = text;
    if (sorted) {
        // After every line that is not greater, so equal lines keep their arrival order.
        auto at = std::upper_bound(
            lb->items.begin(), lb->items.end(), item,
            [](const Item& a, const Item& b) { return CompareText(a.text, b.text) < 0; });
        index = static_cast<int>(at - lb->items.begin());
    } else if (index == -1) {
        index = Count(lb);
    } else if (index < 0 || index > Count(lb)) {
        return LB_ERR;
    }
    lb->items.insert(lb->items.begin() + index, std::move(item));
    if (lb->sel >= index)
        lb->sel++;
    if (lb->caret >= index && Count(lb) > 1)
        lb->caret = std::min(lb->caret + 1, Count(lb) - 1);
    UpdateScroll(hwnd, lb);
    Redraw(hwnd, lb);
    return index;
}

int RowAt(ListBox* lb, int y) {
    int h = ItemHeight(lb);
    if (h <= 0)
        return -1;
    int row = y < 0 ? -1 : y / h;
    return lb->top + row;
}

void Paint(HWND hwnd, ListBox* lb) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HFONT old = static_cast<HFONT>(SelectObject(dc, ControlFont(lb->font)));
    SetBkMode(dc, TRANSPARENT);
    int h = ItemHeight(lb);
    bool enabled = IsWindowEnabled(hwnd);
    Fill(dc, rc, GetSysColor(COLOR_WINDOW));
    bool tabsOn = (Style(hwnd) & LBS_USETABSTOPS) != 0;
    for (int i = lb->top, y = 0; i < Count(lb) && y < rc.bottom; i++, y += h) {
        RECT row = R(0, y, rc.right, y + h);
        bool selected = i == lb->sel;
        if (selected) {
            Fill(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        }
        const int16_t* tabs = tabsOn && lb->tabCount ? lb->tabs : nullptr;
        const std::string t = ShownLine(dc, lb->items[static_cast<size_t>(i)].text, rc.right - 2,
                                        tabsOn ? lb->tabCount : 0, tabs);
        if (tabsOn) {
            TabbedTextOut(dc, 2, y, t.c_str(), static_cast<int>(t.size()), lb->tabCount, tabs, 2);
        } else {
            TextOut(dc, 2, y, t.c_str(), static_cast<int>(t.size()));
        }
        if (lb->focused && i == lb->caret)
            DrawFocusRect(dc, &row);
    }
    if (lb->focused && Count(lb) == 0) {
        RECT row = R(0, 0, rc.right, h);
        DrawFocusRect(dc, &row);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    ValidateRect(hwnd, nullptr);
}

void Key(HWND hwnd, ListBox* lb, UINT vk) {
    int rows = VisibleRows(hwnd, lb);
    int cur = lb->sel >= 0 ? lb->sel : lb->caret;
    switch (vk) {
    case VK_UP:
        UserSelect(hwnd, lb, lb->sel < 0 ? 0 : cur - 1);
        break;
    case VK_DOWN:
        UserSelect(hwnd, lb, lb->sel < 0 ? 0 : cur + 1);
        break;
    case VK_LEFT:
        UserSelect(hwnd, lb, cur - 1);
        break;
    case VK_RIGHT:
        UserSelect(hwnd, lb, cur + 1);
        break;
    case VK_PRIOR:
        UserSelect(hwnd, lb, cur - (rows > 1 ? rows - 1 : 1));
        break;
    case VK_NEXT:
        UserSelect(hwnd, lb, cur + (rows > 1 ? rows - 1 : 1));
        break;
    case VK_HOME:
        UserSelect(hwnd, lb, 0);
        break;
    case VK_END:
        UserSelect(hwnd, lb, Count(lb) - 1);
        break;
    default:
        break;
    }
}

// The first letter typed selects the next line that starts with it.
void Letter(HWND hwnd, ListBox* lb, char c) {
    int n = Count(lb);
    if (n == 0)
        return;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int k = 1; k <= n; k++) {
        int i = (std::max(lb->sel, -1) + k) % n;
        const std::string& t = lb->items[static_cast<size_t>(i)].text;
        if (!t.empty() && std::toupper(static_cast<unsigned char>(t[0])) == up) {
            UserSelect(hwnd, lb, i);
            return;
        }
    }
}

LRESULT Find(ListBox* lb, int start, LPCSTR text, bool exact) {
    int n = Count(lb);
    if (n == 0 || !text)
        return LB_ERR;
    std::string want = text;
    for (int k = 1; k <= n; k++) {
        int i = ((start < -1 || start >= n ? -1 : start) + k) % n;
        const std::string& t = lb->items[static_cast<size_t>(i)].text;
        if (exact ? CompareText(t, want) == 0
                  : (t.size() >= want.size() && CompareText(t.substr(0, want.size()), want) == 0))
            return i;
    }
    return LB_ERR;
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListBox* lb = L(hwnd);
    if (!lb) {
        if (msg == WM_NCCREATE) {
            auto lb = std::make_unique<ListBox>();
            lb->wantsBar = (Style(hwnd) & WS_VSCROLL) != 0;
            user::SetWindowExtra(hwnd, std::move(lb));
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    LRESULT sbResult = 0;
    if (ScrollBarMessage(hwnd, msg, wParam, lParam, sbResult))
        return sbResult;
    int index = static_cast<int16_t>(wParam);
    switch (msg) {
    case WM_CREATE:
        UpdateScroll(hwnd, lb);
        return 0;
    case WM_NCDESTROY:
        ForgetScrollBars(hwnd);
        break;
    case WM_SIZE:
        SetTop(hwnd, lb, lb->top);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        lb->font = static_cast<HFONT>(wParam);
        UpdateScroll(hwnd, lb);
        if (LOWORD(lParam))
            Redraw(hwnd, lb);
        return 0;
    case WM_GETFONT:
        return lb->font;
    case WM_SETREDRAW:
        lb->redraw = wParam != 0;
        DefWindowProc(hwnd, msg, wParam, lParam);
        if (lb->redraw) {
            UpdateScroll(hwnd, lb);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT:
        Paint(hwnd, lb);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
        lb->focused = true;
        Redraw(hwnd, lb);
        if (!lb->combo)
            NotifyOwner(hwnd, lb, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lb->focused = false;
        Redraw(hwnd, lb);
        if (!lb->combo)
            NotifyOwner(hwnd, lb, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd, lb);
        return 0;
    case WM_KEYDOWN:
        Key(hwnd, lb, wParam);
        return 0;
    case WM_CHAR:
        if (wParam > ' ')
            Letter(hwnd, lb, static_cast<char>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (lb->combo) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p = PointOf(lParam);
            if (!PtInRect(&rc, p)) { // a click outside the dropped list closes it
                SendMessage(lb->combo, WM_COMMAND, 0, MAKELPARAM(hwnd, kListCancel));
                return 0;
            }
        } else if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        int row = RowAt(lb, static_cast<int16_t>(HIWORD(lParam)));
        if (row >= 0 && row < Count(lb)) {
            UserSelect(hwnd, lb, row);
            if (msg == WM_LBUTTONDBLCLK)
                NotifyOwner(hwnd, lb, LBN_DBLCLK);
        }
        lb->tracking = true;
        if (GetCapture() != hwnd)
            SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (lb->tracking && (wParam & MK_LBUTTON)) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            int y = static_cast<int16_t>(HIWORD(lParam));
            int row = y < 0            ? lb->top - 1
                      : y >= rc.bottom ? lb->top + VisibleRows(hwnd, lb)
                                       : RowAt(lb, y);
            if (Count(lb))
                UserSelect(hwnd, lb, row);
        }
        return 0;
    case WM_LBUTTONUP:
        if (lb->tracking) {
            lb->tracking = false;
            if (!lb->combo) {
                ReleaseCapture();
                return 0;
            }
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p = PointOf(lParam);
            // A release over the dropped list chooses the line and closes the list.
            if (PtInRect(&rc, p))
                SendMessage(lb->combo, WM_COMMAND, 0, MAKELPARAM(hwnd, kListChosen));
        }
        return 0;
    case WM_MOUSEWHEEL: {
        int notches = static_cast<int16_t>(wParam) / WHEEL_DELTA;
        SetTop(hwnd, lb, lb->top - notches * 3);
        return 0;
    }
    case WM_VSCROLL: {
        int rows = VisibleRows(hwnd, lb);
        switch (wParam) {
        case SB_LINEUP:
            SetTop(hwnd, lb, lb->top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(hwnd, lb, lb->top + 1);
            break;
        case SB_PAGEUP:
            SetTop(hwnd, lb, lb->top - std::max(1, rows - 1));
            break;
        case SB_PAGEDOWN:
            SetTop(hwnd, lb, lb->top + std::max(1, rows - 1));
            break;
        case SB_TOP:
            SetTop(hwnd, lb, 0);
            break;
        case SB_BOTTOM:
            SetTop(hwnd, lb, Count(lb));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTop(hwnd, lb, static_cast<int16_t>(LOWORD(lParam)));
            break;
        default:
            break;
        }
        return 0;
    }

    case LB_ADDSTRING:
        return Insert(hwnd, lb, -1, reinterpret_cast<LPCSTR>(lParam),
                      (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(hwnd, lb, index, reinterpret_cast<LPCSTR>(lParam), false);
    case LB_DELETESTRING:
        if (index < 0 || index >= Count(lb))
            return LB_ERR;
        lb->items.erase(lb->items.begin() + index);
        if (lb->sel == index)
            lb->sel = -1;
        else if (lb->sel > index)
            lb->sel--;
        if (lb->caret >= Count(lb))
            lb->caret = std::max(0, Count(lb) - 1);
        SetTop(hwnd, lb, lb->top);
        Redraw(hwnd, lb);
        return Count(lb);
    case LB_RESETCONTENT:
        lb->items.clear();
        lb->sel = -1;
        lb->caret = 0;
        lb->top = 0;
        UpdateScroll(hwnd, lb);
        Redraw(hwnd, lb);
        return 0;
    case LB_GETCOUNT:
        return Count(lb);
    case LB_GETCURSEL:
        return lb->sel;
    case LB_SETCURSEL:
        if (index < 0 || index >= Count(lb)) {
            if (lb->sel != -1) {
                lb->sel = -1;
                Redraw(hwnd, lb);
            }
            return LB_ERR;
        }
        if (lb->sel != index) {
            lb->sel = index;
            Redraw(hwnd, lb);
        }
        lb->caret = index;
        EnsureVisible(hwnd, lb, index);
        return index;
    case LB_GETSEL:
        if (index < 0 || index >= Count(lb))
            return LB_ERR;
        return index == lb->sel ? 1 : 0;
    case LB_SETSEL:
        return LB_ERR; // single selection only
    case LB_GETTEXT:
        if (index < 0 || index >= Count(lb) || !lParam)
            return LB_ERR;
        lstrcpy(reinterpret_cast<LPSTR>(lParam),
                lb->items[static_cast<size_t>(index)].text.c_str());
        return static_cast<LRESULT>(lb->items[static_cast<size_t>(index)].text.size());
    case LB_GETTEXTLEN:
        if (index < 0 || index >= Count(lb))
            return LB_ERR;
        return static_cast<LRESULT>(lb->items[static_cast<size_t>(index)].text.size());
    case LB_GETTOPINDEX:
        return lb->top;
    case LB_SETTOPINDEX:
        if (index < 0 || index >= std::max(1, Count(lb)))
            return LB_ERR;
        SetTop(hwnd, lb, index);
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return lb->caret;
    case LB_SETCARETINDEX:
        if (index < 0 || index >= Count(lb))
            return LB_ERR;
        lb->caret = index;
        EnsureVisible(hwnd, lb, index);
        Redraw(hwnd, lb);
        return LB_OKAY;
    case LB_GETITEMDATA:
        if (index < 0 || index >= Count(lb))
            return LB_ERR;
        return static_cast<LRESULT>(lb->items[static_cast<size_t>(index)].data);
    case LB_SETITEMDATA:
        if (index < 0 || index >= Count(lb))
            return LB_ERR;
        lb->items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
        return LB_OKAY;
    case LB_FINDSTRING:
        return Find(lb, index, reinterpret_cast<LPCSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(lb, index, reinterpret_cast<LPCSTR>(lParam), true);
    case LB_SELECTSTRING: {
        LRESULT found = Find(lb, index, reinterpret_cast<LPCSTR>(lParam), false);
        if (found >= 0)
            SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return found;
    }
    case LB_SETTABSTOPS: {
        int n = std::min<int>(wParam, 32);
        const int16_t* stops = reinterpret_cast<const int16_t*>(lParam);
        int base = LOWORD(GetDialogBaseUnits());
        lb->tabCount = stops ? n : 0;
        for (int i = 0; i < lb->tabCount; i++)
            lb->tabs[i] = static_cast<int16_t>(stops[i] * base / 4);
        Redraw(hwnd, lb);
        return TRUE;
    }
    case LB_GETITEMHEIGHT:
        return ItemHeight(lb);
    case LB_GETITEMRECT: {
        if (index < 0 || index >= std::max(1, Count(lb)) || !lParam)
            return LB_ERR;
        RECT rc;
        GetClientRect(hwnd, &rc);
        int h = ItemHeight(lb);
        RECT* out = reinterpret_cast<RECT*>(lParam);
        SetRect(out, 0, (index - lb->top) * h, rc.right, (index - lb->top + 1) * h);
        return LB_OKAY;
    }
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_DIR:
        return LB_ERR;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void TrackDroppedList(HWND list, bool buttonDown) {
    if (ListBox* lb = L(list)) {
        lb->tracking = buttonDown;
        SetCapture(list);
    }
}

void SetListOwner(HWND list, HWND combo) {
    if (ListBox* lb = L(list))
        lb->combo = combo;
}

void RegisterListBox() {
    RegisterSystemClass("LISTBOX", CS_DBLCLKS, ListBoxProc);
    RegisterSystemClass(kComboListClass, CS_DBLCLKS, ListBoxProc);
}

} // namespace win16::ctl
