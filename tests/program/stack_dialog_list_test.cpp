// While a stack dialog is open, each push keeps its control 150 equal to the stack: a
// plain window owning a list box (or, in the compact view, a combo box) stands in for it.
#include "store_fixture.h"

namespace {

using V = std::vector<std::string>;

class DialogList : public ProgramFiles {
  protected:
    void SetUp() override {
        ProgramFiles::SetUp();
        ASSERT_NO_FATAL_FAILURE(RegisterTestClass("StackListOwnerTest", DefWindowProc));
        Settings.maxStackItems = 8;
        Reallocate();
    }
    void TearDown() override {
        if (owner)
            DestroyWindow(owner);
        StackDialog = 0;
        ViewMode = 0;
        ProgramFiles::TearDown();
    }
    // Opens the stand-in dialog in the given view, its list filled from the stack.
    bool Open(int8_t view) {
        ViewMode = view;
        owner = CreateWindow("StackListOwnerTest", "", WS_POPUP, 0, 0, 300, 300, 0, 0, 0, nullptr);
        HWND list = CreateWindow(view ? "LISTBOX" : "COMBOBOX", "",
                                 WS_CHILD | (view ? LBS_NOTIFY : CBS_DROPDOWNLIST), 0, 0, 200, 200,
                                 owner, static_cast<HMENU>(IDC_STACK_LIST), 0, nullptr);
        if (!owner || !list || GetDlgItem(owner, IDC_STACK_LIST) != list)
            return false;
        for (const auto& item : Stack()) {
            char preview[PREVIEW_SIZE];
            MakePreview(preview, item.c_str(), PREVIEW_SIZE, TRUE);
            SendDlgItemMessage(
                owner, IDC_STACK_LIST, view ? LB_ADDSTRING : CB_ADDSTRING, 0,
                reinterpret_cast<LPARAM>(ListLine(preview, static_cast<uint16_t>(item.size()))));
        }
        StackDialog = owner;
        return true;
    }
    V Lines() const {
        V lines;
        bool lb = ViewMode != 0;
        LRESULT n = SendDlgItemMessage(owner, IDC_STACK_LIST, lb ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char line[140] = {};
            SendDlgItemMessage(owner, IDC_STACK_LIST, lb ? LB_GETTEXT : CB_GETLBTEXT,
                               static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
            lines.push_back(line);
        }
        return lines;
    }
    LRESULT Selection() const {
        return SendDlgItemMessage(owner, IDC_STACK_LIST, ViewMode ? LB_GETCURSEL : CB_GETCURSEL, 0,
                                  0);
    }
    std::string Caption() const {
        char text[100] = {};
        GetWindowText(owner, text, sizeof text);
        return text;
    }

    HWND owner = 0;
};

TEST_F(DialogList, PushesKeepTheListEqualToTheStackInEveryView) {
    for (int8_t view : {1, 0, 3}) {
        Reallocate();
        for (const char* t : {"h", "g", "f", "e", "d", "c", "b", "a"})
            Push(t);
        ASSERT_TRUE(Open(view));
        Push("f"); // item 5 moves up
        EXPECT_EQ(Lines(),
                  (V{"f  +1", "a  +1", "b  +1", "c  +1", "d  +1", "e  +1", "g  +1", "h  +1"}))
            << "view " << int(view);
        EXPECT_EQ(Selection(), 0);
        Push("new text"); // a full stack drops its oldest
        EXPECT_EQ(Lines(), (V{"new text  +8", "f  +1", "a  +1", "b  +1", "c  +1", "d  +1", "e  +1",
                              "g  +1"}));
        EXPECT_EQ(Caption(), std::string(view == 0  ? "Zelbrim"
                                         : view > 2 ? "Zelvanes brimBoard"
                                                    : "ZelbrimBoard") +
                                 " - 15 bytes");
        SetWindowText(owner, "unchanged");
        Push("new text"); // already on top: nothing changes
        EXPECT_EQ(Lines().size(), 8u);
        EXPECT_EQ(Caption(), "unchanged");
        DestroyWindow(owner);
        owner = 0;
        StackDialog = 0;
    }
}

} // namespace
