// The compositor's keyboard enters and leaves, read as the program's focus: passes between
// our windows are no loss, a click elsewhere on sway (a leave and an unasked enter again at
// once) gives the keyboard up but the pointer moving off ours does not, a request of ours is
// waited for, also through another of ours on its way.
#include "display/wayland/keyboard_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win16::display::wayland::KeyboardFocus;
using Kind = KeyboardFocus::Outcome::Kind;

constexpr win16::display::SurfaceId kPopup = 1, kDialog = 2, kMenu = 3;

// One step: "enter N", "leave N" (0 for a surface gone already), "ask [N]", "give up", "gone"
// (the device), "destroy N" (the surface), "pointer left" (one of ours), "wait MS", "due" (a
// pending outcome is due) or "settle"; the settles and dues say what they found.
struct Step {
    std::string what;
    win16::display::SurfaceId surface = 0;
};

std::string Describe(const KeyboardFocus::Outcome& o) {
    switch (o.kind) {
    case Kind::Nothing:
        return "nothing";
    case Kind::Gained:
        return "gained " + std::to_string(o.surface) + (o.fromOutside ? " from outside" : "");
    case Kind::Lost:
        return "lost";
    case Kind::WentElsewhere:
        return o.lost ? "went elsewhere, lost" : "went elsewhere";
    case Kind::Pending:
        return "pending";
    }
    return "?";
}

std::vector<std::string> Play(const std::vector<Step>& steps) {
    KeyboardFocus f;
    DWORD now = 1000;
    std::vector<std::string> said;
    for (const Step& s : steps) {
        if (s.what == "enter") {
            f.Enter(s.surface, now);
        } else if (s.what == "leave") {
            f.Leave(s.surface, now);
        } else if (s.what == "ask") {
            f.Asked(now, s.surface);
        } else if (s.what == "give up") {
            f.GaveUp();
        } else if (s.what == "gone") {
            f.DeviceGone();
        } else if (s.what == "destroy") {
            f.Forget(s.surface);
        } else if (s.what == "pointer left") {
            f.PointerLeft(now);
        } else if (s.what == "wait") {
            now += s.surface;
        } else if (s.what == "due") {
            said.push_back(Describe(f.Due(now, [](auto id) { return id == kMenu; })));
        } else {
            said.push_back(Describe(f.Settle(now, [](auto id) { return id == kMenu; })));
        }
    }
    return said;
}

TEST(WaylandKeyboardFocus, EntersAndLeavesBecomeTheProgramsFocus) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> want;
    } cases[] = {
        {"the first enter comes from another program's window",
         {{"ask"}, {"enter", kPopup}, {"settle"}},
         {"gained 1 from outside"}},
        {"a pass between our windows in one dispatch is no loss",
         {{"enter", kPopup}, {"settle"}, {"leave", kPopup}, {"enter", kDialog}, {"settle"}},
         {"gained 1 from outside", "gained 2"}},
        {"a pass we asked for that comes in two reads is no loss either",
         {{"enter", kPopup},
          {"settle"},
          {"ask"},
          {"leave", kPopup},
          {"settle"},
          {"wait", 5},
          {"enter", kDialog},
          {"settle"}},
         {"gained 1 from outside", "pending", "gained 2"}},
        {"a pass we asked for that never arrives is a loss at its deadline",
         {{"enter", kPopup},
          {"settle"},
          {"ask"},
          {"leave", kPopup},
          {"settle"},
          {"wait", KeyboardFocus::kAskedMs},
          {"due"}},
         {"gained 1 from outside", "pending", "lost"}},
        {"KWin hands a keyboard asked for back through another of ours: no news on the way",
         {{"enter", kDialog},
          {"settle"},
          {"ask", kDialog},
          {"leave", 0},
          {"settle"},
          {"enter", kPopup},
          {"settle"},
          {"leave", kPopup},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "pending", "pending", "nothing"}},
        {"where it stops instead is told at the deadline",
         {{"enter", kDialog},
          {"settle"},
          {"ask", kDialog},
          {"leave", kDialog},
          {"enter", kPopup},
          {"settle"},
          {"wait", KeyboardFocus::kAskedMs},
          {"due"}},
         {"gained 2 from outside", "pending", "gained 1"}},
        {"sway's leave and enter again on a click elsewhere: the user went there",
         {{"enter", kDialog}, {"settle"}, {"leave", kDialog}, {"enter", kDialog}, {"settle"}},
         {"gained 2 from outside", "went elsewhere, lost"}},
        {"the same, its two halves in two reads",
         {{"enter", kDialog},
          {"settle"},
          {"leave", kDialog},
          {"settle"},
          {"wait", 1},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "lost", "went elsewhere"}},
        {"the pointer leaving ours for the window behind makes that pair too: the keyboard stays",
         {{"enter", kPopup},
          {"settle"},
          {"leave", kPopup},
          {"enter", kPopup},
          {"pointer left"},
          {"settle"}},
         {"gained 1 from outside", "nothing"}},
        {"a move off ours and a click elsewhere at once: two pairs, one of them a click",
         {{"enter", kDialog},
          {"settle"},
          {"leave", kDialog},
          {"enter", kDialog},
          {"pointer left"},
          {"leave", kDialog},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "went elsewhere, lost"}},
        {"a click elsewhere a while after the pointer left ours",
         {{"enter", kDialog},
          {"settle"},
          {"pointer left"},
          {"wait", KeyboardFocus::kBackMs},
          {"leave", kDialog},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "went elsewhere, lost"}},
        {"an enter again long after the leave is the user coming back",
         {{"enter", kDialog},
          {"settle"},
          {"leave", kDialog},
          {"settle"},
          {"wait", KeyboardFocus::kBackMs},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "lost", "gained 2 from outside"}},
        {"a leave and enter again that we asked for is no click elsewhere",
         {{"enter", kDialog},
          {"settle"},
          {"ask"},
          {"leave", kDialog},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "nothing"}},
        {"the leave our give-up brings and a click back at once on KWin: the user came back",
         {{"enter", kDialog},
          {"settle"},
          {"give up"},
          {"leave", 0},
          {"settle"},
          {"wait", 5},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "lost", "gained 2 from outside"}},
        {"a click elsewhere after we had the keyboard back from a give-up is one still",
         {{"enter", kDialog},
          {"settle"},
          {"give up"},
          {"leave", 0},
          {"settle"},
          {"wait", KeyboardFocus::kBackMs},
          {"ask"},
          {"enter", kDialog},
          {"settle"},
          {"wait", KeyboardFocus::kAskedMs},
          {"leave", kDialog},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "lost", "gained 2 from outside", "went elsewhere, lost"}},
        {"a leave naming a surface already gone is the leave of the one that had it",
         {{"enter", kDialog}, {"settle"}, {"leave", 0}, {"enter", kDialog}, {"settle"}},
         {"gained 2 from outside", "went elsewhere, lost"}},
        {"a menu holds the keyboard for its owner's window",
         {{"enter", kDialog},
          {"settle"},
          {"leave", kDialog},
          {"enter", kMenu},
          {"settle"},
          {"leave", kMenu},
          {"enter", kDialog},
          {"settle"}},
         {"gained 2 from outside", "nothing", "nothing"}},
        {"a menu with the keyboard ends, leaving it nowhere, and its owner asks it back: no loss",
         {{"enter", kDialog},
          {"settle"},
          {"leave", kDialog},
          {"enter", kMenu},
          {"settle"},
          {"ask", kDialog},
          {"destroy", kMenu},
          {"leave", 0},
          {"settle"},
          {"wait", 3},
          {"enter", kDialog},
          {"settle"},
          {"due"}},
         {"gained 2 from outside", "nothing", "pending", "nothing", "nothing"}},
        {"a message box closed, its dialog activated, then the keyboard given away: a loss",
         {{"enter", kDialog},
          {"settle"},
          {"ask"},
          {"leave", kDialog},
          {"enter", kPopup},
          {"settle"},
          {"destroy", kPopup},
          {"ask"},
          {"leave", 0},
          {"enter", kDialog},
          {"leave", kDialog},
          {"settle"}},
         {"gained 2 from outside", "gained 1", "lost"}},
        {"a keyboard device made for each key (wtype) is no news of the focus",
         {{"enter", kPopup}, {"settle"}, {"gone"}, {"enter", kPopup}, {"settle"}},
         {"gained 1 from outside", "nothing"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Play(c.steps), c.want) << c.name;
    }
}

} // namespace
