// The test desktop's side of dialogs and message boxes, read from the controls' own records.
#include "testing/desktop_dialogs.h"

#include "user/controls_internal.h"

namespace win16::testing {

namespace {
// Copies the control layer's records of message boxes into MessageBoxSeen values, so that a result
// stays readable after its box has closed. Answers go the other way, as the WM_COMMAND that a
// click on the button would send to the box, while dialogs are found by filtering the top-level
// windows.
MessageBoxSeen From(const ctl::MessageBoxInfo& i) {
    return MessageBoxSeen{i.hwnd, i.owner, i.caption, i.text, i.style};
}

BOOL CALLBACK CollectDialogs(HWND hwnd, LPARAM lParam) {
    if (ctl::IsDialog(hwnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}
} // namespace

void KeepMessageBoxesOpen(bool keep) {
    ctl::BoxesStayOpen() = keep;
}

std::vector<MessageBoxSeen> MessageBoxesShown() {
    std::vector<MessageBoxSeen> out;
    for (const auto& i : ctl::Shown())
        out.push_back(From(i));
    return out;
}

MessageBoxSeen OpenMessageBox() {
    const auto& open = ctl::OpenMessageBoxes();
    return open.empty() ? MessageBoxSeen{} : From(open.back());
}

int OpenMessageBoxCount() {
    return static_cast<int>(ctl::OpenMessageBoxes().size());
}

bool AnswerMessageBox(int id) {
    const auto& open = ctl::OpenMessageBoxes();
    if (open.empty())
        return false;
    // The handle is taken before the command is sent; the list isn't read again afterwards, when
    // the box may be gone from it.
    HWND box = open.back().hwnd;
    HWND button = GetDlgItem(box, id);
    if (!button)
        return false;
    SendMessage(box, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
    return true;
}

std::vector<HWND> OpenDialogs() {
    std::vector<HWND> out;
    EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&out));
    return out;
}

HWND FindDialogByCaption(const std::string& caption) {
    for (HWND d : OpenDialogs())
        if (TextOf(d) == caption)
            return d;
    return 0;
}

std::string TextOf(HWND hwnd) {
    char buf[1024];
    int n = GetWindowText(hwnd, buf, sizeof buf);
    // The returned count sets the length, so no text gives an empty string; text over 1023 bytes
    // is cut to fit.
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

} // namespace win16::testing
