/*
 * Checks the module table (loading, reference counts, lookup by name, exports by name or ordinal)
 * and a few system calls for error mode, version, ticks and yielding. Module tests reset the table
 * after each run, but an export registered by a test outlives that reset. The system tests have no
 * fixture, so those that change the error mode, version, tick source or yield hook put it back
 * themselves.
 */
#include "kernel/modules.h"
#include "kernel/system.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using DragQueryFileFn = UINT (*)(HDROP, UINT, LPSTR, UINT);

struct Modules : ::testing::Test {
    void TearDown() override { win16::ResetModules(); }
};

TEST_F(Modules, ProgramFileNameIsCutToTheLimit) {
    // The size includes the terminator: the 14-character path fits whole in 15 bytes, and 14 bytes
    // keep 13 characters.
    struct Row {
        int size;
        const char* text;
        int result;
    } rows[] = {{59, "C:\\ZELBRIM.EXE", 14},
                {15, "C:\\ZELBRIM.EXE", 14},
                {14, "C:\\ZELBRIM.EX", 13},
                {4, "C:\\", 3},
                {1, "", 0}};
    for (const Row& r : rows) {
        char buf[64];
        // The filler makes a missing terminator show up in the string comparison.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(GetModuleFileName(win16::kProgramInstance, buf, r.size), r.result) << r.size;
        EXPECT_STREQ(buf, r.text);
    }
    char buf[4] = "abc";
    // With size 0 not even a terminator is written.
    EXPECT_EQ(GetModuleFileName(win16::kProgramInstance, buf, 0), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(GetModuleFileName(0x4321, buf, 4), 0);
}

TEST_F(Modules, ShellIsLoadedOnDemandAndReferenceCounted) {
    EXPECT_EQ(GetModuleHandle("SHELL.DLL"), 0);
    HINSTANCE shell = LoadLibrary("SHELL.DLL");
    // Values below 33 mean that the load failed.
    ASSERT_GE(shell, 33);
    EXPECT_EQ(GetModuleHandle("SHELL.DLL"), shell);
    // Case and a missing extension do not matter, so this finds the same module and raises its
    // count to 2.
    EXPECT_EQ(LoadLibrary("shell"), shell);
    EXPECT_EQ(win16::ModuleUsage("SHELL"), 2);
    FreeLibrary(shell);
    // One reference is left, so the exports still resolve.
    EXPECT_NE(GetProcAddress(shell, "DRAGFINISH"), nullptr);
    FreeLibrary(shell);
    EXPECT_EQ(GetModuleHandle("SHELL.DLL"), 0);
    EXPECT_EQ(GetProcAddress(shell, "DRAGFINISH"), nullptr); // unloaded
    // A surplus free must not take the count below 0, since -1 means that there is no such module.
    FreeLibrary(shell);
    EXPECT_EQ(win16::ModuleUsage("SHELL"), 0);
}

TEST_F(Modules, ExportsByExactNameOrOrdinal) {
    HINSTANCE shell = LoadLibrary("SHELL.DLL");
    FARPROC query = GetProcAddress(shell, "DRAGQUERYFILE");
    ASSERT_NE(query, nullptr);
    EXPECT_NE(GetProcAddress(shell, "DRAGACCEPTFILES"), nullptr);
    EXPECT_NE(GetProcAddress(shell, "DRAGFINISH"), nullptr);
    // MAKEINTRESOURCE passes the ordinal in place of a name pointer.
    EXPECT_EQ(GetProcAddress(shell, MAKEINTRESOURCE(11)), query);
    // Unlike module names, export names are matched case by case.
    EXPECT_EQ(GetProcAddress(shell, "DragQueryFile"), nullptr);
    EXPECT_EQ(GetProcAddress(shell, "DRAGQUERYPOINTX"), nullptr);
    EXPECT_EQ(GetProcAddress(shell, nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(0x4321, "DRAGQUERYFILE"), nullptr);

    // The stub stands in until the shell layer registers its entry: no files.
    char name[8] = "x";
    // The step through void (*)() avoids compiler warnings about casting between unlike function
    // types.
    auto fn = reinterpret_cast<DragQueryFileFn>(reinterpret_cast<void (*)()>(query));
    // Index 0xFFFF asks for the number of files; the next call asks for file 0 and gets an empty
    // name.
    EXPECT_EQ(fn(0x10, 0xFFFF, nullptr, 0), 0);
    EXPECT_EQ(fn(0x10, 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    FreeLibrary(shell);
}

UINT FakeQuery(HDROP, UINT, LPSTR, UINT) {
    // Any nonzero count tells this entry from the stub, which answers 0.
    return 3;
}

TEST_F(Modules, RegisteredEntryReplacesTheStubAndSurvivesAReset) {
    win16::RegisterModuleExport("SHELL.DLL", "DRAGQUERYFILE", win16::AsFarProc(&FakeQuery));
    // Resetting before the load shows that the registration is kept apart from the loaded state.
    win16::ResetModules();
    HINSTANCE shell = LoadLibrary("SHELL.DLL");
    auto fn = reinterpret_cast<DragQueryFileFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "DRAGQUERYFILE")));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(0, 0xFFFF, nullptr, 0), 3);
    FreeLibrary(shell);
}

TEST_F(Modules, NamesResolveByBaseNameAndExtension) {
    // GetModuleHandle finds only loaded modules, so SHELL has to be loaded before the lookups.
    win16::PreloadModule("SHELL");
    // Directory and case are ignored and a missing extension matches, but a wrong one does not:
    // SHELL.EXE fails while SHELL.DLL is loaded.
    struct Row {
        const char* name;
        bool found;
    } rows[] = {{"SHELL.DLL", true},  {"shell.dll", true},
                {"SHELL", true},      {"C:\\WINDOWS\\SYSTEM\\SHELL.DLL", true},
                {"SHELL.EXE", false}, {"SHELLX.DLL", false},
                {"", false},          {nullptr, false},
                {"USER", true},       {"KERNEL", true},
                {"ZELBRIM.EXE", true}};
    for (const Row& r : rows)
        EXPECT_EQ(GetModuleHandle(r.name) != 0, r.found) << (r.name ? r.name : "(null)");
    // An instance handle passed in place of a name comes back unchanged.
    EXPECT_EQ(GetModuleHandle(MAKEINTRESOURCE(win16::kProgramInstance)), win16::kProgramInstance);
}

TEST_F(Modules, SystemModulesStayLoaded) {
    HMODULE user = GetModuleHandle("USER");
    // No LoadLibrary matches these two frees, yet the module stays.
    FreeLibrary(user);
    FreeLibrary(user);
    EXPECT_EQ(GetModuleHandle("USER"), user);
}

TEST_F(Modules, RemovedShellOrEntryIsMissing) {
    win16::RemoveModuleExport("SHELL", "DRAGACCEPTFILES");
    HINSTANCE shell = LoadLibrary("SHELL.DLL");
    EXPECT_EQ(GetProcAddress(shell, "DRAGACCEPTFILES"), nullptr);
    EXPECT_NE(GetProcAddress(shell, "DRAGQUERYFILE"), nullptr);
    FreeLibrary(shell);

    win16::RemoveModule("SHELL.DLL");
    EXPECT_EQ(GetModuleHandle("SHELL.DLL"), 0);
    EXPECT_LT(LoadLibrary("SHELL.DLL"), 33);
    // -1 marks a removed module, whereas one that is merely unloaded has a usage of 0.
    EXPECT_EQ(win16::ModuleUsage("SHELL"), -1);
}

TEST(System, ErrorModeReturnsThePreviousOne) {
    EXPECT_EQ(SetErrorMode(SEM_NOOPENFILEERRORBOX), 0);
    EXPECT_EQ(win16::CurrentErrorMode(), SEM_NOOPENFILEERRORBOX);
    // Also restores mode 0 for later tests.
    EXPECT_EQ(SetErrorMode(0), SEM_NOOPENFILEERRORBOX);
}

TEST(System, ProcInstanceIsTheProcedure) {
    FARPROC p = win16::AsFarProc(&FakeQuery);
    EXPECT_EQ(MakeProcInstance(p, win16::kProgramInstance), p);
    FreeProcInstance(p);
}

TEST(System, VersionIs310UnlessTold) {
    // The major version is in the low byte and the minor in the high byte: 3 and 10 give 0x0A03.
    EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
    win16::SelectWindowsVersion(3, 0);
    EXPECT_EQ(LOWORD(GetVersion()), 0x0003);
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 0); // how the program tells 3.0
    win16::SelectWindowsVersion(3, 10);
}

DWORD FakeClock() {
    // Close to the 32-bit wrap, so a narrowed or signed result would not compare equal.
    return 0xFFFFFFF0u;
}

TEST(System, TickCountFromTheSteadyClockOrTheDriver) {
    DWORD a = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DWORD b = GetTickCount();
    // Unsigned subtraction gives the right interval even if the counter wraps between the
    // readings. The upper limit leaves room for a slow machine.
    EXPECT_GE(b - a, 20u);
    EXPECT_LT(b - a, 2000u);
    win16::SetTickSource(&FakeClock);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    win16::SetTickSource(nullptr);
    // A null source brings the steady clock back, continuing from the earlier readings.
    EXPECT_LT(GetTickCount() - b, 2000u);
}

// At namespace scope, so the hook's lambda can change it without a capture.
int yields = 0;

TEST(System, YieldCallsTheHook) {
    Yield(); // no hook: nothing happens
    win16::SetYieldHook([] { ++yields; });
    Yield();
    Yield();
    win16::SetYieldHook(nullptr);
    Yield();
    // The Yield after the hook is removed must not count, or this would be 3.
    EXPECT_EQ(yields, 2);
}

} // namespace
