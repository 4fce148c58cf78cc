// Times and attributes of an archive's entries, as the system's file times
// and attribute flags hold them. No operating system calls.
#pragma once

#include <cstddef>
#include <cstdint>

// A point in time as the system's FILETIME holds it: 100 ns ticks since
// 1601-01-01, split in two 32-bit halves.
struct ZipFileTime {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};
std::uint64_t ZipTicks(const ZipFileTime& time);
ZipFileTime ZipFileTimeFromTicks(std::uint64_t ticks);

// A DOS date and time as ticks of the same wall-clock reading, no time zone
// applied. Values that name no real moment read as 1980-01-01 00:00:00.
std::uint64_t ZipDosToTicks(std::uint16_t dosDate, std::uint16_t dosTime);
std::uint64_t ZipUnixToTicks(std::int32_t seconds);

// Times found in an extended timestamp ("UT") record of an extra field.
struct ZipExtendedTimes {
    bool hasWrite = false, hasAccess = false, hasCreation = false;
    std::uint64_t write = 0, access = 0, creation = 0;  // ticks, UTC
};
ZipExtendedTimes ZipParseExtendedTimestamp(const std::uint8_t* extra, std::size_t length);

// Windows attribute flags of an entry from its "version made by" and external
// attributes.
std::uint32_t ZipMapAttributes(std::uint16_t versionMadeBy, std::uint32_t externalAttributes);
