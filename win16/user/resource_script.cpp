// The resource-script parser: DIALOG, MENU, ICON and CURSOR statements, their control
// statements and style expressions, over the tokens of resource_lexer. Kept free of the
// rest of the platform so the build can run it to check and embed the program's script.
#include "resource_lexer.h"
#include "win16/resources.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace win16::res {

namespace {

using rc::Failure;
using rc::Lexer;
using rc::Tok;
using rc::Token;
using rc::Upper;

// Style and id names a script may use without including anything.
struct Constant {
    // Must be spelled in capitals: the lookup in Primary upper-cases the script's word and
    // compares it exactly, so an entry with a small letter could not match.
    const char* name;
    DWORD value;
};
// Searched from the top by name, so two names may share a value, as WS_GROUP and WS_MINIMIZEBOX do
// with 0x00020000: one bit read differently by child and top-level windows.
constexpr Constant kConstants[] = {
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
    {"WS_POPUPWINDOW", 0x80880000},
    {"WS_EX_DLGMODALFRAME", 0x01},
    {"WS_EX_NOPARENTNOTIFY", 0x04},
    {"WS_EX_TOPMOST", 0x08},
    {"WS_EX_ACCEPTFILES", 0x10},
    {"WS_EX_TRANSPARENT", 0x20},
    {"DS_ABSALIGN", 0x01},
    {"DS_SYSMODAL", 0x02},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    {"BS_PUSHBUTTON", 0x00},
    {"BS_DEFPUSHBUTTON", 0x01},
    {"BS_CHECKBOX", 0x02},
    {"BS_AUTOCHECKBOX", 0x03},
    {"BS_RADIOBUTTON", 0x04},
    {"BS_3STATE", 0x05},
    {"BS_AUTO3STATE", 0x06},
    {"BS_GROUPBOX", 0x07},
    {"BS_USERBUTTON", 0x08},
    {"BS_AUTORADIOBUTTON", 0x09},
    {"BS_OWNERDRAW", 0x0B},
    {"BS_LEFTTEXT", 0x20},
    {"SS_LEFT", 0x00},
    {"SS_CENTER", 0x01},
    {"SS_RIGHT", 0x02},
    {"SS_ICON", 0x03},
    {"SS_BLACKRECT", 0x04},
    {"SS_GRAYRECT", 0x05},
    {"SS_WHITERECT", 0x06},
    {"SS_BLACKFRAME", 0x07},
    {"SS_GRAYFRAME", 0x08},
    {"SS_WHITEFRAME", 0x09},
    {"SS_SIMPLE", 0x0B},
    {"SS_LEFTNOWORDWRAP", 0x0C},
    {"SS_NOPREFIX", 0x80},
    {"ES_LEFT", 0x0000},
    {"ES_CENTER", 0x0001},
    {"ES_RIGHT", 0x0002},
    {"ES_MULTILINE", 0x0004},
    {"ES_UPPERCASE", 0x0008},
    {"ES_LOWERCASE", 0x0010},
    {"ES_PASSWORD", 0x0020},
    {"ES_AUTOVSCROLL", 0x0040},
    {"ES_AUTOHSCROLL", 0x0080},
    {"ES_NOHIDESEL", 0x0100},
    {"ES_OEMCONVERT", 0x0400},
    {"ES_READONLY", 0x0800},
    {"ES_WANTRETURN", 0x1000},
    {"LBS_NOTIFY", 0x0001},
    {"LBS_SORT", 0x0002},
    {"LBS_NOREDRAW", 0x0004},
    {"LBS_MULTIPLESEL", 0x0008},
    {"LBS_OWNERDRAWFIXED", 0x0010},
    {"LBS_OWNERDRAWVARIABLE", 0x0020},
    {"LBS_HASSTRINGS", 0x0040},
    {"LBS_USETABSTOPS", 0x0080},
    {"LBS_NOINTEGRALHEIGHT", 0x0100},
    {"LBS_MULTICOLUMN", 0x0200},
    {"LBS_WANTKEYBOARDINPUT", 0x0400},
    {"LBS_EXTENDEDSEL", 0x0800},
    {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_STANDARD", 0x00A00003},
    {"CBS_SIMPLE", 0x0001},
    {"CBS_DROPDOWN", 0x0002},
    {"CBS_DROPDOWNLIST", 0x0003},
    {"CBS_OWNERDRAWFIXED", 0x0010},
    {"CBS_OWNERDRAWVARIABLE", 0x0020},
    {"CBS_AUTOHSCROLL", 0x0040},
    {"CBS_OEMCONVERT", 0x0080},
    {"CBS_SORT", 0x0100},
    {"CBS_HASSTRINGS", 0x0200},
    {"CBS_NOINTEGRALHEIGHT", 0x0400},
    {"CBS_DISABLENOSCROLL", 0x0800},
    {"SBS_HORZ", 0x0000},
    {"SBS_VERT", 0x0001},
    {"IDOK", 1},
    {"IDCANCEL", 2},
    {"IDABORT", 3},
    {"IDRETRY", 4},
    {"IDIGNORE", 5},
    {"IDYES", 6},
    {"IDNO", 7},
    {"IDC_STATIC", 0xFFFF},
};

// Memory and load options that older scripts put after the resource type.
bool IsLoadOption(const std::string& upper) {
    // Expects a word already in capitals; callers pass it through Upper first.
    return upper == "DISCARDABLE" || upper == "MOVEABLE" || upper == "FIXED" || upper == "PURE" ||
           upper == "IMPURE" || upper == "PRELOAD" || upper == "LOADONCALL" ||
           upper == "NONDISCARDABLE" || upper == "SHARED" || upper == "NONSHARED";
}

// A recursive-descent parser with one token of lookahead: a method that reads a token it can't use
// gives it back with PushBack. Errors leave by throwing Failure, so no method returns a status,
// and a result is added to the Script when its statement is complete.
class Parser {
  public:
    Parser(Lexer& lex, Script& out) : lex_(lex), out_(out) {}

    void Run() {
        for (;;) {
            Token t = lex_.Next();
            // The end of the script is a normal finish just here, between statements. Inside a
            // statement it matches no expected token and becomes an error.
            if (t.kind == Tok::End)
                return;
            Name name = NameFrom(t);
            Token type = lex_.Next();
            if (type.kind != Tok::Ident)
                Lexer::FailAt(type, "resource type expected after the name");
            std::string kind = Upper(type.text);
            // Icons and cursors are left out because their options stand before a file name, which
            // has to be read with FileName. Peeking with Next would break the name into ordinary
            // tokens, so Image skips the options itself.
            if (kind != "ICON" && kind != "CURSOR")
                SkipLoadOptions();
            if (kind == "DIALOG" || kind == "DIALOGEX")
                Dialog(std::move(name), type);
            else if (kind == "MENU" || kind == "MENUEX")
                Menu(std::move(name), type);
            else if (kind == "ICON" || kind == "CURSOR")
                Image(std::move(name), kind == "ICON" ? ImageKind::Icon : ImageKind::Cursor);
            else
                Lexer::FailAt(type, "unknown resource type " + type.text);
        }
    }

  private:
    // Turns a token into a resource name: a number becomes an ordinal of at most 0xFFFF, a word or
    // quoted string becomes text in capitals. Name::Matches relies on those capitals, since it
    // folds just the caller's side.
    Name NameFrom(const Token& t) {
        Name n;
        if (t.kind == Tok::Number) {
            if (t.number > 0xFFFF)
                Lexer::FailAt(t, "resource number too large");
            n.ordinal = true;
            n.id = static_cast<WORD>(t.number);
        } else if (t.kind == Tok::Ident || t.kind == Tok::String) {
            n.text = Upper(t.text);
        } else {
            Lexer::FailAt(t, "resource name expected");
        }
        // A quoted string can be empty, and such a name would identify nothing.
        if (!n.ordinal && n.text.empty())
            Lexer::FailAt(t, "empty resource name");
        return n;
    }

    void SkipLoadOptions() {
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == Tok::Ident && IsLoadOption(Upper(t.text)))
                continue;
            // The first token that isn't an option belongs to the statement, such as a dialog's x
            // or a menu's BEGIN, so it goes back to the lexer.
            lex_.PushBack(t);
            return;
        }
    }

    // The word and the brace are interchangeable and aren't paired with each other, so a block
    // opened with BEGIN may be closed with a brace.
    bool IsBegin(const Token& t) {
        return (t.kind == Tok::Punct && t.text == "{") ||
               (t.kind == Tok::Ident && Upper(t.text) == "BEGIN");
    }
    bool IsEnd(const Token& t) {
        return (t.kind == Tok::Punct && t.text == "}") ||
               (t.kind == Tok::Ident && Upper(t.text) == "END");
    }

    void ExpectBegin() {
        Token t = lex_.Next();
        if (!IsBegin(t))
            Lexer::FailAt(t, "BEGIN expected");
    }

    // Tests for an optional comma, which is how trailing operands are detected. Without one
    // nothing is consumed, and the next statement starts at the token that was looked at.
    bool Comma() {
        Token t = lex_.Next();
        if (t.kind == Tok::Punct && t.text == ",")
            return true;
        lex_.PushBack(t);
        return false;
    }
    void ExpectComma(const char* what) {
        Token t = lex_.Next();
        if (!(t.kind == Tok::Punct && t.text == ","))
            Lexer::FailAt(t, std::string("',' expected before ") + what);
    }

    std::string ExpectString(const char* what) {
        Token t = lex_.Next();
        if (t.kind != Tok::String)
            Lexer::FailAt(t, std::string(what) + " must be a quoted string");
        return t.text;
    }

    // A control's text: a string, or a number or name (an icon control's resource).
    std::string TextOrName() {
        Token t = lex_.Next();
        if (t.kind == Tok::String || t.kind == Tok::Ident)
            return t.text;
        // Written in the "#123" form that Name::Matches reads as a number, so an icon control with
        // resource 7 gets the text "#7".
        if (t.kind == Tok::Number)
            return "#" + std::to_string(t.number);
        Lexer::FailAt(t, "control text expected");
    }

    // Reads one operand with its prefixes. NOT isn't applied here: the plain value is returned
    // with isNot set, because clearing bits needs the value built so far, which Expression holds.
    int64_t Primary(bool& isNot) {
        isNot = false;
        Token t = lex_.Next();
        // Each unary operator and parenthesis nests a level: bounded, so that no script
        // exhausts the stack.
        struct Nesting {
            int& depth;
            // Runs on each way out, including a thrown Failure, so depth_ returns to its earlier
            // value without a decrement at each return.
            ~Nesting() { --depth; }
        } nesting{++depth_};
        // The level is counted before this test, so 256 nested levels pass and the next one fails.
        if (depth_ > kMaxNesting)
            Lexer::FailAt(t, "expression nested too deeply");
        if (t.kind == Tok::Ident && Upper(t.text) == "NOT") {
            bool inner;
            int64_t v = Primary(inner);
            isNot = true;
            return v;
        }
        if (t.kind == Tok::Punct && t.text == "~") {
            bool inner;
            // Cut to 32 bits because styles are 32 bits wide in a 64-bit value: ~1 gives
            // 0xFFFFFFFE, not a negative number.
            return ~Primary(inner) & 0xFFFFFFFF;
        }
        if (t.kind == Tok::Punct && t.text == "-") {
            bool inner;
            // Negated as unsigned, where wrapping is defined; negating the lowest int64_t directly
            // would overflow.
            return static_cast<int64_t>(0 - static_cast<uint64_t>(Primary(inner)));
        }
        if (t.kind == Tok::Punct && t.text == "(") {
            // A bracketed expression starts from 0 rather than from the statement's default style.
            // The default takes part at the outer level alone.
            int64_t v = Expression(0);
            Token close = lex_.Next();
            if (!(close.kind == Tok::Punct && close.text == ")"))
                Lexer::FailAt(close, "')' expected");
            return v;
        }
        if (t.kind == Tok::Number)
            return t.number;
        if (t.kind == Tok::Ident) {
            std::string upper = Upper(t.text);
            // Reached when the word is still an identifier, so these names serve as a fallback for
            // scripts that don't define them.
            for (const auto& c : kConstants)
                if (upper == c.name)
                    return c.value;
            Lexer::FailAt(t, "unknown name " + t.text);
        }
        Lexer::FailAt(t, t.kind == Tok::End ? "number expected at the end of the script"
                                            : "number expected");
    }

    // A number or style expression. `start` is the default that `|` adds to and NOT
    // takes away from (the control statements' default styles).
    int64_t Expression(int64_t start, bool fromDefault = false) {
        // Operators have equal rank and apply from left to right: 1 + 2 * 3 gives 9. For a
        // PUSHBUTTON the start is 0x50010000, so "NOT WS_TABSTOP | WS_GROUP" first clears
        // 0x00010000, giving 0x50000000, then adds 0x00020000, giving 0x50020000.
        bool isNot;
        int64_t first = Primary(isNot);
        int64_t value;
        if (isNot)
            value = start & ~first;
        else
            value = fromDefault ? (start | first) : first;
        for (;;) {
            Token op = lex_.Next();
            if (op.kind != Tok::Punct ||
                std::string_view("|+-&*/").find(op.text[0]) == std::string_view::npos) {
                // A comma, keyword or closing bracket ends the expression and is left for the
                // caller, which is why commas can separate coordinates.
                lex_.PushBack(op);
                return value;
            }
            int64_t rhs = Primary(isNot);
            switch (op.text[0]) {
            case '|':
                value = isNot ? (value & ~rhs) : (value | rhs);
                break;
            // Wrapping, as the resource compiler's own arithmetic does, never overflowing.
            case '+':
                value =
                    static_cast<int64_t>(static_cast<uint64_t>(value) + static_cast<uint64_t>(rhs));
                break;
            case '-':
                value =
                    static_cast<int64_t>(static_cast<uint64_t>(value) - static_cast<uint64_t>(rhs));
                break;
            case '&':
                value &= rhs;
                break;
            case '*':
                value =
                    static_cast<int64_t>(static_cast<uint64_t>(value) * static_cast<uint64_t>(rhs));
                break;
            case '/':
                if (rhs == 0)
                    Lexer::FailAt(op, "division by zero");
                // Dividing the lowest int64_t by -1 overflows and can trap, so that divisor
                // becomes a wrapping negation. Other quotients drop the fraction: 7 / 2 gives 3.
                value = rhs == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(value))
                                  : value / rhs;
                break;
            }
        }
    }

    int Int(const char* what) {
        // Looked at and put back, so that a range error found after the whole expression can point
        // to where it began.
        Token peek = lex_.Next();
        lex_.PushBack(peek);
        int64_t v = Expression(0);
        // Accepts both readings of a 16-bit value, signed and unsigned, so -1 and 65535 both pass.
        // They stay different ints here.
        if (v < -32768 || v > 65535)
            Lexer::FailAt(peek, std::string(what) + " out of range");
        return static_cast<int>(v);
    }

    DWORD Style(DWORD defaults) {
        // Keeps the low 32 bits, so a negative result becomes its bit pattern: -1 gives
        // 0xFFFFFFFF.
        return static_cast<DWORD>(Expression(defaults, true) & 0xFFFFFFFF);
    }

    // Reads four numbers and the three commas between them. A comma before x is the caller's to
    // consume: control statements have one, a dialog header doesn't.
    void Rect(int& x, int& y, int& cx, int& cy) {
        x = Int("x");
        ExpectComma("y");
        y = Int("y");
        ExpectComma("width");
        cx = Int("width");
        ExpectComma("height");
        cy = Int("height");
    }

    void Dialog(Name name, const Token& at) {
        DialogResource d;
        d.name = std::move(name);
        Rect(d.x, d.y, d.cx, d.cy);
        bool hasStyle = false, hasCaption = false;
        // Options may come in any order up to BEGIN, and a repeated one replaces the earlier
        // value. A script that ends here fails on the identifier test below.
        for (;;) {
            Token t = lex_.Next();
            if (IsBegin(t))
                break;
            if (t.kind != Tok::Ident)
                Lexer::FailAt(t, "dialog option or BEGIN expected");
            std::string opt = Upper(t.text);
            if (opt == "STYLE") {
                d.style = Style(0);
                hasStyle = true;
            } else if (opt == "EXSTYLE") {
                d.exStyle = Style(0);
            } else if (opt == "CAPTION") {
                d.caption = ExpectString("CAPTION");
                // Records that the statement appeared, so the style depends on its presence and
                // not on the text.
                hasCaption = true;
            } else if (opt == "FONT") {
                d.pointSize = Int("font size");
                ExpectComma("the font name");
                d.face = ExpectString("FONT name");
            } else if (opt == "MENU") {
                d.menu = NameFrom(lex_.Next());
            } else if (opt == "CLASS") {
                Token c = lex_.Next();
                if (c.kind != Tok::String && c.kind != Tok::Ident)
                    Lexer::FailAt(c, "class name expected");
                d.className = c.text;
            } else if (opt == "CHARACTERISTICS" || opt == "VERSION" || opt == "LANGUAGE") {
                // The values are parsed and dropped; reading them keeps the token stream in step
                // with the next option.
                Int(opt.c_str());
                if (opt == "LANGUAGE") {
                    ExpectComma("the sublanguage");
                    Int("sublanguage");
                }
            } else {
                Lexer::FailAt(t, "unknown dialog option " + t.text);
            }
        }
        // The default style stands in for a missing STYLE, so an explicit STYLE 0 is kept. The
        // next steps add to either: without STYLE but with a caption and a font, 0x80880000
        // becomes 0x80C80000 and then 0x80C80040.
        if (!hasStyle)
            d.style = 0x80880000; // WS_POPUPWINDOW
        if (hasCaption)
            d.style |= 0x00C00000; // a caption implies WS_CAPTION
        if (d.pointSize)
            d.style |= 0x40; // DS_SETFONT
        for (;;) {
            Token t = lex_.Next();
            if (IsEnd(t))
                break;
            // Tested before the identifier check so that an unclosed dialog is reported at its own
            // type keyword, not at the end of the script.
            if (t.kind == Tok::End)
                Lexer::FailAt(at, "dialog " + Describe(d.name) + " has no END");
            if (t.kind != Tok::Ident)
                Lexer::FailAt(t, "control statement expected");
            d.controls.push_back(Control(t));
        }
        out_.dialogs.push_back(std::move(d));
    }

    static std::string Describe(const Name& n) {
        return n.ordinal ? std::to_string(n.id) : "\"" + n.text + "\"";
    }

    // Parses one control from its keyword, already read by Dialog. CONTROL spells out class and
    // style before the rectangle; the shorthand keywords take both from the table and allow a
    // style after it.
    ControlItem Control(const Token& t) {
        constexpr DWORD child = 0x40000000 | 0x10000000; // WS_CHILD | WS_VISIBLE
        constexpr DWORD tab = 0x00010000, group = 0x00020000, border = 0x00800000;
        ControlItem c;
        c.line = t.line;
        std::string kw = Upper(t.text);
        struct Kind {
            const char* keyword;
            const char* cls;
            DWORD style;
            bool hasText;
        };
        // Each row gives the window class, the style added to WS_CHILD and WS_VISIBLE, and whether
        // a text comes before the id. DEFPUSHBUTTON, for example, starts as 0x50010001.
        static const Kind kinds[] = {
            {"LTEXT", "STATIC", 0x00 | group, true},
            {"CTEXT", "STATIC", 0x01 | group, true},
            {"RTEXT", "STATIC", 0x02 | group, true},
            {"PUSHBUTTON", "BUTTON", 0x00 | tab, true},
            {"DEFPUSHBUTTON", "BUTTON", 0x01 | tab, true},
            {"CHECKBOX", "BUTTON", 0x02 | tab, true},
            {"AUTOCHECKBOX", "BUTTON", 0x03 | tab, true},
            {"RADIOBUTTON", "BUTTON", 0x04, true},
            {"AUTORADIOBUTTON", "BUTTON", 0x09, true},
            {"STATE3", "BUTTON", 0x05 | tab, true},
            {"AUTO3STATE", "BUTTON", 0x06 | tab, true},
            {"GROUPBOX", "BUTTON", 0x07, true},
            {"EDITTEXT", "EDIT", 0x0000 | border | tab, false},
            {"LISTBOX", "LISTBOX", 0x0001 | border, false},
            {"COMBOBOX", "COMBOBOX", 0x0001 | tab, false},
            {"SCROLLBAR", "SCROLLBAR", 0x0000, false},
            {"ICON", "STATIC", 0x03, true},
        };
        if (kw == "CONTROL") {
            c.text = TextOrName();
            ExpectComma("the id");
            c.id = Int("id");
            ExpectComma("the class");
            Token cls = lex_.Next();
            if (cls.kind != Tok::String && cls.kind != Tok::Ident)
                Lexer::FailAt(cls, "control class expected");
            c.className = Upper(cls.text);
            ExpectComma("the style");
            // Visible unless the script says otherwise: "NOT WS_VISIBLE" leaves 0x40000000.
            c.style = Style(child);
            ExpectComma("x");
            Rect(c.x, c.y, c.cx, c.cy);
            if (Comma())
                c.exStyle = Style(0);
            return c;
        }
        for (const auto& k : kinds) {
            if (kw != k.keyword)
                continue;
            c.className = k.cls;
            if (k.hasText) {
                c.text = TextOrName();
                ExpectComma("the id");
            }
            c.id = Int("id");
            ExpectComma("x");
            // An icon may omit its size. A comma after y therefore announces the width, so a style
            // can follow only once width and height are given.
            if (kw == "ICON") {
                c.x = Int("x");
                ExpectComma("y");
                c.y = Int("y");
                if (Comma()) {
                    c.cx = Int("width");
                    ExpectComma("height");
                    c.cy = Int("height");
                }
            } else {
                Rect(c.x, c.y, c.cx, c.cy);
            }
            // The full default has to be in place before the optional style is parsed, since Style
            // adds to it or clears bits from it.
            c.style = child | k.style;
            if (Comma()) {
                c.style = Style(c.style);
                // Nested because the extended style is found by position: it can be given only
                // after an ordinary style.
                if (Comma())
                    c.exStyle = Style(0);
            }
            return c;
        }
        Lexer::FailAt(t, "unknown control statement " + t.text);
    }

    UINT MenuOptions() {
        UINT flags = 0;
        // Each option needs its own comma, and the loop stops at the first token that isn't one.
        // "CHECKED, GRAYED" after the id's comma gives 0x0009.
        while (Comma()) {
            Token o = lex_.Next();
            // A token that isn't a word becomes empty text, matches no option and ends in the
            // error below.
            std::string opt = o.kind == Tok::Ident ? Upper(o.text) : "";
            if (opt == "CHECKED")
                flags |= 0x0008;
            else if (opt == "GRAYED")
                flags |= 0x0001;
            else if (opt == "INACTIVE")
                flags |= 0x0002;
            else if (opt == "MENUBREAK")
                flags |= 0x0040;
            else if (opt == "MENUBARBREAK")
                flags |= 0x0020;
            else if (opt == "HELP")
                flags |= 0x4000;
            else
                Lexer::FailAt(o, "unknown menu option " + o.text);
        }
        return flags;
    }

    void MenuItems(std::vector<MenuNode>& items, const Token& at, int depth) {
        // The outermost block is depth 0, so eight levels of popups fit inside it. The bound keeps
        // the recursion from exhausting the stack.
        if (depth > 8)
            Lexer::FailAt(at, "menus nested too deeply");
        ExpectBegin();
        for (;;) {
            Token t = lex_.Next();
            if (IsEnd(t))
                return;
            // Reported at the token that opened this block: the menu's type keyword, or the POPUP
            // keyword for an inner one. The message thus points to the innermost unclosed block.
            if (t.kind == Tok::End)
                Lexer::FailAt(at, "menu has no END");
            std::string kw = t.kind == Tok::Ident ? Upper(t.text) : "";
            MenuNode node;
            if (kw == "MENUITEM") {
                Token next = lex_.Next();
                // A separator has neither text nor id, so the word is checked before a string is
                // demanded. Anything else goes back for ExpectString to judge.
                if (next.kind == Tok::Ident && Upper(next.text) == "SEPARATOR") {
                    node.flags = 0x0800;
                } else {
                    lex_.PushBack(next);
                    node.text = ExpectString("a menu item's text");
                    ExpectComma("the item's id");
                    node.id = static_cast<UINT>(Int("id"));
                    // Options may also come without commas in old scripts.
                    node.flags = MenuOptions();
                }
            } else if (kw == "POPUP") {
                node.text = ExpectString("a popup's text");
                // Options come before the popup's block, so they must be read before the recursion
                // expects BEGIN. A grayed popup gets 0x0011.
                node.flags = 0x0010 | MenuOptions();
                MenuItems(node.items, t, depth + 1);
            } else {
                Lexer::FailAt(t, "MENUITEM or POPUP expected");
            }
            items.push_back(std::move(node));
        }
    }

    void Menu(Name name, const Token& at) {
        MenuResource m;
        m.name = std::move(name);
        MenuItems(m.items, at, 0);
        out_.menus.push_back(std::move(m));
    }

    // Records the file name without opening the file; ParseScript loads the bytes once the whole
    // script has parsed.
    void Image(Name name, ImageKind kind) {
        Token f = lex_.FileName();
        // Only an unquoted word counts as an option, so a file whose name is an option word can
        // still be given in quotes.
        while (f.kind == Tok::Ident && IsLoadOption(Upper(f.text)))
            f = lex_.FileName();
        if (f.kind != Tok::String && f.kind != Tok::Ident)
            Lexer::FailAt(f, "file name expected");
        ImageResource img;
        img.name = std::move(name);
        img.kind = kind;
        img.file = f.text;
        out_.images.push_back(std::move(img));
        // Added in step with out_.images, so both have the same index. ParseScript needs this
        // token to report an unreadable file at its statement.
        imageLines_.push_back(f);
    }

  public:
    // One token for each image, in the same order; public because ParseScript reads it after Run.
    std::vector<Token> imageLines_;

  private:
    static constexpr int kMaxNesting = 256;
    Lexer& lex_;
    // Shared by nested Primary calls, including those reached through Expression in brackets, and
    // back at 0 between expressions.
    int depth_ = 0;
    Script& out_;
};

} // namespace

bool Name::Matches(LPCSTR name) const {
    // Must come first: such a value is a number packed into a pointer, and reading characters
    // through it would fault.
    if (IS_INTRESOURCE(name))
        return ordinal && id == static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    if (name[0] == '#') { // "#123" names a number
        char* end = nullptr;
        long v = std::strtol(name + 1, &end, 10);
        // The whole rest must be digits, so "#12a" matches nothing. The comparison isn't cut to 16
        // bits, so "#65537" doesn't match resource 1.
        return ordinal && *end == 0 && v == id;
    }
    // A number without the # sign is ordinary text and doesn't find a numbered resource.
    if (ordinal)
        return false;
    size_t i = 0;
    for (; name[i]; i++) {
        // The length is tested before text[i] is read. Only the caller's letter is folded, as the
        // stored text is already in capitals.
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(name[i])) !=
                                    static_cast<unsigned char>(text[i]))
            return false;
    }
    // Rejects a name that is just the beginning of the stored one: "MAIN" against "MAINMENU" stops
    // at 4, not 8.
    return i == text.size();
}

std::string ParseError::Describe() const {
    // Gives the form "file:line: reason", with a placeholder when the failure carries no file
    // name.
    return (file.empty() ? std::string("<script>") : file) + ":" + std::to_string(line) + ": " +
           reason;
}

bool ParseScript(std::string_view text, const std::string& fileName, const FileReader& reader,
                 Script& out, ParseError& error) {
    // Cleared before the lexer takes a reference to out.files, so nothing from an earlier parse
    // remains in the result.
    out = Script{};
    try {
        Lexer lex(reader, out.files);
        lex.Push(std::string(text), fileName, false);
        Parser parser(lex, out);
        parser.Run();
        // Runs after the parse, so a syntax error anywhere is reported before any image file is
        // read.
        for (size_t i = 0; i < out.images.size(); i++) {
            std::string bytes;
            // An unset reader counts as an unreadable file instead of being called.
            if (!reader || !reader(out.images[i].file, bytes))
                Lexer::FailAt(parser.imageLines_[i],
                              "cannot read file \"" + out.images[i].file + "\"");
            // Joins the list given to the lexer, so the caller finds the image files there too,
            // each added once it has been read.
            out.files.push_back(out.images[i].file);
            out.images[i].data.assign(bytes.begin(), bytes.end());
        }
        return true;
    } catch (const Failure& f) {
        error.file = f.file;
        error.line = f.line;
        error.reason = f.reason;
        // Drops what was parsed before the failure, so the caller gets a complete script or an
        // empty one. On success error is left untouched.
        out = Script{};
        return false;
    }
}

} // namespace win16::res
