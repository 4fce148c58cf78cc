#include "zip/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxEndSearch = 65535;
constexpr std::size_t kEncryptionHeaderSize = 12;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDescriptor = 0x0008;

constexpr std::int64_t kUnixEpochSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr std::uint64_t kTicksPerSecond = 10000000;

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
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

void AppendCodePoint(std::wstring& out, std::uint32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

// The upper half of code page 437, the format's default for names.
const std::uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A component that Windows would resolve as a step up ("..", ". .", "... ").
bool IsDotStep(const std::wstring& part) {
    std::size_t dots = 0;
    for (wchar_t c : part) {
        if (c == L'.')
            ++dots;
        else if (c != L' ')
            return false;
    }
    return dots >= 2;
}

// CON, NUL, COM1 and friends open a device whatever folder they are put in,
// with or without an extension.
bool IsDeviceName(const std::wstring& part) {
    std::wstring stem = part.substr(0, part.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* name : kNames)
        if (stem == name)
            return true;
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        const wchar_t d = stem[3];
        return (d >= L'1' && d <= L'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- helpers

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
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        year = 1980;
        month = day = 1;
        hour = minute = second = 0;
    }
    const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                 minute * 60 + second + kUnixEpochSeconds;
    return static_cast<std::uint64_t>(seconds) * kTicksPerSecond;
}

std::uint64_t ZipUnixToTicks(std::int32_t seconds) {
    return static_cast<std::uint64_t>(seconds + kUnixEpochSeconds) * kTicksPerSecond;
}

ZipExtendedTimes ZipParseExtendedTimestamp(const std::uint8_t* extra, std::size_t length) {
    ZipExtendedTimes times;
    if (length < 5)
        return times;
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
        if (take(1, times.hasWrite, times.write) && take(2, times.hasAccess, times.access))
            take(4, times.hasCreation, times.creation);
        return times;
    }
    return times;
}

std::uint32_t ZipMapAttributes(std::uint16_t versionMadeBy, std::uint32_t externalAttributes) {
    const unsigned host = versionMadeBy >> 8;
    std::uint32_t a = 0;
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

bool ZipDecodeUtf8(const std::string& bytes, std::wstring& out) {
    out.clear();
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const auto b0 = static_cast<std::uint8_t>(bytes[i]);
        std::size_t len;
        std::uint32_t cp, min;
        if (b0 < 0x80) {
            out.push_back(static_cast<wchar_t>(b0));
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1Fu, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0Fu, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07u, min = 0x10000;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<std::uint8_t>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        AppendCodePoint(out, cp);
        i += len;
    }
    return true;
}

std::wstring ZipDecodeCp437(const std::string& bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        out.push_back(static_cast<wchar_t>(b < 0x80 ? b : kCp437High[b - 0x80]));
    }
    return out;
}

namespace {
// Where wchar_t holds whole code points, those past the BMP take two units.
template <typename Char>
std::size_t Utf16Units(const std::basic_string<Char>& text) {
    std::size_t units = text.size();
    if constexpr (sizeof(Char) > 2) {
        for (Char c : text)
            if (c >= 0x10000)
                ++units;
    }
    return units;
}
}  // namespace

std::size_t ZipUtf16Length(const std::wstring& text) { return Utf16Units(text); }

std::wstring ZipSanitiseName(std::wstring name) {
    static const wchar_t* const kSteps[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
    for (;;) {
        if (name.size() >= 2 && name[1] == L':') {
            name.erase(0, 2);
            continue;
        }
        if (!name.empty() && ZipIsSeparator(name[0])) {
            name.erase(0, 1);
            continue;
        }
        bool changed = false;
        for (const wchar_t* step : kSteps) {
            const std::size_t at = name.find(step);
            if (at != std::wstring::npos) {
                name.erase(0, at + 4);
                changed = true;
                break;
            }
        }
        if (!changed)
            return name;
    }
}

bool ZipIsAbsolutePath(const std::wstring& path) {
    return (!path.empty() && ZipIsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

bool ZipIsSafeRelativePath(const std::wstring& path) {
    if (ZipIsAbsolutePath(path))
        return false;
    for (wchar_t c : path) {
        if (static_cast<std::uint32_t>(c) < 0x20 || std::wcschr(L"<>:\"|?*", c) != nullptr)
            return false;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !ZipIsSeparator(path[end]))
            ++end;
        const std::wstring part = path.substr(start, end - start);
        if (IsDotStep(part) || IsDeviceName(part))
            return false;
        if (end >= path.size())
            return true;
        start = end + 1;
    }
}

// ---------------------------------------------------------------- reader

struct ZipReader::Stream {
    std::vector<std::uint8_t> input;
    std::size_t inputPos = 0;
    std::size_t inputLen = 0;
    z_stream zs{};
    bool inflateReady = false;
    std::uint64_t nextPosition = 0;
    std::uint32_t crc = 0;
    std::uint32_t expectedCrc = 0;
    std::uint64_t compressedLeft = 0;
    std::uint64_t uncompressedLeft = 0;
    std::uint16_t method = 0;
    bool encrypted = false;
    std::uint32_t keys[3] = {};
    std::size_t headerLeft = 0;
    std::uint8_t checkByte = 0;
    bool ended = false;

    ~Stream() {
        if (inflateReady)
            inflateEnd(&zs);
    }

    void UpdateKeys(std::uint8_t plain) {
        const z_crc_t* table = get_crc_table();
        keys[0] = table[(keys[0] ^ plain) & 0xFF] ^ (keys[0] >> 8);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        keys[2] = table[(keys[2] ^ (keys[1] >> 24)) & 0xFF] ^ (keys[2] >> 8);
    }
    std::uint8_t Decrypt(std::uint8_t cipher) {
        const std::uint32_t t = (keys[2] & 0xFFFF) | 2;
        const auto plain = static_cast<std::uint8_t>(cipher ^ ((t * (t ^ 1)) >> 8));
        UpdateKeys(plain);
        return plain;
    }
};

ZipReader::ZipReader(const void* data, std::size_t length)
    : m_data(static_cast<const std::uint8_t*>(data)), m_length(data ? length : 0) {}

ZipReader::~ZipReader() = default;

bool ZipReader::ReadAt(std::uint64_t position, void* out, std::size_t count) const {
    if (position > m_length || count > m_length - position)
        return false;
    if (count)
        std::memcpy(out, m_data + position, count);
    return true;
}

bool ZipReader::Read16(std::uint64_t position, std::uint16_t& value) const {
    std::uint8_t b[2];
    if (!ReadAt(position, b, 2))
        return false;
    value = Le16(b);
    return true;
}

bool ZipReader::Read32(std::uint64_t position, std::uint32_t& value) const {
    std::uint8_t b[4];
    if (!ReadAt(position, b, 4))
        return false;
    value = Le32(b);
    return true;
}

// The last "PK\5\6" that starts within 65535 bytes of the end. The block is
// in memory, so one backward scan does what chunked reads of a file would.
std::int64_t ZipReader::FindEndRecord() const {
    if (m_length < 4)
        return -1;
    const std::size_t maxBack = std::min(kMaxEndSearch, m_length);
    const std::size_t lowest = m_length - maxBack;
    for (std::size_t pos = m_length - 4;; --pos) {
        if (Le32(m_data + pos) == kEndSignature)
            return static_cast<std::int64_t>(pos);
        if (pos == lowest)
            return -1;
    }
}

int ZipReader::Open() {
    const std::int64_t found = FindEndRecord();
    if (found < 0)
        return RD_IO_ERROR;
    const auto pos = static_cast<std::uint64_t>(found);
    std::uint8_t rec[kEndRecordSize];
    if (!ReadAt(pos, rec, sizeof rec))
        return RD_BAD_ARCHIVE;
    const std::uint16_t disk = Le16(rec + 4);
    const std::uint16_t directoryDisk = Le16(rec + 6);
    const std::uint16_t entriesHere = Le16(rec + 8);
    const std::uint16_t entries = Le16(rec + 10);
    m_directorySize = Le32(rec + 12);
    m_directoryOffset = Le32(rec + 16);
    m_commentLength = Le16(rec + 20);
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
        return RD_BAD_ARCHIVE;
    const std::uint64_t directoryEnd = std::uint64_t{m_directoryOffset} + m_directorySize;
    if (pos < directoryEnd)
        return RD_BAD_ARCHIVE;
    m_entryCount = entries;
    m_endRecord = pos;
    m_bytesBefore = pos - directoryEnd;
    GoToFirstEntry();
    return RD_OK;
}

int ZipReader::ReadCurrentHeader() {
    m_currentValid = false;
    m_name.clear();
    std::uint8_t h[kCentralHeaderSize];
    if (!ReadAt(m_headerPosition, h, sizeof h))
        return RD_IO_ERROR;
    if (Le32(h) != kCentralSignature)
        return RD_BAD_ARCHIVE;
    ZipCentralHeader c;
    c.versionMadeBy = Le16(h + 4);
    c.flags = Le16(h + 8);
    c.method = Le16(h + 10);
    c.dosTime = Le16(h + 12);
    c.dosDate = Le16(h + 14);
    c.crc32 = Le32(h + 16);
    c.compressedSize = Le32(h + 20);
    c.uncompressedSize = Le32(h + 24);
    c.nameLength = Le16(h + 28);
    c.extraLength = Le16(h + 30);
    c.commentLength = Le16(h + 32);
    c.externalAttributes = Le32(h + 38);
    c.localHeaderOffset = Le32(h + 42);
    std::string name(c.nameLength, '\0');
    if (!ReadAt(m_headerPosition + kCentralHeaderSize, name.data(), name.size()))
        return RD_IO_ERROR;
    m_header = c;
    m_name = std::move(name);
    m_currentValid = true;
    return RD_OK;
}

int ZipReader::GoToFirstEntry() {
    m_current = 0;
    m_headerPosition = std::uint64_t{m_directoryOffset} + m_bytesBefore;
    return ReadCurrentHeader();
}

int ZipReader::GoToNextEntry() {
    if (!m_currentValid || m_current + 1 >= m_entryCount)
        return RD_END_OF_LIST;
    m_headerPosition += kCentralHeaderSize + m_header.nameLength + m_header.extraLength +
                        m_header.commentLength;
    ++m_current;
    return ReadCurrentHeader();
}

int ZipReader::GoToEntry(int index) {
    if (index < 0 || index >= m_entryCount)
        return RD_BAD_PARAM;
    if (index < m_current)
        GoToFirstEntry();
    // A header that cannot be read stops the walk: nothing beyond it can be
    // found without its lengths.
    while (m_current < index) {
        const int r = GoToNextEntry();
        if (r != RD_OK)
            return r == RD_END_OF_LIST ? RD_BAD_ARCHIVE : r;
    }
    return m_currentValid ? RD_OK : RD_BAD_ARCHIVE;
}

int ZipReader::CheckLocalHeader(ZipLocalInfo& info) const {
    if (!m_currentValid)
        return RD_BAD_PARAM;
    const std::uint64_t base = std::uint64_t{m_header.localHeaderOffset} + m_bytesBefore;
    std::uint8_t h[kLocalHeaderSize];
    if (!ReadAt(base, h, sizeof h) || Le32(h) != kLocalSignature)
        return RD_BAD_ARCHIVE;
    const std::uint16_t flags = Le16(h + 6);
    const std::uint16_t method = Le16(h + 8);
    if (method != m_header.method || (method != 0 && method != 8))
        return RD_BAD_ARCHIVE;
    if (!(flags & kFlagDescriptor) &&
        (Le32(h + 14) != m_header.crc32 || Le32(h + 18) != m_header.compressedSize ||
         Le32(h + 22) != m_header.uncompressedSize))
        return RD_BAD_ARCHIVE;
    if (Le16(h + 26) != m_header.nameLength)
        return RD_BAD_ARCHIVE;
    info.extraLength = Le16(h + 28);
    info.extraPosition = base + kLocalHeaderSize + m_header.nameLength;
    info.dataPosition = info.extraPosition + info.extraLength;
    return RD_OK;
}

int ZipReader::OpenEntryData(const char* password) {
    if (!m_currentValid)
        return RD_BAD_PARAM;
    CloseEntryData();
    ZipLocalInfo info;
    if (CheckLocalHeader(info) != RD_OK)
        return RD_BAD_ARCHIVE;
    std::unique_ptr<Stream> s(new (std::nothrow) Stream);
    if (!s)
        return RD_NO_MEMORY;
    try {
        s->input.resize(kChunk);
    } catch (const std::bad_alloc&) {
        return RD_NO_MEMORY;
    }
    s->compressedLeft = m_header.compressedSize;
    s->uncompressedLeft = m_header.uncompressedSize;
    s->expectedCrc = m_header.crc32;
    s->method = m_header.method;
    if (s->method == 8) {
        if (inflateInit2(&s->zs, -MAX_WBITS) != Z_OK)
            return RD_NO_MEMORY;
        s->inflateReady = true;
    }
    if (m_header.flags & kFlagEncrypted) {
        s->encrypted = true;
        s->keys[0] = 0x12345678;
        s->keys[1] = 0x23456789;
        s->keys[2] = 0x34567890;
        for (const char* p = password; p && *p; ++p)
            s->UpdateKeys(static_cast<std::uint8_t>(*p));
        s->headerLeft = kEncryptionHeaderSize;
        s->checkByte = (m_header.flags & kFlagDescriptor)
                           ? static_cast<std::uint8_t>(m_header.dosTime >> 8)
                           : static_cast<std::uint8_t>(m_header.crc32 >> 24);
    }
    s->nextPosition = info.dataPosition;
    m_stream = std::move(s);
    return RD_OK;
}

int ZipReader::FillInput(Stream& s) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, s.compressedLeft));
    if (!ReadAt(s.nextPosition, s.input.data(), n))
        return RD_IO_ERROR;
    s.nextPosition += n;
    s.compressedLeft -= n;
    s.inputPos = 0;
    s.inputLen = n;
    if (s.encrypted)
        for (std::size_t i = 0; i < n; ++i)
            s.input[i] = s.Decrypt(s.input[i]);
    return RD_OK;
}

int ZipReader::ReadEntryData(void* buffer, std::size_t length, bool& end) {
    end = false;
    if (!m_stream)
        return RD_BAD_PARAM;
    if (length == 0)
        return 0;
    Stream& s = *m_stream;
    if (s.ended) {
        end = true;
        return 0;
    }
    // The encryption header comes first, even for an empty entry.
    while (s.headerLeft > 0) {
        if (s.inputPos == s.inputLen) {
            if (s.compressedLeft == 0)
                return 0;  // the entry is shorter than its header
            const int r = FillInput(s);
            if (r != RD_OK)
                return r;
        }
        const std::uint8_t b = s.input[s.inputPos++];
        if (--s.headerLeft == 0 && b != s.checkByte)
            return RD_BAD_PASSWORD;
    }
    // An entry with nothing (more) to deliver is complete: an empty entry
    // must not read as a failure.
    if (s.uncompressedLeft == 0) {
        s.ended = end = true;
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t space = static_cast<std::size_t>(
        std::min<std::uint64_t>({length, s.uncompressedLeft, static_cast<std::uint64_t>(INT_MAX)}));
    std::size_t total = 0;
    while (space > 0) {
        bool progress = false;
        if (s.inputPos == s.inputLen && s.compressedLeft > 0) {
            const int r = FillInput(s);
            if (r != RD_OK)
                return r;
            progress = true;
        }
        if (s.method == 0) {
            const std::size_t n = std::min(space, s.inputLen - s.inputPos);
            std::memcpy(out + total, s.input.data() + s.inputPos, n);
            s.crc = static_cast<std::uint32_t>(crc32(s.crc, out + total, static_cast<uInt>(n)));
            s.inputPos += n;
            s.uncompressedLeft -= n;
            total += n;
            space -= n;
            if (s.uncompressedLeft == 0) {
                s.ended = end = true;
                return static_cast<int>(total);
            }
            if (n == 0 && !progress)
                break;  // the data is shorter than announced
            continue;
        }
        s.zs.next_in = s.input.data() + s.inputPos;
        s.zs.avail_in = static_cast<uInt>(s.inputLen - s.inputPos);
        s.zs.next_out = out + total;
        s.zs.avail_out = static_cast<uInt>(space);
        const int err = inflate(&s.zs, Z_SYNC_FLUSH);
        const std::size_t consumed = (s.inputLen - s.inputPos) - s.zs.avail_in;
        const std::size_t produced = space - s.zs.avail_out;
        s.inputPos += consumed;
        s.crc = static_cast<std::uint32_t>(crc32(s.crc, out + total, static_cast<uInt>(produced)));
        s.uncompressedLeft -= produced;
        total += produced;
        space -= produced;
        if (err == Z_STREAM_END || s.uncompressedLeft == 0) {
            s.ended = end = true;
            return static_cast<int>(total);
        }
        if (err != Z_OK && err != Z_BUF_ERROR)
            return err < 0 ? err : Z_DATA_ERROR;
        if (consumed == 0 && produced == 0 && !progress)
            break;  // input used up before the stream ended
    }
    return static_cast<int>(total);
}

int ZipReader::CloseEntryData() {
    if (!m_stream)
        return RD_OK;
    const int result = m_stream->uncompressedLeft == 0 && m_stream->crc != m_stream->expectedCrc
                           ? RD_CRC_ERROR
                           : RD_OK;
    m_stream.reset();
    return result;
}
