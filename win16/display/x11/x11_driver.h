// The X11 driver's state, shared by its files: connection and loop (connection.cpp), what
// other clients may put in our event queue (event_filter.cpp), windows and EWMH
// (surfaces.cpp), input (input.cpp), the CLIPBOARD bridge (clipboard.cpp), XDND drops
// (xdnd.cpp), other programs and copies (foreign.cpp), the startup notification
// (startup_notification.cpp), the monitors (monitors.cpp).
#pragma once

#include "display/bridge.h"
#include "display/driver.h"
#include "display/x11/x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::display::x11 {

// Our own ClientMessage type: data.l = {message, wParam, lParam, kProtocolMagic, the
// window that sent the launch this WM_COMMAND comes with or 0}.
constexpr long kProtocolMagic = 0x5a4c4252; // "ZLBR"
constexpr UINT kWmCommand = 0x0111;

// Fetches of the CLIPBOARD in flight at once, each with its own properties.
constexpr int kFetchSlots = 16;

// Serving our content: transfers in pieces in progress, per requestor window and in all
// (beyond that a request is refused), how long one waits for its reader to take the next
// piece, and the pairs of one MULTIPLE request.
constexpr size_t kIncrPerRequestor = 4;
constexpr size_t kIncrInAll = 32;
constexpr DWORD kIncrOutTimeoutMs = kClipboardTimeoutMs * 5;
constexpr size_t kMultiplePairs = 32;

// Startup notification. A launch id is bounded and printable, without blanks, quotes or
// backslashes, so that it goes into a message unquoted; anything else is no launch.
constexpr size_t kLaunchIdMax = 255;
bool ValidLaunchId(std::string_view id);
// The X server time of the user's action that began the launch, when the id ends in
// "_TIME" and a time, as launchers write it; 0 when it does not.
Time LaunchTime(std::string_view id);

// X messages (texts sent in pieces of 20 bytes, the startup notification's way) being
// received, one text per sending window, bounded in length and in senders.
class XMessageReader {
  public:
    // Takes one piece; returns the text when the piece ends it.
    std::optional<std::string> Add(Window from, bool begin, const char (&bytes)[20]);

  private:
    struct Partial {
        Window from;
        std::string text;
    };
    std::deque<Partial> partial_;
};

struct Atoms;

// What a ClientMessage to one of our windows asks; Ignored for anything we do not take.
struct ClientRequest {
    enum Kind { Ignored, Close, TakeFocus, DragEnter, DragPosition, DragLeave, DragDrop, Command };
    Kind kind = Ignored;
    Time time = 0;         // TakeFocus, DragDrop
    Window source = 0;     // the drag source, in every XDND step
    long version = 0;      // DragEnter: the source's XDND version
    bool typeList = false; // DragEnter: the types are in the source's XdndTypeList
    Atom types[3] = {};    // DragEnter: otherwise the first three types
    int x = 0, y = 0;      // DragPosition: the pointer, in root coordinates
    UINT msg = 0;          // Command: WM_COMMAND with its parameters
    WPARAM wParam = 0;
    DWORD lParam = 0;
    Window launchFrom = 0; // Command: the window that sent the launch it comes with
};
ClientRequest DecodeClientMessage(const XClientMessageEvent& cm, const Atoms& atoms);

struct Atoms {
    Atom clipboard, targets, timestamp, multiple, atomPair, integer, atom, utf8, string, text,
        textPlain, textPlainUtf8, incr, passwordHint;
    Atom wmProtocols, wmDelete, wmTakeFocus, wmState, netWmName, netWmWindowType, typeNormal,
        typeDialog, typePopupMenu, netWmState, stateAbove, stateBelow, stateHidden, netActiveWindow,
        netSupportingWmCheck, netWmPid, motifHints;
    Atom stateSkipTaskbar, stateSkipPager, netWmDesktop, netCurrentDesktop;
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished,
        xdndSelection, xdndTypeList, xdndActionCopy, uriList, dropProperty;
    Atom message, instance, instanceClass, ownMark, grabMark;
    // Startup notification, and the launch a second copy hands to the running one.
    Atom startupInfoBegin, startupInfo, startupId, launchBegin, launch;
    // Per fetch slot: TARGETS, text, hint and the two markers around a round of requests.
    Atom slotTargets[kFetchSlots], slotData[kFetchSlots], slotHint[kFetchSlots],
        slotMark0[kFetchSlots], slotMark1[kFetchSlots];
};

struct Surf {
    SurfaceId id = 0;
    Window win = 0;
    SurfaceParams params;
    ScreenRect rect;              // as we last know it
    std::deque<ScreenRect> asked; // our own moves, still to come back
    bool wantVisible = false;     // what the program asked
    bool mapped = false;          // what the server says
    bool reportedHidden = false;  // told the sink that another program hid it
    bool taken = false;           // a window manager manages it (WM_STATE is set)
    // A map request not yet answered: when to ask again, and how often we did.
    std::optional<DWORD> mapRetryAt;
    int mapRetries = 0;
    bool everyDesktop = false; // on every workspace
    bool grab = false;
    bool acceptFiles = false;
    XIC xic = nullptr;
    std::optional<ScreenRect> exposed;
    XShmSegmentInfo shm{};
    XImage* shmImage = nullptr;
};

// One owner change of CLIPBOARD that we read.
struct Fetch {
    uint64_t seq = 0;
    Window owner = 0;
    Time requestTime = 0;
    int slot = -1;
    int round = 0;
    // Where the round's two markers came among our events, which is the order in which
    // the server handled them and every owner change.
    bool haveMark0 = false, haveMark1 = false;
    uint64_t mark0 = 0, mark1 = 0;
    uint64_t lastAnswer = 0; // where the round's latest answer came, the same way
    // The next owner changed before our requests were all handled, or before the owner
    // answered them: the answer may be the next owner's text, or the newer text of an owner
    // that answers with what it holds when it reads a request. Decided by comparing with
    // that change's own text (its seq).
    uint64_t checkAgainst = 0;
    // Requests of the round still unanswered: targets, data, hint.
    bool waitTargets = false, waitData = false, waitHint = false;
    bool targetsKnown = false;
    std::vector<Atom> targets;
    Atom dataTarget = 0;
    Atom dataType = 0; // the type the owner gave its text, which tells how to decode it
    bool dataIncr = false, hintIncr = false;
    bool dataOk = false;
    std::string data, hint;
    bool done = false, unreliable = false, superseded = false, ownerGone = false, givenUp = false;
    Time goneAt = 0; // server time of the owner's going
    bool hasText = false;
    bool tooBig = false;
    DWORD deadline = 0; // of the next sign of progress
    DWORD overall = 0;  // of the whole fetch
    DWORD doneAt = 0;
};

// Our content being sent in pieces to a requestor, from the one copy that every
// transfer of the same content in the same form shares.
struct IncrOut {
    Window requestor = 0;
    Atom property = 0, type = 0;
    std::shared_ptr<const std::string> data;
    size_t offset = 0;
    DWORD deadline = 0;
};

struct Drag {
    bool active = false;
    Window source = 0;
    Window target = 0;
    SurfaceId surface = 0;
    bool offersUris = false;
    // The types are in the source's list, read when a position first needs them: a round
    // trip for each message that starts a drag would read a flood of them in at once.
    bool typesUnread = false;
    bool accepted = false;
    int x = 0, y = 0;
    bool dropping = false;
    DWORD deadline = 0;
};

class X11Driver final : public Driver {
  public:
    X11Driver(Display* dpy, const std::string& launchId = {});
    ~X11Driver() override;

    void SetSink(EventSink* sink) override { sink_ = sink; }
    int ScreenWidth() override { return screenW_; }
    int ScreenHeight() override { return screenH_; }
    int Dpi() override { return dpi_; }
    std::vector<ScreenRect> Monitors() override;

    SurfaceId CreateSurface(const SurfaceParams& p) override;
    void DestroySurface(SurfaceId s) override;
    void MoveSurface(SurfaceId s, ScreenRect r) override;
    void ShowSurface(SurfaceId s, bool show) override;
    void Restack(SurfaceId s, ZOrder z) override;
    void SetTitle(SurfaceId s, const std::string& title) override;
    void SetEveryDesktop(SurfaceId s, bool every) override;
    void Present(SurfaceId s, const Surface& pixels, ScreenRect dirty) override;
    void Activate(SurfaceId s) override;
    void GrabInput(SurfaceId s, bool grab) override;
    void AcceptFiles(SurfaceId s, bool accept) override;

    void SetCursor(Cursor c) override;
    void SetProgramCursor(const win16::Image& image) override;
    void Bell() override;
    void CursorPos(int& x, int& y) override;
    InputState Input() override;

    void Wait(std::optional<DWORD> deadline) override;
    bool Connected() override { return !dead_; }
    void Poll() override;
    DWORD Now() override;

    void ExportClipboard(const std::string& ansiText) override;
    bool ClipboardBusy() override { return false; }

    ForeignId FindForeign(const std::string& className) override;
    ForeignInfo QueryForeign(ForeignId w) override;
    bool ActivateForeign(ForeignId w) override;
    bool PostForeign(ForeignId w, UINT msg, WPARAM wParam, DWORD lParam) override;
    ForeignId LastActiveForeign() override { return lastForeignActive_; }
    bool AnotherInstance() override;
    void ClaimInstance(const std::string& className) override;

    // For the tests: the X window of a surface, and the clipboard window.
    Window WindowOf(SurfaceId s) const;
    Display* display() const { return dpy_; }
    // The X connection broke (Xlib's I/O error exit handler).
    void ConnectionLost();
    // Whether an event just read from the server goes into the queue (event_filter.cpp).
    bool AdmitEvent(const XEvent& ev);

  private:
    friend struct Access;
    // connection.cpp
    void InternAtoms();
    void ReadScreen();
    Window NewHiddenWindow();
    // An event DrainEvents took, other than a clipboard owner change (it handles those).
    void Dispatch(XEvent& ev);
    void DrainEvents();
    void RunTimers();
    std::optional<DWORD> NextTimer();
    void CheckSignals();
    void DeliverEndSession();
    // Every call of the sink goes through here, so Wait knows that something arrived.
    EventSink& Sink();
    Time ServerTime(Window w, Atom marker);
    // event_filter.cpp: sorts the events Xlib reads before it queues them; EventTaken
    // tells it of each event taken out of Xlib's queue.
    void FilterEvents();
    void UnfilterEvents();
    bool IsXdnd(const XEvent& ev) const;
    void EventTaken(const XEvent& ev);
    // surfaces.cpp
    Surf* Find(Window w);
    Surf* Get(SurfaceId s);
    void SurfaceEvent(XEvent& ev, Surf& sf);
    void SetNetState(Surf& sf, Atom state, bool on);
    void SetSizeHints(Surf& sf, ScreenRect r);
    void SetDesktop(Surf& sf, unsigned long desktop);
    void PlaceOnDesktops(Surf& sf);
    void KeepOnEveryDesktop(Surf& sf);
    std::optional<unsigned long> CurrentDesktop();
    void ReportConfigure(Surf& sf, XConfigureEvent& ce);
    // monitors.cpp
    void WatchMonitors();
    void ReadMonitors();
    // A change of the screen's size or of its monitors (RandR tells of the first, a
    // configured root window of both): taken, and true.
    bool MonitorsChanged(XEvent& ev);
    int randrEvent_ = -1;              // -1: no RandR 1.5, the screen is one monitor
    std::vector<ScreenRect> monitors_; // the primary one first
    std::optional<unsigned long> ReadValue32(Window w, Atom prop, Atom type);
    bool WindowManagerPresent();
    void WindowManagerChanged();
    void RequestMap(Surf& sf);
    void MapTimers();
    std::optional<DWORD> MapDeadline();
    void FreeShm(Surf& sf);
    void FlushFocus();
    void ConfirmFocusLoss(Window to);
    Window ActiveForeign();
    bool Ours(Window w);
    void SendNetActive(Window w, long source);
    void SendToWindowManager(Window w, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0);
    // input.cpp
    void KeyEvent(XKeyEvent& ke, Surf& sf);
    InputState StateOf(unsigned int mask);
    void OpenInputMethod();
    void MakeIc(Surf& sf);
    // clipboard.cpp
    void ClipboardOwnerChanged(XEvent& ev);
    void OwnerGone(Window gone, Time when);
    bool OfWindowManager(Window w);
    bool OffersNothing(const Fetch& f) const;
    void StartFetch(Window owner, Time when);
    void SendRound(Fetch& f, const std::vector<std::pair<Atom, Atom>>& requests);
    void FetchSelectionNotify(XSelectionEvent& se);
    void FetchProperty(XPropertyEvent& pe);
    void AdvanceFetch(Fetch& f);
    void FinishFetch(Fetch& f, bool hasText);
    // Ends a fetch without text; its slot gets new windows, so a late answer to it can
    // never be taken for the next fetch's.
    void GiveUpFetch(Fetch& f);
    void NewSlotWindows(int slot);
    void DeliverFetches();
    // Reads (and deletes, with `remove`) a property of ours; false when it is missing or
    // above `cap`.
    bool ReadProperty(Window w, Atom prop, std::string& out, Atom& type, int& format, size_t cap,
                      bool remove = true);
    void ServeRequest(XSelectionRequestEvent& req);
    bool ConvertOwn(Window requestor, Atom target, Atom property);
    void IncrOutProgress(XPropertyEvent& pe);
    // Starts a transfer in pieces; false when the requestor has too many already.
    bool StartIncrOut(Window requestor, Atom property, Atom type,
                      std::shared_ptr<const std::string> data);
    void EndIncrOut(size_t i);
    // Our content in Latin-1, made once per content; `exact` when nothing was replaced.
    const std::shared_ptr<const std::string>& OwnLatin1(bool* exact);
    // At `when`, a server time, or now when 0: a takeover dated when the owner went is
    // refused by the server once another program has taken the clipboard since.
    void TakeOwnership(const std::string& utf8, Time when = 0);
    void ClipboardTimers();
    std::optional<DWORD> ClipboardDeadline();
    // xdnd.cpp
    void XdndMessage(const ClientRequest& rq, Surf& sf);
    void ReadXdndTypes();
    void XdndSelectionNotify(XSelectionEvent& se);
    void XdndFinish(bool accepted);
    void XdndTimers();
    // startup_notification.cpp
    // Our own launch, or (`handed`) one a second copy handed to us.
    void BeginLaunch(const std::string& id, bool handed);
    void MarkLaunch(Surf& sf);
    // The time to date an activation with: the launch's, while one is in progress.
    Time ActivationTime();
    void EndLaunch();
    // Sends the launch ahead of a message to a running copy's window; the window that
    // names it in that message, 0 when there is none to send.
    Window HandOnLaunch(Window to);
    bool LaunchPiece(const XClientMessageEvent& cm);
    void AdoptLaunch(Window from);
    void LaunchTimers();
    std::optional<DWORD> LaunchDeadline();
    void SendXMessage(Window target, long mask, Atom begin, Atom more, const std::string& text);
    // foreign.cpp
    // The first window of the class, from the top, that `accept` (when given) takes.
    Window FindByClass(Window w, const std::string& cls, int depth,
                       const std::function<bool(Window)>& accept = {});
    void MarkInstanceWindow(Surf& sf);

    Display* dpy_;
    int screen_ = 0;
    Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    int screenW_ = 0, screenH_ = 0, dpi_ = 96;
    Atoms a_{};
    EventSink* sink_ = nullptr;
    uint64_t delivered_ = 0;
    bool endDelivered_ = false;
    std::optional<DWORD> endAskedAt_; // a signal asked to end; held while a read finishes
    bool dead_ = false;               // the connection is lost: no more Xlib calls
    bool haveWm_ = false;
    bool hasShm_ = false;
    int xfixesEvent_ = 0;
    Window clipOwner_ = 0;      // owns CLIPBOARD for us and the instance selection
    std::string instanceClass_; // the class claimed for the single instance
    // Each fetch slot receives other owners' content on a window of its own, and the
    // markers go to yet another: some owners take any property notice on the requestor
    // window for the requestor's progress in an INCR transfer.
    Window slotWin_[kFetchSlots] = {};
    Window slotMarkWin_[kFetchSlots] = {};
    Window markWin_ = 0; // hears of the owner changes
    int SlotOf(Window w) const;
    std::string hostname_;
    Time lastTime_ = 0; // the latest server time seen in an event
    struct Taken {
        XEvent ev;
        uint64_t order; // its place among all the events we took
    };
    std::deque<Taken> taken_; // taken from Xlib's queue, still to be dispatched
    uint64_t eventsTaken_ = 0;
    uint64_t dispatching_ = 0; // the place of the event being dispatched
    size_t xdndQueued_ = 0;    // drag-and-drop messages in Xlib's queue

    std::map<SurfaceId, Surf> surfs_;
    SurfaceId nextId_ = 1;
    ::Cursor cursors_[3] = {0, 0, 0};
    int cursor_ = 0;
    XIM xim_ = nullptr;
    InputState keyState_;

    // Focus: the surface that has it, and a loss still to be confirmed (during which the
    // window manager may have changed the active window).
    SurfaceId focused_ = 0;
    bool focusLost_ = false;
    bool activeChangedInLoss_ = false;
    DWORD focusLostAt_ = 0;
    Window lastForeignActive_ = 0;

    // Clipboard: the changes being read, in order; our content; the newest text, another
    // owner's (lastOwner_) or ours.
    std::deque<Fetch> fetches_;
    uint64_t nextSeq_ = 1;
    struct Change {
        uint64_t seq;
        uint64_t order; // the place of its notice among our events
    };
    std::deque<Change> changes_;
    Window currentOwner_ = 0; // the owner the latest change named
    bool owning_ = false;
    Time ownTime_ = 0;
    std::shared_ptr<const std::string> ownUtf8_;
    std::shared_ptr<const std::string> ownLatin1_; // made from ownUtf8_ when first asked
    bool ownLatin1Exact_ = false;
    Window lastOwner_ = 0;
    std::string lastUtf8_;
    bool lastSecret_ = false;
    bool lastHasText_ = false;
    std::vector<IncrOut> incrOut_;
    size_t chunk_ = 65536;

    Drag drag_;

    // The launch in progress: ended by the next activation of one of our windows, or at
    // its deadline.
    struct Launch {
        std::string id;
        Time time = 0;
        DWORD deadline = 0;
    };
    std::optional<Launch> launch_;
    bool handOn_ = false; // a second copy: its launch goes to the running one
    XMessageReader launchPieces_;
    std::deque<std::pair<Window, std::string>> launchesIn_; // awaiting their command
};

} // namespace win16::display::x11
