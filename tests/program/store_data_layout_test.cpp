/*
 * Fixes the byte layout of the data file's header and record headers: each is written by its Put
 * function, compared with literal bytes and read back through the matching readers.
 */
#include "store/data_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DataLayout, HeaderAndRecordHeadersByteForByte) {
    BYTE header[DATA_HEADER_SIZE];
    PutDataHeader(header, 4000);
    EXPECT_EQ(std::vector<BYTE>(header, header + 6),
              (std::vector<BYTE>{0x71, 0x76, 0x01, 0x00, 0xA0, 0x0F}));
    EXPECT_TRUE(IsDataHeader(header));
    EXPECT_EQ(DataHeaderMax(header), 4000);
    header[2] = 0x02;
    EXPECT_FALSE(IsDataHeader(header));

    BYTE record[RECORD_HEADER_SIZE];
    PutRecordHeader(record, RECORD_STACK, 3);
    EXPECT_EQ(std::vector<BYTE>(record, record + 8),
              (std::vector<BYTE>{0x06, 0x09, 0x63, 0x00, 0x03, 0x00, 0x00, 0x00}));
    EXPECT_EQ(RecordTag(record), RECORD_STACK);
    // The two bytes of 0x1234 differ, so a swapped order would show: the low byte 34 comes first.
    PutRecordHeader(record, RECORD_SAVED, 0x1234);
    EXPECT_EQ(std::vector<BYTE>(record, record + 8),
              (std::vector<BYTE>{0x06, 0x09, 0x73, 0x00, 0x34, 0x12, 0x00, 0x00}));
    EXPECT_EQ(RecordTag(record), RECORD_SAVED);
    EXPECT_EQ(RecordLength(record), 0x1234);
    record[2] = 'x';
    EXPECT_EQ(RecordTag(record), RECORD_UNKNOWN);
}

} // namespace
