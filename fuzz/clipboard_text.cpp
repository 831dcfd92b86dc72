// The clipboard bridge's conversions between another program's UTF-8 text with LF line
// ends and the program's ANSI text with CR LF, in both character sets. The first byte picks
// the set. What comes out must be well formed (no NUL in the ANSI text, every LF behind a
// CR; valid UTF-8 the other way), and a text that the set holds exactly comes
// back from the round trip as it was.
#include "display/bridge.h"
#include "fail.h"
#include "kernel/charset.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace win16;
using fuzz::Fail;
using namespace win16::display;

bool ValidUtf8(std::string_view s) {
    Charset was = ActiveCharset();
    SelectCharset(Charset::Utf8);
    bool ok = true;
    for (size_t i = 0; ok && i < s.size();) {
        AnsiChar ch = DecodeAnsi(s.substr(i));
        ok = ch.valid && ch.length > 0;
        i += ch.length ? ch.length : 1;
    }
    SelectCharset(was);
    return ok;
}

// Every character valid in the active set, and nothing the conversion changes on purpose.
bool HeldExactly(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        AnsiChar ch = DecodeAnsi(s.substr(i));
        if (!ch.valid || ch.codePoint == 0 || ch.codePoint == '\r' || ch.codePoint == 0xFFFD)
            return false;
        i += ch.length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    SelectCharset(data[0] & 1 ? Charset::Windows1252 : Charset::Utf8);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string ansi = ClipboardUtf8ToAnsi(text);
    for (size_t i = 0; i < ansi.size(); ++i) {
        if (ansi[i] == 0)
            Fail("a NUL in the ANSI text");
        if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r'))
            Fail("an LF without its CR in the ANSI text");
    }

    std::string utf8 = ClipboardAnsiToUtf8(text);
    if (!ValidUtf8(utf8))
        Fail("invalid UTF-8 served to other programs");

    if (HeldExactly(text)) {
        std::string expected;
        for (char c : text) {
            if (c == '\n')
                expected += '\r';
            expected += c;
        }
        if (ClipboardUtf8ToAnsi(ClipboardAnsiToUtf8(text)) != expected)
            Fail("a text the set holds did not come back from the round trip");
    }
    return 0;
}
