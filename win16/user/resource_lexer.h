// The lexer of resource scripts with the preprocessor lines that scripts use (#define,
// #include, #ifdef): shared by the script parser only. Kept free of the rest of the
// platform, like the parser, so the build can run it.
#pragma once

#include "win16/resources.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace win16::res::rc {

std::string Upper(std::string s);

enum class Tok : uint8_t { End, Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier (as written), string contents, or the punctuation
    int64_t number = 0;
    int line = 0;
    std::string file;
};

// Thrown by the lexer and the parser, caught by ParseScript.
struct Failure {
    std::string file;
    int line;
    std::string reason;
};

struct Source {
    std::string text;
    std::string file;
    size_t pos = 0;
    int line = 1;
    bool headerOnly = false; // a C header: only its preprocessor lines count
    bool atLineStart = true;
};

// Turns the script (with its includes and macros) into tokens.
class Lexer {
  public:
    Lexer(const FileReader& reader, std::vector<std::string>& files)
        : reader_(reader), files_(files) {}

    void Push(std::string text, std::string file, bool headerOnly);

    Token Next();

    // A file name: quoted, or a run of characters up to a blank.
    Token FileName();

    void PushBack(const Token& t) { pending_.push_back(t); }

    [[noreturn]] void Fail(const std::string& reason) {
        if (sources_.empty())
            throw Failure{"", 0, reason};
        throw Failure{sources_.back().file, sources_.back().line, reason};
    }
    [[noreturn]] static void FailAt(const Token& t, const std::string& reason) {
        throw Failure{t.file, t.line, reason};
    }

    bool Defined(const std::string& name) const { return macros_.count(name) != 0; }

  private:
    std::vector<Token> LexBody(const std::string& body, const Token& use);

    void SkipLineComment(Source& s);
    void SkipBlockComment(Source& s);

    void SkipSpace(Source& s);

    std::string RestOfLine(Source& s);

    static std::string Word(const std::string& line, size_t& i);

    bool Active() const;

    void Directive(Source& s);

    bool Condition(const std::string& expr);

    Token Raw();

    std::string String(Source& s, const Token& t);

    struct Condition_ {
        bool taking;
        bool taken;
        size_t depth;
    };

    const FileReader& reader_;
    std::vector<std::string>& files_;
    std::vector<Source> sources_;
    std::vector<Token> pending_;
    std::map<std::string, std::string> macros_;
    std::vector<Condition_> conditions_;
    int expansions_ = 0;
    int lastLine_ = 0;
    std::string lastFile_;
};

} // namespace win16::res::rc
