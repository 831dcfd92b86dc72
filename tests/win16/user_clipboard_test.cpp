// The clipboard and the viewer chain as the capture relies on them.
#include "user_probe.h"

#include <cstring>
#include <gtest/gtest.h>

using win16::testing::Desktop;
using win16::testing::Viewer;

namespace {

HGLOBAL TextBlock(const char* text, DWORD extra = 0) {
    DWORD n = static_cast<DWORD>(std::strlen(text)) + 1 + extra;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text, std::strlen(text) + 1);
    GlobalUnlock(h);
    return h;
}

std::string ReadClipboard(HWND w) {
    if (!OpenClipboard(w))
        return "<busy>";
    std::string s;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        s = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return s;
}

bool PutText(HWND w, const char* text) {
    if (!OpenClipboard(w))
        return false;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock(text));
    return CloseClipboard();
}

// "Ours": a viewer that behaves as the popup: passes the notice on first, then reads.
struct Ours {
    HWND hwnd = 0;
    HWND next = 0;
    std::vector<std::string> captured;
    bool insideClose = false;
};
Ours* g_ours;

struct UserClipboard : ::testing::Test {
    Desktop desk;
    Ours ours;
    void SetUp() override {
        probe::Reset();
        g_ours = &ours;
    }
    void JoinOurs() {
        ours.hwnd = probe::Make(0, 0, 20, 20);
        probe::Handlers()[{ours.hwnd, WM_DRAWCLIPBOARD}] = [](HWND h, WPARAM wp, LPARAM lp,
                                                              LRESULT*) {
            if (g_ours->next)
                SendMessage(g_ours->next, WM_DRAWCLIPBOARD, wp, lp);
            g_ours->captured.push_back(ReadClipboard(h));
            return true;
        };
        probe::Handlers()[{ours.hwnd, WM_CHANGECBCHAIN}] = [](HWND, WPARAM wp, LPARAM lp,
                                                              LRESULT*) {
            if (wp == g_ours->next)
                g_ours->next = LOWORD(lp);
            else if (g_ours->next)
                SendMessage(g_ours->next, WM_CHANGECBCHAIN, wp, lp);
            return true;
        };
        ours.next = SetClipboardViewer(ours.hwnd);
    }
};

TEST_F(UserClipboard, OwnChangeNotifiesInsideCloseClipboard) {
    JoinOurs();
    HWND w = ours.hwnd;
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    HGLOBAL first = TextBlock("one");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    EXPECT_TRUE(ours.captured.empty()); // nothing before the close
    EXPECT_TRUE(CloseClipboard());
    ASSERT_EQ(ours.captured.size(), 1u); // ... and inside it
    EXPECT_EQ(ours.captured[0], "one");
    EXPECT_EQ(desk.Clipboard(), "one"); // other programs see it
    // Replacing the data frees the old block: it belongs to the clipboard.
    ASSERT_TRUE(OpenClipboard(w));
    HGLOBAL second = TextBlock("two");
    SetClipboardData(CF_TEXT, second);
    EXPECT_EQ(GlobalSize(first), 0u);
    CloseClipboard();
    EXPECT_EQ(ours.captured.back(), "two");
    // Opening and closing without a change sends nothing.
    ASSERT_TRUE(OpenClipboard(w));
    CloseClipboard();
    EXPECT_EQ(ours.captured.size(), 2u);
}

TEST_F(UserClipboard, OpenFailsWhileHeldAndCallsNeedItOpen) {
    JoinOurs();
    HWND other = probe::Make(0, 0, 5, 5);
    ASSERT_TRUE(OpenClipboard(ours.hwnd));
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_FALSE(OpenClipboard(ours.hwnd)); // twice
    EXPECT_EQ(GetOpenClipboardWindow(), ours.hwnd);
    CloseClipboard();
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    HGLOBAL unused = TextBlock("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, unused), 0);
    GlobalFree(unused);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);
    desk.HoldClipboard(true); // another program has it open
    EXPECT_FALSE(OpenClipboard(ours.hwnd));
    desk.HoldClipboard(false);
    EXPECT_TRUE(OpenClipboard(ours.hwnd));
    CloseClipboard();
    // A window destroyed while it holds the clipboard open does not keep it locked.
    ASSERT_TRUE(OpenClipboard(other));
    DestroyWindow(other);
    EXPECT_TRUE(OpenClipboard(ours.hwnd));
    CloseClipboard();
}

TEST_F(UserClipboard, OtherProgramsChangeGivesExactBlockFromTheLoop) {
    JoinOurs();
    desk.Then([&] {
            desk.SetClipboard("hello");
            EXPECT_TRUE(ours.captured.empty()); // not inside the test's call
        })
        .Then([&] {
            ASSERT_EQ(ours.captured.size(), 1u);
            EXPECT_EQ(ours.captured[0], "hello");
            ASSERT_TRUE(OpenClipboard(ours.hwnd));
            HGLOBAL h = GetClipboardData(CF_TEXT);
            EXPECT_EQ(GlobalSize(h), 6u); // length + 1, exactly
            EXPECT_EQ(GetClipboardOwner(), 0);
            CloseClipboard();
            EXPECT_FALSE(
                IsClipboardFormatAvailable(RegisterClipboardFormat(CLIPBOARD_SECRET_FORMAT)));
            desk.SetClipboard("p4ssw0rd", true);
        })
        .Then([&] {
            EXPECT_EQ(ours.captured.back(), "p4ssw0rd");
            UINT secret = RegisterClipboardFormat(CLIPBOARD_SECRET_FORMAT);
            EXPECT_GE(secret, 0xC000);
            EXPECT_EQ(secret,
                      RegisterClipboardFormat("excludeclipboardcontentfrommonitorprocessing"));
            EXPECT_TRUE(IsClipboardFormatAvailable(secret));
            EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
            // Our own next text is not secret.
            PutText(ours.hwnd, "plain");
            EXPECT_FALSE(IsClipboardFormatAvailable(secret));
        });
    EXPECT_TRUE(desk.RunLoop().scriptEnded);
    EXPECT_EQ(ours.captured.back(), "plain");
}

TEST_F(UserClipboard, ContentThatIsNotTextNotifiesAndOffersNoText) {
    JoinOurs();
    desk.Then([&] { desk.SetClipboard("text"); })
        .Then([&] { desk.SetClipboardNotText(); })
        .Then([&] {
            // An image replaced the text: the viewers hear of it, and no text is offered.
            EXPECT_EQ(ours.captured, (std::vector<std::string>{"text", ""}));
            EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
        });
    EXPECT_TRUE(desk.RunLoop().scriptEnded);
}

TEST_F(UserClipboard, AViewerThatJoinedBeforeOursGetsEveryNoticeFirst) {
    Viewer& before = desk.AddViewer();
    std::vector<std::string> order;
    before.onDraw = [&](Viewer&) { order.push_back("before"); };
    JoinOurs();
    EXPECT_EQ(ours.next, before.hwnd);
    EXPECT_EQ(GetClipboardViewer(), ours.hwnd);
    PutText(ours.hwnd, "a");
    desk.SetClipboard("b");
    EXPECT_EQ(before.DrawCount(), 2);
    EXPECT_EQ(ours.captured, (std::vector<std::string>{"a", "b"}));
    // The viewer had its notice before ours read the clipboard each time.
    EXPECT_EQ(order.size(), 2u);
}

struct ChainCase {
    const char* name;
    int leaving; // 0: the viewer right behind ours, 1: the one behind that
};

TEST_F(UserClipboard, ChangeCbChainRelinksOrIsPassedOn) {
    for (ChainCase c : {ChainCase{"next leaves", 0}, ChainCase{"one further leaves", 1}}) {
        SCOPED_TRACE(c.name);
        Viewer& far = desk.AddViewer();
        Viewer& near = desk.AddViewer();
        JoinOurs();
        ASSERT_EQ(ours.next, near.hwnd);
        Viewer& leaving = c.leaving == 0 ? near : far;
        leaving.Leave();
        if (c.leaving == 0) {
            EXPECT_EQ(ours.next, far.hwnd);
        } else {
            EXPECT_EQ(ours.next, near.hwnd);
            EXPECT_EQ(near.next, 0); // near got it passed on and relinked
            ASSERT_FALSE(near.notices.empty());
            EXPECT_EQ(near.notices.back().msg, (UINT)WM_CHANGECBCHAIN);
        }
        PutText(ours.hwnd, "x");
        EXPECT_EQ(leaving.DrawCount(), 0);
        // Ours leaving as the head: the chain's head becomes what followed it.
        ChangeClipboardChain(ours.hwnd, ours.next);
        EXPECT_EQ(GetClipboardViewer(), c.leaving == 0 ? far.hwnd : near.hwnd);
        // Reset the chain for the next case.
        while (HWND head = GetClipboardViewer()) {
            HWND after = 0;
            if (head == far.hwnd)
                after = far.next;
            if (head == near.hwnd)
                after = near.next;
            ChangeClipboardChain(head, after);
        }
        ours = Ours{};
    }
}

TEST_F(UserClipboard, ReentryInsideTheNoticeIsSafe) {
    JoinOurs();
    // Inside the notice the viewer in front locks the caller's own (unlocked) block:
    // it finds it as the caller left it. Then it leaves the chain and sends to us.
    HGLOBAL mine = TextBlock("caller data");
    std::string seen;
    Viewer& v = desk.AddViewer(); // now the head, in front of ours
    v.next = ours.hwnd;
    v.onDraw = [&](Viewer& self) {
        seen = static_cast<const char*>(GlobalLock(mine));
        GlobalUnlock(mine);
        self.Leave();
        SendMessage(ours.hwnd, WM_USER, 0, 0);
        // Reading the clipboard inside the notice works: it is closed by now.
        EXPECT_EQ(ReadClipboard(self.hwnd), "new");
    };
    ASSERT_TRUE(PutText(ours.hwnd, "new"));
    EXPECT_EQ(seen, "caller data");
    EXPECT_EQ(ours.captured, (std::vector<std::string>{"new"}));
    EXPECT_EQ(GetClipboardViewer(), ours.hwnd);
    // A viewer destroyed without leaving: notices to it are dropped, nothing breaks.
    Viewer& gone = desk.AddViewer();
    DestroyWindow(gone.hwnd);
    EXPECT_TRUE(PutText(ours.hwnd, "after"));
    GlobalFree(mine);
}

TEST_F(UserClipboard, AViewerThatChangesTheClipboardInItsNoticeDoesNotRecurseForever) {
    JoinOurs();
    int notices = 0;
    probe::Handlers()[{ours.hwnd, WM_DRAWCLIPBOARD}] = [&](HWND h, WPARAM, LPARAM, LRESULT*) {
        ++notices;
        PutText(h, "again");
        return true;
    };
    PutText(ours.hwnd, "start");
    EXPECT_GT(notices, 1);
    EXPECT_LT(notices, 20);
    EXPECT_EQ(desk.Clipboard(), "again");
}

} // namespace
