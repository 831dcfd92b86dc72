// What the controls share: notifications, fonts, text order, fills, lines and labels; and
// the registration of the system classes.
#include "user/controls_internal.h"

#include "kernel/charset.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace win16::ctl {

void Notify(HWND control, int code) {
    HWND parent = GetParent(control);
    if (!parent)
        return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(control, static_cast<WORD>(code)));
}

HFONT ControlFont(HFONT set) {
    return set ? set : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

namespace {
struct Metrics {
    int height = 16, average = 8;
};
std::map<HFONT, Metrics>& MetricsCache() {
    static std::map<HFONT, Metrics> cache;
    return cache;
}
Metrics MetricsOf(HFONT font) {
    font = ControlFont(font);
    auto it = MetricsCache().find(font);
    if (it != MetricsCache().end())
        return it->second;
    Metrics m;
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm{};
        if (GetTextMetrics(dc, &tm)) {
            m.height = tm.tmHeight > 0 ? tm.tmHeight : m.height;
            m.average = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : m.average;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Stock fonts live for the whole run; others may be deleted and their handles
    // reused, so only stock fonts are remembered.
    if (font == static_cast<HFONT>(GetStockObject(SYSTEM_FONT)))
        MetricsCache()[font] = m;
    return m;
}
} // namespace

int FontHeight(HFONT font) {
    return MetricsOf(font).height;
}
int AverageCharWidth(HFONT font) {
    return MetricsOf(font).average;
}

int TextWidth(HFONT font, std::string_view text) {
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return static_cast<int>(text.size()) * 8;
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    DWORD ext = GetTextExtent(dc, text.data(), static_cast<int>(text.size()));
    SelectObject(dc, old);
    DeleteDC(dc);
    return LOWORD(ext);
}

int CompareText(const std::string& a, const std::string& b) {
    return lstrcmpi(a.c_str(), b.c_str());
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawLabel(HDC dc, std::string_view text, RECT r, UINT format, bool prefix) {
    std::string s(text);
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, format | (prefix ? 0 : DT_NOPREFIX));
}

std::string ShownLine(HDC dc, const std::string& line, int room, int tabCount,
                      const int16_t* tabs) {
    auto width = [&](const std::string& s) {
        return static_cast<int>(
            LOWORD(GetTabbedTextExtent(dc, s.c_str(), static_cast<int>(s.size()), tabCount, tabs)));
    };
    if (width(line) <= room)
        return line;
    size_t blank = line.find_last_of(' ');
    if (blank == std::string::npos || blank + 1 == line.size())
        return line;
    size_t gap = line.find_last_not_of(' ', blank);
    if (gap == std::string::npos)
        return line;
    const std::string tail = "..." + line.substr(gap + 1);
    // Where each character before the last word ends: the head is cut only there.
    std::vector<size_t> ends;
    for (size_t i = 0; i <= gap;) {
        i += std::max<size_t>(1, DecodeAnsi(line.data() + i, gap + 1 - i).length);
        ends.push_back(std::min(i, gap + 1));
    }
    auto shown = [&](size_t n) { return line.substr(0, ends[n - 1]) + tail; };
    // The widths grow with the characters kept: the most that fit, by halves.
    size_t low = 0, high = ends.size();
    while (low < high) {
        size_t mid = (low + high + 1) / 2;
        if (width(shown(mid)) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    // Dots and blanks at the cut would run into the three dots.
    while (low > 0 && (line[ends[low - 1] - 1] == '.' || line[ends[low - 1] - 1] == ' '))
        --low;
    return low > 0 ? shown(low) : line;
}

char Mnemonic(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); i++) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            i++;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

bool IsDialog(HWND hwnd) {
    char name[16];
    return hwnd && GetClassName(hwnd, name, sizeof name) && lstrcmp(name, kDialogClass) == 0;
}

void RegisterSystemClass(LPCSTR name, UINT style, WNDPROCFN proc, LPCSTR cursor,
                         HBRUSH background) {
    WNDCLASS wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, cursor);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

} // namespace win16::ctl

namespace win16 {
void RegisterControlClasses() {
    win16::user::RegisterSystemClasses();
}
} // namespace win16

void win16::user::RegisterSystemClasses() {
    // RegisterClass refuses a class that exists, so this may run again after a reset.
    ctl::RegisterButton();
    ctl::RegisterStatic();
    ctl::RegisterEdit();
    ctl::RegisterListBox();
    ctl::RegisterComboBox();
    ctl::RegisterDialogClass();
    ctl::RegisterMenus();
}
