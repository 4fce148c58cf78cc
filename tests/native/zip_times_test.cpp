// Entry times and attributes of the archive reader.
#include "zip/zip_times.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each case packs a DOS date and time with the expected ticks; every out-of-range field, down to a
// day past its month's end or a seconds field of 30, which means 60 seconds, must give the DOS
// epoch.
TEST(ZipTimes, DosDateAndTime) {
    const struct {
        std::uint16_t date, time;
        std::uint64_t ticks;
    } cases[] = {
        {0x0021, 0x0000, 119600064000000000},  // 1980-01-01 00:00:00
        {0xFF9F, 0xBF7D, 159992927980000000},  // 2107-12-31 23:59:58
        {0x505D, 0x645C, 132274532960000000},  // 2020-02-29 12:34:56
        {0x58DE, 0x0842, 133641829240000000},  // 2024-06-30 01:02:04
        // No such moment: the DOS epoch.
        {0x0000, 0x0000, 119600064000000000},
        {21085, 0x0000, 119600064000000000},   // 2021-02-29
        {22687, 0x0000, 119600064000000000},   // 2024-04-31
        {20897, 0x0000, 119600064000000000},   // month 13
        {0x505D, 30, 119600064000000000},      // second 60
        {0x505D, 24 << 11, 119600064000000000},
        {0x505D, 60 << 5, 119600064000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipDosToTicks(c.date, c.time), c.ticks) << std::hex << c.date << " " << c.time;
}

// The field is a run of records, each a 4-byte head then its data; the parser must take times only
// from the first matching record and only from bytes both its size and the field's end allow.
TEST(ZipTimes, ExtendedTimestampNeverReadsPastItsRecord) {
    using B = std::basic_string<std::uint8_t>;
    // (1600000000 + 11644473600) x 10^7 ticks: seconds since 1970 moved to 100-ns steps since
    // 1601.
    const std::uint64_t t1 = 132444736000000000;   // 1600000000
    // (-2147483648 + 11644473600) x 10^7, so a time whose top byte is 0x80 must come out before
    // 1970.
    const std::uint64_t min = 94969899520000000;   // INT32_MIN seconds
    const B time1 = {0x00, 0x10, 0x5E, 0x5F};        // 1600000000
    const B neg = {0x00, 0x00, 0x00, 0x80};
    // The size byte counts the flags byte and the times after it: 5 is flags plus one time, 13
    // flags plus three.
    const auto ut = [](std::uint8_t size, std::uint8_t flags) {
        return B{0x55, 0x54, size, 0x00, flags};
    };
    // "flags promise more" reads only the write time as size 5 allows; "first UT record wins"
    // finds no time in a size-1 record and does not go on to the next.
    const struct {
        const char* what;
        B field;
        bool w, a, c;
        std::uint64_t write;
    } cases[] = {
        {"one time", ut(5, 1) + time1, true, false, false, t1},
        {"three times", ut(13, 7) + time1 + time1 + time1, true, true, true, t1},
        {"access only", ut(5, 2) + time1, false, true, false, 0},
        {"negative", ut(5, 1) + neg, true, false, false, min},
        {"flags promise more than the size holds", ut(5, 7) + time1 + time1, true, false, false, t1},
        {"size promises more than the field holds", ut(13, 7) + time1, true, false, false, t1},
        {"time cut by the field's end", ut(5, 1) + B{0x00, 0x10}, false, false, false, 0},
        {"no flags byte in the record", B{0x55, 0x54, 0x00, 0x00, 0x07} + time1, false, false, false, 0},
        {"after another record", B{0x75, 0x78, 0x01, 0x00, 0x01} + ut(5, 1) + time1, true, false, false, t1},
        {"record size runs past the field", B{0xFE, 0xCA, 0xFF, 0xFF, 0x00} + ut(5, 1) + time1, false, false, false, 0},
        {"first UT record wins", ut(1, 0) + ut(5, 1) + time1, false, false, false, 0},
        {"too short to hold a record", B{0x55, 0x54, 0x05, 0x00}, false, false, false, 0},
    };
    for (const auto& c : cases) {
        const ZipExtendedTimes t = ZipParseExtendedTimestamp(c.field.data(), c.field.size());
        EXPECT_EQ(t.hasWrite, c.w) << c.what;
        EXPECT_EQ(t.hasAccess, c.a) << c.what;
        EXPECT_EQ(t.hasCreation, c.c) << c.what;
        if (c.w)
            EXPECT_EQ(t.write, c.write) << c.what;
        // Each case with an access time uses time1, so t1 is the expected value.
        if (c.a)
            EXPECT_EQ(t.access, t1) << c.what;
    }
}

// A Unix mode gives 0x20 for a file, 0x30 for a folder, plus 0x01 when the owner write bit is
// clear, as 0444 or no mode at all gives 0x21; DOS-style hosts keep their bits less bit 3, as 0x3F
// gives 0x37.
TEST(ZipAttributes, MappedPerHostSystem) {
    const struct {
        std::uint16_t madeBy;
        std::uint32_t external;
        std::uint32_t attributes;
    } cases[] = {
        {0x0014, 0x21, 0x21},
        {0x0014, 0x3F, 0x37},          // bit 3 (volume) is not carried
        {0x0714, 0x10, 0x10},           // Macintosh
        {0x0B14, 0x06, 0x06},           // NTFS
        {0x0E14, 0x01, 0x01},           // VFAT
        {0x0314, 0x81A40000, 0x20},     // Unix 0644 file
        {0x0314, 0x81240000, 0x21},     // Unix 0444 file
        {0x0314, 0x41ED0010, 0x30},     // Unix 0755 folder
        {0x0314, 0x00000000, 0x21},     // no mode at all
        {0x0314, 0x0000003F, 0x21},     // DOS bits ignored for Unix
        {0x1314, 0x40800000, 0x30},     // any other host: as Unix
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipMapAttributes(c.madeBy, c.external), c.attributes)
            << std::hex << c.madeBy << " " << c.external;
}

}  // namespace
