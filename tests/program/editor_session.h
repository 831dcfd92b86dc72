// The editor as the user meets it: the program runs on the test desktop, the stack dialog
// opens the editor on one of its lines, and steps read and act on the editor's controls.
#pragma once

#include "dialog_session.h"

#include "dialogs/editor.h"
#include "store/settings.h"

#include <string>

constexpr const char* EDITOR_CAPTION = "Zelbrim Editor - (Ctrl+Enter to start new line)";

class EditorSession : public DialogSession {
  protected:
    void SetUp() override {
        DialogSession::SetUp();
        Settings = SettingsRecord{}; // as a fresh start has them
        win16::testing::KeepMessageBoxesOpen(false);
    }
    // Queues the steps that open the stack dialog and, on its line (newest item 0), the
    // editor: the line's item goes to the top of the stack first.
    void ThenOpenEditorOn(win16::testing::Desktop& desk, int line);

    static HWND Editor() { return win16::testing::FindDialogByCaption(EDITOR_CAPTION); }
    static HWND EditBox() { return GetDlgItem(Editor(), IDC_EDITOR_TEXT); }
    static std::string EditText();
    static std::string ItemText(int id) { return win16::testing::TextOf(GetDlgItem(Editor(), id)); }
    static bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(Editor(), id)) != 0; }
    // The edit box's selection: start and end.
    static std::pair<int, int> EditSelection();
    // The selected text of the edit box.
    static std::string SelectedText();
};
