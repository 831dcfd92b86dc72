/*
 * Runs dialogs, message boxes, combo boxes and menus on a simulated desktop and checks them from
 * outside. In most tests a Probe lives on the test's stack, g_probe points to it, and steps are
 * queued with Then before Run starts RunDialogEntry. That entry blocks in DialogBox while
 * ProbeProc writes what it sees into the Probe and the steps send input and read it back. Some
 * step or command has to call EndDialog, or the modal loop has no end and no result. A few tests
 * need no running dialog and call the API directly.
 */
#include "gallery_ids.h"
#include "testing/desktop.h"
#include "testing/desktop_dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

using namespace win16::testing;

namespace {

// One WM_COMMAND as ProbeProc unpacks it: the whole wParam is the id and the high word of lParam
// the notice code. The defaulted comparison lets whole vectors of these be compared in order.
struct Seen {
    WORD id;
    WORD code;
    bool operator==(const Seen&) const = default;
};

// What the dialog procedure of these tests saw and does.
struct Probe {
    // Set at WM_INITDIALOG and 0 before that, so only steps that run once the dialog is up can use
    // it.
    HWND dialog = 0;
    // Holds commands whose code equals BN_CLICKED, which is 0. Menu choices also carry 0 and so
    // land here beside the button clicks.
    std::vector<Seen> commands;
    // Gets each WM_COMMAND, also the edit, list and combo notices that are kept out of commands.
    // It may open a message box and so run a nested message loop.
    std::function<void(HWND, WORD id, WORD code)> onCommand;
    // While false, OK and Cancel are only recorded and the dialog stays open for further steps.
    bool endOnOkCancel = false;
    // No test expects -99, so a DialogBox that never returned shows up in the result check.
    int result = -99;
    LPCSTR name = "SMALL";
    HWND owner = 0;
    // In order of opening, one entry for each pop-up, so its size tells how many were opened so
    // far.
    std::vector<HMENU> popups; // WM_INITMENUPOPUP
};
// DialogBox takes no user pointer, so the procedure reaches its test through this global. It
// refers to a local of the running test and is not reset afterwards: set it anew before each Run.
Probe* g_probe = nullptr;

BOOL CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Probe& p = *g_probe;
    switch (msg) {
    // TRUE leaves the choice of focus to the dialog manager, which takes the first tab stop. The
    // focus checks on IDC_NAME depend on it.
    case WM_INITDIALOG:
        p.dialog = hwnd;
        return TRUE;
    case WM_INITMENUPOPUP:
        p.popups.push_back(static_cast<HMENU>(wParam));
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(lParam) == BN_CLICKED) // the buttons' (edit and list notices left out)
            p.commands.push_back({wParam, HIWORD(lParam)});
        // Called after the recording and before the end check, so a callback that blocks in a
        // message box delays EndDialog too.
        if (p.onCommand)
            p.onCommand(hwnd, wParam, HIWORD(lParam));
        if (p.endOnOkCancel && (wParam == IDOK || wParam == IDCANCEL))
            EndDialog(hwnd, wParam);
        return TRUE;
    default:
        return FALSE;
    }
}

// Has the shape of WinMain because Run starts it as the program. The dialog's result travels
// through the probe, as the return value is a plain 0.
int RunDialogEntry(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    g_probe->result = DialogBox(instance, g_probe->name, g_probe->owner, ProbeProc);
    return 0;
}

// An owner window of the program that counts what reaches it.
int g_posted = 0, g_timers = 0;
// The counters are not set back between tests, so the exact counts below hold only while a single
// test posts WM_USER + 7 or runs timer 9. Counted messages still go on to DefWindowProc.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7)
        g_posted++;
    if (msg == WM_TIMER && wParam == 9)
        g_timers++;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Needs a live Desktop, whose instance owns the window.
HWND MakeOwner() {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    // A class brush may be a system colour index plus one; the one keeps index 0 apart from "no
    // brush".
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "DialogTestOwner";
    RegisterClass(&wc);
    HWND w = CreateWindow("DialogTestOwner", "owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 300,
                          300, 200, 100, 0, 0, Desktop::Current().Instance(), nullptr);
    return w;
}

HWND Focus() {
    return GetFocus();
}
// Looks in the current probe's dialog, so it is of use only after WM_INITDIALOG.
HWND Item(int id) {
    return GetDlgItem(g_probe->dialog, id);
}

} // namespace

// Asks once by name and once by number. No probe is set, because ProbeProc must not be called when
// there is no template to build a dialog from.
TEST(Dialog, MissingTemplateGivesMinusOneAndLeavesTheOwnerAlone) {
    Desktop desk;
    HWND owner = MakeOwner();
    EXPECT_EQ(DialogBox(desk.Instance(), "NO_SUCH", owner, ProbeProc), -1);
    EXPECT_EQ(DialogBox(desk.Instance(), MAKEINTRESOURCE(77), owner, ProbeProc), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST(Dialog, ModalLoopDispatchesOtherWindowsAndReturnsTheResult) {
    Desktop desk;
    Probe probe;
    g_probe = &probe;
    probe.owner = MakeOwner();
    HWND dlg = 0;
    desk.Then([&] {
            dlg = probe.dialog;
            ASSERT_NE(dlg, 0);
            EXPECT_FALSE(IsWindowEnabled(probe.owner));
            EXPECT_EQ(GetActiveWindow(), dlg);
            EXPECT_EQ(Focus(), Item(IDC_NAME)); // the first tab stop
            EXPECT_EQ(TextOf(dlg), "Small");
            // The post and the timer both aim at the owner, not the dialog: only a modal loop that
            // dispatches for every window gets them to OwnerProc.
            PostMessage(probe.owner, WM_USER + 7, 0, 0);
            SetTimer(probe.owner, 9, 100, nullptr);
        })
        .ThenAdvance(350)
        .Then([&] {
            EXPECT_EQ(g_posted, 1);
            // 350 ms hold three whole periods of 100 ms: ticks at 100, 200 and 300.
            EXPECT_EQ(g_timers, 3);
            KillTimer(probe.owner, 9);
            EndDialog(dlg, 42);
        });
    RunResult r = desk.Run(RunDialogEntry);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(probe.result, 42);
    // Checked after Run, when DialogBox has returned: the window is destroyed and the owner is
    // enabled and active again.
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_TRUE(IsWindowEnabled(probe.owner));
    EXPECT_EQ(GetActiveWindow(), probe.owner);
}

TEST(Dialog, ItemHelpers) {
    Desktop desk;
    Probe probe;
    g_probe = &probe;
    desk.Then([&] {
        HWND d = probe.dialog;
        SetDlgItemText(d, IDC_NAME, "abc");
        char buf[8];
        // The size of 3 counts the closing zero, so two characters fit and the returned length
        // leaves the zero out.
        EXPECT_EQ(GetDlgItemText(d, IDC_NAME, buf, 3), 2); // cut to the buffer
        EXPECT_STREQ(buf, "ab");
        // One reading by GetDlgItemInt. Unsigned numbers go up to 65535 and signed ones from
        // -32768 to 32767, so "65536" fails unsigned and "32768" fails signed. Blanks around the
        // number are accepted, a trailing letter is not, and a failed reading gives 0.
        struct Case {
            const char* text;
            BOOL isSigned;
            UINT value;
            BOOL ok;
        } cases[] = {
            {"123", FALSE, 123, TRUE},  {"  65535 ", FALSE, 65535, TRUE},
            {"65536", FALSE, 0, FALSE}, {"-5", TRUE, (UINT)-5, TRUE},
            {"-5", FALSE, 0, FALSE},    {"12x", FALSE, 0, FALSE},
            {"", FALSE, 0, FALSE},      {"abc", TRUE, 0, FALSE},
            {"32768", TRUE, 0, FALSE},  {"-32768", TRUE, (UINT)-32768, TRUE},
        };
        for (const Case& c : cases) {
            SetDlgItemText(d, IDC_NAME, c.text);
            // 7 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the
            // check.
            BOOL ok = 7;
            EXPECT_EQ(GetDlgItemInt(d, IDC_NAME, &ok, c.isSigned), c.value) << c.text;
            EXPECT_EQ(ok, c.ok) << c.text;
        }
        // 40000 is above the signed 16-bit limit; taken as signed it would print as -25536.
        SetDlgItemInt(d, IDC_NAME, 40000, FALSE);
        EXPECT_EQ(TextOf(Item(IDC_NAME)), "40000");
        SetDlgItemInt(d, IDC_NAME, (UINT)-12, TRUE);
        EXPECT_EQ(TextOf(Item(IDC_NAME)), "-12");
        EXPECT_EQ(SendDlgItemMessage(d, IDC_NAME, WM_GETTEXTLENGTH, 0, 0), 3);
        // An id without a control gives 0 from the send, as GetDlgItem does below.
        EXPECT_EQ(SendDlgItemMessage(d, 999, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(GetDlgItem(d, 999), 0);
        EXPECT_EQ(GetDlgCtrlID(Item(IDOK)), IDOK);
        // The answer packs two values: the default button's id in the low word and DC_HASDEFID in
        // the high word.
        EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), IDOK);
        EXPECT_EQ(HIWORD(SendMessage(d, DM_GETDEFID, 0, 0)), DC_HASDEFID);
        SendMessage(d, DM_SETDEFID, IDCANCEL, 0);
        EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), IDCANCEL);
        EndDialog(d, 1);
    });
    desk.Run(RunDialogEntry);
    EXPECT_EQ(probe.result, 1);
}

// SC_CLOSE turns into WM_CLOSE, which ProbeProc declines by returning FALSE. The default handling
// then issues an IDCANCEL command, and endOnOkCancel makes that the dialog's result.
TEST(Dialog, CloseBecomesCancelUnlessTheProcedureTakesIt) {
    Desktop desk;
    Probe probe;
    g_probe = &probe;
    probe.endOnOkCancel = true;
    desk.Then([&] { PostMessage(probe.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); });
    desk.Run(RunDialogEntry);
    EXPECT_EQ(probe.result, IDCANCEL);
    ASSERT_FALSE(probe.commands.empty());
    // The extra parentheses are needed: without them the preprocessor would split the macro
    // argument at the comma inside the braces.
    EXPECT_EQ(probe.commands.back(), (Seen{IDCANCEL, BN_CLICKED}));
}

// Keys sent in one step have taken effect by the next, so each step first checks the outcome of
// the step before and then sends its own input. Merging two steps would check too early.
TEST(Dialog, KeyboardInterface) {
    Desktop desk;
    Probe probe;
    g_probe = &probe;
    probe.name = "GALLERY";
    desk.Then([&] {
            ASSERT_EQ(Focus(), Item(IDC_NAME));
            // Tab order: the WS_TABSTOP controls in template order, the check box left out,
            // the radio group entered at its checked button.
            CheckRadioButton(probe.dialog, IDC_RADIO1, IDC_RADIO3, IDC_RADIO2);
            // The ring has eight stops, so eight Tabs end where they began.
            for (int i = 0; i < 8; i++)
                desk.Key(VK_TAB);
        })
        .Then([&] {
            EXPECT_EQ(Focus(), Item(IDC_NAME)); // round the ring
            desk.Key(VK_TAB, Mods{.shift = true});
        })
        .Then([&] {
            EXPECT_EQ(Focus(), Item(IDC_HIDDEN));
            // With the step back already made, these four make five back from IDC_NAME, the same
            // stop as three forward in a ring of eight.
            desk.Key(VK_TAB, Mods{.shift = true});
            desk.Key(VK_TAB, Mods{.shift = true});
            desk.Key(VK_TAB, Mods{.shift = true});
            desk.Key(VK_TAB, Mods{.shift = true});
        })
        .Then([&] {
            EXPECT_EQ(Focus(), Item(IDC_RADIO2)) << GetDlgCtrlID(Focus());
            desk.Key(VK_DOWN); // arrows move in the group and check the auto radio button
        })
        .Then([&] {
            EXPECT_EQ(Focus(), Item(IDC_RADIO3));
            EXPECT_EQ(IsDlgButtonChecked(probe.dialog, IDC_RADIO3), 1);
            EXPECT_EQ(IsDlgButtonChecked(probe.dialog, IDC_RADIO2), 0);
            desk.Key(VK_DOWN); // wraps within the group
        })
        .Then([&] {
            EXPECT_EQ(Focus(), Item(IDC_RADIO1));
            // Drops what the radio buttons sent, so that the list compared later starts with the
            // check box.
            probe.commands.clear();
            // A letter alone works a mnemonic where the focus takes no characters.
            desk.Key('C'); // "&Check && see"
        })
        .Then([&] {
            EXPECT_EQ(IsDlgButtonChecked(probe.dialog, IDC_CHECK), 1);
            EXPECT_EQ(Focus(), Item(IDC_CHECK));
            // A label's mnemonic moves to the next control.
            desk.Key('N', Mods{.alt = true});
        })
        .Then([&] {
            EXPECT_EQ(Focus(), Item(IDC_NAME));
            // In an edit box the letter is typed; Alt+letter is the mnemonic, here of a
            // button that lies below the visible part of the dialog.
            desk.Key('H');
            desk.Key('H', Mods{.alt = true});
        })
        .Then([&] {
            EXPECT_EQ(TextOf(Item(IDC_NAME)), "H"); // ES_UPPERCASE
            EXPECT_EQ(Focus(), Item(IDC_NAME));
            // Only 'C' and Alt+H click something. The label's mnemonic just moves the focus, the
            // plain 'H' goes into the text, and Alt+H clicks its button while the focus stays in
            // the edit box.
            std::vector<Seen> want = {{IDC_CHECK, BN_CLICKED}, {IDC_HIDDEN, BN_CLICKED}};
            EXPECT_EQ(probe.commands, want);
            probe.commands.clear();
            // endOnOkCancel is false here, so both keys leave a record and the dialog lives on.
            desk.Key(VK_RETURN); // the default push button
            desk.Key(VK_ESCAPE); // IDCANCEL
        })
        .Then([&] {
            std::vector<Seen> want = {{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}};
            EXPECT_EQ(probe.commands, want);
            probe.commands.clear();
            // Enter in a multi-line edit box works the default button; Ctrl+Enter breaks
            // the line.
            SetFocus(Item(IDC_NOTES));
            desk.Type("ab");
            desk.Key(VK_RETURN, Mods{.control = true});
            desk.Type("c");
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            // The last Enter adds no line break; it shows up only as the IDOK below.
            EXPECT_EQ(TextOf(Item(IDC_NOTES)), "ab\r\nc");
            EXPECT_EQ(SendDlgItemMessage(probe.dialog, IDC_NOTES, EM_GETLINECOUNT, 0, 0), 2);
            std::vector<Seen> want = {{IDOK, BN_CLICKED}};
            EXPECT_EQ(probe.commands, want);
            // Space presses the focused push button, which then takes the default look.
            SetFocus(Item(IDCANCEL));
            probe.commands.clear();
            desk.Key(VK_SPACE);
        })
        .Then([&] {
            std::vector<Seen> want = {{IDCANCEL, BN_CLICKED}};
            EXPECT_EQ(probe.commands, want);
            EndDialog(probe.dialog, 5);
        });
    RunResult r = desk.Run(RunDialogEntry);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(probe.result, 5);
}

// Boxes are told to stay open, yet nobody could answer them without a display. Each must return
// its default button, which MB_DEFBUTTON2 makes Cancel in the second call, and leave none open.
TEST(Dialog, MessageBoxesReturnAtOnceWhenTheDisplayHasGone) {
    Desktop desk;
    KeepMessageBoxesOpen(true);
    desk.Driver().LoseDisplay();
    EXPECT_EQ(MessageBox(0, "Low Memory ???", "Zelbrim", MB_SYSTEMMODAL), IDOK);
    EXPECT_EQ(MessageBox(0, "Sure?", "", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(OpenMessageBoxCount(), 0);
}

// Command 500 opens the outer box from within ProbeProc, and that box's own loop delivers command
// 501, which opens the inner one on top. The two MessageBox calls are nested, so the inner must
// return before the outer can.
TEST(Dialog, NestedMessageBoxesOverADialog) {
    Desktop desk;
    KeepMessageBoxesOpen(true);
    Probe probe;
    g_probe = &probe;
    std::vector<int> answers;
    // An answer is stored when its box closes, so the vector follows the order of closing, not of
    // opening.
    probe.onCommand = [&](HWND d, WORD id, WORD) {
        if (id == 500)
            answers.push_back(
                MessageBox(d,
                           "The outer box's text, long enough to be wrapped onto a second "
                           "line of the box by the message box itself.",
                           "Outer", MB_OKCANCEL | MB_ICONINFORMATION));
        if (id == 501)
            answers.push_back(MessageBox(d, "Inner", "", MB_OK | MB_SYSTEMMODAL));
    };
    // Posted, not sent: a sent message would hold this step inside MessageBox, and the steps that
    // answer the box could not follow.
    desk.Then([&] { PostMessage(probe.dialog, WM_COMMAND, 500, 0); })
        .Then([&] {
            ASSERT_EQ(OpenMessageBoxCount(), 1);
            MessageBoxSeen box = OpenMessageBox();
            EXPECT_EQ(box.caption, "Outer");
            EXPECT_EQ(box.owner, probe.dialog);
            EXPECT_EQ(box.style, (UINT)(MB_OKCANCEL | MB_ICONINFORMATION));
            // Disabling the dialog stops its keyboard and mouse input but not posted messages, so
            // command 501 still arrives.
            EXPECT_FALSE(IsWindowEnabled(probe.dialog));
            EXPECT_EQ(GetActiveWindow(), box.hwnd);
            // The dialog still gets its messages while the box runs.
            PostMessage(probe.dialog, WM_COMMAND, 501, 0);
        })
        .Then([&] {
            ASSERT_EQ(OpenMessageBoxCount(), 2);
            EXPECT_EQ(OpenMessageBox().caption, ""); // an empty title stays empty
            // MB_SYSTEMMODAL: above every window of the program.
            EXPECT_TRUE(GetWindowLong(OpenMessageBox().hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
            EXPECT_EQ(TextOf(OpenMessageBox().hwnd), "");
            desk.Key(VK_ESCAPE); // an OK-only box: Esc is OK
        })
        .Then([&] {
            ASSERT_EQ(OpenMessageBoxCount(), 1);
            desk.Key(VK_ESCAPE); // OK and Cancel: Esc is Cancel
        })
        .Then([&] {
            EXPECT_EQ(OpenMessageBoxCount(), 0);
            EXPECT_TRUE(IsWindowEnabled(probe.dialog));
            EXPECT_EQ(GetActiveWindow(), probe.dialog);
            // Opens the outer box again, this time to see Enter choose its default button, OK.
            PostMessage(probe.dialog, WM_COMMAND, 500, 0);
        })
        .Then([&] { desk.Key(VK_RETURN); })
        .Then([&] {
            EXPECT_TRUE(AnswerMessageBox(IDOK) == false); // none open any more
            EndDialog(probe.dialog, 0);
        });
    desk.Run(RunDialogEntry);
    // Inner by Esc, first outer by Esc, second outer by Enter.
    std::vector<int> want = {IDOK, IDCANCEL, IDOK};
    EXPECT_EQ(answers, want);
    ASSERT_EQ(MessageBoxesShown().size(), 3u);
    // This list follows the order of opening, so the inner box is second here although its answer
    // came first.
    EXPECT_EQ(MessageBoxesShown()[1].text, "Inner");
}

// Nothing asks for boxes to stay open here, so each call returns at once without a step to answer
// it. The box is still logged with its text and owner, and the owner ends up enabled.
TEST(Dialog, MessageBoxWithoutAnswererTakesItsDefaultButton) {
    Desktop desk;
    HWND owner = MakeOwner();
    EXPECT_EQ(MessageBox(owner, "Low Memory ???", "Zelbrim", MB_SYSTEMMODAL), IDOK);
    EXPECT_EQ(MessageBox(owner, "x", "y", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(MessageBoxesShown().size(), 2u);
    EXPECT_EQ(MessageBoxesShown()[0].text, "Low Memory ???");
    EXPECT_EQ(MessageBoxesShown()[0].owner, owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

namespace {

// Plays one script of keys and clicks under the given minor version of Windows 3 and compares the
// combo's notices. The callers pass 10 and 0; the version decides whether closing the list sends
// CBN_CLOSEUP.
void ComboSequence(BYTE minor, std::vector<Seen> wantKeys, std::vector<Seen> wantMouse) {
    DesktopOptions o;
    o.windowsMinor = minor;
    Desktop desk(o);
    Probe probe;
    g_probe = &probe;
    probe.name = "GALLERY";
    HWND combo = 0;
    std::vector<Seen> fromCombo;
    // Collected here because ProbeProc keeps only BN_CLICKED codes in commands, which would lose
    // the combo's notices.
    probe.onCommand = [&](HWND, WORD id, WORD code) {
        if (id == IDC_COMBO)
            fromCombo.push_back({id, code});
    };
    desk.Then([&] {
            combo = Item(IDC_COMBO);
            for (const char* s : {"one", "two", "three", "four"})
                SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendMessage(combo, CB_SETCURSEL, 0, 0);
            SetFocus(combo);
            // Forgets anything sent while filling and focusing, so that wantKeys begins with the
            // opening.
            fromCombo.clear();
            desk.Key(VK_DOWN, Mods{.alt = true}); // open
        })
        .Then([&] {
            EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
            desk.Key(VK_DOWN); // select in the open list
        })
        .Then([&] {
            EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
            // Emptied so that the loop in the next step sees only what Esc causes: the open list
            // must use up the key before it becomes IDCANCEL.
            probe.commands.clear();
            desk.Key(VK_ESCAPE); // closes the list only
        })
        .Then([&] {
            EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
            for (const Seen& s : probe.commands)
                EXPECT_NE(s.id, IDCANCEL);
            desk.Key(VK_DOWN); // closed: arrows still select
            desk.Key(VK_F4);   // open
        })
        .Then([&] {
            // Started at 0, went to 1 in the open list, kept 1 through Esc and moved to 2 by the
            // arrow while closed.
            EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
            desk.Key(VK_RETURN); // close
        })
        .Then([&] {
            EXPECT_EQ(fromCombo, wantKeys);
            fromCombo.clear();
            // By the mouse: a click opens, a click on a line chooses it and closes.
            RECT r;
            GetWindowRect(combo, &r);
            desk.Click(r.right - 4, (r.top + r.bottom) / 2);
        })
        .Then([&] {
            EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
            RECT r;
            GetWindowRect(combo, &r);
            int h = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
            // The list starts just below the box, with one pixel for its border. Three and a half
            // line heights further is the middle of index 3: with h = 16 that is 1 + 48 + 8 = 57
            // pixels under the box. This needs the list to show its first line at the top.
            desk.Click(r.left + 10, r.bottom + 1 + h * 3 + h / 2); // "four"
        })
        .Then([&] {
            EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
            EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
            EXPECT_EQ(fromCombo, wantMouse);
            // CB_SHOWDROPDOWN opens and closes with the same notices.
            fromCombo.clear();
            SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
            SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
            std::vector<Seen> want = {{IDC_COMBO, CBN_DROPDOWN}};
            // Minor version 10 and up report the closing; below that only the opening is seen.
            if (minor >= 10)
                want.push_back({IDC_COMBO, CBN_CLOSEUP});
            EXPECT_EQ(fromCombo, want);
            EndDialog(probe.dialog, 0);
        });
    desk.Run(RunDialogEntry);
}

} // namespace

TEST(ComboBox, OpenSelectCloseOnWindows31) {
    Seen drop{IDC_COMBO, CBN_DROPDOWN}, sel{IDC_COMBO, CBN_SELCHANGE},
        close{IDC_COMBO, CBN_CLOSEUP};
    // One notice for each key: Alt+Down drops, Down selects, Esc closes, Down selects, F4 drops,
    // Enter closes. By the mouse, the selection is reported before the closing.
    ComboSequence(10, {drop, sel, close, sel, drop, close}, {drop, sel, close});
}

TEST(ComboBox, OpenSelectCloseOnWindows30HasNoCloseUp) {
    Seen drop{IDC_COMBO, CBN_DROPDOWN}, sel{IDC_COMBO, CBN_SELCHANGE};
    // The same script; Esc, Enter and the closing click leave no notice of their own.
    ComboSequence(0, {drop, sel, sel, drop}, {drop, sel});
}

TEST(ComboBox, MessagesAndTheirResults) {
    Desktop desk;
    Probe probe;
    g_probe = &probe;
    probe.name = "GALLERY";
    desk.Then([&] {
        HWND c = Item(IDC_COMBO);
        char buf[32];
        auto S = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
        EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, S("b")), 0);
        EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, S("c")), 1);
        EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 0, S("a")), 0);
        // Index 9 lies past the end of three strings and is refused; the list stays a, b, c.
        EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 9, S("x")), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
        EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buf)), 1);
        EXPECT_STREQ(buf, "c");
        EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(buf)), CB_ERR);
        // Returns the number of strings left. The selection stays on "c", whose index drops from 2
        // to 1.
        EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 4, 0), CB_ERR);
        // -1 removes the selection. CB_ERR is the normal answer here, not a sign of failure.
        EXPECT_EQ(SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
        EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
        EndDialog(probe.dialog, 0);
    });
    desk.Run(RunDialogEntry);
}

TEST(Menu, LoadCheckAndQuery) {
    Desktop desk;
    HMENU m = LoadMenu(desk.Instance(), "GalleryMenu");
    ASSERT_NE(m, 0);
    EXPECT_EQ(LoadMenu(desk.Instance(), "NoSuchMenu"), 0);
    EXPECT_EQ(GetMenuItemCount(m), 3);
    HMENU file = GetSubMenu(m, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 1), IDM_OPEN);
    // A pop-up has no command id of its own, hence -1; position 2 of the bar is a plain command.
    EXPECT_EQ(GetMenuItemID(m, 0), (UINT)-1); // a pop-up
    EXPECT_EQ(GetMenuItemID(m, 2), IDM_TOP);
    char buf[64];
    // The raw text is counted, with the ampersand, the tab and the shortcut: 13 + 1 + 5 = 19.
    EXPECT_EQ(GetMenuString(m, IDM_CHECKED, buf, sizeof buf, MF_BYCOMMAND), 19);
    EXPECT_STREQ(buf, "&Checked item\tAlt+C");
    // CheckMenuItem by command through the pop-ups: the previous state, -1 when missing.
    EXPECT_EQ(CheckMenuItem(m, IDM_CHECKED, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // Repeated on purpose: the old state it returns proves that the call before took effect.
    EXPECT_EQ(CheckMenuItem(m, IDM_CHECKED, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(file, IDM_OPEN, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    // The state combines several flags, so only the one in question is masked out and compared.
    EXPECT_EQ(GetMenuState(m, IDM_OPEN, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 999, MF_BYCOMMAND | MF_CHECKED), -1);
    EXPECT_EQ(GetMenuState(m, IDM_GRAYED, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_TRUE(AppendMenu(file, MF_STRING, 300, "&New"));
    EXPECT_EQ(GetMenuItemCount(file), 5);
    // Added to the pop-up but deleted through the bar: a search by command goes down into the
    // pop-ups.
    EXPECT_TRUE(DeleteMenu(m, 300, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST(Menu, DialogMenuBarByKeysAndMouse) {
    Desktop desk;
    Probe probe;
    g_probe = &probe;
    probe.name = "GALLERY";
    HMENU bar = 0;
    desk.Then([&] {
            bar = GetMenu(probe.dialog);
            ASSERT_NE(bar, 0);
            desk.Key('F', Mods{.alt = true}); // opens "&File"
        })
        .Then([&] {
            ASSERT_EQ(probe.popups.size(), 1u);
            EXPECT_EQ(probe.popups[0], GetSubMenu(bar, 0));
            // The first Down lands on position 0, the second on "&Open..." at position 1.
            desk.Key(VK_DOWN);
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN); // "&Open..."
        })
        .Then([&] {
            desk.Key('T', Mods{.alt = true}); // a command on the bar itself
        })
        .Then([&] {
            // F10 selects the bar; Right moves to "&Help"; Enter opens it; Esc closes the
            // pop-up, a second Esc leaves the menu.
            desk.Key(VK_F10);
            desk.Key(VK_RIGHT);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            // Only "&File" and "&Help" have opened so far; Alt+T ran a command without a pop-up.
            EXPECT_EQ(probe.popups.size(), 2u);
            desk.Key(VK_ESCAPE);
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            // A greyed item cannot be chosen; a letter that is no item beeps.
            desk.Key('F', Mods{.alt = true});
            // Neither letter may close the menu, since the two Esc keys after them are meant for
            // the pop-up and then the bar.
            desk.Key('G');
            desk.Key('Q');
            desk.Key(VK_ESCAPE);
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_GE(desk.Beeps().size(), 1u);
            // The mouse: the "&Help" title, then "&About".
            POINT origin{0, 0};
            ClientToScreen(probe.dialog, &origin);
            // The bar sits directly above the client area, so half its height up from the client
            // origin is its middle.
            int barY = origin.y - GetSystemMetrics(SM_CYMENU) / 2;
            int avg = LOWORD(GetDialogBaseUnits());
            // "File" starts half an average character in; the middle of "Help" follows it.
            int helpX = origin.x + avg / 2 + (avg * 2 + 4 * avg) + avg;
            desk.Click(helpX, barY);
        })
        .Then([&] {
            // Alt+F, Help by keys, Alt+F again and now Help by the mouse make four.
            ASSERT_EQ(probe.popups.size(), 4u);
            EXPECT_EQ(probe.popups.back(), GetSubMenu(bar, 1));
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            std::vector<Seen> menus;
            // Keeps the menu commands and drops the controls' clicks, which relies on IDM_CHECKED
            // being no higher than the other menu ids expected here and above the control ids.
            for (const Seen& s : probe.commands)
                if (s.id >= IDM_CHECKED)
                    menus.push_back(s);
            std::vector<Seen> want = {{IDM_OPEN, 0}, {IDM_TOP, 0}, {IDM_ABOUT, 0}};
            // The greyed item tried with 'G' must be absent from this list.
            EXPECT_EQ(menus, want);
            // Alt+Space opens the system menu; its Close ends the dialog through IDCANCEL.
            probe.endOnOkCancel = true;
            // Switched on only now, so that an IDCANCEL from an earlier step could not end the
            // dialog before the system menu is tried.
            desk.Key(VK_SPACE, Mods{.alt = true});
        })
        .Then([&] { desk.Key('C'); });
    RunResult r = desk.Run(RunDialogEntry);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(probe.result, IDCANCEL);
}
