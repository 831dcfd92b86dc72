// The resource-script parser with its preprocessor, and the decoder of the images a script
// names. A script may include a fixed header, itself (so includes nest to their limit) and
// name images whose bytes are the script's own.
#include "gdi/image.h"
#include "win16/resources.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    win16::res::FileReader reader = [&text](const std::string& name, std::string& out) {
        if (name == "ids.h") {
            out = "#pragma once\n#define IDC_LIST 150\n#define IDC_TWICE (IDC_LIST * 2)\n"
                  "#define FLAGS WS_CHILD | WS_VISIBLE\nint ignored(void);\n";
            return true;
        }
        if (name.empty() || name.size() > 64)
            return false;
        out = text;
        return true;
    };
    win16::res::Script script;
    win16::res::ParseError error;
    if (!win16::res::ParseScript(text, "fuzz.rc", reader, script, error)) {
        (void)error.Describe();
        return 0;
    }
    for (const auto& image : script.images)
        (void)win16::DecodeImage(
            std::string_view(reinterpret_cast<const char*>(image.data.data()), image.data.size()));
    return 0;
}
