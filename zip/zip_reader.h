// Reader of ZIP archives that lie in memory, and the pure helpers the
// extraction layer builds on (names, paths, times, attributes). No operating
// system calls: the Windows program, the native tests and the fuzzer share it.
// Errors: every entry point returns a status code (RD_*, ZIPRES_*) named in
// the contract comment above it; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reader status codes. Inflate errors come back as zlib's own negative codes.
constexpr int RD_OK = 0;
constexpr int RD_IO_ERROR = -1;
constexpr int RD_END_OF_LIST = -100;
constexpr int RD_BAD_PARAM = -102;
constexpr int RD_BAD_ARCHIVE = -103;
constexpr int RD_NO_MEMORY = -104;
constexpr int RD_CRC_ERROR = -105;
constexpr int RD_BAD_PASSWORD = -106;

// Longest path or name we produce, in UTF-16 code units (the system's 260-unit
// path buffers less the terminator).
constexpr std::size_t kZipMaxPath = 259;

// Either of the system's path separators.
inline bool ZipIsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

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

// Names: UTF-8 when the bytes are valid UTF-8, else the caller's legacy code
// page (CP437 by default).
bool ZipDecodeUtf8(const std::string& bytes, std::wstring& out);
std::wstring ZipDecodeCp437(const std::string& bytes);
std::size_t ZipUtf16Length(const std::wstring& text);

// Drops drive prefixes, leading separators and everything up to an inner
// "\..\"-like step, until none is left.
std::wstring ZipSanitiseName(std::wstring name);
// Starts with a separator or has a drive letter: not relative to any base.
bool ZipIsAbsolutePath(const std::wstring& path);
// A relative path that stays inside the folder it is joined to: no ".."-like
// part, no device name, no character Windows refuses in names.
bool ZipIsSafeRelativePath(const std::wstring& path);

// Fields of a central directory header.
struct ZipCentralHeader {
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
};

// Where an entry's local extra field and data lie, as block positions.
struct ZipLocalInfo {
    std::uint64_t extraPosition = 0;
    std::uint16_t extraLength = 0;
    std::uint64_t dataPosition = 0;
};

// Walks the central directory of an archive held in memory and streams entry
// data. The block must outlive the reader. One entry stream at a time.
class ZipReader {
public:
    static constexpr std::size_t kChunk = 16384;

    ZipReader(const void* data, std::size_t length);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Finds and checks the end record, then goes to the first entry.
    int Open();

    std::uint16_t EntryCount() const { return m_entryCount; }
    std::uint16_t CommentLength() const { return m_commentLength; }
    std::uint64_t BytesBefore() const { return m_bytesBefore; }

    int GoToFirstEntry();
    int GoToNextEntry();
    int GoToEntry(int index);
    int CurrentIndex() const { return m_current; }
    bool CurrentValid() const { return m_currentValid; }
    const ZipCentralHeader& Current() const { return m_header; }
    const std::string& CurrentName() const { return m_name; }  // raw bytes

    // Compares the current entry's local header with its central header.
    int CheckLocalHeader(ZipLocalInfo& info) const;
    // Reads count bytes at a block position; false when they are not all there.
    bool ReadAt(std::uint64_t position, void* out, std::size_t count) const;

    // Entry data of the current entry. The password may be null (none).
    int OpenEntryData(const char* password);
    // Delivers up to length bytes; end is set once the entry is complete.
    int ReadEntryData(void* buffer, std::size_t length, bool& end);
    // RD_CRC_ERROR when every byte was delivered and the CRC-32 differs.
    int CloseEntryData();
    bool EntryDataOpen() const { return m_stream != nullptr; }

private:
    struct Stream;

    bool Read16(std::uint64_t position, std::uint16_t& value) const;
    bool Read32(std::uint64_t position, std::uint32_t& value) const;
    std::int64_t FindEndRecord() const;
    int ReadCurrentHeader();
    int FillInput(Stream& s);

    const std::uint8_t* m_data;
    std::size_t m_length;

    std::uint16_t m_entryCount = 0;
    std::uint16_t m_commentLength = 0;
    std::uint64_t m_bytesBefore = 0;
    std::uint64_t m_endRecord = 0;
    std::uint32_t m_directorySize = 0;
    std::uint32_t m_directoryOffset = 0;

    int m_current = 0;
    std::uint64_t m_headerPosition = 0;
    bool m_currentValid = false;
    ZipCentralHeader m_header;
    std::string m_name;

    std::unique_ptr<Stream> m_stream;
};
