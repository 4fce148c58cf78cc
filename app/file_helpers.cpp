/*
 * File utilities for the update code: reading a file's version string, testing whether a folder is
 * empty, and hashing a file with MD5 through CryptoAPI. It also replaces a file by copying to a
 * side file and renaming that over the target. Each function reports failure through its return
 * value, and ReplaceFileWhole also keeps the system error for GetLastError.
 */
#include "app/update_log.h"

#include "framework/handles.h"

#include <windows.h>
#include <wincrypt.h>

#include <cwchar>
#include <memory>
#include <vector>

std::wstring GetFileVersionString(std::wstring path) {
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return L"";
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    // A file that exists but has no version resource gets this fixed text rather than an empty
    // string.
    if (size == 0)
        return L"None VerSion Supprot";

    std::vector<BYTE> info(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, info.data()))
        return L"";

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* table = nullptr;
    UINT tableBytes = 0;
    if (!::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&table), &tableBytes) || !table)
        return L"";

    std::wstring result;
    // Every language and code page entry is queried, and the FileVersion texts are joined with no
    // separator; an entry without one adds nothing.
    for (UINT i = 0; i < tableBytes / sizeof(Translation); ++i) {
        wchar_t query[64];
        std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", table[i].language,
                      table[i].codePage);
        wchar_t* text = nullptr;
        UINT length = 0;
        if (::VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&text), &length) && text)
            result += text;
    }
    return result;
}

bool IsFolderEmpty(std::wstring path) {
    // The pattern is path + "\*.*" in a classic 260-character buffer. A path
    // too long for it is never cut into another folder's name; it counts as
    // not empty, because the uninstall deletes folders this calls empty.
    const std::wstring pattern = path + L"\\*.*";
    if (pattern.size() >= MAX_PATH)
        return false;
    WIN32_FIND_DATAW entry;
    fw::UniqueFind search(::FindFirstFileW(pattern.c_str(), &entry));
    // Any failure to start the search, including a missing folder, counts as empty.
    if (!search)
        return true;
    do {
        if (std::wcscmp(entry.cFileName, L".") != 0 && std::wcscmp(entry.cFileName, L"..") != 0)
            return false;
    } while (::FindNextFileW(search.get(), &entry));
    return true;
}

// Returns 1 on success and 0 on failure, appending lowercase hex to digest (32 characters for
// MD5). The digest is not cleared first.
int GetFileMd5(std::wstring path, std::wstring& digest) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    fw::UniqueCryptProv provider;
    if (!::CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return 0;
    fw::UniqueCryptHash hash;
    if (!::CryptCreateHash(provider.get(), CALG_MD5, 0, 0, hash.put()))
        return 0;

    const DWORD size = ::GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE)
        return 0;
    // At least one byte is allocated, so an empty file still gets a buffer and hashes as empty
    // input.
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[size ? size : 1]);
    if (!data)
        return 0;
    DWORD read = 0;
    // The whole file is read in one call, and only the bytes actually read are hashed.
    if (!::ReadFile(file.get(), data.get(), size, &read, nullptr))
        return 0;
    if (!::CryptHashData(hash.get(), data.get(), read, 0))
        return 0;
    file.reset();

    DWORD hashLength = 0, lengthSize = sizeof(hashLength);
    if (!::CryptGetHashParam(hash.get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&hashLength), &lengthSize, 0))
        return 0;
    std::vector<BYTE> value(hashLength);
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, value.data(), &hashLength, 0))
        return 0;
    static const wchar_t kHex[] = L"0123456789abcdef";
    for (DWORD i = 0; i < hashLength; ++i) {
        digest += kHex[value[i] >> 4];
        digest += kHex[value[i] & 0xF];
    }
    // The digest has already been appended when a release here fails and 0 is returned.
    const bool hashDestroyed = ::CryptDestroyHash(hash.release()) != FALSE;
    const bool contextReleased = ::CryptReleaseContext(provider.release(), 0) != FALSE;
    return hashDestroyed && contextReleased ? 1 : 0;
}

std::wstring ReplacementTempPath(const std::wstring& target) {
    // The side file sits beside the target, so the final move stays within one folder.
    return target + L".orvnew";
}

void RemoveReplacementLeftover(const std::wstring& target) {
    ::DeleteFileW(ReplacementTempPath(target).c_str());
}

namespace {

// The copy's bytes reach the disk before it is moved over the target.
bool FlushFile(const std::wstring& path) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ::FlushFileBuffers(file.get());
}

}  // namespace

bool ReplaceFileWhole(const std::wstring& source, const std::wstring& target) {
    const std::wstring temp = ReplacementTempPath(target);
    // The target is changed only by the last step, the move, so a failed copy or flush leaves it
    // as it was.
    if (::CopyFileW(source.c_str(), temp.c_str(), FALSE) && FlushFile(temp) &&
        ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Kept across DeleteFileW so the caller's GetLastError reports the step that failed, not the
    // clean-up.
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temp.c_str());
    ::SetLastError(error);
    return false;
}
