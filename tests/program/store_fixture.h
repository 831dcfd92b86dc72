// A scratch home with the program's stack and files set up as at start: default settings,
// the data directory C:\, fresh tables. Helpers build and read data files byte for byte.
#pragma once

#include "win16/file_fixture.h"

#include "dialogs/dialog_state.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/saved_list.h"
#include "store/settings.h"
#include "testing/desktop_dialogs.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

class ProgramFiles : public ScratchHome {
  protected:
    void SetUp() override {
        ScratchHome::SetUp();
        Settings = SettingsRecord{};
        std::strcpy(DataDir, "C:\\");
        std::strcpy(SettingsPath, "C:\\ZELVANES.INI");
        DeletedSavedCount = 0;
        TotalBytes = 0;
        IndexSourcePath[0] = 0;
        DataFileDamaged = FALSE;
        StackDialog = 0;
        ASSERT_TRUE(AllocateTables());
    }
    void TearDown() override {
        if (StackTableHandle)
            FreeTables();
        ScratchHome::TearDown();
    }

    // Registers a window class of the tests' own, once for the whole run.
    static void RegisterTestClass(const char* name, WNDPROCFN proc) {
        static std::set<std::string> registered;
        if (registered.count(name))
            return;
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClass(&wc), 0);
        registered.insert(name);
    }

    // Pushes a text as the capture would, in a block of its own.
    static void Push(const std::string& text) {
        HGLOBAL h;
        char* p = static_cast<char*>(AllocLocked(text.size() + 3, &h));
        ASSERT_NE(p, nullptr);
        std::memcpy(p, text.data(), text.size());
        BOOL stored = PushText(h, p);
        GlobalUnlock(h);
        if (!stored)
            GlobalFree(h);
    }

    // The stack's texts, newest first.
    static std::vector<std::string> Stack() {
        std::vector<std::string> items;
        EXPECT_TRUE(LockTables());
        for (uint16_t i = 0; i < StackCapacity && StackTableAddress[i].preview[0]; ++i) {
            const StackEntry& slot = StackTableAddress[i];
            if (!slot.text) {
                items.push_back("<no text>");
                continue;
            }
            const char* t = static_cast<const char*>(GlobalLock(slot.text));
            items.emplace_back(t, slot.length);
            GlobalUnlock(slot.text);
        }
        UnlockTables();
        return items;
    }

    // The saved index's live entries: preview, length and offset.
    static std::vector<SavedEntry> Saved() {
        std::vector<SavedEntry> entries;
        EXPECT_TRUE(LockTables());
        for (uint16_t k = 0; k < SavedSlotsInUse(); ++k)
            if (HoldsSavedText(SavedIndexAddress[k]))
                entries.push_back(SavedIndexAddress[k]);
        UnlockTables();
        return entries;
    }

    static std::string Header(uint16_t max = 4000) {
        return std::string("qv\x01\x00", 4) + char(max & 0xFF) + char(max >> 8);
    }
    static std::string Record(char kind, const std::string& text) {
        std::string r = std::string("\x06\x09", 2) + kind + '\0';
        r += char(text.size() & 0xFF);
        r += char(text.size() >> 8);
        r += std::string(2, '\0');
        return r + text + '\0';
    }

    // The texts of the program's system-modal "Zelbrim" boxes shown since the start.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : win16::testing::MessageBoxesShown()) {
            EXPECT_EQ(box.caption, "Zelbrim");
            EXPECT_TRUE(box.style & MB_SYSTEMMODAL);
            texts.push_back(box.text);
        }
        return texts;
    }

    std::string DataPath() const { return c + "/Zelbrim.dat"; }
    std::string BadPath() const { return c + "/Zelbrim.bad"; }

    // The texts of a file's records, as "s:text" and "c:text", and whether it parsed whole.
    static std::vector<std::string> Records(const std::string& bytes, bool* whole = nullptr) {
        std::vector<std::string> out;
        size_t at = 6;
        bool ok = bytes.size() >= 6 && bytes.compare(0, 4, std::string("qv\x01\x00", 4)) == 0;
        while (ok && at < bytes.size()) {
            if (at + 8 > bytes.size()) {
                ok = false;
                break;
            }
            size_t L = static_cast<unsigned char>(bytes[at + 4]) |
                       (static_cast<unsigned char>(bytes[at + 5]) << 8);
            if (at + 8 + L + 1 > bytes.size() || bytes[at + 8 + L] != 0) {
                ok = false;
                break;
            }
            out.push_back(std::string(1, bytes[at + 2]) + ":" + bytes.substr(at + 8, L));
            at += 8 + L + 1;
        }
        if (whole)
            *whole = ok;
        return out;
    }

    // Releases the tables and makes them again, as a rebuild does between save and load.
    static void Reallocate() {
        FreeTables();
        ASSERT_TRUE(AllocateTables());
    }

    // The rebuild's sequence for "Save to >": save, reload, add, then the bookkeeping.
    void SaveToList(int16_t index) {
        SaveDataFile();
        Reallocate();
        LoadDataFile();
        AddToSavedList(index);
        FreeTables();
        Settings.savedSlots = static_cast<uint16_t>(Settings.savedSlots + 1);
        WriteSizes(Settings.maxItemBytes, Settings.maxStackItems);
        ASSERT_TRUE(AllocateTables());
        LoadDataFile();
    }
};
