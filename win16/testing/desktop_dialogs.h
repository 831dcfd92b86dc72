// The test desktop's side of dialogs and message boxes: read the open message box and
// answer it, find dialogs and their controls.
//
// By default a message box on the test desktop is only noted and takes its default
// button at once (so code that reports an error carries on); KeepMessageBoxesOpen(true)
// makes boxes real modal dialogs that a script step reads and answers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace win16::testing {

struct MessageBoxSeen {
    HWND hwnd = 0; // 0 when the box was only noted
    HWND owner = 0;
    std::string caption;
    std::string text;
    UINT style = 0;
};

void KeepMessageBoxesOpen(bool keep);
// Every box shown since the start, in order.
std::vector<MessageBoxSeen> MessageBoxesShown();
// The innermost open box; hwnd 0 when none is open.
MessageBoxSeen OpenMessageBox();
int OpenMessageBoxCount();
// Ends the innermost open box with IDOK, IDCANCEL ...; false when none is open or it has
// no such button.
bool AnswerMessageBox(int id);

// Our top-level dialog with this caption (the first found), or 0.
HWND FindDialogByCaption(const std::string& caption);
// The dialogs and message boxes of the program that are open now, oldest first.
std::vector<HWND> OpenDialogs();
// The text of a window (a control's label, a dialog's caption).
std::string TextOf(HWND hwnd);

} // namespace win16::testing
