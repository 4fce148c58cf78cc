// Reader of ZIP archives that lie in memory: the end record, the central
// directory and entry data (stored, deflated, traditionally encrypted). No
// operating system calls: the Windows program, the native tests and the
// fuzzer share it. The helpers the extraction builds on are in zip_names.h
// (names and paths) and zip_times.h (times and attributes).
// Errors: every entry point returns a status code (RD_*, ZIPRES_*) named in
// the contract comment above it; nothing throws.
#pragma once

#include "zip/zip_names.h"
#include "zip/zip_times.h"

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
