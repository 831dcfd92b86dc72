// The stack dialog's size and place, against a plain window with the marker controls.
#include "app_session.h"

#include "app/geometry.h"
#include "app/popup.h"
#include "dialogs/dialog_state.h"

using win16::testing::Desktop;

namespace {
LRESULT CALLBACK Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Marker {
    int id, x, y, w, h;
};

// A captioned window 700 x 500 with invisible children at client positions, as the
// templates place their markers beyond the part that is shown.
HWND DialogWithMarkers(std::initializer_list<Marker> markers) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "PlainDialog";
    RegisterClass(&wc);
    wc.lpszClassName = "MarkerText";
    RegisterClass(&wc);
    HWND dialog = CreateWindow("PlainDialog", "dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                               700, 500, 0, 0, 0, nullptr);
    for (const Marker& m : markers)
        CreateWindow("MarkerText", "", WS_CHILD, m.x, m.y, m.w, m.h, dialog, HMENU(m.id), 0,
                     nullptr);
    return dialog;
}

int ClientTop(HWND dialog) {
    POINT p{0, 0};
    ClientToScreen(dialog, &p);
    return p.y - WindowRect(dialog).top;
}
} // namespace

TEST_F(AppSession, PlaceDialogCropsToTheViewsMarkerAndOpensAtThePopup) {
    Desktop& desk = Start();
    (void)desk;
    ScreenWidth = 640;
    ScreenHeight = 480;
    HWND dialog = DialogWithMarkers(
        {{419, 350, 47, 132, 8}, {407, 350, 65, 136, 8}, {408, 356, 192, 327, 8}});
    int caption = ClientTop(dialog);
    struct Case {
        int8_t view;
        int popupLeft, popupTop;
        int left, top, width, height;
    } cases[] = {
        {1, 320, 0, 320, 0, 132, caption + 47},
        {2, 320, 0, 320, 0, 136, caption + 65},
        {3, 100, 50, 100, 50, 327, caption + 65},
        {10, 100, 50, 100, 50, 327, caption + 192},
        {2, 630, 470, 640 - 136, 480 - (caption + 65), 136, caption + 65}, // bottom right
        {1, -20, -30, -5, -5, 132, caption + 47},
    };
    for (const Case& c : cases) {
        ViewMode = c.view;
        PopupRect.left = c.popupLeft;
        PopupRect.top = c.popupTop;
        PlaceDialog(dialog);
        RECT r = WindowRect(dialog);
        EXPECT_EQ(r.left, c.left) << int(c.view);
        EXPECT_EQ(r.top, c.top) << int(c.view);
        EXPECT_EQ(r.right - r.left, c.width) << int(c.view);
        EXPECT_EQ(r.bottom - r.top, c.height) << int(c.view);
        EXPECT_EQ(DialogRect.left, c.left);
        EXPECT_EQ(DialogRect.top, c.top);
    }
    // The compact view keeps the size the dialog was made with.
    MoveWindow(dialog, 0, 0, 222, 111, FALSE);
    ViewMode = 0;
    PopupRect.left = 10;
    PopupRect.top = 20;
    PlaceDialog(dialog);
    RECT r = WindowRect(dialog);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 222);
    EXPECT_EQ(r.bottom - r.top, 111);
}

TEST_F(AppSession, FitCompactDialogCollapsesAndExpandsToItsMarkers) {
    Desktop& desk = Start();
    (void)desk;
    ScreenWidth = 640;
    ScreenHeight = 480;
    // The compact template's markers: "T" 100 x 11 at the top, "b" 144 x 87.
    HWND dialog = DialogWithMarkers({{419, 300, 0, 150, 17}, {408, 400, 0, 216, 131}});
    int caption = ClientTop(dialog);
    PopupRect.left = 600;
    PopupRect.top = 5;

    ViewMode = 3; // not the compact view: nothing
    FitCompactDialog(dialog, FALSE);
    EXPECT_EQ(WindowRect(dialog).right - WindowRect(dialog).left, 700);

    ViewMode = 0;
    FitCompactDialog(dialog, FALSE);
    RECT r = WindowRect(dialog);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, caption + 17);
    EXPECT_EQ(r.left, 640 - 150);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(DialogRect.left, 640 - 150);

    FitCompactDialog(dialog, TRUE);
    r = WindowRect(dialog);
    EXPECT_EQ(r.right - r.left, 216);
    EXPECT_EQ(r.bottom - r.top, caption + 131);
    EXPECT_EQ(r.left, 640 - 216);
    EXPECT_EQ(DialogRect.top, 5);
}
