// The resources of this executable: the built-in scripts, parsed on first use, and the
// ones tests add; looked up by name.
#include "win16/resources.h"

#include <cstdio>
#include <memory>

namespace win16::res {

namespace {

// Keeps resource scripts in one process-wide table and answers name lookups from it. Built-in
// scripts are only recorded when registered, and a lookup first parses those still pending; added
// scripts are parsed on entry and join the table only if that succeeds. The search runs from the
// newest entry to the oldest. Results are pointers into the table's own scripts, so they stay
// valid only while the script they came from remains in the table.
struct Loaded {
    const EmbeddedScript* embedded = nullptr; // null for an added script
    bool parsed = false;
    Script script;
};

// Entries are held by pointer, so growing the vector leaves each Loaded, and the resources found
// in it, at the same address. The function-local static is built on the first call, so
// registration works even from another file's static initialiser.
std::vector<std::unique_ptr<Loaded>>& Table() {
    static std::vector<std::unique_ptr<Loaded>> table;
    return table;
}

FileReader ReaderFor(const EmbeddedScript* s) {
    return [s](const std::string& name, std::string& contents) {
        for (size_t i = 0; i < s->fileCount; i++) {
            if (name == s->files[i].name) {
                contents.assign(reinterpret_cast<const char*>(s->files[i].data), s->files[i].size);
                return true;
            }
        }
        return false;
    };
}

void ParseEmbedded() {
    for (auto& l : Table()) {
        if (l->parsed || !l->embedded)
            continue;
        // Set before parsing, so a script that fails is reported once and not tried again at each
        // lookup.
        l->parsed = true;
        ParseError err;
        if (!ParseScript(std::string_view(l->embedded->text, l->embedded->textSize),
                         l->embedded->name, ReaderFor(l->embedded), l->script, err))
            std::fprintf(stderr, "win16: resource script %s\n", err.Describe().c_str());
    }
}

// The first resource of the given list that matches, searching the scripts added later
// (tests) first, so they can stand in for built-in ones.
template <typename T, typename Match>
const T* Find(const std::vector<T> Script::*list, const Match& match) {
    ParseEmbedded();
    auto& table = Table();
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        for (const T& resource : (*it)->script.*list)
            if (match(resource))
                return &resource;
    return nullptr;
}

} // namespace

void RegisterEmbeddedScript(const EmbeddedScript* script) {
    auto l = std::make_unique<Loaded>();
    l->embedded = script;
    Table().push_back(std::move(l));
}

bool AddScript(std::string_view text, const std::string& fileName, const FileReader& reader,
               ParseError* error) {
    auto l = std::make_unique<Loaded>();
    ParseError err;
    if (!ParseScript(text, fileName, reader, l->script, err)) {
        if (error)
            *error = err;
        return false;
    }
    l->parsed = true;
    Table().push_back(std::move(l));
    return true;
}

void RemoveAddedScripts() {
    auto& table = Table();
    // The null embedded pointer is what marks an added script; built-in ones stay, parsed or not.
    std::erase_if(table, [](const std::unique_ptr<Loaded>& l) { return l->embedded == nullptr; });
}

const DialogResource* FindDialog(LPCSTR name) {
    if (!name)
        return nullptr;
    return Find(&Script::dialogs, [name](const DialogResource& d) { return d.name.Matches(name); });
}

const MenuResource* FindMenu(LPCSTR name) {
    if (!name)
        return nullptr;
    return Find(&Script::menus, [name](const MenuResource& m) { return m.name.Matches(name); });
}

const ImageResource* FindImage(ImageKind kind, LPCSTR name) {
    if (!name)
        return nullptr;
    return Find(&Script::images, [kind, name](const ImageResource& i) {
        return i.kind == kind && i.name.Matches(name);
    });
}

} // namespace win16::res
