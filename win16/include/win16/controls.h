// USER, the dialog side: the dialog manager, the standard controls, menus and message
// boxes. Values are those of the Win16 API (WM_USER = 0x0400).
#pragma once

#include "win16/types.h"
#include "win16/user.h"

// ---- Dialog styles and codes ---------------------------------------------------------
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
// The template then carries a point size and face name after its header, and dialog units are
// measured from that font instead of the system font.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
// Stops the WM_ENTERIDLE messages that a waiting modal dialog sends to its owner.
#define DS_NOIDLEMSG 0x100L

// Control and dialog messages start at WM_USER, so numbers repeat between classes. 0x0400 is also
// BM_GETCHECK, STM_SETICON, EM_GETSEL and CB_GETEDITSEL. Sent to the wrong kind of window, a
// message is taken for another one.
#define DM_GETDEFID 0x0400
#define DM_SETDEFID 0x0401
// High word of the DM_GETDEFID reply when there is a default button, with its id in the low word.
// Id 1 gives 0x534B0001, and a reply of 0 means there is none.
#define DC_HASDEFID 0x534B

// Bits a control combines in its WM_GETDLGCODE reply, telling the dialog manager which keys to
// leave to it and what kind of button it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS, so the two cannot be told apart in a reply.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// These serve both as button ids and as MessageBox results. The dialog keyboard interface also
// sends IDOK for Enter when there is no default button, and IDCANCEL for Esc.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// The procedure of a dialog: TRUE when it handled the message.
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Runs a modal dialog from a template; the EndDialog result, or -1 when the template is
// missing or the dialog cannot be made.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// Overload for callers that hold the procedure as a FARPROC, as MakeProcInstance returns it, so
// they need no cast.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC proc);
// initParam reaches the procedure as the lParam of WM_INITDIALOG.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                   LPARAM initParam);
// A modeless dialog; 0 when it cannot be made.
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// For modal dialogs; a modeless one is closed with DestroyWindow. The result becomes the return
// value of DialogBox, so ending with -1 looks the same as a dialog that could not be made.
BOOL EndDialog(HWND dialog, int result);
// For window procedures of private dialog classes. A DLGPROC returns FALSE instead of calling
// this, since DefDlgProc itself calls the DLGPROC.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The dialog keyboard interface for a message of the dialog or its controls; TRUE when
// the message was handled (it has then been dispatched or consumed).
BOOL IsDialogMessage(HWND dialog, LPMSG msg);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Zero is both a valid value and the failure result, so pass translated to tell them apart. With
// isSigned a negative number comes back in the UINT and must be cast.
UINT GetDlgItemInt(HWND dialog, int id, BOOL FAR* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Works on the id range, so the buttons of a group need consecutive ids from firstId to lastId.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Moves inside one WS_GROUP group, as the arrow keys do, while GetNextDlgTabItem goes through the
// WS_TABSTOP controls.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units of the system font: average width in the low word, height in the high.
LONG GetDialogBaseUnits();

// ---- BUTTON --------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00L
// The types up to BS_OWNERDRAW are values, not bits. BS_AUTORADIOBUTTON (9) contains the bit of
// BS_DEFPUSHBUTTON (1), so mask with 0x0F and compare.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
// The AUTO types change their own check mark on a click. For the others the parent must do it when
// BN_CLICKED arrives.
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
// A real flag, combined with one of the types above.
#define BS_LEFTTEXT 0x20L

#define BM_GETCHECK 0x0400
#define BM_SETCHECK 0x0401
#define BM_GETSTATE 0x0402
// Sets the pressed look of the button, not its check mark, which is BM_SETCHECK.
#define BM_SETSTATE 0x0403
#define BM_SETSTYLE 0x0404

#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2

// Menu choices also arrive in WM_COMMAND with code 0. The control handle in lParam, zero for a
// menu, tells the two apart.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

// ---- STATIC --------------------------------------------------------------------------
#define SS_LEFT 0x00L
// Values to compare, not bits to test, up to SS_LEFTNOWORDWRAP. SS_NOPREFIX is a flag that keeps
// '&' as a plain character.
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

#define STM_SETICON 0x0400
#define STM_GETICON 0x0401

// ---- EDIT ----------------------------------------------------------------------------
#define ES_LEFT 0x0000L
// ES_LEFT is zero, so left alignment means that neither this bit nor ES_RIGHT is set.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
// Lets Enter start a new line in a multi-line edit of a dialog instead of pressing the default
// button.
#define ES_WANTRETURN 0x1000L

// Start in the low word, end in the high word, with the end one past the last selected character.
// Characters 2 to 4 give 0x00050002.
#define EM_GETSEL 0x0400
// Win16 packs both positions in lParam, start low and end high, unlike Win32, which uses wParam
// and lParam.
#define EM_SETSEL 0x0401
#define EM_GETRECT 0x0402
#define EM_SETRECT 0x0403
#define EM_SETRECTNP 0x0404
#define EM_SCROLL 0x0405
#define EM_LINESCROLL 0x0406
#define EM_GETMODIFY 0x0408
#define EM_SETMODIFY 0x0409
#define EM_GETLINECOUNT 0x040A
#define EM_LINEINDEX 0x040B
#define EM_SETHANDLE 0x040C
#define EM_GETHANDLE 0x040D
#define EM_GETTHUMB 0x040E
// Takes a character index, not a line number. EM_LINEINDEX turns a line into the index of its
// first character.
#define EM_LINELENGTH 0x0411
#define EM_REPLACESEL 0x0412
#define EM_SETFONT 0x0413
// The caller stores the buffer size in the buffer's first word before sending. The copied line has
// no NUL, so the returned length is needed to end it.
#define EM_GETLINE 0x0414
#define EM_LIMITTEXT 0x0415
#define EM_CANUNDO 0x0416
#define EM_UNDO 0x0417
#define EM_FMTLINES 0x0418
#define EM_LINEFROMCHAR 0x0419
#define EM_SETWORDBREAK 0x041A
#define EM_SETTABSTOPS 0x041B
#define EM_SETPASSWORDCHAR 0x041C
#define EM_EMPTYUNDOBUFFER 0x041D
#define EM_GETFIRSTVISIBLELINE 0x041E
#define EM_SETREADONLY 0x041F

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// Sent before the changed text is shown, EN_CHANGE after it.
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- LISTBOX -------------------------------------------------------------------------
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list without this keeps just the 32-bit value passed for each item, and
// LB_GETTEXT then returns that value instead of text.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L

#define LB_ADDSTRING 0x0401
// Inserts at the given index even in an LBS_SORT list, so it can break the order that LB_ADDSTRING
// keeps.
#define LB_INSERTSTRING 0x0402
#define LB_DELETESTRING 0x0403
#define LB_RESETCONTENT 0x0405
#define LB_SETSEL 0x0406
// For single-selection lists, where -1 clears the selection. Multiple-selection lists use
// LB_SETSEL.
#define LB_SETCURSEL 0x0407
#define LB_GETSEL 0x0408
#define LB_GETCURSEL 0x0409
// Carries no buffer size. Ask LB_GETTEXTLEN first and allow one more byte for the NUL.
#define LB_GETTEXT 0x040A
#define LB_GETTEXTLEN 0x040B
#define LB_GETCOUNT 0x040C
#define LB_SELECTSTRING 0x040D
#define LB_DIR 0x040E
#define LB_GETTOPINDEX 0x040F
// Matches by prefix, beginning after the given index and wrapping round. An index of -1 searches
// from the top.
#define LB_FINDSTRING 0x0410
#define LB_GETSELCOUNT 0x0411
#define LB_GETSELITEMS 0x0412
#define LB_SETTABSTOPS 0x0413
#define LB_GETHORIZONTALEXTENT 0x0414
#define LB_SETHORIZONTALEXTENT 0x0415
#define LB_SETCOLUMNWIDTH 0x0416
#define LB_SETTOPINDEX 0x0418
#define LB_GETITEMRECT 0x0419
#define LB_GETITEMDATA 0x041A
#define LB_SETITEMDATA 0x041B
#define LB_SELITEMRANGE 0x041C
#define LB_SETCARETINDEX 0x041F
#define LB_GETCARETINDEX 0x0420
#define LB_SETITEMHEIGHT 0x0421
#define LB_GETITEMHEIGHT 0x0422
#define LB_FINDSTRINGEXACT 0x0423

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- COMBOBOX ------------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// Equals CBS_SIMPLE | CBS_DROPDOWN, so mask with 3 and compare. Testing the CBS_DROPDOWN bit alone
// also matches this type.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L

#define CB_GETEDITSEL 0x0400
#define CB_LIMITTEXT 0x0401
#define CB_SETEDITSEL 0x0402
// Combo numbers do not follow the list box ones. 0x0403 adds a string here but is LB_DELETESTRING
// in a list box.
#define CB_ADDSTRING 0x0403
#define CB_DELETESTRING 0x0404
#define CB_DIR 0x0405
#define CB_GETCOUNT 0x0406
#define CB_GETCURSEL 0x0407
#define CB_GETLBTEXT 0x0408
#define CB_GETLBTEXTLEN 0x0409
#define CB_INSERTSTRING 0x040A
#define CB_RESETCONTENT 0x040B
#define CB_FINDSTRING 0x040C
#define CB_SELECTSTRING 0x040D
#define CB_SETCURSEL 0x040E
#define CB_SHOWDROPDOWN 0x040F
#define CB_GETITEMDATA 0x0410
#define CB_SETITEMDATA 0x0411
#define CB_GETDROPPEDCONTROLRECT 0x0412
#define CB_SETITEMHEIGHT 0x0413
#define CB_GETITEMHEIGHT 0x0414
#define CB_SETEXTENDEDUI 0x0415
#define CB_GETEXTENDEDUI 0x0416
#define CB_GETDROPPEDSTATE 0x0417
#define CB_FINDSTRINGEXACT 0x0418

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Differs from LBN_ERRSPACE, which is -2, so the two notifications need separate checks.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Scroll bars ---------------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#ifndef SB_HORZ
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#endif
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
// The horizontal names repeat the vertical values, so one handler can serve WM_HSCROLL and
// WM_VSCROLL.
#define SB_LINELEFT 0
#define SB_LINERIGHT 1
#define SB_PAGELEFT 2
#define SB_PAGERIGHT 3
#endif

// The standard scroll bars of a window with WS_VSCROLL / WS_HSCROLL.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
// Equal minimum and maximum hide a standard scroll bar.
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- Menus ---------------------------------------------------------------------------
#define MF_INSERT 0x0000
// The operation flags of ChangeMenu share bits with item flags. 0x0080 is also MF_HILITE, 0x0100
// MF_OWNERDRAW and 0x0200 MF_USECHECKBITMAPS, so their meaning depends on the call.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
// Zero, so an item number without MF_BYPOSITION is taken as a command id.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// With MF_POPUP, idOrPopup is the handle of the submenu, which then belongs to this menu and is
// destroyed with it.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches a submenu but keeps it alive, so the caller must reuse or destroy it. DeleteMenu
// destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// The previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetMenu(HWND window);
// The old menu is not destroyed. The caller must do so, as it no longer goes away with the window.
BOOL SetMenu(HWND window, HMENU menu);
void DrawMenuBar(HWND window);
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const void FAR* ignored);

// ---- Message boxes -------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_NOFOCUS 0x8000
// Each mask isolates one choice. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124 and splits
// into 0x0004, 0x0020 and 0x0100.
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0
#define MB_DEFMASK 0x0F00
#define MB_MODEMASK 0x3000
#define MB_MISCMASK 0xC000

// A modal box with the owner disabled meanwhile; IDOK, IDCANCEL ... or 0 when it cannot be
// shown.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

namespace win16 {
// Registers BUTTON, STATIC, EDIT, LISTBOX, COMBOBOX and SCROLLBAR; safe to call again.
void RegisterControlClasses();
} // namespace win16
