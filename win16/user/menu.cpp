// Menus: menu bars, pop-up menus and the system menu.
#include "win16/controls.h"

HMENU LoadMenu(HINSTANCE, LPCSTR) {
    return 0;
}
HMENU CreateMenu() {
    return 0;
}
HMENU CreatePopupMenu() {
    return 0;
}
BOOL DestroyMenu(HMENU) {
    return FALSE;
}
BOOL AppendMenu(HMENU, UINT, UINT, LPCSTR) {
    return FALSE;
}
BOOL InsertMenu(HMENU, UINT, UINT, UINT, LPCSTR) {
    return FALSE;
}
BOOL ModifyMenu(HMENU, UINT, UINT, UINT, LPCSTR) {
    return FALSE;
}
BOOL DeleteMenu(HMENU, UINT, UINT) {
    return FALSE;
}
BOOL RemoveMenu(HMENU, UINT, UINT) {
    return FALSE;
}
BOOL CheckMenuItem(HMENU, UINT, UINT) {
    return -1;
}
BOOL EnableMenuItem(HMENU, UINT, UINT) {
    return -1;
}
UINT GetMenuState(HMENU, UINT, UINT) {
    return (UINT)-1;
}
int GetMenuItemCount(HMENU) {
    return -1;
}
UINT GetMenuItemID(HMENU, int) {
    return (UINT)-1;
}
int GetMenuString(HMENU, UINT, LPSTR buffer, int size, UINT) {
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
HMENU GetSubMenu(HMENU, int) {
    return 0;
}
HMENU GetMenu(HWND) {
    return 0;
}
BOOL SetMenu(HWND, HMENU) {
    return FALSE;
}
void DrawMenuBar(HWND) {}
HMENU GetSystemMenu(HWND, BOOL) {
    return 0;
}
BOOL TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const void FAR*) {
    return FALSE;
}
