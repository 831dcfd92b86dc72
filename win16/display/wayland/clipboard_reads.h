// What the data control clipboard decides without a compositor: which of an offer's types
// to read and how to decode it, what we serve in each type, and when each selection change
// is reported: in the order the changes came, a slow owner costing only its own change.
#pragma once

#include "display/bridge.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::display::wayland {

// A password manager's mark on secret content, and the most of it we read.
constexpr std::string_view kPasswordHintMime = "x-kde-passwordManagerHint";
constexpr size_t kPasswordHintCap = 64;
// Reads in flight at once, as many as X11 has.
constexpr size_t kMaxReads = 16;

// The text type to read among an offer's types, the best first; empty when none is text.
std::string ChooseTextMime(const std::vector<std::string>& mimes);

// The bytes an owner sent in `mime` as UTF-8, up to the first NUL.
std::string SelectionBytesToUtf8(std::string_view mime, std::string_view bytes);

// Whether the hint's content marks the text secret.
bool HintMarksSecret(std::string_view hint);

// The types our own content is offered in, and the form each is served in.
extern const std::vector<std::string> kServedMimes;
enum class ServedForm { None, Utf8, Latin1 };
ServedForm FormToServe(std::string_view mime, bool latin1Exact);

struct SelectionResult {
    bool hasText = false;
    bool secret = false;
    std::string utf8;
};

// The changes of the selection from the oldest not yet reported on. Reads may end in
// any order; each change is handed out only once every earlier one has been.
class ChangeQueue {
  public:
    using Id = uint64_t;

    // A change whose content is being read.
    Id StartRead(DWORD now);
    // Before a read starts: when kMaxReads are in flight, the oldest gives up its change,
    // never the newest owner; its id.
    std::optional<Id> MakeRoomForRead(DWORD now);
    // A change whose outcome is known at once (no text type).
    Id AddDone(SelectionResult result, DWORD now);
    // The selection was cleared.
    Id AddCleared();
    // Our own selection: nothing to report, but it is the newest change.
    Id AddOwn() { return ++lastId_; }
    Id LastId() const { return lastId_; }

    void Progress(Id id, DWORD now);
    void Finish(Id id, SelectionResult result, DWORD now);

    // Gives up the reads that made no progress for kClipboardTimeoutMs, have not
    // finished within kFetchOverallMs, or keep a later change's content waiting for
    // kOvertakenMs: their changes are reported without text. Returns their ids.
    std::vector<Id> GiveUpDue(DWORD now);
    std::optional<DWORD> NextDeadline(DWORD now) const;

    struct Ready {
        Id id = 0;
        bool cleared = false;
        SelectionResult result;
    };
    // The oldest change, once its outcome is known.
    std::optional<Ready> PopReady();

    // Forgets every change not yet reported (our own content replaced them); returns
    // the ids of the reads among them.
    std::vector<Id> DropAll();

  private:
    struct Change {
        Id id = 0;
        bool cleared = false;
        bool done = false;
        bool givenUp = false;
        SelectionResult result;
        DWORD progressDeadline = 0;
        DWORD overallDeadline = 0;
        DWORD doneAt = 0;
    };
    std::deque<Change> changes_;
    Id lastId_ = 0;
    Change* Find(Id id);
    static void GiveUp(Change& c, DWORD now);
    // When a later change's outcome became known first, if one has.
    std::optional<DWORD> OvertakenSince(const Change& c, DWORD now) const;
};

} // namespace win16::display::wayland
