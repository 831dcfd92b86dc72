// The program with its stack dialog, as the user meets it on the headless desktop: what a
// test reads of the open dialog, and how it opens it.
#pragma once

#include "app_session.h"
#include "testing/desktop_dialogs.h"

#include "app/commands.h"
#include "app/geometry.h"
#include "app/popup.h"
#include "desktop/focus.h"
#include "dialogs/dialog_state.h"
#include "dialogs/stack_dialog.h"
#include "store/settings.h"

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class DialogSession : public AppSession {
  protected:
    // A data file whose stack holds these texts, newest first, and a settings file with
    // these extra lines in the program's section ("ClipStartup=..." and the like).
    void Prepare(const Lines& stack, const std::string& settings = "") {
        WriteHomeFile("Zelbrim.dat", DataFileBytes({}, stack));
        if (!settings.empty())
            WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\n" + settings);
    }
    // The dialog is opened as the user does: a double-click on the popup.
    void OpenByDoubleClick() { desk_->DoubleClickClient(Popup, 4, 4); }

    static HWND Item(int id) { return GetDlgItem(StackDialog, id); }
    static bool ListBoxView() { return ViewMode != 0; }
    // The lines of the stack dialog's list, in either view.
    static Lines ListLines() {
        HWND list = Item(IDC_STACK_LIST);
        return ListBoxView() ? ListBoxLines(list) : ControlLines(list, CB_GETCOUNT, CB_GETLBTEXT);
    }
    // The lines of any list box.
    static Lines ListBoxLines(HWND list) { return ControlLines(list, LB_GETCOUNT, LB_GETTEXT); }
    static LRESULT Selection() {
        return SendDlgItemMessage(StackDialog, IDC_STACK_LIST,
                                  ListBoxView() ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    }
    static std::string Caption() { return win16::testing::TextOf(StackDialog); }
    static bool DropDownOpen() {
        return SendDlgItemMessage(StackDialog, IDC_STACK_LIST, CB_GETDROPPEDSTATE, 0, 0) != 0;
    }
    // The centre of a control, in screen pixels.
    static POINT CentreOf(int id) {
        RECT r = WindowRect(Item(id));
        return POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
    }
    void ClickControl(int id) {
        POINT p = CentreOf(id);
        desk_->Click(p.x, p.y);
    }
    // The program's dialogs and message boxes open now.
    static int OpenDialogCount() { return int(win16::testing::OpenDialogs().size()); }

  private:
    static Lines ControlLines(HWND control, UINT getCount, UINT getText) {
        Lines lines;
        LRESULT n = SendMessage(control, getCount, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char line[160] = {};
            SendMessage(control, getText, WPARAM(i), reinterpret_cast<LPARAM>(line));
            lines.push_back(line);
        }
        return lines;
    }
};
