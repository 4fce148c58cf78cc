/*
 * Binds the archive reader to Win32. Win32Platform answers ZipPlatform's folder, existence,
 * creation, time and legacy-name queries with system calls, and hands out Win32OutputFile objects
 * that own the new file's handle and write through it. ZipWin32Platform returns a single
 * function-local static instance. The two-argument ZipOpenMemory passes that instance on to the
 * overload that takes a platform, so Windows callers need not supply one.
 */
#include "zip/zip_extract.h"

#include "framework/handles.h"

#include <windows.h>

namespace {

FILETIME ToFileTime(const ZipFileTime& t) {
    FILETIME ft;
    ft.dwLowDateTime = t.dwLowDateTime;
    ft.dwHighDateTime = t.dwHighDateTime;
    return ft;
}

class Win32OutputFile : public ZipOutputFile {
public:
    explicit Win32OutputFile(fw::UniqueFile file) : m_file(std::move(file)) {}

    bool Write(const void* data, std::size_t size) override {
        const auto* p = static_cast<const char*>(data);
        while (size > 0) {
            // WriteFile takes a DWORD count, so larger buffers go out in slices of at most 2^30
            // bytes. A partial write advances p by what was written and loops again. A zero count
            // counts as failure, so the loop cannot spin forever.
            const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
            DWORD done = 0;
            if (!::WriteFile(m_file.get(), p, chunk, &done, nullptr) || done == 0)
                return false;
            p += done;
            size -= done;
        }
        return true;
    }

    void SetTimes(const ZipFileTime& creation, const ZipFileTime& access,
                  const ZipFileTime& write) override {
        const FILETIME c = ToFileTime(creation), a = ToFileTime(access), w = ToFileTime(write);
        ::SetFileTime(m_file.get(), &c, &a, &w);
    }

private:
    fw::UniqueFile m_file;
};

class Win32Platform : public ZipPlatform {
public:
    std::wstring CurrentFolder() override {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, buffer);
        // A return of 0 means failure, and a return of MAX_PATH or more is the buffer size the
        // path would need. Both give an empty string instead of a truncated path.
        return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
    }

    bool Exists(const std::wstring& path) override {
        return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    void CreateFolder(const std::wstring& path) override { ::CreateDirectoryW(path.c_str(), nullptr); }

    std::unique_ptr<ZipOutputFile> CreateOutputFile(const std::wstring& path,
                                                    std::uint32_t attributes) override {
        fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          attributes, nullptr));
        if (!file)
            return nullptr;
        return std::make_unique<Win32OutputFile>(std::move(file));
    }

    ZipFileTime LocalToUtc(const ZipFileTime& local) override {
        const FILETIME in = ToFileTime(local);
        // out starts as a copy of the input, so if the conversion fails the local time comes back
        // unchanged.
        FILETIME out = in;
        ::LocalFileTimeToFileTime(&in, &out);
        ZipFileTime t;
        t.dwLowDateTime = out.dwLowDateTime;
        t.dwHighDateTime = out.dwHighDateTime;
        return t;
    }

    // Windows' own tools write names that are not UTF-8 in the OEM code
    // page, which is not always 437.
    std::wstring DecodeLegacyName(const std::string& bytes) override {
        // MultiByteToWideChar takes an int length, so an empty name or one above INT_MAX goes to
        // the CP437 table instead.
        if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
            return ZipDecodeCp437(bytes);
        const int size = static_cast<int>(bytes.size());
        // A first call with a null buffer only measures the result in wide characters. The second
        // call fills a string of exactly that size.
        const int n = ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, nullptr, 0);
        if (n <= 0)
            return ZipDecodeCp437(bytes);
        std::wstring out(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, &out[0], n);
        return out;
    }
};

}  // namespace

ZipPlatform& ZipWin32Platform() {
    static Win32Platform platform;
    return platform;
}

ZipArchive* ZipOpenMemory(const void* data, std::size_t length, ZipResult* status) {
    return ZipOpenMemory(data, length, ZipWin32Platform(), status);
}
