/*
 * Opens a zip held in memory and extracts its entries under a base folder, with file system calls
 * going through a caller-supplied ZipPlatform. ZipOpenMemory creates the ZipArchive handle that
 * the other calls take and that ZipClose deletes. The handle holds the reader, the base folder,
 * the last entry looked up and a reusable output buffer. ZipGetEntry decodes and checks an entry's
 * name and metadata through LoadEntry, caching one result by index. ZipExtractEntry uses that
 * entry to validate the destination path, create folders parent-first and stream the data into a
 * new file through WriteEntryData.
 */
#include "zip/zip_archive.h"

#include <new>
#include <vector>

struct ZipArchive {
    ZipArchive(const void* data, std::size_t length, ZipPlatform& p)
        : platform(p), reader(data, length) {}

    ZipPlatform& platform;
    ZipReader reader;
    std::wstring base;
    // -1 means nothing is cached; ZipGetEntry answers index -1 before looking at the cache, so it
    // never matches.
    int cachedIndex = -1;
    ZipEntry cached;
    std::vector<std::uint8_t> output;  // allocated at the first extraction
};

namespace {

// An empty path becomes a lone backslash; a path already ending in a separator is kept, so base
// plus a relative path never runs two names together.
std::wstring WithSeparator(std::wstring path) {
    if (path.empty() || !ZipIsSeparator(path.back()))
        path += L'\\';
    return path;
}

bool FitsPath(const std::wstring& path) { return ZipUtf16Length(path) <= kZipMaxPath; }

// Parents before children; failures surface when the file is created.
void EnsureFolderPath(ZipPlatform& platform, const std::wstring* base, const std::wstring& dir) {
    // The base is checked again on each recursive call; Exists makes the repeats harmless.
    if (base && !platform.Exists(*base))
        platform.CreateFolder(*base);
    if (dir.empty())
        return;
    const std::size_t last = dir.find_last_of(L"\\/");
    // last == 0 is a leading separator with no parent to make. Example: a\b\c creates a, then a\b,
    // then a\b\c.
    if (last != std::wstring::npos && last != 0)
        EnsureFolderPath(platform, base, dir.substr(0, last));
    const std::wstring full = base ? *base + dir : dir;
    if (!platform.Exists(full))
        platform.CreateFolder(full);
}

ZipResult LoadEntry(ZipArchive& a, int index, ZipEntry& entry) {
    // Resetting first means a refused entry carries nothing over from the previous one.
    entry = ZipEntry{};
    entry.index = index;
    ZipReader& r = a.reader;
    ZipLocalInfo local;
    if (r.GoToEntry(index) != RD_OK || r.CheckLocalHeader(local) != RD_OK)
        return ZIPRES_BAD_ENTRY;
    std::vector<std::uint8_t> extra(local.extraLength);
    if (!r.ReadAt(local.extraPosition, extra.data(), extra.size()))
        return ZIPRES_READ_FAILED;
    const ZipCentralHeader& h = r.Current();

    // Names too long for the system's path buffers, or leading anywhere but
    // into the base folder, are refused rather than cut or rewritten.
    std::wstring name;
    // Names that are not valid UTF-8 go through the platform's DecodeLegacyName instead.
    if (!ZipDecodeUtf8(r.CurrentName(), name))
        name = a.platform.DecodeLegacyName(r.CurrentName());
    // Length is checked before sanitising, so an overlong name is refused even if sanitising would
    // shorten it.
    if (ZipUtf16Length(name) > kZipMaxPath)
        return ZIPRES_BAD_ENTRY;
    name = ZipSanitiseName(name);
    if (!ZipIsSafeRelativePath(name))
        return ZIPRES_BAD_ENTRY;

    entry.index = r.CurrentIndex();
    name.copy(entry.name, name.size());
    // std::wstring::copy writes no terminator, so one is placed after the last character.
    entry.name[name.size()] = L'\0';
    entry.attributes = ZipMapAttributes(h.versionMadeBy, h.externalAttributes);
    // Some tools mark folders only by the trailing separator of the name.
    const std::string& raw = r.CurrentName();
    if (!raw.empty() && (raw.back() == '/' || raw.back() == '\\'))
        entry.attributes |= kZipAttrDirectory;
    entry.compressedSize = h.compressedSize;
    entry.uncompressedSize = h.uncompressedSize;
    // DOS times are local, so they go through the platform's conversion to UTC and serve for all
    // three times unless the extended timestamp below replaces one.
    const ZipFileTime dos =
        a.platform.LocalToUtc(ZipFileTimeFromTicks(ZipDosToTicks(h.dosDate, h.dosTime)));
    entry.accessTime = entry.creationTime = entry.writeTime = dos;
    const ZipExtendedTimes ut = ZipParseExtendedTimestamp(extra.data(), extra.size());
    if (ut.hasWrite)
        entry.writeTime = ZipFileTimeFromTicks(ut.write);
    if (ut.hasAccess)
        entry.accessTime = ZipFileTimeFromTicks(ut.access);
    if (ut.hasCreation)
        entry.creationTime = ZipFileTimeFromTicks(ut.creation);
    return ZIPRES_OK;
}

ZipResult WriteEntryData(ZipArchive& a, const ZipEntry& entry, ZipOutputFile& file) {
    ZipReader& r = a.reader;
    const int opened = r.OpenEntryData(nullptr);
    // Running out of memory is reported as an inflate failure, and any other open error as a bad
    // entry.
    if (opened == RD_NO_MEMORY)
        return ZIPRES_INFLATE_FAILED;
    if (opened != RD_OK)
        return ZIPRES_BAD_ENTRY;
    // The buffer is sized once and reused by later extractions; an allocation failure becomes an
    // inflate failure rather than an exception.
    if (a.output.empty()) {
        try {
            a.output.resize(ZipReader::kChunk);
        } catch (const std::bad_alloc&) {
            return ZIPRES_INFLATE_FAILED;
        }
    }
    std::uint64_t written = 0;
    for (;;) {
        bool end = false;
        const int n = r.ReadEntryData(a.output.data(), a.output.size(), end);
        if (n == RD_BAD_PASSWORD)
            return ZIPRES_BAD_PASSWORD;
        if (n < 0)
            return ZIPRES_INFLATE_FAILED;
        // The file is written as each chunk arrives, so a failure part way leaves the bytes
        // written so far.
        if (n > 0 && !file.Write(a.output.data(), static_cast<std::size_t>(n)))
            return ZIPRES_WRITE_FAILED;
        written += static_cast<std::uint64_t>(n);
        if (end) {
            // A stream that stops short of its announced size, or whose bytes
            // do not match their CRC-32, is reported; the file stays.
            if (written != entry.uncompressedSize || r.CloseEntryData() != RD_OK)
                return ZIPRES_INFLATE_FAILED;
            file.SetTimes(entry.creationTime, entry.accessTime, entry.writeTime);
            return ZIPRES_OK;
        }
        // A read that returns nothing without reaching the end would loop forever, so it counts as
        // a failure.
        if (n == 0)
            return ZIPRES_INFLATE_FAILED;
    }
}

}  // namespace

ZipArchive* ZipOpenMemory(const void* data, std::size_t length, ZipPlatform& platform,
                          ZipResult* status) {
    // nothrow new gives null instead of throwing; unique_ptr frees the archive if the reader fails
    // to open.
    std::unique_ptr<ZipArchive> a(new (std::nothrow) ZipArchive(data, length, platform));
    if (!a || a->reader.Open() != RD_OK) {
        if (status)
            *status = ZIPRES_OPEN_FAILED;
        return nullptr;
    }
    // Until ZipSetBaseDir is called, entries go under the platform's current folder.
    a->base = WithSeparator(platform.CurrentFolder());
    if (status)
        *status = ZIPRES_OK;
    return a.release();
}

ZipResult ZipSetBaseDir(ZipArchive* archive, const std::wstring& path) {
    if (!archive)
        return ZIPRES_BAD_ARGUMENT;
    archive->base = WithSeparator(path);
    return ZIPRES_OK;
}

ZipResult ZipGetEntry(ZipArchive* archive, int index, ZipEntry* entry) {
    if (!archive || !entry)
        return ZIPRES_BAD_ARGUMENT;
    // Index -1 asks for the count: an empty entry whose index holds the number of entries.
    if (index == -1) {
        *entry = ZipEntry{};
        entry->index = archive->reader.EntryCount();
        return ZIPRES_OK;
    }
    if (index < -1 || index >= archive->reader.EntryCount())
        return ZIPRES_BAD_ARGUMENT;
    if (archive->cachedIndex == index) {
        *entry = archive->cached;
        return ZIPRES_OK;
    }
    const ZipResult result = LoadEntry(*archive, index, *entry);
    if (result == ZIPRES_OK) {
        archive->cached = *entry;
        archive->cachedIndex = index;
    }
    return result;
}

ZipResult ZipExtractEntry(ZipArchive* archive, int index, const std::wstring& path) {
    if (!archive)
        return ZIPRES_BAD_ARGUMENT;
    ZipArchive& a = *archive;
    // Data left open by an earlier extraction is closed before the reader moves.
    a.reader.CloseEntryData();
    if (index < 0 || index >= a.reader.EntryCount())
        return ZIPRES_BAD_ARGUMENT;
    // On a cache hit ZipGetEntry does not move the reader, so it is placed on the entry here for
    // the data read.
    if (a.reader.GoToEntry(index) != RD_OK)
        return ZIPRES_BAD_ENTRY;
    ZipEntry entry;
    const ZipResult got = ZipGetEntry(archive, index, &entry);
    if (got != ZIPRES_OK)
        return got;

    // Every path is checked before anything is created. A path of its own
    // (leading separator or drive) is the caller's choice; a relative one
    // must stay under the base folder.
    const bool directory = (entry.attributes & kZipAttrDirectory) != 0;
    const std::size_t last = path.find_last_of(L"\\/");
    // An absolute file path also needs a separator to split folder from name; without one it must
    // pass the relative check.
    const bool absolute = ZipIsAbsolutePath(path) && (directory || last != std::wstring::npos);
    if (!absolute && !ZipIsSafeRelativePath(path))
        return ZIPRES_OPEN_FAILED;
    // A null base makes the folder and file paths below used exactly as given.
    const std::wstring* base = absolute ? nullptr : &a.base;

    if (directory) {
        if (!FitsPath(base ? a.base + path : path))
            return ZIPRES_OPEN_FAILED;
        EnsureFolderPath(a.platform, base, path);
        return ZIPRES_OK;
    }

    const std::wstring folder = last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
    const std::wstring file = last == std::wstring::npos ? path : path.substr(last + 1);
    const std::wstring target = (base ? a.base : std::wstring()) + folder + file;
    // file is empty when the path ends in a separator, and such a target is refused.
    if (file.empty() || !FitsPath(target))
        return ZIPRES_OPEN_FAILED;
    EnsureFolderPath(a.platform, base, folder);

    std::unique_ptr<ZipOutputFile> out = a.platform.CreateOutputFile(target, entry.attributes);
    if (!out)
        return ZIPRES_OPEN_FAILED;
    const ZipResult result = WriteEntryData(a, entry, *out);
    // The output file is released before the entry data is closed, on failure as well as success.
    out.reset();
    a.reader.CloseEntryData();
    return result;
}

ZipResult ZipClose(ZipArchive* archive) {
    if (!archive)
        return ZIPRES_BAD_ARGUMENT;
    delete archive;
    return ZIPRES_OK;
}
