/*
 * Reads a ZIP archive from a memory block. Open finds the end record, accepts only single-disk
 * archives, and works out where the central directory sits, allowing for bytes placed before the
 * archive. A cursor then walks central headers forward, keeping the current header and its raw
 * name. OpenEntryData checks the matching local header and builds a Stream with decryption keys,
 * inflate state and counters. ReadEntryData decrypts input in kChunk slices and copies or inflates
 * it. CloseEntryData reports a CRC mismatch once all bytes have been delivered. Apart from the
 * end-record scan, bytes are fetched through ReadAt, which refuses any range past the block.
 */
#include "zip/zip_reader.h"

#include "zip/zip_bytes.h"
#include "zip/zip_crypt.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

using zip_bytes::Le16;
using zip_bytes::Le32;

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

}  // namespace

struct ZipReader::Stream {
    std::vector<std::uint8_t> input;
    // inputPos..inputLen is the unread part of input. The two are equal when input must be
    // refilled.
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
    ZipCryptKeys keys;
    // Bytes of the 12-byte encryption header still to be decrypted and discarded before any data.
    // Zero for unencrypted entries.
    std::size_t headerLeft = 0;
    std::uint8_t checkByte = 0;
    // Set once the entry is complete. Later reads return 0 with end set.
    bool ended = false;

    ~Stream() {
        if (inflateReady)
            inflateEnd(&zs);
    }
};

ZipReader::ZipReader(const void* data, std::size_t length)
    : m_data(static_cast<const std::uint8_t*>(data)), m_length(data ? length : 0) {}

ZipReader::~ZipReader() = default;

bool ZipReader::ReadAt(std::uint64_t position, void* out, std::size_t count) const {
    // position is checked first, so m_length - position cannot wrap. With length 100, position 98
    // and count 4 the read fails, because 4 > 2.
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
    // At most the last 65535 bytes are searched. For a 30-byte block, lowest is 0 and positions 26
    // down to 0 are tested, and each 4-byte read stays inside the block.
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
    // The signature can sit fewer than 22 bytes from the end, so the whole record goes through the
    // bounds check.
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
    // The gap between the directory's end and the end record is taken as prepended bytes and added
    // to every stored offset. Take a directory at offset 1000, 200 bytes long, with the end record
    // at 1500: m_bytesBefore becomes 300, and the first header is read at 1300.
    if (pos < directoryEnd)
        return RD_BAD_ARCHIVE;
    m_entryCount = entries;
    m_endRecord = pos;
    m_bytesBefore = pos - directoryEnd;
    // If the first header cannot be read, m_currentValid stays false, which GoToEntry and
    // OpenEntryData then report.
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
    // The next header follows this one's name, extra field and comment. With lengths 10, 0 and 5
    // it starts 61 bytes later.
    m_headerPosition += kCentralHeaderSize + m_header.nameLength + m_header.extraLength +
                        m_header.commentLength;
    ++m_current;
    return ReadCurrentHeader();
}

int ZipReader::GoToEntry(int index) {
    if (index < 0 || index >= m_entryCount)
        return RD_BAD_PARAM;
    // Headers can only be walked forward, so moving backward restarts from the first one.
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
    // Only stored (0) and deflated (8) data are accepted, and the local method must agree with the
    // central one.
    if (method != m_header.method || (method != 0 && method != 8))
        return RD_BAD_ARCHIVE;
    // With the data-descriptor flag set, the local CRC and sizes need not be filled in. They are
    // compared with the central header only when the flag is clear.
    if (!(flags & kFlagDescriptor) &&
        (Le32(h + 14) != m_header.crc32 || Le32(h + 18) != m_header.compressedSize ||
         Le32(h + 22) != m_header.uncompressedSize))
        return RD_BAD_ARCHIVE;
    if (Le16(h + 26) != m_header.nameLength)
        return RD_BAD_ARCHIVE;
    // The local extra field can differ in length from the central one, so the data offset uses the
    // local length.
    info.extraLength = Le16(h + 28);
    info.extraPosition = base + kLocalHeaderSize + m_header.nameLength;
    info.dataPosition = info.extraPosition + info.extraLength;
    return RD_OK;
}

int ZipReader::OpenEntryData(const char* password) {
    if (!m_currentValid)
        return RD_BAD_PARAM;
    // Any stream still open from an earlier entry is dropped first, and its CRC result with it.
    CloseEntryData();
    ZipLocalInfo info;
    if (CheckLocalHeader(info) != RD_OK)
        return RD_BAD_ARCHIVE;
    // nothrow new and the caught bad_alloc turn allocation failure into RD_NO_MEMORY instead of an
    // exception.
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
        // Negative window bits make zlib inflate raw deflate data, with no zlib header or trailer.
        if (inflateInit2(&s->zs, -MAX_WBITS) != Z_OK)
            return RD_NO_MEMORY;
        s->inflateReady = true;
    }
    if (m_header.flags & kFlagEncrypted) {
        s->encrypted = true;
        s->keys = ZipCryptKeys(password);
        s->headerLeft = kEncryptionHeaderSize;
        // The last header byte must equal the CRC's high byte. With a data descriptor it must
        // equal the DOS time's high byte instead. For example, CRC 0xA1B2C3D4 expects 0xA1.
        s->checkByte = (m_header.flags & kFlagDescriptor)
                           ? static_cast<std::uint8_t>(m_header.dosTime >> 8)
                           : static_cast<std::uint8_t>(m_header.crc32 >> 24);
    }
    s->nextPosition = info.dataPosition;
    m_stream = std::move(s);
    return RD_OK;
}

int ZipReader::FillInput(Stream& s) {
    // The slice is capped at compressedLeft, so the final one may be shorter than kChunk.
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, s.compressedLeft));
    if (!ReadAt(s.nextPosition, s.input.data(), n))
        return RD_IO_ERROR;
    s.nextPosition += n;
    s.compressedLeft -= n;
    s.inputPos = 0;
    s.inputLen = n;
    // Every fetched byte, header bytes included, goes through Decrypt once, so the keys advance in
    // step with the data.
    if (s.encrypted)
        for (std::size_t i = 0; i < n; ++i)
            s.input[i] = s.keys.Decrypt(s.input[i]);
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
        // All 12 header bytes are decrypted to advance the keys, but only the last one is checked.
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
        // progress records that input was refilled in this pass. A pass that moves no bytes is
        // treated as a stall only when nothing was refilled.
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
        // Z_SYNC_FLUSH has inflate emit all the output it can from the input given.
        const int err = inflate(&s.zs, Z_SYNC_FLUSH);
        const std::size_t consumed = (s.inputLen - s.inputPos) - s.zs.avail_in;
        const std::size_t produced = space - s.zs.avail_out;
        s.inputPos += consumed;
        s.crc = static_cast<std::uint32_t>(crc32(s.crc, out + total, static_cast<uInt>(produced)));
        s.uncompressedLeft -= produced;
        total += produced;
        space -= produced;
        // Reaching the announced size ends the entry, even if the deflate stream has not signalled
        // its end.
        if (err == Z_STREAM_END || s.uncompressedLeft == 0) {
            s.ended = end = true;
            return static_cast<int>(total);
        }
        // Z_BUF_ERROR only means no progress was possible. Negative zlib codes are returned as
        // they are, and positive ones such as Z_NEED_DICT become Z_DATA_ERROR.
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
    // The CRC is compared only when every announced byte was delivered. Closing earlier returns
    // RD_OK.
    const int result = m_stream->uncompressedLeft == 0 && m_stream->crc != m_stream->expectedCrc
                           ? RD_CRC_ERROR
                           : RD_OK;
    m_stream.reset();
    return result;
}
