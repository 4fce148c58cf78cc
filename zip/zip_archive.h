// Extraction of a ZIP archive held in memory into a folder: entries as
// ZipEntry records with safe relative names, attributes and times, and their
// data written under a base folder. The file system is reached through
// ZipPlatform, so the same logic runs on Windows (zip_extract.h) and, over a
// stand-in, in the native tests and the fuzzer.
#pragma once

#include "zip/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using ZipResult = std::uint32_t;

constexpr ZipResult ZIPRES_OK = 0x00000000;
constexpr ZipResult ZIPRES_OPEN_FAILED = 0x00000200;
constexpr ZipResult ZIPRES_WRITE_FAILED = 0x00000400;
constexpr ZipResult ZIPRES_BAD_ENTRY = 0x00000700;
constexpr ZipResult ZIPRES_READ_FAILED = 0x00000800;
constexpr ZipResult ZIPRES_BAD_PASSWORD = 0x00001000;
constexpr ZipResult ZIPRES_BAD_ARGUMENT = 0x00010000;
constexpr ZipResult ZIPRES_INFLATE_FAILED = 0x05000000;

// Windows attribute flags an entry can carry.
constexpr std::uint32_t kZipAttrReadOnly = 0x01;
constexpr std::uint32_t kZipAttrHidden = 0x02;
constexpr std::uint32_t kZipAttrSystem = 0x04;
constexpr std::uint32_t kZipAttrDirectory = 0x10;
constexpr std::uint32_t kZipAttrArchive = 0x20;

struct ZipEntry {
    std::int32_t index = 0;  // for index -1: the number of entries
    wchar_t name[260] = {};  // sanitised, relative to the base folder
    std::uint32_t attributes = 0;
    ZipFileTime accessTime;  // all three UTC
    ZipFileTime creationTime;
    ZipFileTime writeTime;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
};

// One file being written.
class ZipOutputFile {
public:
    virtual ~ZipOutputFile() = default;  // closes the file
    virtual bool Write(const void* data, std::size_t size) = 0;
    virtual void SetTimes(const ZipFileTime& creation, const ZipFileTime& access,
                          const ZipFileTime& write) = 0;
};

// What extraction needs of the system.
class ZipPlatform {
public:
    virtual ~ZipPlatform() = default;
    virtual std::wstring CurrentFolder() = 0;
    virtual bool Exists(const std::wstring& path) = 0;
    virtual void CreateFolder(const std::wstring& path) = 0;  // failures show up later
    // Creates or truncates; null when the file cannot be created.
    virtual std::unique_ptr<ZipOutputFile> CreateOutputFile(const std::wstring& path,
                                                            std::uint32_t attributes) = 0;
    // A wall-clock reading in the local zone (as ticks) to UTC.
    virtual ZipFileTime LocalToUtc(const ZipFileTime& local) = 0;
    // Names that are not valid UTF-8 come from old tools that wrote their
    // code page; the format's default is CP437.
    virtual std::wstring DecodeLegacyName(const std::string& bytes) { return ZipDecodeCp437(bytes); }
};

struct ZipArchive;

// The block (and the platform) must outlive the archive. The base folder
// starts as the current folder.
ZipArchive* ZipOpenMemory(const void* data, std::size_t length, ZipPlatform& platform,
                          ZipResult* status = nullptr);
ZipResult ZipSetBaseDir(ZipArchive* archive, const std::wstring& path);
ZipResult ZipGetEntry(ZipArchive* archive, int index, ZipEntry* entry);
// Writes entry index to path, normally the entry's own name; a relative path
// lands under the base folder and may not lead outside it.
ZipResult ZipExtractEntry(ZipArchive* archive, int index, const std::wstring& path);
ZipResult ZipClose(ZipArchive* archive);

struct ZipCloser {
    void operator()(ZipArchive* archive) const { ZipClose(archive); }
};
using ZipArchivePtr = std::unique_ptr<ZipArchive, ZipCloser>;
