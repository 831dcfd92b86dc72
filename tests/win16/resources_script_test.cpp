/*
 * Runs the resource script parser on scripts held in memory and compares the records it builds
 * with the expected ones. The Parse helper passes the text to ParseScript together with a reader
 * that serves included headers and images from a map, so these tests need no files on disk. A good
 * script fills a Script with dialogs, menus and images, while a bad one fills a ParseError with
 * line and reason. The last test leaves the parser aside and looks up resources built into the
 * program by kind and name.
 */
#include "win16/resources.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>

using namespace win16::res;

namespace {

// Without files, each include or image in the script fails to load, which the tests of malformed
// scripts rely on.
bool Parse(const std::string& text, Script& s, ParseError& e,
           std::map<std::string, std::string> files = {}) {
    // The map is captured by copy. For an unknown name the reader returns false and leaves out
    // untouched.
    FileReader reader = [files](const std::string& name, std::string& out) {
        auto it = files.find(name);
        if (it == files.end())
            return false;
        out = it->second;
        return true;
    };
    // "t.rc" is the name that ParseError::Describe puts in front of the line number.
    return ParseScript(text, "t.rc", reader, s, e);
}

} // namespace

TEST(ResourceScript, DialogControlsStylesAndDefines) {
    Script s;
    ParseError e;
    // The header mixes a C declaration with its define; only the define counts and makes
    // ID_FROM_HEADER 152. In the strings a doubled quote stands for one quote, \x41 and \101 both
    // give 'A', and a backslash before an ordinary letter, as in "\directory", is kept.
    ASSERT_TRUE(
        Parse(R"(#include "ids.h"
#define LOCAL 7 // trailing comment
D DIALOG DISCARDABLE 7, 18, 326, 192
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION " "
FONT 8, "Helv"
MENU M
BEGIN
  LISTBOX 150, 6, 2, 120, 40, LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP
  DEFPUSHBUTTON "Cop&y", IDOK, 4, 47, 38, 16, NOT WS_TABSTOP
  PUSHBUTTON "Say ""hi""\tnow", ID_FROM_HEADER, 47, -1, 38, 14
  CONTROL "dr&ive:\directory:\x41\101\\", LOCAL, "static", SS_BLACKRECT, 126, 6, 3, 38
  AUTOCHECKBOX "&A", 161, 4, 44, 96, 12, NOT WS_TABSTOP | WS_GROUP
  EDITTEXT 301, 160, 114, 154, 12, ES_UPPERCASE | ES_AUTOHSCROLL
  ICON "I", -1, 10, 10
  COMBOBOX 150, -1, -1, 144, 222, CBS_DROPDOWNLIST | 0x40L | WS_VSCROLL
END
)",
              s, e,
              {{"ids.h",
                "#pragma once\nint code_is_ignored(void);\n#define ID_FROM_HEADER (150 + 2)\n"}}))
        << e.Describe();
    ASSERT_EQ(s.dialogs.size(), 1u);
    const DialogResource& d = s.dialogs[0];
    // Names compare without regard to case, but over their whole length.
    EXPECT_TRUE(d.name.Matches("d"));
    EXPECT_FALSE(d.name.Matches("DD"));
    // The last bit, 0x40, is DS_SETFONT. The script does not write it; the FONT statement brings
    // it in.
    EXPECT_EQ(d.style, (DWORD)(0x80000000 | 0x00C00000 | 0x00080000 | 0x40));
    EXPECT_EQ(d.caption, " ");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, "Helv");
    EXPECT_TRUE(d.menu.Matches("M"));
    EXPECT_EQ(d.cx, 326);
    ASSERT_EQ(d.controls.size(), 8u);
    // WS_CHILD and WS_VISIBLE, which each control has without asking.
    const DWORD child = 0x50000000;
    // Each control type starts from default styles, and NOT takes one away: the plain button has
    // WS_TABSTOP (0x00010000) though the script does not name it, and the default button has lost
    // it. NOT reaches only the name after it, so the check box still gains WS_GROUP (0x00020000).
    // The list box and the edit field get a border (0x00800000) by default.
    struct Row {
        const char* cls;
        int id;
        DWORD style;
        const char* text;
        int y;
    } rows[] = {
        {"LISTBOX", 150, child | 0x00800000 | 0x1 | 0x80 | 0x100 | 0x00200000 | 0x00010000, "", 2},
        {"BUTTON", 1, child | 0x1, "Cop&y", 47},
        {"BUTTON", 152, child | 0x00010000, "Say \"hi\"\tnow", -1},
        {"STATIC", 7, child | 0x4, "dr&ive:\\directory:AA\\", 6},
        {"BUTTON", 161, child | 0x3 | 0x00020000, "&A", 44},
        {"EDIT", 301, child | 0x00800000 | 0x00010000 | 0x8 | 0x80, "", 114},
        {"STATIC", 0xFFFF, child | 0x3, "I", 10},
        {"COMBOBOX", 150, child | 0x00010000 | 0x3 | 0x40 | 0x00200000, "", -1},
    };
    for (size_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.controls[i].className, rows[i].cls);
        // The id is compared as 16 bits, so the icon's -1 equals 0xFFFF.
        EXPECT_EQ((WORD)d.controls[i].id, rows[i].id);
        EXPECT_EQ(d.controls[i].style, rows[i].style);
        EXPECT_EQ(d.controls[i].text, rows[i].text);
        EXPECT_EQ(d.controls[i].y, rows[i].y);
    }
}

TEST(ResourceScript, MenusIconsAndCursors) {
    Script s;
    ParseError e;
    // Braces serve in place of BEGIN and END, and an image's file name may stand with or without
    // quotes. The explicit length of 4 keeps the NUL inside the icon's data.
    ASSERT_TRUE(Parse(R"(M MENU
{
  POPUP "&File"
  {
    MENUITEM "&Keep on top", 412, CHECKED
    MENUITEM "Confi&gure\tAlt+g", 153
    MENUITEM SEPARATOR
    MENUITEM "&Grey", 5, GRAYED, HELP
  }
  MENUITEM "&Edit/Find", 154
}
I ICON "zel.ico"
C CURSOR PRELOAD "zel.cur"
7 ICON zel.ico
)",
                      s, e, {{"zel.ico", std::string("IC\0N", 4)}, {"zel.cur", "CUR"}}))
        << e.Describe();
    ASSERT_EQ(s.menus.size(), 1u);
    const auto& items = s.menus[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].flags, (UINT)MF_POPUP);
    EXPECT_EQ(items[0].text, "&File");
    ASSERT_EQ(items[0].items.size(), 4u);
    EXPECT_EQ(items[0].items[0].flags, (UINT)MF_CHECKED);
    EXPECT_EQ(items[0].items[1].text, "Confi&gure\tAlt+g");
    EXPECT_EQ(items[0].items[1].id, 153);
    EXPECT_EQ(items[0].items[2].flags, (UINT)MF_SEPARATOR);
    // Options after the id are combined into one set of flags; an item without options has 0.
    EXPECT_EQ(items[0].items[3].flags, (UINT)(MF_GRAYED | MF_HELP));
    EXPECT_EQ(items[1].id, 154);
    EXPECT_EQ(items[1].flags, 0);
    // Icons and cursors share one list in the order of the script and are told apart by kind.
    ASSERT_EQ(s.images.size(), 3u);
    EXPECT_EQ(s.images[0].kind, ImageKind::Icon);
    EXPECT_EQ(s.images[0].data.size(), 4u);
    EXPECT_EQ(s.images[1].kind, ImageKind::Cursor);
    EXPECT_TRUE(s.images[1].name.Matches("c"));
    // A numeric name matches the integer form and the "#7" spelling alike.
    EXPECT_TRUE(s.images[2].name.Matches(MAKEINTRESOURCE(7)));
    EXPECT_TRUE(s.images[2].name.Matches("#7"));
    EXPECT_FALSE(s.images[2].name.Matches("7x"));
}

TEST(ResourceScript, MalformedScriptsGiveTheLineAndTheReason) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"D DIALOG 1, 2, 3\nBEGIN\nEND\n", 2, "',' expected before height"},
        {"D DIALOG 1,2,3,4\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n", 2, "unknown name WS_BOGUS"},
        {"D DIALOG 1,2,3,4\nBEGIN\n  PUSHBUTTON \"x\", 1, 2, 3, 4, 5\n  BUTTONZ 1\nEND\n", 4,
         "unknown control statement BUTTONZ"},
        {"D DIALOG 1,2,3,4\nBEGIN\n  LTEXT \"open, 1, 2, 3, 4, 5\nEND\n", 3, "string not closed"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\" 5\nEND\n", 3, "',' expected before the item's id"},
        {"M MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n  MENUITEM \"b\", 1\n", 3, "menu has no END"},
        {"\n\nX BITMAP \"a.bmp\"\n", 3, "unknown resource type BITMAP"},
        {"I ICON \"missing.ico\"\n", 1, "cannot read file \"missing.ico\""},
        {"#include \"none.h\"\n", 1, "cannot read included file \"none.h\""},
        {"#ifdef X\nD DIALOG 1,2,3,4\n", 3, "#if without #endif"},
        {"D DIALOG 1,2,3,4\nCAPTION 5\n", 2, "CAPTION must be a quoted string"},
        {"D DIALOG 1,2,3,4\nBEGIN\n", 1, "dialog \"D\" has no END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Script s;
        ParseError e;
        ASSERT_FALSE(Parse(c.text, s, e));
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.reason, c.reason);
        EXPECT_EQ(e.Describe(), "t.rc:" + std::to_string(c.line) + ": " + c.reason);
        // Nothing half-built is handed out, even where the dialog's header and a first control
        // were correct.
        EXPECT_TRUE(s.dialogs.empty());
    }
    // Unary operators nested past any sensible depth: an error, not a stack overflow.
    std::string deep = "D DIALOG " + std::string(100000, '-') + "1,2,3,4\nBEGIN\nEND\n";
    Script s;
    ParseError e;
    ASSERT_FALSE(Parse(deep, s, e));
    EXPECT_EQ(e.reason, "expression nested too deeply");
}

TEST(ResourceScript, ConditionalsAndMacros) {
    Script s;
    ParseError e;
    // WANT is 1, so the first branch gives dialog A its header, while the #else branch and the "B
    // DIALOG" line are skipped unparsed. NEXT expands through BASE to 400+4, and 404 | 1 is 405.
    ASSERT_TRUE(Parse(R"(#define WANT 1
#define BASE 400
#define NEXT BASE+4
#if WANT
A DIALOG 0, 0, 10, 10
#else
broken text that must be skipped
#endif
#ifndef WANT
B DIALOG
#endif
BEGIN
  PUSHBUTTON "x", NEXT, 1, 2, 3, 4
  /* a
     comment */ PUSHBUTTON "y", NEXT | 1, 1, 2, 3, 4
END
)",
                      s, e))
        << e.Describe();
    ASSERT_EQ(s.dialogs.size(), 1u);
    // The default is WS_POPUP, WS_BORDER and WS_SYSMENU together.
    EXPECT_EQ(s.dialogs[0].style, (DWORD)0x80880000); // no STYLE: a popup window
    EXPECT_EQ(s.dialogs[0].controls[0].id, 404);
    EXPECT_EQ(s.dialogs[0].controls[1].id, 405);
    EXPECT_EQ(s.dialogs[0].controls[1].line, 15);
}

TEST(ResourceScript, BuiltInTestScriptIsFoundByName) {
    const DialogResource* d = FindDialog("gallery");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Gallery \"all\" controls");
    EXPECT_TRUE(d->menu.Matches("GalleryMenu"));
    ASSERT_NE(FindMenu("GALLERYMENU"), nullptr);
    const ImageResource* icon = FindImage(ImageKind::Icon, "Gallery_Icon");
    ASSERT_NE(icon, nullptr);
    ASSERT_GT(icon->data.size(), 22u);
    EXPECT_EQ(std::string(icon->data.begin(), icon->data.begin() + 6), "zimage");
    EXPECT_NE(FindImage(ImageKind::Cursor, "GALLERY_CURSOR"), nullptr);
    // The kind is part of the lookup: a name that exists only as an icon is not found as a cursor.
    EXPECT_EQ(FindImage(ImageKind::Cursor, "GALLERY_ICON"), nullptr);
    EXPECT_EQ(FindDialog("NO_SUCH_DIALOG"), nullptr);
}
