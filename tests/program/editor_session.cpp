#include "editor_session.h"

using win16::testing::Desktop;
using win16::testing::kAlt;

void EditorSession::ThenOpenEditorOn(Desktop& desk, int line) {
    desk.Then([this] { OpenByDoubleClick(); })
        .Then([&desk, line] {
            ASSERT_NE(StackDialog, 0) << "the stack dialog is open";
            for (int i = 0; i < line; ++i)
                desk.Key(VK_DOWN);
            desk.Key('E', win16::testing::kAlt); // "&Edit/find"
        })
        .Then([] { ASSERT_NE(Editor(), 0) << "the editor is open"; });
}

std::string EditorSession::EditText() {
    std::string text(static_cast<size_t>(GetWindowTextLength(EditBox())), '\0');
    GetWindowText(EditBox(), text.data(), static_cast<int>(text.size() + 1));
    return text;
}

std::pair<int, int> EditorSession::EditSelection() {
    DWORD s = static_cast<DWORD>(SendMessage(EditBox(), EM_GETSEL, 0, 0));
    return {LOWORD(s), HIWORD(s)};
}

std::string EditorSession::SelectedText() {
    auto [start, end] = EditSelection();
    return EditText().substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}
