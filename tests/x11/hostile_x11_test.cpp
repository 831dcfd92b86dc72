// The real zelbrim against hostile clients of our own on the same display.
#include "x11/hostile_clients.h"
#include "x11/zelbrim_process.h"

using namespace x11test::app;

namespace {

// Whether some client owns the selection.
bool Owned(const std::string& selection) {
    // Each call uses a connection of its own, so it can be polled; a display that fails to open
    // counts as no owner.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False)) != None;
    XCloseDisplay(dpy);
    return owned;
}

} // namespace

TEST_F(ZelbrimX11, AnOwnerOfTheInstanceSelectionThatIsNoZelbrimDoesNotStopTheStart) {
    using x11test::Squat;
    struct Case {
        const char* name;
        Squat how;
    } cases[] = {
        {"a bare owner", Squat::Bare},
        {"an owner that names the class", Squat::NamesClass},
        {"an owner with a window of the class", Squat::WindowOfClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t squatter = x11test::ForkClient([&](Display* dpy) {
            return x11test::SquatInstance(dpy, "zelbrim", "ZelbrimFenwold", c.how);
        });
        pids_.push_back(squatter);
        ASSERT_TRUE(WaitUntil([] { return Owned("_ZELBRIM_INSTANCE_zelbrim"); }));
        std::string errors = home_ + "/errors";
        pid_t first = Start(errors);
        EXPECT_TRUE(WaitForPopupOf(first)) << "it deferred to the owner";
        EXPECT_NE(ReadFile(errors).find("not a running copy"), std::string::npos)
            << ReadFile(errors);
        // A copy started now defers to the one that runs.
        pid_t second = Start();
        EXPECT_EQ(WaitExit(second, 10s), 0);
        EXPECT_EQ(Terminate(first, 10s), 0);
        EndLastChild(); // the squatter
        ASSERT_TRUE(WaitUntil([&] { return PopupWindows().empty(); }));
        x11test::ClearClipboard();
    }
}

// A client that shows all that a running copy shows: the program defers to it, and says
// so on standard error, naming the window it took for the running copy, so that a user
// who sees no popup knows why.
TEST_F(ZelbrimX11, ACopyThatDefersToARunningOneSaysWhichWindowItFound) {
    int tell[2];
    ASSERT_EQ(pipe(tell), 0);
    pid_t poser = x11test::ForkClient([&](Display* dpy) {
        return x11test::SquatInstance(dpy, "zelbrim", "ZelbrimFenwold", x11test::Squat::PosesAsCopy,
                                      tell[1]);
    });
    pids_.push_back(poser);
    close(tell[1]);
    std::string told;
    for (char c = 0; told.find('\n') == std::string::npos;) {
        pollfd p{tell[0], POLLIN, 0};
        ASSERT_TRUE(poll(&p, 1, 20000) == 1 && read(tell[0], &c, 1) == 1) << "the poser is silent";
        told += c;
    }
    close(tell[0]);
    std::string window = x11test::Hex(std::stoul(told));
    std::string errors = home_ + "/errors";
    pid_t pid = Start(errors);
    EXPECT_EQ(WaitExit(pid, 20s), 0) << "it did not defer";
    EXPECT_NE(ReadFile(errors).find("another copy is running (window " + window), std::string::npos)
        << "standard error: " << ReadFile(errors);
}

namespace {

// Points all over a window, 4 pixels apart, in its own coordinates.
std::vector<std::pair<int, int>> AllOver(const std::string& window) {
    ScreenBox box = WindowBox(window);
    std::vector<std::pair<int, int>> points;
    for (int y = 2; y < box.height; y += 4)
        for (int x = 2; x < box.width; x += 4)
            points.push_back({x, y});
    return points;
}

// The windows shown with a title that matches.
std::vector<std::string> Shown(const std::string& pattern) {
    std::istringstream in(
        Shell("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null"));
    std::vector<std::string> ids;
    for (std::string id; in >> id;)
        ids.push_back(id);
    return ids;
}

std::string Named(const std::string& pattern) {
    std::vector<std::string> ids = Shown(pattern);
    return ids.size() == 1 ? ids[0] : "";
}

// The titles of the windows shown, for a test that fails to tell what it saw.
std::string Titles() {
    return Shell("xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null");
}

// The boxes of the conversions: the count's, and those that say why nothing changed.
std::vector<std::string> Boxes() {
    return Shown("^(Zelbrim|Clipboard)$");
}

} // namespace

// Keys and clicks that another client sends (XSendEvent, as `xdotool key --window` does)
// are not the user's, on any window: on the stack dialog, a message box and the append
// dialog they do nothing, while the user's own (XTEST) still work there.
TEST_F(ZelbrimX11, KeysAndClicksThatOtherClientsSendAreIgnoredOnEveryWindow) {
    fs::create_directories(home_ + "/data/zelvanes");
    std::ofstream(home_ + "/data/zelvanes/Zelbrim.dat", std::ios::binary)
        << StackFile({"newest", "older"});
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    auto send = [&](const std::string& window, const std::vector<std::string>& keys, int clicks) {
        x11test::SendInput(dpy, std::stoul(window), keys, AllOver(window), clicks);
    };
    const std::string clipboard = ClipboardText();
    const std::string stackDialog = "^Zelbrim - 11 bytes$";
    // A conversion asked for from outside shows a box once all that came before it is done.
    auto boxAfterAll = [&] {
        PostCommand(std::stoul(popup), 435);
        return WaitUntil([] { return Boxes().size() == 1; });
    };
    auto closeBox = [&](const std::string& box) { // as its close button does
        RequestClose(dpy, std::stoul(box));
        return WaitUntil([&] {
            std::vector<std::string> boxes = Boxes();
            return std::find(boxes.begin(), boxes.end(), box) == boxes.end();
        });
    };

    // The stack dialog: Down and Enter would copy the older item back, Alt+D, Delete or a
    // click on Del delete one, Alt+X end the program.
    PostCommand(std::stoul(popup), 417);
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = Named(stackDialog)).empty(); })) << Titles();
    send(dialog, {"Down", "Return", "alt+d", "Delete", "alt+x"}, 1);
    ASSERT_TRUE(boxAfterAll()) << Titles();
    EXPECT_EQ(WaitExit(pid, 0ms), -1) << "the program ended";
    EXPECT_EQ(Named(stackDialog), dialog) << "an item was deleted";
    EXPECT_EQ(ClipboardText(), clipboard) << "an item was copied back";
    ASSERT_TRUE(closeBox(Boxes().at(0)));

    // A message box the user opened (the character count): Enter, Esc and a click on its
    // button would answer it. A second box, asked for from outside, comes after them.
    Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
    Shell("xdotool key alt+c");
    ASSERT_TRUE(WaitUntil([] { return Boxes().size() == 1; })) << Titles();
    std::string box = Boxes().at(0);
    send(box, {"Return", "Escape", "space"}, 1);
    PostCommand(std::stoul(popup), 435);
    std::vector<std::string> boxes;
    ASSERT_TRUE(WaitUntil([&] {
        boxes = Boxes();
        return std::any_of(boxes.begin(), boxes.end(), [&](auto& b) { return b != box; });
    })) << Titles();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), box), boxes.end()) << "the box was answered";
    for (const std::string& b : boxes) {
        if (b != box) {
            ASSERT_TRUE(closeBox(b));
        }
    }
    ASSERT_TRUE(closeBox(box));

    // The append dialog, opened by the user: Enter would append to the first item.
    Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
    Shell("xdotool key alt+n");
    std::string append;
    ASSERT_TRUE(WaitUntil([&] {
        return !(append = Named("^Append selection to First item in stack$")).empty();
    })) << Titles();
    send(append, {"Return", "alt+a"}, 1);
    ASSERT_TRUE(boxAfterAll()) << Titles();
    EXPECT_EQ(Named(stackDialog), dialog) << "the first item was rewritten";
    EXPECT_EQ(ClipboardText().find('\n'), std::string::npos) << "an appended text was copied";
    ASSERT_TRUE(closeBox(Boxes().at(0)));

    // The user's own keys are taken: Esc closes the append dialog, Down and Enter copy the
    // older item back.
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == append; })) << ActiveWindow();
    Shell("xdotool key Escape");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
    Shell("xdotool key --delay 60 Down Return");
    EXPECT_EQ(ClipboardBecomes("older"), "older");
    EXPECT_EQ(Terminate(pid), 0);
    EXPECT_EQ(DataFile(), StackFile({"older", "newest"}));
}

// Two hundred readers ask for a 15 MB text at once: as many as the bound on transfers in
// progress allows get all of it, the others are refused at once (the property None) rather
// than left waiting for pieces that never come, and a refused reader that asks again gets
// the text.
TEST_F(ZelbrimX11, RequestsBeyondTheBoundOnTransfersInProgressAreRefusedAtOnce) {
    pid_t pid = Start();
    ASSERT_FALSE(WaitForPopup().empty());
    std::string big;
    while (big.size() < (15u << 20) - 64)
        big += "line " + std::to_string(big.size()) + " of a large text\n";
    Copy(big);
    ASSERT_TRUE(CopyTaken());
    EndLastChild(); // the program keeps the text on the clipboard
    size_t got = 0;
    ASSERT_TRUE(WaitUntil([&] { return (got = ClipboardText().size()) == big.size(); }, 60s))
        << "the clipboard gave " << got << " of " << big.size() << " bytes; it offers: "
        << Trim(Shell("xclip -selection clipboard -o -t TARGETS 2>&1 | head -5"));

    int tell[2];
    ASSERT_EQ(pipe(tell), 0);
    const int requests = 200, retries = 8, idleMs = 15000;
    pid_t readers = x11test::ForkClient([&](Display* dpy) {
        return x11test::ReadInParallel(dpy, requests, retries, idleMs, tell[1]);
    });
    pids_.push_back(readers);
    close(tell[1]);
    std::string report;
    auto lines = [&] { return std::count(report.begin(), report.end(), '\n'); };
    while (lines() < 2) {
        pollfd p{tell[0], POLLIN, 0};
        char buf[256];
        ssize_t n = 0;
        if (poll(&p, 1, 180000) != 1 || (n = read(tell[0], buf, sizeof buf)) <= 0)
            break;
        report.append(buf, static_cast<size_t>(n));
    }
    close(tell[0]);
    struct Round {
        size_t whole = 0, shortest = 0, refused = 0, hung = 0;
        double slowestRefusal = 0, ms = 0;
    } first, again;
    std::istringstream in(report);
    ASSERT_TRUE(in >> first.whole >> first.shortest >> first.refused >> first.slowestRefusal >>
                first.hung >> first.ms >> again.whole >> again.shortest >> again.refused >>
                again.slowestRefusal >> again.hung >> again.ms)
        << "readers reported: " << report;
    std::printf("%d readers of a %zu-byte text at once: %zu got all of it (%.1f s for the "
                "round), %zu were refused (the slowest refusal after %.0f ms), %zu got neither "
                "within %d s of the last progress; %d refused ones asking again: %zu got all "
                "of it, %zu refused, %zu neither (%.1f s)\n",
                requests, big.size(), first.whole, first.ms / 1000, first.refused,
                first.slowestRefusal, first.hung, idleMs / 1000, retries, again.whole,
                again.refused, again.hung, again.ms / 1000);
    EXPECT_EQ(first.hung, 0u) << "readers left waiting";
    EXPECT_EQ(first.whole + first.refused, size_t(requests));
    EXPECT_GE(first.whole, win16::display::x11::kIncrInAll);
    EXPECT_EQ(first.shortest, big.size());
    // Refused in the pass that reads the request, not after a time limit.
    EXPECT_LT(first.slowestRefusal, 5000.0);
    EXPECT_EQ(again.whole, size_t(retries)) << "a reader that asked again was not served";
    EXPECT_EQ(again.shortest, big.size());
    EXPECT_EQ(Terminate(pid), 0);
}

namespace {

// The resident memory of a process, in kB, from /proc.
long ResidentKb(pid_t pid) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

// A storm of 200,000 drag-and-drop messages of random kinds and contents costs the program
// at most a few MB while it lasts, which it gives back, and a drop after the storm is taken.
TEST_F(ZelbrimX11, AStormOfDragAndDropMessagesCostsLittleMemoryAndADropAfterItIsTaken) {
    // AddressSanitizer keeps freed memory aside (256 MB of it) to catch late uses, which
    // would count every buffer the storm passes through.
    asanOptions_ += ":quarantine_size_mb=0";
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy("before the storm"); // its loop runs
    ASSERT_TRUE(CopyTaken());
    long before = ResidentKb(pid);
    Window target = std::stoul(popup);
    pid_t storm = x11test::ForkClient([&](Display* dpy) {
        x11test::XdndStorm(dpy, target, 200000);
        return 0;
    });
    long peak = before;
    for (int status = 0; waitpid(storm, &status, WNOHANG) != storm; usleep(10000))
        peak = std::max(peak, ResidentKb(pid));
    Copy("behind the storm"); // its notice comes after every message of the storm
    bool drained = CopyTaken();
    peak = std::max(peak, ResidentKb(pid));
    long after = ResidentKb(pid);
    std::printf("resident memory: %ld kB before 200000 drag-and-drop messages, %ld kB at most "
                "during them, %ld kB after\n",
                before, peak, after);
    ASSERT_TRUE(drained) << "the copy behind the storm was not read";
    // Unbounded, the storm took some 40 MB for good; under AddressSanitizer its allocator
    // keeps up to 3 MB of what passed through, which a plain build gives back.
    EXPECT_LT(peak - before, 6144) << "kB more during the storm";
    EXPECT_LT(after - before, 4096) << "kB kept after it";

    // A drag whose source names its types in a list of its own is taken.
    std::string path = home_ + "/dropped.txt";
    std::ofstream(path) << "x";
    ScreenBox box = WindowBox(popup);
    pid_t source = x11test::ForkClient([&](Display* dpy) {
        return x11test::DragUris(dpy, target, box.x + box.width / 2, box.y + box.height / 2,
                                 "file://" + path + "\r\n", true);
    });
    EXPECT_EQ(x11test::WaitChild(source), 0) << "the drop was refused";
    EXPECT_EQ(ClipboardBecomes(path), path);
    EXPECT_EQ(Terminate(pid), 0);
}
