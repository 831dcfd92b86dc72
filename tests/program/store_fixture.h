// A scratch home with the program's stack and files set up as at start: default settings,
// the data directory C:\, fresh tables.
#pragma once

#include "data_file_bytes.h"
#include "program_state.h"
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
        ResetProgramState();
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
    static void Push(const std::string& text) { ASSERT_TRUE(PushAsCapture(text)); }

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
        for (uint16_t k = 0; k < SavedSlotsInTable; ++k)
            if (HoldsSavedText(SavedIndexAddress[k]))
                entries.push_back(SavedIndexAddress[k]);
        UnlockTables();
        return entries;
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

    // The "File write error" boxes as the program words them and the file's name, each with its
    // last line, the system's reason, left off (and required to be there).
    static std::vector<std::string> WriteErrors() {
        std::vector<std::string> texts;
        for (const std::string& text : Boxes()) {
            size_t last = text.rfind('\n');
            EXPECT_TRUE(last != std::string::npos && last + 1 < text.size()) << text;
            texts.push_back(text.substr(0, last));
        }
        return texts;
    }

    std::string DataPath() const { return c + "/Zelbrim.dat"; }
    std::string BadPath() const { return c + "/Zelbrim.bad"; }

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
