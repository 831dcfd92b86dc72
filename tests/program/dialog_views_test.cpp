// The stack dialog's view modes: every switch from every mode reopens the dialog from the
// template the new mode asks for, with its caption.
#include "dialog_session.h"

using win16::testing::Desktop;
using win16::testing::kAlt;

namespace {

struct ViewSwitch {
    int8_t from;
    int command;
    int8_t to;
};

std::string CaptionStart(int8_t view) {
    return view == 0 ? "Zelbrim - " : view > 2 ? "Zelvanes brimBoard - " : "ZelbrimBoard - ";
}

std::string ClassOf(HWND hwnd) {
    char name[32] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

class ViewSwitches : public DialogSession, public testing::WithParamInterface<ViewSwitch> {
  protected:
    // The user's way to each switch: the button mnemonics of "T", the buttons below the
    // fold and the File menu of "D".
    void Give(int command) {
        Desktop& desk = *desk_;
        bool compact = ViewMode == 0;
        switch (command) {
        case IDC_CONFIGURE:
            desk.Key('G', kAlt);
            break;
        case IDC_WIDE:
            desk.Key('W', kAlt);
            break;
        case IDC_TEENY:
            if (compact) {
                desk.Key('T', kAlt);
            } else {
                desk.Key('F', kAlt);
                desk.Key('T');
            }
            break;
        case IDC_WEENY:
            desk.Key('F', kAlt);
            desk.Key('E');
            break;
        }
    }
};

} // namespace

TEST_P(ViewSwitches, ReopenFromTheTemplateOfTheNewMode) {
    const ViewSwitch s = GetParam();
    Prepare({"first", "second item"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = s.from;
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(ClassOf(Item(IDC_STACK_LIST)), s.from == 0 ? "COMBOBOX" : "LISTBOX");
            EXPECT_EQ(Caption(), CaptionStart(s.from) + "16 bytes");
            Give(s.command);
        })
        .Then([&] {
            EXPECT_EQ(ViewMode, s.to);
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(OpenDialogCount(), 1);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_EQ(ClassOf(Item(IDC_STACK_LIST)), s.to == 0 ? "COMBOBOX" : "LISTBOX");
            EXPECT_EQ(GetMenu(StackDialog) != 0, s.to != 0);
            EXPECT_EQ(ListLines(), (Lines{"first  +5", "second item  +11"}));
            EXPECT_EQ(Caption(), CaptionStart(s.to) + "16 bytes");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

std::vector<ViewSwitch> AllSwitches() {
    std::vector<ViewSwitch> all;
    for (int8_t from : {0, 1, 2, 3, 10, 11, 12, 13}) {
        all.push_back({from, IDC_CONFIGURE, int8_t(from >= 10 ? from - 10 : from + 10)});
        all.push_back({from, IDC_WIDE, int8_t(from == 3 ? 2 : 3)});
        all.push_back({from, IDC_TEENY, int8_t(from == 1 ? 2 : 1)});
        if (from != 0) // the compact view has no menu, and no weeny switch
            all.push_back({from, IDC_WEENY, 0});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Dialog, ViewSwitches, testing::ValuesIn(AllSwitches()),
                         [](const testing::TestParamInfo<ViewSwitch>& info) {
                             return "From" + std::to_string(info.param.from) + "By" +
                                    std::to_string(info.param.command);
                         });
