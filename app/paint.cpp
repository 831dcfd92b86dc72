#include "app/paint.h"
#include "app/popup.h"
#include "store/settings.h"

#include <cstring>

void PopupLogFont(LOGFONT* lf) {
    std::memset(lf, 0, sizeof(*lf));
    lf->lfHeight = Settings.fontHeight;
    lf->lfWidth = Settings.fontWidth;
    lf->lfWeight = Settings.fontWeight;
    lf->lfOutPrecision = OUT_STRING_PRECIS;
    lf->lfClipPrecision = CLIP_STROKE_PRECIS;
    lf->lfQuality = DRAFT_QUALITY;
    lf->lfPitchAndFamily = 0x1A;
    lstrcpy(lf->lfFaceName, Settings.fontFace);
}

void PaintPopup(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    LOGFONT lf;
    PopupLogFont(&lf);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;

    if (PaintState != PAINT_NORMAL_FILLED && GetActiveWindow() != hwnd)
        PaintState = PAINT_NORMAL;
    BOOL normal = PaintState == PAINT_NORMAL || PaintState == PAINT_NORMAL_FILLED;
    BYTE background = normal ? Settings.colours[2] : Settings.colours[0];
    BYTE text = normal ? Settings.colours[3] : Settings.colours[1];
    SetBkColor(dc, GetSysColor(background));
    SetTextColor(dc, GetSysColor(text));

    if (PaintState == PAINT_NORMAL || PaintState == PAINT_ACTIVE || PaintState == PAINT_NEW) {
        HBRUSH brush = CreateSolidBrush(GetSysColor(background));
        if (brush)
            FillRect(dc, &r, brush);
        SetClassWord(hwnd, GCW_HBRBACKGROUND, WORD(background + 1));
        if (brush)
            DeleteObject(brush);
        PaintState = BYTE(PaintState + 2);
    }

    r.top += Settings.PixelUpDown[0];
    DrawText(dc, POPUP_TEXT, -1, &r, DT_CENTER | DT_NOCLIP);

    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
}

void SetPopupPaintState(BYTE state) {
    PaintState = state;
    InvalidateRect(Popup, nullptr, TRUE);
}
