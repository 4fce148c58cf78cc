/*
 * Converts entry times and attributes into system tick counts and attribute flags. DOS dates and
 * Unix seconds both become 100 ns ticks since 1601, reached through a day count from 1970 plus the
 * fixed epoch gap. The extended timestamp parser scans extra field records and fills only the
 * times whose flag bits are set and whose bytes lie inside the record.
 */
#include "zip/zip_times.h"

#include "zip/zip_bytes.h"

#include <algorithm>

using zip_bytes::Le16;
using zip_bytes::Le32;

namespace {

constexpr std::int64_t kUnixEpochSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr std::uint64_t kTicksPerSecond = 10000000;

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // Counts January and February as the last months of the previous year, so a leap day falls at
    // the end; 1970-01-01 becomes month 11 of 1969 and comes out as day 0.
    year -= month <= 2 ? 1 : 0;
    // Floors the division for negative years so that the year within the era stays in 0..399.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

unsigned DaysInMonth(int year, unsigned month) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::uint64_t ZipTicks(const ZipFileTime& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ZipFileTime ZipFileTimeFromTicks(std::uint64_t ticks) {
    ZipFileTime t;
    t.dwLowDateTime = static_cast<std::uint32_t>(ticks);
    t.dwHighDateTime = static_cast<std::uint32_t>(ticks >> 32);
    return t;
}

std::uint64_t ZipDosToTicks(std::uint16_t dosDate, std::uint16_t dosTime) {
    int year = (dosDate >> 9) + 1980;
    unsigned month = (dosDate >> 5) & 15;
    unsigned day = dosDate & 31;
    unsigned hour = dosTime >> 11;
    unsigned minute = (dosTime >> 5) & 63;
    unsigned second = (dosTime & 31) * 2;
    // Any field out of range, such as month 0 from a zero date, replaces the whole date and time;
    // date 0x0021 gives 1980-01-01.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        year = 1980;
        month = day = 1;
        hour = minute = second = 0;
    }
    const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                 minute * 60 + second + kUnixEpochSeconds;
    // Years are at least 1980 here, so the seconds are positive before the unsigned cast.
    return static_cast<std::uint64_t>(seconds) * kTicksPerSecond;
}

std::uint64_t ZipUnixToTicks(std::int32_t seconds) {
    // The sum is taken in 64 bits, so seconds before 1970 still give a positive tick count.
    return static_cast<std::uint64_t>(seconds + kUnixEpochSeconds) * kTicksPerSecond;
}

ZipExtendedTimes ZipParseExtendedTimestamp(const std::uint8_t* extra, std::size_t length) {
    ZipExtendedTimes times;
    if (length < 5)
        return times;
    // Skips other records by their declared size and stops at the first UT record, whether or not
    // it yields any time.
    for (std::size_t p = 0; p + 4 < length;) {
        const std::uint16_t tag = Le16(extra + p);
        const std::size_t size = Le16(extra + p + 2);
        if (tag != 0x5455) {
            p += 4 + size;
            continue;
        }
        // Never read past the record, nor past the field when the record
        // claims more than the field holds.
        const std::size_t end = std::min(length, p + 4 + size);
        if (p + 5 > end)
            return times;
        const std::uint8_t flags = extra[p + 4];
        std::size_t q = p + 5;
        const auto take = [&](std::uint8_t bit, bool& has, std::uint64_t& value) {
            if (!(flags & bit))
                return true;
            if (q + 4 > end)
                return false;
            value = ZipUnixToTicks(static_cast<std::int32_t>(Le32(extra + q)));
            has = true;
            q += 4;
            return true;
        };
        // Times follow in write, access, creation order, so once one lacks its bytes the later
        // ones are not read.
        if (take(1, times.hasWrite, times.write) && take(2, times.hasAccess, times.access))
            take(4, times.hasCreation, times.creation);
        return times;
    }
    return times;
}

std::uint32_t ZipMapAttributes(std::uint16_t versionMadeBy, std::uint32_t externalAttributes) {
    const unsigned host = versionMadeBy >> 8;
    std::uint32_t a = 0;
    // For these host codes the low attribute bits are taken as they are; for the rest, the high
    // half of the external attributes is read as mode bits.
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        a = externalAttributes & (0x10 | 0x20 | 0x02 | 0x01 | 0x04);
    } else {
        a = 0x20;
        if (externalAttributes & 0x40000000)
            a |= 0x10;
        if (!(externalAttributes & 0x00800000))  // owner may not write
            a |= 0x01;
    }
    return a;
}
