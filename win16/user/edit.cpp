// EDIT: single-line and multi-line edit boxes. Offsets are byte offsets; the caret,
// the selection and deletions move over whole characters (UTF-8 under a UTF-8 locale).
#include "user/controls_internal.h"
#include "user/edit_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace win16::ctl {

namespace {

constexpr int kMargin = 2;
constexpr int kDefaultLimit = 30000;
// Positions are 16 bits: no box holds more.
constexpr int kMostText = 65535;
// A multi-line box holds the largest clipboard item and more.
constexpr int kMultiLineDefaultLimit = kMostText;

struct Edit : user::WindowExtra {
    EditText model;
    int anchor = 0, caret = 0; // selection: from anchor to caret
    int limit = kDefaultLimit;
    bool focused = false;
    bool modified = false;
    bool tracking = false;
    int scrollX = 0;   // pixels scrolled (single-line)
    int firstLine = 0; // first visible line (multi-line)
    int goalX = -1;    // column kept by up/down moves
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    bool typing = false; // consecutive typed characters share one undo step
    TypedChar typed;
};

Edit* E(HWND hwnd) {
    return static_cast<Edit*>(user::GetWindowExtra(hwnd));
}
DWORD Style(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
bool Multi(HWND hwnd) {
    return (Style(hwnd) & ES_MULTILINE) != 0;
}

int SelMin(Edit* e) {
    return std::min(e->anchor, e->caret);
}
int SelMax(Edit* e) {
    return std::max(e->anchor, e->caret);
}
int Len(Edit* e) {
    return e->model.Length();
}

RECT TextArea(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.left += kMargin;
    rc.right -= kMargin;
    if (rc.right < rc.left)
        rc.right = rc.left;
    return rc;
}

int LineHeight(Edit* e) {
    return FontHeight(ControlFont(e->model.Font()));
}

// Lines break at CR LF, and, in a multi-line box without ES_AUTOHSCROLL, where the next
// word would pass the right edge.
void Layout(HWND hwnd, Edit* e) {
    RECT area = TextArea(hwnd);
    int maxW = area.right - area.left;
    bool wrap = !(Style(hwnd) & ES_AUTOHSCROLL) && maxW > 0;
    e->model.Layout(Multi(hwnd), wrap ? maxW : 0);
}

int VisibleLines(HWND hwnd, Edit* e) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int h = LineHeight(e);
    return std::max(1, h > 0 ? (rc.bottom - rc.top) / h : 1);
}

void UpdateScrollBar(HWND hwnd, Edit* e) {
    if (!(Style(hwnd) & WS_VSCROLL))
        return;
    int maxFirst = std::max(0, static_cast<int>(e->model.lines.size()) - VisibleLines(hwnd, e));
    SetScrollRange(hwnd, SB_VERT, 0, maxFirst, FALSE);
    SetScrollPos(hwnd, SB_VERT, e->firstLine, TRUE);
}

// Position of a byte offset in client coordinates (the caret's top).
POINT CaretPoint(HWND hwnd, Edit* e, int pos) {
    RECT area = TextArea(hwnd);
    int line = e->model.LineOf(pos);
    const LineSpan& l = e->model.lines[static_cast<size_t>(line)];
    int x = area.left + e->model.Width(l.start, std::min(pos, l.start + l.length));
    if (!Multi(hwnd)) {
        int h = LineHeight(e);
        int top = (area.bottom - area.top - h) / 2;
        return P(x - e->scrollX, std::max(0, top));
    }
    return P(x, (line - e->firstLine) * LineHeight(e));
}

int OffsetAt(HWND hwnd, Edit* e, POINT c) {
    RECT area = TextArea(hwnd);
    if (!Multi(hwnd))
        return e->model.OffsetInLine(0, c.x - area.left + e->scrollX);
    int h = LineHeight(e);
    int line = e->firstLine + (h > 0 ? (c.y < 0 ? -1 : c.y / h) : 0);
    line = std::clamp(line, 0, static_cast<int>(e->model.lines.size()) - 1);
    return e->model.OffsetInLine(line, c.x - area.left);
}

void ScrollToCaret(HWND hwnd, Edit* e) {
    if (!Multi(hwnd)) {
        if (!(Style(hwnd) & ES_AUTOHSCROLL)) {
            e->scrollX = 0;
            return;
        }
        RECT area = TextArea(hwnd);
        int w = area.right - area.left;
        int x = e->model.Width(0, e->caret);
        if (x - e->scrollX > w)
            e->scrollX = x - w + w / 4;
        if (x < e->scrollX)
            e->scrollX = std::max(0, x - w / 4);
        return;
    }
    int line = e->model.LineOf(e->caret);
    int rows = VisibleLines(hwnd, e);
    int old = e->firstLine;
    if (line < e->firstLine)
        e->firstLine = line;
    else if (line >= e->firstLine + rows)
        e->firstLine = line - rows + 1;
    if (old != e->firstLine)
        Notify(hwnd, EN_VSCROLL);
    UpdateScrollBar(hwnd, e);
}

void Refresh(HWND hwnd, Edit* e) {
    ScrollToCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void SaveUndo(Edit* e) {
    e->undoText = e->model.text;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
    e->canUndo = true;
}

// The window keeps a copy of the text for GetWindowText.
void SyncWindowText(HWND hwnd, Edit* e) {
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e->model.text.c_str()));
}

std::string Filter(HWND hwnd, std::string s) {
    DWORD style = Style(hwnd);
    if (style & ES_UPPERCASE)
        AnsiUpperBuff(s.data(), static_cast<UINT>(s.size()));
    else if (style & ES_LOWERCASE)
        AnsiLowerBuff(s.data(), static_cast<UINT>(s.size()));
    if (!Multi(hwnd)) {
        size_t brk = s.find_first_of("\r\n");
        if (brk != std::string::npos)
            s.resize(brk);
    }
    return s;
}

// How an insertion meets the limit. What the user types or pastes goes in whole or not at
// all, with a beep, so that nothing is ever cut unseen; a program's EM_REPLACESEL is cut to
// fit. Either way the limit never splits a character, and a box with nothing else in it
// takes one whole character, so that a one-byte limit takes "\xC3\xA9" as it takes "e".
enum class Fit { Whole, Cut };

// Replaces the selection; false (and EN_MAXTEXT) when the limit refuses the insertion.
bool Replace(HWND hwnd, Edit* e, std::string insert, bool undoStep, Fit fit = Fit::Whole) {
    insert = Filter(hwnd, std::move(insert));
    int from = SelMin(e), to = SelMax(e);
    int kept = Len(e) - (to - from);
    size_t room = static_cast<size_t>(std::max(e->limit - kept, 0));
    if (kept == 0)
        room = std::max(room, NextCharIn(insert, 0));
    size_t fits = WholeCharsWithin(insert, room);
    bool cut = fits < insert.size();
    if (cut && (fit == Fit::Whole || (fits == 0 && from == to))) {
        if (fit == Fit::Whole)
            MessageBeep(0);
        Notify(hwnd, EN_MAXTEXT);
        return false;
    }
    insert.resize(fits);
    if (undoStep)
        SaveUndo(e);
    e->model.text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
    e->anchor = e->caret = from + static_cast<int>(insert.size());
    e->modified = true;
    e->goalX = -1;
    Layout(hwnd, e);
    SyncWindowText(hwnd, e);
    Refresh(hwnd, e);
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
    if (cut)
        Notify(hwnd, EN_MAXTEXT);
    return true;
}

void SetSel(HWND hwnd, Edit* e, int anchor, int caret) {
    anchor = std::clamp(anchor, 0, Len(e));
    caret = std::clamp(caret, 0, Len(e));
    if (anchor == e->anchor && caret == e->caret)
        return;
    e->anchor = anchor;
    e->caret = caret;
    Refresh(hwnd, e);
}

bool CopyToClipboard(HWND hwnd, Edit* e) {
    int from = SelMin(e), to = SelMax(e);
    if (from == to || (Style(hwnd) & ES_PASSWORD))
        return false;
    if (!OpenClipboard(hwnd))
        return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(to - from + 1));
    if (block) {
        char* p = static_cast<char*>(GlobalLock(block));
        if (p) {
            std::copy(e->model.text.begin() + from, e->model.text.begin() + to, p);
            p[to - from] = 0;
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return block != 0;
}

void Paste(HWND hwnd, Edit* e) {
    if (!OpenClipboard(hwnd))
        return;
    std::string s;
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        if (p) {
            DWORD size = GlobalSize(h);
            size_t n = 0;
            while (n < size && p[n])
                n++;
            s.assign(p, n);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    if (!s.empty())
        Replace(hwnd, e, s, true);
}

void Undo(HWND hwnd, Edit* e) {
    if (!e->canUndo)
        return;
    std::swap(e->model.text, e->undoText);
    std::swap(e->anchor, e->undoAnchor);
    std::swap(e->caret, e->undoCaret);
    e->typing = false;
    e->modified = true;
    Layout(hwnd, e);
    SyncWindowText(hwnd, e);
    Refresh(hwnd, e);
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

void Move(HWND hwnd, Edit* e, int to, bool extend) {
    SetSel(hwnd, e, extend ? e->anchor : to, to);
    e->typing = false;
}

void VerticalMove(HWND hwnd, Edit* e, int delta, bool extend) {
    int line = e->model.LineOf(e->caret);
    const LineSpan& l = e->model.lines[static_cast<size_t>(line)];
    if (e->goalX < 0)
        e->goalX = e->model.Width(l.start, std::min(e->caret, l.start + l.length));
    int target = std::clamp(line + delta, 0, static_cast<int>(e->model.lines.size()) - 1);
    int goal = e->goalX;
    Move(hwnd, e, e->model.OffsetInLine(target, goal), extend);
    e->goalX = goal;
}

bool IsInDialog(HWND hwnd) {
    return IsDialog(GetParent(hwnd));
}

void KeyDown(HWND hwnd, Edit* e, UINT vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = Multi(hwnd);
    bool readOnly = (Style(hwnd) & ES_READONLY) != 0;
    const LineSpan& cur = e->model.lines[static_cast<size_t>(e->model.LineOf(e->caret))];
    if (vk != VK_UP && vk != VK_DOWN && vk != VK_PRIOR && vk != VK_NEXT)
        e->goalX = -1;
    switch (vk) {
    case VK_LEFT:
        if (!shift && SelMin(e) != SelMax(e) && !ctrl)
            Move(hwnd, e, SelMin(e), false);
        else
            Move(hwnd, e, ctrl ? e->model.WordLeft(e->caret) : e->model.Prev(e->caret), shift);
        break;
    case VK_RIGHT:
        if (!shift && SelMin(e) != SelMax(e) && !ctrl)
            Move(hwnd, e, SelMax(e), false);
        else
            Move(hwnd, e, ctrl ? e->model.WordRight(e->caret) : e->model.Next(e->caret), shift);
        break;
    case VK_HOME:
        Move(hwnd, e, ctrl ? 0 : cur.start, shift);
        break;
    case VK_END:
        Move(hwnd, e, ctrl ? Len(e) : cur.start + cur.length, shift);
        break;
    case VK_UP:
        if (multi)
            VerticalMove(hwnd, e, -1, shift);
        else
            Move(hwnd, e, e->model.Prev(e->caret), shift);
        break;
    case VK_DOWN:
        if (multi)
            VerticalMove(hwnd, e, 1, shift);
        else
            Move(hwnd, e, e->model.Next(e->caret), shift);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (multi) {
            int rows = VisibleLines(hwnd, e);
            VerticalMove(hwnd, e, vk == VK_PRIOR ? -rows : rows, shift);
        }
        break;
    case VK_DELETE:
        if (readOnly)
            break;
        if (shift) { // Shift+Del cuts
            SendMessage(hwnd, WM_CUT, 0, 0);
        } else if (SelMin(e) != SelMax(e)) {
            Replace(hwnd, e, "", true);
        } else if (e->caret < Len(e)) {
            e->anchor = e->model.Next(e->caret);
            Replace(hwnd, e, "", true);
        }
        e->typing = false;
        break;
    case VK_INSERT:
        if (ctrl)
            SendMessage(hwnd, WM_COPY, 0, 0);
        else if (shift && !readOnly)
            SendMessage(hwnd, WM_PASTE, 0, 0);
        break;
    case VK_RETURN:
        if (readOnly)
            break;
        if (multi && (ctrl || (Style(hwnd) & ES_WANTRETURN) || !IsInDialog(hwnd))) {
            Replace(hwnd, e, "\r\n", true);
            e->typing = false;
        }
        break;
    default:
        break;
    }
}

void Char(HWND hwnd, Edit* e, unsigned char byte) {
    std::string typed = e->typed.Take(byte);
    if (typed.empty())
        return; // the rest of the character is on its way
    unsigned char c = static_cast<unsigned char>(typed[0]);
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (c == 1) { // Ctrl+A
        e->typing = false;
        SetSel(hwnd, e, 0, Len(e));
        return;
    }
    if (Style(hwnd) & ES_READONLY) {
        if (c == 3)
            SendMessage(hwnd, WM_COPY, 0, 0);
        return;
    }
    switch (c) {
    case 24:
        SendMessage(hwnd, WM_CUT, 0, 0);
        return; // Ctrl+X
    case 3:
        SendMessage(hwnd, WM_COPY, 0, 0);
        return; // Ctrl+C
    case 22:
        SendMessage(hwnd, WM_PASTE, 0, 0);
        return; // Ctrl+V
    case 26:
        Undo(hwnd, e);
        return; // Ctrl+Z
    case '\b':
        if (SelMin(e) == SelMax(e)) {
            if (e->caret == 0)
                return;
            e->anchor = ctrl ? e->model.WordLeft(e->caret) : e->model.Prev(e->caret);
        }
        Replace(hwnd, e, "", true);
        e->typing = false;
        return;
    case '\r':
    case '\n':
    case 27:
        return; // Enter is a key-down matter; Esc belongs to the dialog
    case '\t':
        if (!Multi(hwnd))
            return;
        break;
    default:
        if (c < 32)
            return;
    }
    bool step = !e->typing || SelMin(e) != SelMax(e);
    if (Replace(hwnd, e, typed, step))
        e->typing = true;
}

void Paint(HWND hwnd, Edit* e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    Fill(dc, rc, GetSysColor(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(e->model.Font()));
    SetBkMode(dc, TRANSPARENT);
    RECT area = TextArea(hwnd);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    bool enabled = IsWindowEnabled(hwnd);
    bool showSel = e->focused || (Style(hwnd) & ES_NOHIDESEL);
    int from = SelMin(e), to = SelMax(e);
    int h = LineHeight(e);
    bool password = (Style(hwnd) & ES_PASSWORD) && !Multi(hwnd);
    for (int i = Multi(hwnd) ? e->firstLine : 0; i < static_cast<int>(e->model.lines.size()); i++) {
        const LineSpan& l = e->model.lines[static_cast<size_t>(i)];
        POINT p = CaretPoint(hwnd, e, l.start);
        if (p.y >= rc.bottom)
            break;
        int x = p.x;
        std::string shown =
            e->model.text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
        if (password)
            shown.assign(shown.size(), '*');
        // Three runs: before, inside and after the selection.
        int cuts[4] = {l.start, std::clamp(from, l.start, l.start + l.length),
                       std::clamp(to, l.start, l.start + l.length), l.start + l.length};
        for (int k = 0; k < 3; k++) {
            int a = cuts[k], b = cuts[k + 1];
            if (b <= a)
                continue;
            std::string run =
                shown.substr(static_cast<size_t>(a - l.start), static_cast<size_t>(b - a));
            int w = TextWidth(e->model.Font(), run);
            bool sel = k == 1 && showSel;
            if (sel) {
                RECT r = R(x, p.y, x + w, p.y + h);
                Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            }
            TextOut(dc, x, p.y, run.c_str(), static_cast<int>(run.size()));
            x += w;
        }
    }
    if (e->focused && from == to) {
        POINT c = CaretPoint(hwnd, e, e->caret);
        if (c.x >= area.left - 1 && c.x <= rc.right)
            Line(dc, c.x, c.y, c.x, c.y + h, GetSysColor(COLOR_WINDOWTEXT));
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    ValidateRect(hwnd, nullptr);
}

void SetText(HWND hwnd, Edit* e, LPCSTR text) {
    e->model.text = text ? Filter(hwnd, text) : std::string();
    e->model.text.resize(WholeCharsWithin(e->model.text, kMostText));
    e->anchor = e->caret = 0;
    e->scrollX = 0;
    e->firstLine = 0;
    e->canUndo = false;
    e->typing = false;
    e->modified = false;
    Layout(hwnd, e);
    SyncWindowText(hwnd, e);
    Refresh(hwnd, e);
    UpdateScrollBar(hwnd, e);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Edit* e = E(hwnd);
    if (!e) {
        if (msg == WM_NCCREATE)
            user::SetWindowExtra(hwnd, std::make_unique<Edit>());
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    LRESULT sb = 0;
    if (ScrollBarMessage(hwnd, msg, wParam, lParam, sb))
        return sb;
    int index = static_cast<int16_t>(wParam);
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (Multi(hwnd))
            e->limit = kMultiLineDefaultLimit;
        SetText(hwnd, e, cs ? cs->lpszName : nullptr);
        return 0;
    }
    case WM_NCDESTROY:
        ForgetScrollBars(hwnd);
        break;
    case WM_SIZE:
        Layout(hwnd, e);
        Refresh(hwnd, e);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        // A multi-line box takes Ctrl+Enter (a new line); plain Enter works the default
        // button unless the box wants it.
        if (Multi(hwnd) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
            (GetKeyState(VK_CONTROL) < 0 || (Style(hwnd) & ES_WANTRETURN)))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFONT:
        e->model.SetFont(static_cast<HFONT>(wParam));
        Layout(hwnd, e);
        if (LOWORD(lParam))
            Refresh(hwnd, e);
        return 0;
    case WM_GETFONT:
        return e->model.Font();
    case WM_SETTEXT:
        SetText(hwnd, e, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        LPSTR out = reinterpret_cast<LPSTR>(lParam);
        if (!out || wParam == 0)
            return 0;
        int n = std::min<int>(Len(e), wParam - 1);
        std::copy(e->model.text.begin(), e->model.text.begin() + n, out);
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return Len(e);
    case WM_PAINT:
        Paint(hwnd, e);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
        e->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        e->typing = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, e, wParam);
        return 0;
    case WM_CHAR:
        Char(hwnd, e, static_cast<unsigned char>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        POINT c = PointOf(lParam);
        int at = OffsetAt(hwnd, e, c);
        Move(hwnd, e, at, (wParam & MK_SHIFT) != 0);
        e->goalX = -1;
        e->tracking = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        POINT c = PointOf(lParam);
        int at = OffsetAt(hwnd, e, c);
        auto [a, b] = e->model.WordAt(at);
        SetSel(hwnd, e, a, b);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->tracking && (wParam & MK_LBUTTON)) {
            POINT c = PointOf(lParam);
            SetSel(hwnd, e, e->anchor, OffsetAt(hwnd, e, c));
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->tracking) {
            e->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (Multi(hwnd))
            SendMessage(
                hwnd, EM_LINESCROLL, 0,
                MAKELPARAM(static_cast<WORD>(-static_cast<int16_t>(wParam) / WHEEL_DELTA * 3), 0));
        return 0;
    case WM_VSCROLL: {
        if (!Multi(hwnd))
            return 0;
        int rows = VisibleLines(hwnd, e);
        int maxFirst = std::max(0, static_cast<int>(e->model.lines.size()) - rows);
        int first = e->firstLine;
        switch (wParam) {
        case SB_LINEUP:
            first--;
            break;
        case SB_LINEDOWN:
            first++;
            break;
        case SB_PAGEUP:
            first -= std::max(1, rows - 1);
            break;
        case SB_PAGEDOWN:
            first += std::max(1, rows - 1);
            break;
        case SB_TOP:
            first = 0;
            break;
        case SB_BOTTOM:
            first = maxFirst;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            first = static_cast<int16_t>(LOWORD(lParam));
            break;
        default:
            return 0;
        }
        first = std::clamp(first, 0, maxFirst);
        if (first != e->firstLine) {
            e->firstLine = first;
            UpdateScrollBar(hwnd, e);
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, EN_VSCROLL);
        }
        return 0;
    }
    case WM_CUT:
        if (!(Style(hwnd) & ES_READONLY) && CopyToClipboard(hwnd, e))
            Replace(hwnd, e, "", true);
        return 0;
    case WM_COPY:
        CopyToClipboard(hwnd, e);
        return 0;
    case WM_PASTE:
        if (!(Style(hwnd) & ES_READONLY))
            Paste(hwnd, e);
        return 0;
    case WM_CLEAR:
        if (!(Style(hwnd) & ES_READONLY) && SelMin(e) != SelMax(e))
            Replace(hwnd, e, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!e->canUndo)
            return FALSE;
        Undo(hwnd, e);
        return TRUE;

    case EM_GETSEL:
        return MAKELONG(SelMin(e), SelMax(e));
    case EM_SETSEL: {
        // The start in the low word, the end in the high word; 0xFFFF as the end means
        // the end of the text, a start of 0xFFFF (or -1) removes the selection.
        int start = LOWORD(lParam), end = HIWORD(lParam);
        if (start == 0xFFFF) {
            SetSel(hwnd, e, e->caret, e->caret);
            return TRUE;
        }
        if (end == 0xFFFF || end > Len(e))
            end = Len(e);
        start = std::min(start, Len(e));
        e->typing = false;
        SetSel(hwnd, e, e->model.CharStart(start), e->model.CharStart(end));
        return TRUE;
    }
    case EM_REPLACESEL:
        Replace(hwnd, e, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", true, Fit::Cut);
        e->typing = false;
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(e->model.lines.size());
    case EM_LINEINDEX: {
        int line = index == -1 ? e->model.LineOf(e->caret) : index;
        if (line < 0 || line >= static_cast<int>(e->model.lines.size()))
            return -1;
        return e->model.lines[static_cast<size_t>(line)].start;
    }
    case EM_LINELENGTH: {
        if (index == -1) {
            // The unselected part of the lines the selection touches.
            const LineSpan& a = e->model.lines[static_cast<size_t>(e->model.LineOf(SelMin(e)))];
            const LineSpan& b = e->model.lines[static_cast<size_t>(e->model.LineOf(SelMax(e)))];
            return (SelMin(e) - a.start) + (b.start + b.length - SelMax(e));
        }
        int line = e->model.LineOf(std::clamp(index, 0, Len(e)));
        return e->model.lines[static_cast<size_t>(line)].length;
    }
    case EM_LINEFROMCHAR: {
        int pos = index == -1 ? SelMin(e) : std::clamp(index, 0, Len(e));
        return e->model.LineOf(pos);
    }
    case EM_GETLINE: {
        if (index < 0 || index >= static_cast<int>(e->model.lines.size()) || !lParam)
            return 0;
        LPSTR out = reinterpret_cast<LPSTR>(lParam);
        int room = *reinterpret_cast<const WORD*>(out);
        const LineSpan& l = e->model.lines[static_cast<size_t>(index)];
        int n = std::min(room, l.length);
        std::copy(e->model.text.begin() + l.start, e->model.text.begin() + l.start + n, out);
        return n;
    }
    case EM_LIMITTEXT:
        e->limit = wParam == 0 ? kMostText : wParam;
        return 0;
    case EM_CANUNDO:
        return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        return 0;
    case EM_GETMODIFY:
        return e->modified;
    case EM_SETMODIFY:
        e->modified = wParam != 0;
        return 0;
    case EM_GETFIRSTVISIBLELINE:
        return Multi(hwnd) ? e->firstLine : 0;
    case EM_LINESCROLL:
        if (Multi(hwnd)) {
            int rows = VisibleLines(hwnd, e);
            int maxFirst = std::max(0, static_cast<int>(e->model.lines.size()) - rows);
            e->firstLine =
                std::clamp(e->firstLine + static_cast<int16_t>(LOWORD(lParam)), 0, maxFirst);
            UpdateScrollBar(hwnd, e);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return TRUE;
    case EM_SETREADONLY: {
        DWORD style = Style(hwnd);
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        return TRUE;
    }
    case EM_GETRECT:
        if (lParam) {
            RECT r = TextArea(hwnd);
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterEdit() {
    RegisterSystemClass("EDIT", CS_DBLCLKS, EditProc, IDC_IBEAM);
}

} // namespace win16::ctl
