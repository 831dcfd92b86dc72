#include "editor_session.h"

#include "dialogs/dialog_state.h"
#include "dialogs/sub_dialogs.h"
#include "stack/stack_store.h"

using win16::testing::Desktop;

namespace {

// Stands in for the stack dialog: a list of the stack's lines, and the editor opened on
// the selected one as the dialog's command does.
LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        PendingIndex = SUB_DIALOG_EDITOR;
        DialogBox(Desktop::Current().Instance(), "E", hwnd, BDLGPROC2);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND StandInDialog(int line) {
    // Each test's desktop starts without our classes; a second registration is refused.
    WNDCLASS wc{};
    wc.lpfnWndProc = StandInProc;
    wc.lpszClassName = "StackDialogStandIn";
    RegisterClass(&wc);
    HWND owner = CreateWindow("StackDialogStandIn", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 90, 90, owner, static_cast<HMENU>(IDC_STACK_LIST),
                 0, nullptr);
    for (const std::string& text : StackTexts()) {
        char preview[PREVIEW_SIZE];
        MakePreview(preview, text.c_str(), PREVIEW_SIZE, TRUE);
        SendDlgItemMessage(
            owner, IDC_STACK_LIST, LB_ADDSTRING, 0,
            reinterpret_cast<LPARAM>(ListLine(preview, static_cast<uint16_t>(text.size()))));
    }
    SendDlgItemMessage(owner, IDC_STACK_LIST, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    ViewMode = 1;
    StackDialog = owner;
    return owner;
}

} // namespace

void EditorSession::ThenOpenEditorOn(Desktop& desk, int line) {
    desk.Then([line] { PostMessage(StandInDialog(line), WM_USER, 0, 0); }).Then([] {
        ASSERT_NE(Editor(), 0) << "the editor is open";
    });
}

std::string EditorSession::EditText() {
    std::string text(static_cast<size_t>(GetWindowTextLength(EditBox())), '\0');
    GetWindowText(EditBox(), text.data(), static_cast<int>(text.size() + 1));
    return text;
}

std::pair<int, int> EditorSession::Selection() {
    DWORD s = static_cast<DWORD>(SendMessage(EditBox(), EM_GETSEL, 0, 0));
    return {LOWORD(s), HIWORD(s)};
}

std::string EditorSession::SelectedText() {
    auto [start, end] = Selection();
    return EditText().substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}
