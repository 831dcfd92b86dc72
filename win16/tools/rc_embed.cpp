// Build step: checks a resource script and writes it, with the files it names, into a
// C++ source that registers it with the executable's resources.
//   rc_embed <script.rc> <output.cpp> <symbol> [<depfile>]
#include "win16/resources.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void Bytes(std::ostream& o, const std::string& data) {
    for (size_t i = 0; i < data.size(); i++) {
        o << static_cast<unsigned>(static_cast<unsigned char>(data[i])) << ",";
        if (i % 24 == 23)
            o << "\n";
    }
    o << "0";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: rc_embed script.rc output.cpp symbol [depfile]\n");
        return 2;
    }
    std::string script = argv[1];
    std::string dir = script.substr(0, script.find_last_of('/') + 1);
    std::string text;
    if (!ReadFile(script, text)) {
        std::fprintf(stderr, "%s: cannot read\n", script.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> files;
    auto reader = [&](const std::string& name, std::string& contents) {
        std::string path = !name.empty() && name[0] == '/' ? name : dir + name;
        if (!ReadFile(path, contents))
            return false;
        for (const auto& f : files)
            if (f.first == name)
                return true;
        files.emplace_back(name, contents);
        return true;
    };
    win16::res::Script parsed;
    win16::res::ParseError err;
    if (!win16::res::ParseScript(text, script, reader, parsed, err)) {
        std::fprintf(stderr, "%s:%d: error: %s\n", err.file.c_str(), err.line, err.reason.c_str());
        return 1;
    }
    std::ostringstream o;
    std::string sym = argv[3];
    o << "// Generated from " << script << " by rc_embed; do not edit.\n"
      << "#include \"win16/resources.h\"\n\nnamespace {\n";
    o << "const char " << sym << "_text[] = {";
    Bytes(o, text);
    o << "};\n";
    for (size_t i = 0; i < files.size(); i++) {
        o << "const unsigned char " << sym << "_file" << i << "[] = {";
        Bytes(o, files[i].second);
        o << "};\n";
    }
    o << "const win16::res::EmbeddedFile " << sym << "_files[] = {\n";
    for (size_t i = 0; i < files.size(); i++) {
        o << "    {\"";
        for (char c : files[i].first)
            o << (c == '"' || c == '\\' ? "\\" : "") << c;
        o << "\", " << sym << "_file" << i << ", " << files[i].second.size() << "},\n";
    }
    o << "    {nullptr, nullptr, 0}};\n";
    std::string base = script.substr(script.find_last_of('/') + 1);
    o << "const win16::res::EmbeddedScript " << sym << "_script = {\"" << base << "\", " << sym
      << "_text, " << text.size() << ", " << sym << "_files, " << files.size() << "};\n"
      << "struct Register {\n    Register() { win16::res::RegisterEmbeddedScript(&" << sym
      << "_script); }\n} " << sym << "_register;\n} // namespace\n";
    std::ofstream out(argv[2], std::ios::binary);
    out << o.str();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    if (argc > 4) {
        std::ofstream dep(argv[4]);
        dep << argv[2] << ":";
        for (const auto& f : files) {
            std::string path = !f.first.empty() && f.first[0] == '/' ? f.first : dir + f.first;
            for (char c : path)
                dep << (c == ' ' ? "\\ " : std::string(1, c));
            dep << " \\\n ";
        }
        dep << script << "\n";
    }
    return 0;
}
