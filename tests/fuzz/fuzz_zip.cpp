// No block of bytes crashes the archive reader, and whatever it extracts
// lands under the base folder, with names and paths within 259 UTF-16 units.
#include "tests/native/zip_memory_platform.h"
#include "zip/zip_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const wchar_t* const kBase = L"C:\\base";

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Judged on its own, not with the reader's checks: every part of the path
// below the base, as Windows would resolve it (trailing dots and spaces
// dropped), names a real child; no part is a step up or holds a drive colon.
bool Inside(const std::wstring& path) {
    const std::wstring prefix = std::wstring(kBase) + L"\\";
    if (path == kBase)
        return true;
    if (path.compare(0, prefix.size(), prefix) != 0 || ZipUtf16Length(path) > kZipMaxPath)
        return false;
    for (std::size_t start = prefix.size(); start <= path.size();) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring part = path.substr(start, end - start);
        std::wstring trimmed = part;
        while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' '))
            trimmed.pop_back();
        if (part.find(L':') != std::wstring::npos || (trimmed.empty() && part.find(L"..") != std::wstring::npos))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZipMemoryPlatform fs;
    fs.keepData = false;
    fs.writeLimit = 64u << 20;  // deflate bombs: stop, don't wait
    ZipArchivePtr zip(ZipOpenMemory(data, size, fs));
    if (!zip)
        return 0;
    ZipSetBaseDir(zip.get(), kBase);
    ZipEntry count;
    Check(ZipGetEntry(zip.get(), -1, &count) == ZIPRES_OK);
    const int n = count.index < 64 ? count.index : 64;
    for (int i = 0; i < n; ++i) {
        ZipEntry e;
        const ZipResult got = ZipGetEntry(zip.get(), i, &e);
        if (got != ZIPRES_OK) {
            Check(e.name[0] == L'\0');
            Check(ZipExtractEntry(zip.get(), i, L"x") == got);
            continue;
        }
        const std::wstring name = e.name;
        Check(ZipUtf16Length(name) <= kZipMaxPath && ZipIsSafeRelativePath(name));
        ZipExtractEntry(zip.get(), i, name);
        // Backwards too: the walk restarts from the first entry.
        ZipEntry again;
        ZipGetEntry(zip.get(), n - 1 - i, &again);
    }
    for (const std::wstring& path : fs.created)
        Check(Inside(path));
    // The reader alone, with a password, for the decryption path.
    ZipReader reader(data, size);
    if (reader.Open() == RD_OK && reader.GoToEntry(0) == RD_OK &&
        reader.OpenEntryData("pw") == RD_OK) {
        static std::uint8_t buffer[ZipReader::kChunk];
        for (int round = 0; round < 4096; ++round) {
            bool end = false;
            if (reader.ReadEntryData(buffer, sizeof buffer, end) <= 0 || end)
                break;
        }
        reader.CloseEntryData();
    }
    return 0;
}
