// Every text of every view of the stack dialog, and of its append dialog, measured against the
// rectangle it is drawn in, at 96, 120, 144 and 192 DPI: the caption, the statics, the buttons and
// check boxes, the menu bar, each line of the lists and of the dropped list; and each list's scroll
// bar against the lines it has to show. A failure prints the table of what does not fit.
#include "dialog_session.h"

#include "gdi/frame.h"
#include "gdi/style.h"
#include "user/controls_internal.h"

#include <sstream>

using win16::testing::Desktop;
using win16::testing::DesktopOptions;
using win16::testing::ForeignId;
using win16::testing::kAlt;

namespace {

// One text that does not fit: what it is, and the pixels it needs and has.
struct Misfit {
    std::string view, where, text;
    int need, room;
};

std::string ClassOf(HWND w) {
    char name[32] = {};
    GetClassName(w, name, sizeof name);
    return name;
}

RECT ScreenClient(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    OffsetRect(&r, o.x, o.y);
    return r;
}

// The size DrawText gives the text in this font, wrapped to `width` when `wrap`.
SIZE Measure(HFONT font, const std::string& text, UINT format, int width = 32000) {
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, int16_t(width), 0};
    int height = DrawText(dc, text.c_str(), int(text.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{int16_t(r.right - r.left), int16_t(height)};
}

// The line as a list or a closed box shows it in `room` pixels of this font.
std::string Shown(HFONT font, const std::string& line, int room) {
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    std::string shown = win16::ctl::ShownLine(dc, line, room);
    SelectObject(dc, old);
    DeleteDC(dc);
    return shown;
}

HFONT FontOf(HWND w) {
    return HFONT(SendMessage(w, WM_GETFONT, 0, 0));
}

class Survey {
  public:
    explicit Survey(std::string view) : view_(std::move(view)) {}

    void Fits(const std::string& where, const std::string& text, int need, int room) {
        if (need > room)
            misfits_.push_back({view_, where, text, need, room});
    }

    // A list line shown shortened still ends in its length, whole, and keeps at least the
    // first 20 characters of its preview.
    void Keeps(const std::string& where, const std::string& line, const std::string& shown) {
        std::string length = line.substr(line.find_last_of(' ') + 1);
        if (shown.size() < length.size() ||
            shown.compare(shown.size() - length.size(), length.size(), length) != 0)
            misfits_.push_back({view_, where + " length", shown, int(length.size()), 0});
        size_t kept = 0;
        while (kept < shown.size() && kept < line.size() && shown[kept] == line[kept])
            ++kept;
        if (shown != line)
            Fits(where + " preview kept", shown, 20, int(kept));
    }

    // A list line in `room` pixels, from its two-pixel margin.
    void Line(const std::string& where, HFONT font, const std::string& line, int room,
              UINT format) {
        std::string shown = Shown(font, line, room - 2);
        Fits(where, line, 2 + Measure(font, shown, format).cx, room);
        Keeps(where, line, shown);
    }

    // The caption's title in the caption bar, beside the system-menu box.
    void Caption(HWND dialog) {
        RECT wr = WindowRect(dialog);
        win16::FrameLayout f = win16::LayoutFrame(
            DWORD(GetWindowLong(dialog, GWL_STYLE)), DWORD(GetWindowLong(dialog, GWL_EXSTYLE)),
            GetMenu(dialog) != 0, wr.right - wr.left, wr.bottom - wr.top);
        std::string title = win16::testing::TextOf(dialog);
        int room = f.caption.right - f.caption.left - 2 * win16::style::Px(2);
        Fits("caption", title, Measure(0, title, DT_SINGLELINE | DT_NOPREFIX).cx, room);
        Fits("caption height", title, Measure(0, title, DT_SINGLELINE | DT_NOPREFIX).cy,
             f.caption.bottom - f.caption.top);
    }

    // The menu bar's items, side by side from its left end, each with an average
    // character's width around its text.
    void MenuBar(HWND dialog) {
        HMENU menu = GetMenu(dialog);
        if (!menu)
            return;
        RECT wr = WindowRect(dialog);
        win16::FrameLayout f = win16::LayoutFrame(DWORD(GetWindowLong(dialog, GWL_STYLE)),
                                                  DWORD(GetWindowLong(dialog, GWL_EXSTYLE)), true,
                                                  wr.right - wr.left, wr.bottom - wr.top);
        HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        DeleteDC(dc);
        int x = f.menuBar.left + tm.tmAveCharWidth / 2;
        std::string all;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
            x += Measure(0, text, DT_SINGLELINE).cx + 2 * tm.tmAveCharWidth;
            all += std::string(all.empty() ? "" : " ") + text;
        }
        Fits("menu bar", all, x, f.menuBar.right);
    }

    // Every control with text, in the part of the dialog the view shows.
    void Controls(HWND dialog) {
        RECT shown = ScreenClient(dialog);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r = WindowRect(c), seen;
            if (!IsWindowVisible(c) || !IntersectRect(&seen, &r, &shown))
                continue;
            std::string cls = ClassOf(c), text = win16::testing::TextOf(c);
            DWORD style = DWORD(GetWindowLong(c, GWL_STYLE));
            RECT client;
            GetClientRect(c, &client);
            HFONT font = FontOf(c);
            if (cls == "STATIC" && (style & 0x0F) <= SS_RIGHT && !text.empty()) {
                // Wrapped to its width; the lines from its top down to where the view ends.
                SIZE s = Measure(font, text, DT_WORDBREAK | DT_EXPANDTABS, client.right);
                Fits("text width", text, s.cx, client.right);
                Fits("text height", text, s.cy, seen.bottom - r.top);
            } else if (cls == "BUTTON" && !text.empty()) {
                SIZE s = Measure(font, text, DT_SINGLELINE);
                UINT kind = style & 0x0F;
                bool mark = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX ||
                            kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
                            kind == BS_3STATE || kind == BS_AUTO3STATE;
                // Beside its mark, or inside the outline and the bevel of the face.
                int room = mark ? client.right - win16::style::CheckSize() - win16::style::Px(4)
                                : client.right - 2 * win16::style::Px(3);
                Fits(mark ? "check box" : "button", text, s.cx, room);
                Fits(mark ? "check box height" : "button height", text, s.cy, seen.bottom - r.top);
            } else if (cls == "LISTBOX") {
                List("list " + std::to_string(GetDlgCtrlID(c)), c);
            } else if (cls == "COMBOBOX") {
                // The closed box: the selected line left of the drop-down button.
                int room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 4;
                char line[160] = {};
                LRESULT sel = SendMessage(c, CB_GETCURSEL, 0, 0);
                if (sel >= 0) {
                    SendMessage(c, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(line));
                    Line("closed box", font, line, room + 2, DT_SINGLELINE | DT_NOPREFIX);
                }
            } else if (cls == "EDIT" && !text.empty()) {
                Fits("edit", text, Measure(font, text, DT_SINGLELINE | DT_NOPREFIX).cx,
                     client.right - 2);
            }
        }
    }

    // Each line, from its two-pixel margin, in the list's client area (beside its scroll
    // bar when it has one); the bar shows exactly while the lines do not all fit.
    void List(const std::string& where, HWND list) {
        RECT client;
        GetClientRect(list, &client);
        HFONT font = FontOf(list);
        LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
        int row = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        for (LRESULT i = 0; i < n; ++i) {
            char line[160] = {};
            SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
            Line(where + " line", font, line, client.right,
                 DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        }
        bool bar = GetWindowLong(list, GWL_STYLE) & WS_VSCROLL;
        int need = int(n) * row;
        if (bar && need <= client.bottom)
            misfits_.push_back({view_, where, "a scroll bar without need", need, client.bottom});
        if (!bar && need > client.bottom)
            misfits_.push_back(
                {view_, where, "hidden lines without a scroll bar", need, client.bottom});
        Fits(where + " row height", "", row, client.bottom);
    }

    // The dropped list of a combo box: as tall as its lines, up to the height the box was
    // made with, and then like any list.
    void Dropped(HWND combo, HWND list) {
        RECT allowed, client;
        SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&allowed));
        GetClientRect(list, &client);
        int room = allowed.bottom - WindowRect(combo).bottom - 2 * GetSystemMetrics(SM_CYBORDER);
        int lines = int(SendMessage(list, LB_GETCOUNT, 0, 0)) *
                    int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        if (lines <= room)
            Fits("dropped list height", "every line", lines, client.bottom);
        List("dropped list", list);
    }

    void Dialog(HWND dialog) {
        Caption(dialog);
        MenuBar(dialog);
        Controls(dialog);
    }

    const std::vector<Misfit>& Misfits() const { return misfits_; }

  private:
    std::string view_;
    std::vector<Misfit> misfits_;
};

// The compact view's dropped list: a window of its own.
HWND DroppedList() {
    HWND found = 0;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            if (IsWindowVisible(w) && ClassOf(w) == "ComboLBox")
                *reinterpret_cast<HWND*>(p) = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Table(const std::vector<Misfit>& misfits) {
    std::ostringstream out;
    out << "view | where | text | needs px | has px\n";
    for (const Misfit& m : misfits)
        out << m.view << " | " << m.where << " | " << m.text << " | " << m.need << " | " << m.room
            << "\n";
    return out.str();
}

// A text of about n bytes, prose as users copy it.
std::string Prose(const std::string& start, size_t n) {
    std::string s = start;
    while (s.size() < n)
        s += " and the rest of the letter follows in the same plain words";
    return s.substr(0, n);
}

class DialogTextFit : public DialogSession, public testing::WithParamInterface<int> {};

} // namespace

TEST_P(DialogTextFit, NoTextOfAnyViewIsClippedAndNoScrollBarShowsWithoutNeed) {
    const int dpi = GetParam();
    // The widest lines ordinary text makes: a full preview, the dots and a length of up to
    // five digits, newest first so that the compact view's closed box shows one.
    const struct {
        const char* start;
        size_t length;
    } widest[] = {
        {"The quick brown fox jumps over the lazy dog", 31999},
        {"Please find the minutes of the meeting", 4000},
        {"The quick brown fox jumps over the lazy dog", 100},
    };
    Lines stack, saved = {"a saved address", "kept for later use, a longer one"};
    for (const auto& line : widest) {
        stack.push_back(Prose(line.start, line.length));
        saved.push_back(Prose(line.start, line.length));
    }
    // And a morning's copies, in more lines than the lists show, so that they need their
    // scroll bars.
    for (const char* line : {"Dear Sir or Madam,", "int main(void) { return 0; }",
                             "https://example.org/a/long/path/to/something", "42"})
        stack.push_back(line);
    for (const char* start :
         {"call back about the invoice", "see you at six", "the plan for the day"})
        stack.push_back(Prose(start, 46));
    // The largest item needs the largest limit.
    WriteHomeFile("Zelbrim.dat", DataFileBytes(saved, stack, 32000));
    WriteHomeFile(
        "ZELVANES.INI",
        "[Zelbrim]\r\nClipDir=\r\nSizes=32000,200,5\r\nClipStartup=500,-1,1010100001\r\n");
    DesktopOptions options;
    options.dpi = dpi;
    options.width = 800 * dpi / 96;
    options.height = 600 * dpi / 96;
    Desktop& desk = Start(options);
    std::vector<Misfit> misfits;
    auto survey = [&](const std::string& view, HWND droppedFrom = 0, HWND dialog = 0) {
        Survey s(view);
        s.Dialog(dialog ? dialog : StackDialog);
        if (droppedFrom)
            s.Dropped(droppedFrom, DroppedList());
        misfits.insert(misfits.end(), s.Misfits().begin(), s.Misfits().end());
    };
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{20, 300, 200, 400});
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            survey("compact");
            desk.Key(VK_F4);
        })
        .Then([&] {
            ASSERT_NE(DroppedList(), HWND(0));
            survey("compact, dropped", Item(IDC_STACK_LIST));
            desk.Key(VK_ESCAPE);
        })
        .Then([&] { desk.ActivateOther(editor); })
        .Then([&] {
            EXPECT_EQ(Caption(), "Zelbrim - 36329 bytes");
            survey("compact, collapsed");
            OpenByDoubleClick();
        })
        .Then([&] { desk.Key('T', kAlt); })
        .Then([&] {
            survey("teeny");
            desk.Key('F', kAlt);
            desk.Key('T');
        })
        .Then([&] {
            survey("small");
            desk.Key('W', kAlt);
        })
        .Then([&] {
            survey("wide");
            desk.Key('G', kAlt);
        })
        .Then([&] {
            survey("configuration");
            EXPECT_EQ(ViewMode, 13);
            desk.Key('V', kAlt);
            desk.Key('A');
        })
        .Then([&] {
            HWND append =
                win16::testing::FindDialogByCaption("Append selection to First item in stack");
            ASSERT_NE(append, HWND(0));
            survey("append", 0, append);
            desk.Key(VK_ESCAPE);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    EXPECT_TRUE(misfits.empty()) << "at " << dpi << " DPI:\n" << Table(misfits);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogTextFit, testing::Values(96, 120, 144, 192),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Dpi" + std::to_string(info.param);
                         });
