// Resources: the resource-script parser and the table of the scripts built into the
// executable. Dialog templates, menus, icons and cursors are found by name here.
#pragma once

#include "win16/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::res {

// A resource name: a number (MAKEINTRESOURCE or a #define'd id) or a text, which is kept
// in upper case because names are matched without regard to case.
struct Name {
    bool ordinal = false;
    WORD id = 0;
    std::string text;
    bool Empty() const { return !ordinal && text.empty(); }
    bool Matches(LPCSTR name) const;
};

struct ControlItem {
    std::string className; // "BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", ...
    std::string text;      // for an ICON control, the icon's name
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    int line = 0;
};

struct DialogResource {
    Name name;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string caption;
    Name menu;
    int pointSize = 0; // 0: the system font
    std::string face;
    std::string className;
    std::vector<ControlItem> controls;
};

// One menu item; popups carry their items. Flags are MF_ values (MF_POPUP, MF_SEPARATOR,
// MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_MENUBREAK, MF_MENUBARBREAK, MF_HELP).
struct MenuNode {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    std::vector<MenuNode> items;
};

struct MenuResource {
    Name name;
    std::vector<MenuNode> items;
};

enum class ImageKind : uint8_t { Icon, Cursor };

struct ImageResource {
    Name name;
    ImageKind kind = ImageKind::Icon;
    std::string file;          // as written in the script
    std::vector<uint8_t> data; // the file's bytes (decoded by gdi)
};

struct Script {
    std::vector<DialogResource> dialogs;
    std::vector<MenuResource> menus;
    std::vector<ImageResource> images;
    std::vector<std::string> files; // every file read (includes and images), for build deps
};

struct ParseError {
    std::string file;
    int line = 0;
    std::string reason;
    std::string Describe() const; // "file:line: reason"
};

// Reads a file named by the script (relative names as written); false when it cannot.
using FileReader = std::function<bool(const std::string& name, std::string& contents)>;

bool ParseScript(std::string_view text, const std::string& fileName, const FileReader& reader,
                 Script& out, ParseError& error);

// ---- The scripts of this executable -------------------------------------------------
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    size_t size;
};
struct EmbeddedScript {
    const char* name;
    const char* text;
    size_t textSize;
    const EmbeddedFile* files;
    size_t fileCount;
};

// Called by the generated sources (static initialisers) before main.
void RegisterEmbeddedScript(const EmbeddedScript* script);
// Adds a script given as text, as if it were built in (tests). False with the error.
bool AddScript(std::string_view text, const std::string& fileName, const FileReader& reader,
               ParseError* error);
// Forgets scripts added with AddScript.
void RemoveAddedScripts();

const DialogResource* FindDialog(LPCSTR name);
const MenuResource* FindMenu(LPCSTR name);
const ImageResource* FindImage(ImageKind kind, LPCSTR name);

} // namespace win16::res
