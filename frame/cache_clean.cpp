#include "frame/cache_clean.h"

#include "app/window_messages.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "framework/internet.h"

#include <shlobj.h>
#include <wininet.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kCookieEntry = COOKIE_CACHE_ENTRY;  // 0x00100000

using fw::UniqueUrlCacheFind;

void Trace(const std::wstring& line) { ::OutputDebugStringW(line.c_str()); }

// Numbers as the printf "%d" the lines were written with shows them.
std::wstring Decimal(DWORD value) { return std::to_wstring(static_cast<int>(value)); }

// One cache entry as the enumeration fills it in: a block of the size it
// asked for, aligned for the structure at its start.
class EntryBuffer {
public:
    explicit EntryBuffer(DWORD size) : m_size(size), m_block((size + 7) / 8 + 1) {}
    INTERNET_CACHE_ENTRY_INFOW* get() { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(m_block.data()); }
    DWORD* size() { return &m_size; }

private:
    DWORD m_size;
    std::vector<std::uint64_t> m_block;
};

// The first call without a buffer only learns the size: it "fails" with
// ERROR_INSUFFICIENT_BUFFER when there is an entry to report.
bool FoundEntry(bool gotHandle) { return gotHandle || ::GetLastError() == ERROR_INSUFFICIENT_BUFFER; }

bool IsLinkOrMountPoint(DWORD listed, DWORD current) {
    return (listed & FILE_ATTRIBUTE_REPARSE_POINT) ||
           (current != INVALID_FILE_ATTRIBUTES && (current & FILE_ATTRIBUTE_REPARSE_POINT));
}

// Where the system finally puts a path, links and junctions followed; empty
// when it cannot be opened (a link leading nowhere among others).
std::wstring ResolvedPath(const std::wstring& path) {
    fw::UniqueFile handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle)
        return {};
    std::wstring resolved(::GetFinalPathNameByHandleW(handle.get(), nullptr, 0, FILE_NAME_NORMALIZED), L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle.get(), &resolved[0],
                                                     static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    resolved.resize(length < resolved.size() ? length : 0);
    return resolved;
}

// Wine 8 flags a host symbolic link to a file as nothing special, and its
// DeleteFile removes the file it points to: only an entry that resolves to
// its own place in the folder is the folder's to delete.
bool LeadsElsewhere(const std::wstring& resolvedFolder, const wchar_t* name, const std::wstring& path) {
    const std::wstring resolved = ResolvedPath(path);
    return resolved.empty() || !fw::SamePath(resolved, resolvedFolder + L"\\" + name);
}

bool IsDesktopIni(const wchar_t* name) {
    return ::CompareStringOrdinal(name, -1, L"desktop.ini", -1, TRUE) == CSTR_EQUAL;
}

void DeleteListedFile(const std::wstring& path, const wchar_t* name) {
    if (::DeleteFileW(path.c_str()))
        Trace(std::wstring(L"开始清理") + name + L"文件夹\r\n");
    else
        Trace(std::wstring(L"***********删除文件:") + name + L"失败，错误代码:" + Decimal(::GetLastError()) +
              L"******************\r\n");
}

}  // namespace

DWORD WINAPI CacheCleanThread(LPVOID frameWnd) {
    ClearUrlCache();
    wchar_t folder[MAX_PATH] = {};
    if (::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_INTERNET_CACHE, FALSE) && folder[0]) {
        Trace(std::wstring(L"临时文件夹路径为:") + folder + L"\r\n");
        PurgeFolder(folder);
    }
    // Sent in every case: the frame hides its overlay on this.
    ::SendMessageW(static_cast<HWND>(frameWnd), WM_COMMAND, ID_CACHE_CLEARED, 0);
    return 0;
}

bool ClearUrlCache() {
    DWORD size = 0;
    {
        UniqueUrlCacheFind probe(::FindFirstUrlCacheEntryW(nullptr, nullptr, &size));
        if (FoundEntry(static_cast<bool>(probe)))
            Trace(L"*******第一次查找缓存:缓存大小为:" + Decimal(size) + L"。************\r\n");
        else
            Trace(L"*******第一次查找缓存:未找到缓存。************\r\n");
    }

    auto entry = std::make_unique<EntryBuffer>(size);
    UniqueUrlCacheFind search(::FindFirstUrlCacheEntryW(nullptr, entry->get(), entry->size()));
    if (!search) {
        Trace(L"*******第二次查找缓存:未找到缓存。************\r\n");
        return false;
    }
    Trace(L"*******第二次查找缓存:缓存大小为:" + Decimal(*entry->size()) + L"。************\r\n");

    for (;;) {
        // Cookies stay: the player stays logged in.
        if (!(entry->get()->CacheEntryType & kCookieEntry) && entry->get()->lpszSourceUrlName)
            ::DeleteUrlCacheEntryW(entry->get()->lpszSourceUrlName);
        DWORD next = 0;
        ::FindNextUrlCacheEntryW(search.get(), nullptr, &next);
        entry = std::make_unique<EntryBuffer>(next);
        if (!::FindNextUrlCacheEntryW(search.get(), entry->get(), entry->size()))
            break;
    }
    return true;
}

bool PurgeFolder(const std::wstring& folder) {
    // "\*.*" alone would list the root of the current drive.
    if (folder.empty())
        return false;
    Trace(L"开始清理" + folder + L"文件夹\r\n");
    WIN32_FIND_DATAW entry;
    fw::UniqueFind listing(::FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (!listing)
        return false;
    const std::wstring resolvedFolder = ResolvedPath(folder);
    do {
        const wchar_t* name = entry.cFileName;
        if (std::wstring(name) == L"." || std::wstring(name) == L"..")
            continue;
        if (IsDesktopIni(name))
            continue;
        const std::wstring path = folder + L"\\" + name;
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        const bool folderEntry = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        // A link or junction of any kind stays: deleting one can reach what
        // it points to, outside the cache.
        if (IsLinkOrMountPoint(entry.dwFileAttributes, attributes) || LeadsElsewhere(resolvedFolder, name, path))
            continue;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        if (folderEntry) {
            PurgeFolder(path);
            ::RemoveDirectoryW(path.c_str());
        } else {
            DeleteListedFile(path, name);
        }
    } while (::FindNextFileW(listing.get(), &entry));
    return true;
}
