// The lexer of resource scripts: tokens, comments, strings and numbers, and the
// preprocessor lines that scripts use (#define, #include, #ifdef, #if).
#include "resource_lexer.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace win16::res::rc {

// Reads script text from a stack of sources and hands it out token by token. Raw lexes the top
// source and drops it at its end, so an included file is read in place of its #include line.
// Directive handles the '#' lines, which change the macros, the open conditions and the source
// stack. Next puts macro expansion on top, through a stack of pending tokens that are read before
// any source text. The code relies on Fail and FailAt not returning.
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The depth limit also stops a file that includes itself. A headerOnly source has its directives
// obeyed and its other text skipped.
void Lexer::Push(std::string text, std::string file, bool headerOnly) {
    if (sources_.size() > 16)
        Fail("includes nested too deeply");
    Source s;
    s.text = std::move(text);
    s.file = std::move(file);
    s.headerOnly = headerOnly;
    sources_.push_back(std::move(s));
}

Token Lexer::Next() {
    for (;;) {
        Token t;
        // The last element comes next. Pending tokens pass the macro test below like any other, so
        // macros inside macros expand too.
        if (!pending_.empty()) {
            t = pending_.back();
            pending_.pop_back();
        } else {
            // Reset only when nothing is pending, so it counts the expansions that grow from one
            // token of the source. A macro defined as itself thus fails at the 1001st.
            expansions_ = 0;
            t = Raw();
        }
        if (t.kind == Tok::Ident) {
            auto m = macros_.find(t.text);
            if (m != macros_.end()) {
                if (++expansions_ > 1000)
                    FailAt(t, "macro " + t.text + " expands without end");
                // Expand by lexing the body; its tokens keep the use's line.
                std::vector<Token> body = LexBody(m->second, t);
                // Pushed backwards, so that a body "1 + 2" comes off the stack as 1, +, 2. An
                // empty body pushes nothing and the macro simply vanishes.
                for (auto it = body.rbegin(); it != body.rend(); ++it)
                    pending_.push_back(*it);
                continue;
            }
        }
        return t;
    }
}

// Reads an unquoted name such as res\app.ico as one token up to the next blank; Raw would fail at
// the backslash. The name is not looked up as a macro.
Token Lexer::FileName() {
    // Pending tokens come before the source text, so reading the text directly would jump ahead of
    // them.
    if (!pending_.empty() || sources_.empty())
        return Next();
    Source& s = sources_.back();
    SkipSpace(s);
    if (s.pos >= s.text.size() || s.text[s.pos] == '"')
        return Next();
    Token t;
    t.kind = Tok::Ident;
    t.line = s.line;
    t.file = s.file;
    while (s.pos < s.text.size() && !std::isspace(static_cast<unsigned char>(s.text[s.pos])))
        t.text += s.text[s.pos++];
    return t;
}

// Splits a macro body with a separate lexer, so the position in the real source is untouched. It
// calls Raw and not Next: nested macros are left for the outer Next to expand.
std::vector<Token> Lexer::LexBody(const std::string& body, const Token& use) {
    Lexer sub(reader_, files_);
    Source s;
    s.text = body;
    s.file = use.file;
    s.line = use.line;
    // A '#' at the start of a body must not be taken for a directive.
    s.atLineStart = false;
    sub.sources_.push_back(std::move(s));
    std::vector<Token> out;
    for (;;) {
        Token t = sub.Raw();
        if (t.kind == Tok::End)
            break;
        t.line = use.line;
        out.push_back(t);
    }
    return out;
}

// Up to the end of the line (a "//" comment) or past the "*/" (the "/*" at s.pos).
void Lexer::SkipLineComment(Source& s) {
    while (s.pos < s.text.size() && s.text[s.pos] != '\n')
        s.pos++;
}
void Lexer::SkipBlockComment(Source& s) {
    size_t end = s.text.find("*/", s.pos + 2);
    if (end == std::string::npos)
        Fail("comment not closed");
    // Lines inside the comment are counted too, or later error messages would name the wrong line.
    for (size_t i = s.pos; i < end; i++)
        if (s.text[i] == '\n')
            s.line++;
    s.pos = end + 2;
}

// Skips blanks and comments.
void Lexer::SkipSpace(Source& s) {
    while (s.pos < s.text.size()) {
        char c = s.text[s.pos];
        if (c == '\n') {
            s.line++;
            s.pos++;
            // Set at a line break and left alone by blanks and comments, so an indented '#' still
            // starts a directive.
            s.atLineStart = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            s.pos++;
        } else if (c == '/' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '/') {
            SkipLineComment(s);
        } else if (c == '/' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '*') {
            SkipBlockComment(s);
        } else {
            return;
        }
    }
}

// Returns the line trimmed, without comments and with continued lines joined. The closing line
// break is left for SkipSpace, which counts it and marks the new line's start.
std::string Lexer::RestOfLine(Source& s) {
    std::string out;
    while (s.pos < s.text.size() && s.text[s.pos] != '\n') {
        if (s.text[s.pos] == '\\' && s.pos + 1 < s.text.size() &&
            (s.text[s.pos + 1] == '\n' || (s.text[s.pos + 1] == '\r' && s.pos + 2 < s.text.size() &&
                                           s.text[s.pos + 2] == '\n'))) {
            // Steps over the backslash with LF or CR LF. Nothing is put in their place, so the two
            // halves join directly.
            s.pos += s.text[s.pos + 1] == '\r' ? 3 : 2;
            s.line++;
            continue;
        }
        if (s.text.compare(s.pos, 2, "//") == 0) {
            SkipLineComment(s);
            break;
        }
        if (s.text.compare(s.pos, 2, "/*") == 0) {
            SkipBlockComment(s);
            out += ' ';
            continue;
        }
        out += s.text[s.pos++];
    }
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back())))
        out.pop_back();
    size_t start = 0;
    while (start < out.size() && std::isspace(static_cast<unsigned char>(out[start])))
        start++;
    return out.substr(start);
}

// Moves i past the word. If no word starts there, the result is empty and i rests on the character
// in the way.
std::string Lexer::Word(const std::string& line, size_t& i) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        i++;
    size_t start = i;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
        i++;
    return line.substr(start, i - start);
}

// All enclosing conditions must hold: an #if that is true inside a skipped part is still skipped.
bool Lexer::Active() const {
    for (const auto& c : conditions_)
        if (!c.taking)
            return false;
    return true;
}

void Lexer::Directive(Source& s) {
    s.pos++; // '#'
    std::string line = RestOfLine(s);
    size_t i = 0;
    std::string what = Word(line, i);
    // Conditions are handled before the Active() test below, so that nesting is counted in skipped
    // text and each #endif closes the right one.
    if (what == "ifdef" || what == "ifndef") {
        std::string name = Word(line, i);
        if (name.empty())
            Fail("#" + what + " without a name");
        // Equal truth values mean the branch is read: for #ifndef with an unknown name both sides
        // are false, giving true.
        bool taken = Defined(name) == (what == "ifdef");
        // The source depth is kept so that Raw can tell at the end of a file whether one of its
        // own conditions is still open.
        conditions_.push_back({taken, taken, sources_.size()});
        return;
    }
    if (what == "if" || what == "elif") {
        bool value = Condition(line.substr(i));
        if (what == "if") {
            conditions_.push_back({value, value, sources_.size()});
        } else {
            if (conditions_.empty())
                Fail("#elif without #if");
            auto& c = conditions_.back();
            // A branch is read only if none before it was, so this must come before taken is
            // updated. After #if 0, an #elif 1 is read and a following #else is not.
            c.taking = !c.taken && value;
            c.taken = c.taken || value;
        }
        return;
    }
    if (what == "else") {
        if (conditions_.empty())
            Fail("#else without #if");
        auto& c = conditions_.back();
        c.taking = !c.taken;
        c.taken = true;
        return;
    }
    if (what == "endif") {
        if (conditions_.empty())
            Fail("#endif without #if");
        conditions_.pop_back();
        return;
    }
    if (!Active())
        return;
    if (what == "define") {
        std::string name = Word(line, i);
        if (name.empty())
            Fail("#define without a name");
        // Only a '(' directly after the name counts: "#define A (1)" has a blank there and is an
        // ordinary macro.
        if (i < line.size() && line[i] == '(')
            return; // function-like macros are of no use to a script
        // Stored as text and lexed at each use. A second #define replaces the first without
        // complaint.
        macros_[name] = line.substr(i);
    } else if (what == "undef") {
        macros_.erase(Word(line, i));
    } else if (what == "include") {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            i++;
        if (i >= line.size() || (line[i] != '"' && line[i] != '<'))
            Fail("#include needs a file name");
        char close = line[i] == '"' ? '"' : '>';
        size_t end = line.find(close, i + 1);
        if (end == std::string::npos)
            Fail("#include file name not closed");
        std::string name = line.substr(i + 1, end - i - 1);
        if (close == '>')
            return; // the system's headers: their names are known here already
        std::string contents;
        if (!reader_ || !reader_(name, contents))
            Fail("cannot read included file \"" + name + "\"");
        // Keeps the names of the files read, in order.
        files_.push_back(name);
        std::string lower = Upper(name);
        // C headers and sources give a script only their definitions; their declarations are not
        // script text. Upper makes the test cover ".h" as well as ".H".
        bool header = lower.size() > 2 && (lower.ends_with(".H") || lower.ends_with(".C"));
        Push(std::move(contents), name, header);
    } else if (what == "pragma" || what == "error" || what == "line" || what.empty()) {
        if (what == "error")
            Fail("#error " + line.substr(i));
    } else {
        Fail("unknown directive #" + what);
    }
}

// Takes one term, with or without a '!' before it: defined with a name, a number, or a macro whose
// body is read as a number.
bool Lexer::Condition(const std::string& expr) {
    size_t i = 0;
    while (i < expr.size() && std::isspace(static_cast<unsigned char>(expr[i])))
        i++;
    bool negate = false;
    if (i < expr.size() && expr[i] == '!') {
        negate = true;
        i++;
    }
    std::string word = Word(expr, i);
    bool value;
    if (word == "defined") {
        while (i < expr.size() && (expr[i] == ' ' || expr[i] == '('))
            i++;
        value = Defined(Word(expr, i));
    } else if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        // Base 0 lets the prefix decide, so 0x10 is 16.
        value = std::strtol(word.c_str(), nullptr, 0) != 0;
    } else if (!word.empty()) {
        auto m = macros_.find(word);
        // An unknown macro counts as 0, and so does one whose body does not begin with a number.
        value = m != macros_.end() && std::strtol(m->second.c_str(), nullptr, 0) != 0;
    } else {
        Fail("#if needs a condition");
    }
    return negate ? !value : value;
}

Token Lexer::Raw() {
    for (;;) {
        if (sources_.empty()) {
            // Further calls give End again, placed at the end of the source that was closed last.
            Token t;
            t.kind = Tok::End;
            t.line = lastLine_;
            t.file = lastFile_;
            return t;
        }
        Source& s = sources_.back();
        SkipSpace(s);
        if (s.pos >= s.text.size()) {
            lastLine_ = s.line;
            lastFile_ = s.file;
            // Only conditions opened in this source are checked here; those of the including file
            // have a smaller depth.
            while (!conditions_.empty() && conditions_.back().depth == sources_.size()) {
                conditions_.pop_back();
                Fail("#if without #endif");
            }
            sources_.pop_back();
            continue;
        }
        char c = s.text[s.pos];
        if (c == '#' && s.atLineStart) {
            Directive(s);
            // The directive may have pushed an included file, so the loop fetches the top source
            // afresh.
            continue;
        }
        s.atLineStart = false;
        if (!Active() || s.headerOnly) {
            // Skip this line's text up to the next line.
            while (s.pos < s.text.size() && s.text[s.pos] != '\n') {
                // Strings are stepped over whole, so that comment marks inside quotes do not
                // count.
                if (s.text[s.pos] == '"') {
                    s.pos++;
                    while (s.pos < s.text.size() && s.text[s.pos] != '"' && s.text[s.pos] != '\n')
                        s.pos++;
                    if (s.pos < s.text.size() && s.text[s.pos] == '"')
                        s.pos++;
                    continue;
                }
                // Stops in front of a comment and leaves it to SkipSpace, since a block comment
                // may run over several lines.
                if (s.text.compare(s.pos, 2, "/*") == 0 || s.text.compare(s.pos, 2, "//") == 0)
                    break;
                s.pos++;
            }
            continue;
        }
        Token t;
        t.line = s.line;
        t.file = s.file;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = s.pos;
            while (
                s.pos < s.text.size() &&
                (std::isalnum(static_cast<unsigned char>(s.text[s.pos])) || s.text[s.pos] == '_'))
                s.pos++;
            t.kind = Tok::Ident;
            t.text = s.text.substr(start, s.pos - start);
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = s.pos;
            // Letters are taken along, so "12ab" is reported whole as a bad number instead of
            // splitting in two.
            while (s.pos < s.text.size() && std::isalnum(static_cast<unsigned char>(s.text[s.pos])))
                s.pos++;
            std::string digits = s.text.substr(start, s.pos - start);
            // Suffixes are dropped: "100UL" is 100.
            while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' ||
                                       digits.back() == 'U' || digits.back() == 'u'))
                digits.pop_back();
            char* end = nullptr;
            bool hex =
                digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
            // Hex only after 0x, decimal otherwise, so "010" is ten. A value too long even for 64
            // bits comes back as the largest one and fails the range test below.
            unsigned long long v = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
            if (digits.empty() || *end != 0)
                FailAt(t, "bad number \"" + s.text.substr(start, s.pos - start) + "\"");
            if (v > 0xFFFFFFFFull)
                FailAt(t, "number too large");
            t.kind = Tok::Number;
            t.number = static_cast<int64_t>(v);
            return t;
        }
        if (c == '"') {
            t.kind = Tok::String;
            t.text = String(s, t);
            return t;
        }
        // Signs are tokens of their own: "-1" gives '-' and then 1. A '/' gets here only when it
        // does not open a comment.
        if (std::string_view(",|(){}+-~&*/").find(c) != std::string_view::npos) {
            s.pos++;
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            return t;
        }
        FailAt(t, std::string("unexpected character '") + c + "'");
    }
}

// Reads from the opening quote past the closing one and returns the text with its escapes
// resolved. The token t serves only to place error messages at the string's start.
std::string Lexer::String(Source& s, const Token& t) {
    std::string out;
    s.pos++;
    for (;;) {
        if (s.pos >= s.text.size() || s.text[s.pos] == '\n')
            FailAt(t, "string not closed");
        char c = s.text[s.pos++];
        if (c == '"') {
            if (s.pos < s.text.size() && s.text[s.pos] == '"') {
                out += '"'; // "" stands for one quote
                s.pos++;
                continue;
            }
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (s.pos >= s.text.size())
            FailAt(t, "string not closed");
        char e = s.text[s.pos++];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\b';
            break; // right-aligns menu text in old scripts
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case '\'':
            out += '\'';
            break;
        case 'x':
        case 'X': {
            int v = 0, n = 0;
            // Two digits at most: "\x41B" is 'A' followed by 'B'.
            while (n < 2 && s.pos < s.text.size() &&
                   std::isxdigit(static_cast<unsigned char>(s.text[s.pos]))) {
                char h = s.text[s.pos++];
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                  ? h - '0'
                                  : std::toupper(static_cast<unsigned char>(h)) - 'A' + 10);
                n++;
            }
            if (n == 0)
                FailAt(t, "\\x without hex digits");
            out += static_cast<char>(v);
            break;
        }
        default:
            // One to three octal digits: "\101" is 65. The mask keeps the low byte, so "\777"
            // (511) becomes 255.
            if (e >= '0' && e <= '7') {
                int v = e - '0', n = 1;
                while (n < 3 && s.pos < s.text.size() && s.text[s.pos] >= '0' &&
                       s.text[s.pos] <= '7') {
                    v = v * 8 + (s.text[s.pos++] - '0');
                    n++;
                }
                out += static_cast<char>(v & 0xFF);
            } else {
                // Like the resource compiler: an unknown escape stays as written
                // ("dr&ive:\directory:").
                out += '\\';
                out += e;
            }
        }
    }
}

} // namespace win16::res::rc
