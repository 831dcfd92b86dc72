// The data file's byte layout: header and record headers, little-endian.
#include "store/data_file.h"

#include <cstring>

// Puts values into the file and record headers and takes them out again, byte by byte, so the
// layout depends on neither struct padding nor alignment.
const BYTE DataFileMagic[4] = {'q', 'v', 0x01, 0x00};
const BYTE SavedRecordTag[4] = {0x06, 0x09, 0x73, 0x00};
const BYTE StackRecordTag[4] = {0x06, 0x09, 0x63, 0x00};

void PutDataHeader(BYTE* out, uint16_t maxItemBytes) {
    std::memcpy(out, DataFileMagic, 4);
    out[4] = static_cast<BYTE>(maxItemBytes & 0xFF);
    out[5] = static_cast<BYTE>(maxItemBytes >> 8);
}

bool IsDataHeader(const BYTE* header) {
    return std::memcmp(header, DataFileMagic, 4) == 0;
}

// The low byte comes first: 0x10 then 0x27 gives 0x2710, or 10000.
uint16_t DataHeaderMax(const BYTE* header) {
    return static_cast<uint16_t>(header[4] | (header[5] << 8));
}

// Any kind but RECORD_SAVED gets the stack tag, so RECORD_UNKNOWN must not be passed. The length
// leaves out the terminating zero, which callers write as one byte more.
void PutRecordHeader(BYTE* out, RecordKind kind, uint16_t length) {
    std::memcpy(out, kind == RECORD_SAVED ? SavedRecordTag : StackRecordTag, 4);
    out[4] = static_cast<BYTE>(length & 0xFF);
    out[5] = static_cast<BYTE>(length >> 8);
    out[6] = 0;
    out[7] = 0;
}

RecordKind RecordTag(const BYTE* header) {
    if (std::memcmp(header, SavedRecordTag, 4) == 0)
        return RECORD_SAVED;
    if (std::memcmp(header, StackRecordTag, 4) == 0)
        return RECORD_STACK;
    return RECORD_UNKNOWN;
}

uint16_t RecordLength(const BYTE* header) {
    return static_cast<uint16_t>(header[4] | (header[5] << 8));
}
