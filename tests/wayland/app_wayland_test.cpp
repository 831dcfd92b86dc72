// The real zelbrim on a headless sway or KWin, as its user meets it: the popup's place and
// pixels at scales 1, 2 and 1.5, the stack dialog opened on it and each of its views, an older text
// copied back with the keyboard going back to the window used before, the texts of Wayland
// programs captured in order and kept after their owner quits, the single instance, and the
// stack saved at the end of the session.
#include "wayland/wayland_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace wltest;

namespace {

// A window's rectangle as the screen shows it: a top edge above the screen is cut off.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << b.width << "x" << b.height << " at " << b.left << "," << b.top;
}

// The smallest box holding every pixel of `area` that is not the focus window's: our
// windows, with the focus window behind them over the whole screen.
Box OursWithin(const Image& img, const Box& area) {
    int x0 = area.left + area.width, y0 = area.top + area.height, x1 = -1, y1 = -1;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (img.At(x, y) != kFocusWindowColour) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The window of ours that row `row` crosses first from the left: from its left edge to the
// focus window's colour, and down from the row to it.
Box WindowOnRow(const Image& img, int row) {
    int left = 0;
    while (left < img.width && img.At(left, row) == kFocusWindowColour)
        ++left;
    if (left == img.width)
        return {};
    int right = left;
    while (right < img.width && img.At(right, row) != kFocusWindowColour)
        ++right;
    int bottom = row;
    while (bottom < img.height && img.At(left + 2, bottom) != kFocusWindowColour)
        ++bottom;
    int top = row;
    while (top > 0 && img.At(left + 2, top - 1) != kFocusWindowColour)
        --top;
    return {left, top, right - left, bottom - top};
}

// Where the popup is, at a scale, in the output's pixels: the per-mille place 500,-1 of a
// screen 1280 wide gives left (5009 * 1280) / 10000 = 641 and top (-19 * 800) / 10000 = -1,
// so the top row of its border is above the screen. Its size follows its font: 38 x 16 at
// 96 DPI, 71 x 33 at 192 DPI and 52 x 24 at 144, as on X11 with Xft.dpi at those; above
// scale 1 the compositor places and sizes the window in whole layout pixels, which may
// take a pixel off or add one.
struct PopupPlace {
    double scale;
    int left, width, shownHeight;
    int slack;
};
const PopupPlace kPopupPlaces[] = {{1, 641, 38, 15, 0}, {2, 641, 71, 32, 1}, {1.5, 641, 52, 23, 1}};

// Scaled and rounded: a length at 96 DPI at another scale.
int Scaled(int length, double scale) {
    return static_cast<int>(std::lround(length * scale));
}

std::string ScaleName(double scale) {
    char name[32];
    std::snprintf(name, sizeof name, "scale%g", scale);
    return name;
}

bool Near(int got, int want, int slack) {
    return got >= want - slack && got <= want + slack;
}

// The popup as it should look: its border black, inside it one scheme's background (the
// caption's or the button face's) with "Clip" drawn on it.
std::string PopupLooks(const Image& img, const PopupPlace& p) {
    Box b = OursWithin(img, {p.left - 40, 0, p.width + 80, Scaled(30, p.scale)});
    std::ostringstream why;
    if (!Near(b.left, p.left, p.slack) || b.top != 0 || !Near(b.width, p.width, p.slack) ||
        !Near(b.height, p.shownHeight, p.slack)) {
        why << "the popup is " << b << ", not " << p.width << "x" << p.shownHeight + 1 << " at "
            << p.left << ",-1";
        return why.str();
    }
    // The border is a pixel wide at 96 DPI and two at 144 and 192.
    int mid = b.height / 2, right = b.left + b.width - 1, bottom = b.height - 1,
        k = Scaled(1, p.scale);
    uint32_t bg = img.At(b.left + 2 * k, 2 * k);
    if (bg != kActiveCaption && bg != kButtonFace)
        why << "background " << Hex(bg) << "; ";
    if (img.At(b.left, mid) != kBlack || img.At(right, mid) != kBlack ||
        img.At(b.left + b.width / 2, bottom) != kBlack)
        why << "border " << Hex(img.At(b.left, mid)) << " " << Hex(img.At(right, mid)) << " "
            << Hex(img.At(b.left + b.width / 2, bottom)) << "; ";
    int text = 0;
    for (int y = 0; y <= bottom - k; ++y)
        for (int x = b.left + k; x <= right - k; ++x)
            text += img.At(x, y) != bg;
    if (text < 15 * k * k)
        why << "only " << text << " pixels of text; ";
    return why.str();
}

// In the compact view at 96 DPI the dialog lies over the popup: where the popup's text was,
// the dialog's system menu box and the black line that ends it.
bool DialogCoversThePopup(const Image& img) {
    for (int y = 0; y < 14; ++y)
        if (img.At(660, y) != kBlack)
            return false;
    return img.At(645, 3) == kButtonFace;
}

} // namespace

class ZelbrimOnWayland : public ZelbrimWayland {
  protected:
    // Waits for the popup at its place; what is wrong with it at the deadline.
    std::string WaitForPopup(const PopupPlace& p = kPopupPlaces[0]) {
        std::string why = "no screenshot";
        WaitForPixels([&](const Image& img) { return (why = PopupLooks(img, p)).empty(); });
        return why;
    }

    // Double-clicks the popup and waits for the compact dialog on it; its box.
    Box OpenCompactDialog(const PopupPlace& p = kPopupPlaces[0]) {
        DoubleClick(p.left + p.width / 2, p.shownHeight / 2);
        PointerAside();
        Box box;
        WaitForPixels([&](const Image& img) {
            box = WindowOnRow(img, Scaled(20, p.scale));
            return box.height > Scaled(60, p.scale);
        });
        return box;
    }

    // The program beside the focus window, the texts copied in their order, and its
    // compact dialog opened on the popup; its process.
    pid_t OpenDialogOn(const std::vector<std::string>& texts = {"older text", "the newest"}) {
        OpenFocusWindow();
        pid_t pid = StartZelbrim();
        PointerAside();
        EXPECT_EQ(WaitForPopup(), "");
        for (const std::string& text : texts)
            Copy(text);
        Box dialog = OpenCompactDialog();
        EXPECT_EQ(dialog.left, 641) << dialog;
        EXPECT_EQ(dialog.width, 288) << dialog;
        return pid;
    }

    // Each scale's round, set before the program starts, in a home of its own after the
    // first. KWin stays at the scale it started at: each of its legs checks its own.
    void AtEachScale(const std::function<void(const PopupPlace&)>& round) {
        bool checked = false;
        for (const PopupPlace& p : kPopupPlaces) {
            SCOPED_TRACE(ScaleName(p.scale));
            if (&p != kPopupPlaces)
                NewHome();
            if (!SetScale(p.scale))
                continue;
            checked = true;
            round(p);
            focus_.Stop();
            if (HasFatalFailure())
                return;
        }
        if (!checked)
            GTEST_SKIP() << "the compositor is at none of the scales checked";
    }
};

TEST_F(ZelbrimOnWayland, ThePopupShowsItsPixelsAtItsPlaceAtEachScale) {
    AtEachScale([&](const PopupPlace& p) {
        OpenFocusWindow();
        pid_t pid = StartZelbrim();
        PointerAside();
        EXPECT_EQ(WaitForPopup(p), "");
        SaveScreenshot("popup_wayland_" + ScaleName(p.scale));
        EXPECT_EQ(Terminate(pid), 0);
    });
}

// Clicked, the popup takes the keyboard and lights up; Esc gives the keyboard back to the
// window used before, and the popup turns to the button face.
TEST_F(ZelbrimOnWayland, EscOnThePopupGivesTheKeyboardBackToTheWindowUsedBefore) {
    OpenFocusWindow();
    pid_t pid = StartZelbrim();
    PointerAside();
    ASSERT_EQ(WaitForPopup(), "");
    auto background = [](const Image& img) { return img.At(643, 2); };
    focus_.Drain();
    Click(660, 7);
    PointerAside();
    // Lit, and holding the keyboard: the window behind heard "leave" last.
    EXPECT_TRUE(WaitUntil([&] {
        return focus_.LastLine() == "leave" && background(Screenshot()) == kActiveCaption;
    })) << "the popup is "
        << Hex(background(Screenshot())) << "; since the click the focus window saw:\n"
        << focus_.Seen();
    focus_.Drain();
    Key("Escape");
    EXPECT_TRUE(focus_.WaitForLine("enter")) << "the focus window saw:\n" << focus_.Seen();
    EXPECT_EQ(focus_.Seen().find("key Escape"), std::string::npos)
        << "the Esc went to the window behind:\n"
        << focus_.Seen();
    Image normal = WaitForPixels([&](const Image& img) { return background(img) == kButtonFace; });
    EXPECT_EQ(Hex(background(normal)), Hex(kButtonFace));
    EXPECT_EQ(PopupLooks(normal, kPopupPlaces[0]), "");
    SaveScreenshot("popup_wayland_normal");
    Key("a");
    EXPECT_TRUE(focus_.WaitForLine("key a")) << focus_.Seen();
    EXPECT_EQ(Terminate(pid), 0);
}

// The popup's system menu, opened with F10 and closed with Esc, leaves the keyboard with
// the popup all along: the window used before hears nothing of it, and gets the keyboard
// at the next Esc.
TEST_F(ZelbrimOnWayland, ThePopupsSystemMenuComesAndGoesWithoutTheKeyboardLeaving) {
    OpenFocusWindow();
    pid_t pid = StartZelbrim();
    PointerAside();
    ASSERT_EQ(WaitForPopup(), "");
    auto lit = [](const Image& img) { return img.At(643, 2) == kActiveCaption; };
    Click(660, 7);
    PointerAside();
    ASSERT_TRUE(lit(WaitForPixels(lit))) << "the popup did not light up";
    ASSERT_TRUE(focus_.WaitForLine("leave")) << focus_.Seen();
    // The menu covers the popup, and is gone again with Esc.
    auto menuOpen = [](const Image& img) { return WindowOnRow(img, 60).height > 0; };
    Key("F10");
    EXPECT_TRUE(menuOpen(WaitForPixels(menuOpen))) << "the menu did not open";
    focus_.Drain();
    Key("Escape");
    Image closed = WaitForPixels([&](const Image& img) { return !menuOpen(img); });
    EXPECT_FALSE(menuOpen(closed)) << "the menu did not close";
    EXPECT_FALSE(WaitUntil([&] { return !lit(Screenshot()); }, 1500ms))
        << "the popup lost the keyboard as its menu closed";
    EXPECT_EQ(focus_.Seen(), "") << "the window used before heard of the menu";
    Key("Escape");
    EXPECT_TRUE(focus_.WaitForLine("enter")) << focus_.Seen();
    EXPECT_EQ(Terminate(pid), 0);
}

// The dialog's window in each view at 96 DPI: at the popup's corner, shifted left only to
// fit on the screen (1280 - 654 = 626 for the wide views), its top edge at the popup's, a
// row above the screen. The sizes are those of the templates' markers: the caption's 20
// rows (38 with the menu bar) and 13 rows to 8 dialog units, so 141 + 20 expanded, 18 + 20
// collapsed, 106 + 38 wide and 312 + 38 with the configuration.
TEST_F(ZelbrimOnWayland, EveryViewOfTheStackDialogIsReachedByItsKeys) {
    struct View {
        const char* name;
        std::function<void()> reach;
        Box box; // as shown: the top row is above the screen
    };
    // The view is a setting, saved at the end: each scale starts from the defaults.
    AtEachScale([&](const PopupPlace& p) {
        const View views[] = {
            {"compact", [&] { OpenCompactDialog(p); }, {641, 0, 288, 160}},
            {"collapsed", [&] { Click(300, 500); }, {641, 0, 200, 37}},
            {"expanded", [&] { Click(681, Scaled(4, p.scale)); }, {641, 0, 288, 160}},
            {"wide", [&] { Key("alt+w"); }, {626, 0, 654, 143}},
            {"configuration", [&] { Key("alt+g"); }, {626, 0, 654, 349}},
        };
        OpenFocusWindow();
        pid_t pid = StartZelbrim();
        PointerAside();
        ASSERT_EQ(WaitForPopup(p), "");
        Copy("older text");
        Copy("the newest");
        Box before;
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            v.reach();
            PointerAside();
            Box box;
            // Above scale 1 the views are looked at, not measured: each one is larger than
            // at 96 DPI and differs from the one before.
            WaitForPixels([&](const Image& img) {
                box = WindowOnRow(img, Scaled(20, p.scale));
                if (p.scale == 1)
                    return box.left == v.box.left && box.width == v.box.width &&
                           box.height == v.box.height;
                return box.width > v.box.width && box.height > v.box.height &&
                       (box.width != before.width || box.height != before.height);
            });
            if (p.scale == 1) {
                EXPECT_EQ(box.left, v.box.left) << box;
                EXPECT_EQ(box.top, 0) << box;
                EXPECT_EQ(box.width, v.box.width) << box;
                EXPECT_EQ(box.height, v.box.height) << box;
            } else {
                EXPECT_GT(box.width, v.box.width) << box;
                EXPECT_GT(box.height, v.box.height) << box;
            }
            before = box;
            SaveScreenshot("dialog_wayland_" + std::string(v.name) + "_" + ScaleName(p.scale));
        }
        EXPECT_EQ(Terminate(pid), 0);
    });
}

// The user's road: copy in another program, open the dialog on the popup, take an older
// text back with Down, Down, Enter; the keys reach the dialog, not the window behind, and
// that window has the keyboard again afterwards.
TEST_F(ZelbrimOnWayland, DownDownEnterCopiesTheOlderTextBackAndTheKeyboardGoesBack) {
    pid_t pid = OpenDialogOn({"one", "two", "three"});
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(DialogCoversThePopup(WaitForPixels(DialogCoversThePopup)));
    SaveScreenshot("dialog_wayland_three_texts");
    focus_.Drain();
    Key("Down Down Return");
    EXPECT_EQ(PasteBecomes("one"), "one");
    EXPECT_TRUE(focus_.WaitForLine("enter")) << "the focus window saw:\n" << focus_.Seen();
    EXPECT_EQ(focus_.Seen().find("key "), std::string::npos) << focus_.Seen();
    // The keys go to that window from now on.
    Key("a");
    EXPECT_TRUE(focus_.WaitForLine("key a")) << focus_.Seen();
    EXPECT_EQ(Terminate(pid), 0);
}

// The compact dialog's drop-down list, opened with F4, is closed by Esc, which copies
// nothing and keeps the keyboard; the next Esc steps aside to the window used before.
TEST_F(ZelbrimOnWayland, EscClosesTheDropDownListAndTheNextEscStepsAside) {
    pid_t pid = OpenDialogOn();
    ASSERT_FALSE(HasFailure());
    // Below the closed combo box: the dialog's buttons, and the list once it is open.
    const Box below{641, 40, 288, 300};
    auto same = [&](const Image& a, const Image& b) {
        for (int y = below.top; y < below.top + below.height; ++y)
            for (int x = below.left; x < below.left + below.width; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    };
    // Once the dialog has painted: two screenshots in a row alike.
    Image closed, last;
    closed = WaitForPixels([&](const Image& img) {
        bool settled = WindowOnRow(img, 20).width == 288 && last.width > 0 && same(img, last);
        last = img;
        return settled;
    });
    focus_.Drain();
    Key("F4");
    Image open = WaitForPixels([&](const Image& img) { return !same(img, closed); });
    EXPECT_FALSE(same(open, closed)) << "the list did not open";
    SaveScreenshot("dialog_wayland_list_open");
    Key("Down Escape");
    EXPECT_TRUE(same(WaitForPixels([&](const Image& img) { return same(img, closed); }), closed))
        << "the list did not close";
    EXPECT_EQ(Paste(), "the newest");
    EXPECT_EQ(WindowOnRow(Screenshot(), 20).width, 288);
    // The dialog keeps the keyboard once the list is gone: its caption stays lit, as the
    // compositor might have left it nowhere.
    auto lit = [](const Image& img) { return img.At(700, 5) == kActiveCaption; };
    EXPECT_FALSE(WaitUntil([&] { return !lit(Screenshot()); }, 1500ms))
        << "the dialog lost the keyboard as the list closed";
    EXPECT_EQ(focus_.Seen().find("enter"), std::string::npos) << focus_.Seen();
    Key("Escape");
    EXPECT_TRUE(focus_.WaitForLine("enter")) << "the focus window saw:\n" << focus_.Seen();
    EXPECT_EQ(focus_.Seen().find("key "), std::string::npos) << focus_.Seen();
    EXPECT_EQ(Paste(), "the newest");
    EXPECT_EQ(Terminate(pid), 0);
}

// A click on a row of the dropped list chooses it: the list's pointer events count from
// where the compositor put it.
TEST_F(ZelbrimOnWayland, AClickOnARowOfTheDroppedListCopiesItsText) {
    pid_t pid = OpenDialogOn();
    ASSERT_FALSE(HasFailure());
    // The combo box's arrow, then the list's second row, 13 rows to an item below its top
    // at 38.
    Click(920, 27);
    // The list is a pixel left of the dialog, as the combo box's edge is.
    auto dropped = [](const Image& img) { return WindowOnRow(img, 45).left == 640; };
    ASSERT_TRUE(dropped(WaitForPixels(dropped))) << "the list did not drop";
    Click(700, 57);
    PointerAside();
    EXPECT_EQ(PasteBecomes("older text"), "older text");
    EXPECT_EQ(Terminate(pid), 0);
}

// Copies of Wayland programs (wl-copy) reach the stack in order, and each way the session
// ends saves it.
TEST_F(ZelbrimOnWayland, TextsCopiedByWaylandProgramsAreCapturedInOrderAndSavedAtTheEnd) {
    OpenFocusWindow();
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        fs::remove(home_ + "/data/zelvanes/Zelbrim.dat");
        // The last copy of the round before would be taken at the start.
        Shell("wl-copy --clear 2>/dev/null");
        pid_t pid = StartZelbrim();
        ASSERT_EQ(WaitForPopup(), "");
        std::vector<std::string> copied;
        for (int i = 1; i <= 3; ++i) {
            copied.insert(copied.begin(),
                          "text " + std::to_string(i) + " at signal " + std::to_string(sig));
            Copy(copied.front());
        }
        kill(pid, sig);
        EXPECT_EQ(WaitExit(pid, 20s), 0);
        EXPECT_EQ(DataFile(), StackFile(copied));
    }
}

// A text still being read when the session ends is saved with the rest: the end waits a
// moment for it, never longer, however long its owner takes.
TEST_F(ZelbrimOnWayland, TheEndWaitsAMomentForATextStillBeingRead) {
    struct Case {
        const char* mode;
        std::vector<std::string> saved;
    } cases[] = {{"slow", {"written late"}}, {"mute", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        NewHome();
        Shell("wl-copy --clear 2>/dev/null");
        OpenFocusWindow();
        pid_t pid = StartZelbrim();
        ASSERT_EQ(WaitForPopup(), "");
        Client owner;
        std::vector<std::string> args = {std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_clip_source",
                                         c.mode};
        if (std::string(c.mode) == "slow")
            args.push_back("300");
        args.push_back("written late");
        ASSERT_TRUE(owner.Start(args, errors_));
        ASSERT_TRUE(owner.WaitForLine("set"));
        // The slow owner says when the program asks; the mute one is asked at once too.
        if (std::string(c.mode) == "slow") {
            ASSERT_TRUE(owner.WaitForLine("send")) << "the program never read the text";
        }
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitExit(pid, 20s), 0);
        EXPECT_EQ(DataFile(), StackFile(c.saved));
        focus_.Stop();
    }
}

// When the program that copied a text quits, other programs can still paste it: the newest
// text is offered again; natively, and through XWayland with the X11 driver.
TEST_F(ZelbrimOnWayland, ATextStaysOnTheClipboardAfterItsOwnerQuits) {
    OpenFocusWindow();
    for (const char* display : {"", "--display=x11"}) {
        SCOPED_TRACE(display);
        if (*display && OnKwin())
            GTEST_SKIP() << "the Wayland driver checked; KWin's bridge between the X11 and "
                            "Wayland clipboards does not carry them while a Wayland window is "
                            "active";
        std::vector<std::string> args;
        if (*display)
            args.push_back(display);
        pid_t pid = StartZelbrim(args);
        // Through XWayland sway places the popup as it likes: the X server tells it is there.
        if (*display)
            ASSERT_TRUE(WaitUntil([] {
                return !Trim(Shell("xdotool search --onlyvisible --class ZelbrimFenwold "
                                   "2>/dev/null"))
                            .empty();
            }));
        else
            ASSERT_EQ(WaitForPopup(), "");
        // An owner that tells when a reader asks for its text: the program's read, since
        // nothing else reads the clipboard meanwhile.
        std::string tag = *display ? "kept-through-x11" : "kept-natively";
        std::string text = tag + " 1 ";
        Client owner;
        ASSERT_TRUE(owner.Start(
            {std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_clip_source", "timed", tag, "1", "0", "0"},
            errors_));
        ASSERT_TRUE(owner.WaitForLine("send 1", 20s, true)) << "the program never read the text";
        // Gone at once, as a program that crashes: it clears nothing on its way out.
        owner.Stop(SIGKILL);
        EXPECT_EQ(PasteBecomes(text), text);
        EXPECT_EQ(Terminate(pid), 0);
        EXPECT_EQ(DataFile(), StackFile({text}));
        fs::remove(home_ + "/data/zelvanes/Zelbrim.dat");
    }
}

// A second start hands over to the running copy, which opens its dialog at the popup.
TEST_F(ZelbrimOnWayland, ASecondStartOpensTheDialogOfTheFirst) {
    OpenFocusWindow();
    pid_t first = StartZelbrim();
    PointerAside();
    ASSERT_EQ(WaitForPopup(), "");
    Copy("in the stack");
    pid_t second = StartZelbrim();
    EXPECT_EQ(WaitExit(second, 20s), 0);
    Box dialog;
    WaitForPixels([&](const Image& img) {
        dialog = WindowOnRow(img, 20);
        return dialog.height > 60;
    });
    EXPECT_EQ(dialog.left, 641) << dialog;
    EXPECT_GT(dialog.height, 60) << dialog;
    EXPECT_EQ(Terminate(first), 0);
    EXPECT_EQ(DataFile(), StackFile({"in the stack"}));
}

// Closed and opened again, the dialog shows where it was and takes the keys again.
TEST_F(ZelbrimOnWayland, TheDialogOpensAgainAfterItWasClosed) {
    pid_t pid = OpenDialogOn();
    ASSERT_FALSE(HasFailure());
    // Its Close button.
    Click(793, 53);
    PointerAside();
    EXPECT_TRUE(WaitUntil([&] { return WindowOnRow(Screenshot(), 20).width == 0; }))
        << "the dialog is still shown: " << WindowOnRow(Screenshot(), 20);
    Box again = OpenCompactDialog();
    EXPECT_EQ(again.left, 641) << again;
    EXPECT_EQ(again.width, 288) << again;
    Key("Down Return");
    EXPECT_EQ(PasteBecomes("older text"), "older text");
    EXPECT_EQ(Terminate(pid), 0);
}

// With the dialog open the user clicks another program's window and types there: that
// window has the keyboard, the dialog stays, collapsed. A click back on the dialog's
// caption, or where the popup is beneath it (the dialog's system menu box, as on X11),
// gives the dialog the keyboard again; its keys copy an older text back, and the keyboard
// goes back to that window. A click straight back then takes the next one.
TEST_F(ZelbrimOnWayland, AClickElsewhereTakesTheKeyboardThereAndAClickBackBringsItBack) {
    struct Back {
        const char* name;
        int x, y;
        const char* keys; // Esc first closes the system menu the click opened
    } backs[] = {{"caption", 681, 4, "Down Return"}, {"popup", 648, 7, "Escape Down Return"}};
    for (const Back& back : backs) {
        SCOPED_TRACE(back.name);
        NewHome();
        pid_t pid = OpenDialogOn({"one", "two", "three"});
        ASSERT_FALSE(HasFailure());
        auto dialogIs = [&](int width, int height) {
            Box box;
            WaitForPixels([&](const Image& img) {
                box = WindowOnRow(img, 20);
                return box.width == width && box.height == height;
            });
            return box;
        };
        // A click on the dialog, the keys it is given, and the text they copy back.
        auto clickBack = [&](int x, int y, const std::string& keys, const std::string& text) {
            focus_.Drain();
            Click(x, y);
            PointerAside();
            EXPECT_TRUE(focus_.WaitForLine("leave")) << "the focus window saw:\n" << focus_.Seen();
            Box expanded = dialogIs(288, 160);
            EXPECT_EQ(expanded.width, 288) << expanded;
            EXPECT_EQ(expanded.height, 160) << expanded;
            Key(keys);
            EXPECT_EQ(PasteBecomes(text), text);
            EXPECT_TRUE(focus_.WaitForLine("enter")) << "the focus window saw:\n" << focus_.Seen();
            EXPECT_EQ(focus_.Seen().find("key "), std::string::npos) << focus_.Seen();
        };

        focus_.Drain();
        Click(300, 500);
        PointerAside();
        EXPECT_TRUE(focus_.WaitForLine("enter")) << "the focus window saw:\n" << focus_.Seen();
        Box collapsed = dialogIs(200, 37);
        EXPECT_EQ(collapsed.width, 200) << collapsed;
        EXPECT_EQ(collapsed.height, 37) << collapsed;
        SaveScreenshot("dialog_wayland_clicked_away");
        Key("a");
        EXPECT_TRUE(focus_.WaitForLine("key a")) << "the focus window saw:\n" << focus_.Seen();
        // Copied there meanwhile: the stack takes it, the keyboard stays there.
        Copy("four");
        Key("b");
        EXPECT_TRUE(focus_.WaitForLine("key b")) << "the focus window saw:\n" << focus_.Seen();

        clickBack(back.x, back.y, back.keys, "three");
        // "three" went back to the top: the one below it is "four".
        clickBack(681, 4, "Down Return", "four");
        Key("a");
        EXPECT_TRUE(focus_.WaitForLine("key a")) << focus_.Seen();
        EXPECT_EQ(Terminate(pid), 0);
        focus_.Stop();
    }
}
