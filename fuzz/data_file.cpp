// The data file's load, with the save that follows it: any bytes in Zelbrim.dat are loaded
// under the default sizes and under small ones (items cut, a full stack), then saved. The
// save must write a file that parses whole, and loading and saving that file again must give
// it back byte for byte: what the program writes, it reads back the same.
#include "fail.h"
#include "scratch_home.h"

#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/settings.h"
#include "tests/program/program_state.h"

#include <cstdint>
#include <string>

namespace {

using fuzz::Fail;

// Header, then records of a known tag whose text ends in a NUL at its length, up to the end.
bool ParsesWhole(const std::string& bytes) {
    if (bytes.size() < DATA_HEADER_SIZE ||
        !IsDataHeader(reinterpret_cast<const BYTE*>(bytes.data())))
        return false;
    size_t at = DATA_HEADER_SIZE;
    while (at < bytes.size()) {
        if (at + RECORD_HEADER_SIZE > bytes.size())
            return false;
        const BYTE* header = reinterpret_cast<const BYTE*>(bytes.data() + at);
        size_t length = RecordLength(header);
        if (RecordTag(header) == RECORD_UNKNOWN ||
            at + RECORD_HEADER_SIZE + length + 1 > bytes.size() ||
            bytes[at + RECORD_HEADER_SIZE + length] != 0)
            return false;
        at += RECORD_HEADER_SIZE + length + 1;
    }
    return true;
}

// Starts as the program does with these sizes, loads what the data file holds and saves it
// as the program's end does; returns the file written.
std::string LoadAndSave(const SizesValue& sizes) {
    ResetProgramState();
    Settings.maxItemBytes = sizes.maxItemBytes;
    Settings.maxStackItems = sizes.maxStackItems;
    Settings.savedSlots = sizes.savedSlots;
    if (!AllocateTables())
        Fail("no tables");
    LoadDataFile();
    SaveDataFile();
    FreeTables();
    return fuzz::GetFile(fuzz::DriveC() + "/Zelbrim.dat");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& c = fuzz::DriveC();
    for (SizesValue sizes : {SizesValue{4000, 200, 2}, SizesValue{128, 3, 4}}) {
        fuzz::ClearDriveC();
        fuzz::PutFile(c + "/Zelbrim.dat", data, size);
        std::string first = LoadAndSave(sizes);
        if (!ParsesWhole(first))
            Fail("the save wrote a file that does not parse whole");
        std::string second = LoadAndSave(sizes);
        if (second != first)
            Fail("a file the program wrote did not come back the same");
    }
    return 0;
}
