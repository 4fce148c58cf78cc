/*
 * Shared helpers for the Windows tests: scratch folders and file bytes, a child process that is
 * killed when its owner goes away, window searches and waits, a plain host window, and readers for
 * shell links, registry strings and screen rectangles. Window lookups share one path:
 * FindWindowWhere runs a predicate over the system's enumeration, and WaitForTopLevelWindow and
 * FindProgramWindow build their searches on it. CompareMedians times two callables in alternation,
 * after one discarded warm-up call of each.
 */
#include "support/test_support.h"

#include "framework/handles.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace testing_support {

std::wstring MakeScratchFolder(const std::wstring& hint) {
    // Shared by every call in the process, so successive folders get new suffixes even when the
    // hint repeats.
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // Skips names already taken: with hint "md5", process 1234 and counter 0 the first try is the
    // temp path plus "orv-md5-1234-0", then "-1" if that exists. Any other creation error gives an
    // empty string.
    for (;;) {
        std::wstring path = std::wstring(temp) + L"orv-" + hint + L"-" +
                            std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++);
        if (::CreateDirectoryW(path.c_str(), nullptr))
            return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
}

std::string ReadFileBytes(const std::wstring& path) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return {};
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    // Stops on a read error or at end of file (a successful read of 0 bytes), keeping what was
    // read so far.
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // No sharing and CREATE_ALWAYS: an existing file is truncated and replaced.
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    // A short write counts as failure as well as a failed call.
    return ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolders(const std::wstring& path) {
    // Starting at 3 skips the drive prefix: for "C:\a\b" the levels tried are "C:\a" (separator at
    // 4) and "C:\a\b" (at the end), never "C:" alone.
    for (std::size_t i = 3; i <= path.size(); ++i) {
        // A trailing separator yields the same level twice; the second pass finds it present.
        if (i == path.size() || path[i] == L'\\' || path[i] == L'/') {
            const std::wstring level = path.substr(0, i);
            if (!FolderExists(level) && !::CreateDirectoryW(level.c_str(), nullptr))
                return false;
        }
    }
    return true;
}

bool FillFolder(const std::wstring& folder, int files, size_t bytes) {
    constexpr int kPerFolder = 100;
    const std::string content(bytes, 'x');
    for (int i = 0; i < files; ++i) {
        // With files = 250 the subfolders are 0, 1 and 2, and file 137 goes to folder\1\f137.htm.
        const std::wstring sub = folder + L"\\" + std::to_wstring(i / kPerFolder);
        // Each subfolder is made once, when its first file (index a multiple of 100) comes up.
        if (i % kPerFolder == 0 && !MakeFolders(sub))
            return false;
        if (!WriteFileBytes(sub + L"\\f" + std::to_wstring(i) + L".htm", content))
            return false;
    }
    return true;
}

size_t CountFilesBelow(const std::wstring& folder) {
    size_t count = 0;
    WIN32_FIND_DATAW entry;
    // A folder that is missing or cannot be searched gives 0.
    fw::UniqueFind search(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!search)
        return 0;
    do {
        const std::wstring name = entry.cFileName;
        // Subfolders count recursively; the "." and ".." entries are skipped so the walk never
        // climbs or loops.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
        else if (name != L"." && name != L"..")
            count += CountFilesBelow(folder + L"\\" + name);
    } while (::FindNextFileW(search.get(), &entry));
    return count;
}

std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        // Low byte first, then high, so L'A' (0x41) becomes the two bytes 0x41 and 0x00.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

std::string Narrow(const std::wstring& text) {
    // First call only measures the UTF-8 size; the second fills a string of exactly that size.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size,
                          nullptr, nullptr);
    return out;
}

Process Process::Start(const std::wstring& application, const std::wstring& commandLine) {
    Process process;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command-line buffer, so it gets a writable copy.
    std::wstring line = commandLine;
    // On failure the object stays empty and Started() reports false.
    if (::CreateProcessW(application.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &info)) {
        ::CloseHandle(info.hThread);
        // The thread handle was closed above; only the process handle is kept, for waiting and
        // killing.
        process.m_process = info.hProcess;
        process.m_id = info.dwProcessId;
    }
    return process;
}

Process::Process(Process&& other) noexcept
    : m_process(std::exchange(other.m_process, nullptr)), m_id(other.m_id) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The running child this object held is killed before another is taken over.
        Kill();
        if (m_process)
            ::CloseHandle(m_process);
        m_process = std::exchange(other.m_process, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

// Destroying a Process ends a child still running, so a failed test leaves none behind.
Process::~Process() {
    Kill();
    if (m_process)
        ::CloseHandle(m_process);
}

bool Process::Wait(DWORD milliseconds, DWORD* exitCode) const {
    // False both for an empty object and for a timeout; the exit code is read only after the
    // process has ended.
    if (!m_process || ::WaitForSingleObject(m_process, milliseconds) != WAIT_OBJECT_0)
        return false;
    if (exitCode)
        ::GetExitCodeProcess(m_process, exitCode);
    return true;
}

void Process::Kill() {
    // A zero wait tells a running process (timeout) from one already ended; only a running one is
    // terminated, with exit code 255, then awaited up to 5 seconds.
    if (m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_process, 255);
        ::WaitForSingleObject(m_process, 5000);
    }
}

namespace {

BOOL CALLBACK AcceptsWindow(HWND window, LPARAM param) {
    // The pair carries the predicate and the first accepted window back to FindWindowWhere.
    auto* search = reinterpret_cast<std::pair<const std::function<bool(HWND)>*, HWND>*>(param);
    if (!(*search->first)(window))
        return TRUE;
    search->second = window;
    // Returning FALSE stops the enumeration at the first accepted window.
    return FALSE;
}

}  // namespace

MedianComparison CompareMedians(int runs, const std::function<double()>& subject,
                                const std::function<double()>& baseline) {
    // Warm-up results are discarded.
    subject();
    baseline();
    std::vector<double> subjects, baselines;
    for (int run = 0; run < runs; ++run) {
        subjects.push_back(subject());
        baselines.push_back(baseline());
    }
    std::sort(subjects.begin(), subjects.end());
    std::sort(baselines.begin(), baselines.end());
    MedianComparison result;
    // Index size/2 is the upper middle for an even count: sorted times 1, 2, 3, 4 give 3.
    result.subject = subjects[subjects.size() / 2];
    result.baseline = baselines[baselines.size() / 2];
    // A baseline of 0 or less gives ratio 0 instead of a division.
    result.ratio = result.baseline > 0 ? result.subject / result.baseline : 0;
    result.fastestSubject = subjects.front();
    result.fastestBaseline = baselines.front();
    return result;
}

HWND FindWindowWhere(const std::function<bool(HWND)>& accepts, HWND root) {
    std::pair<const std::function<bool(HWND)>*, HWND> search{&accepts, nullptr};
    // EnumChildWindows walks all descendants of root, not just its direct children.
    if (root)
        ::EnumChildWindows(root, &AcceptsWindow, reinterpret_cast<LPARAM>(&search));
    else
        ::EnumWindows(&AcceptsWindow, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

DWORD ProcessIdOf(HWND window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    return processId;
}

HWND WaitForTopLevelWindow(DWORD processId, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    // Checks at least once, even with a time of 0, then every 50 ms; the unsigned difference of
    // tick counts stays right across a counter wrap.
    do {
        const HWND found = FindWindowWhere(
            [&](HWND window) { return ProcessIdOf(window) == processId && ::IsWindowVisible(window); });
        if (found)
            return found;
        ::Sleep(50);
    } while (::GetTickCount() - start < milliseconds);
    return nullptr;
}


HWND CreatePlainWindow(DWORD style, const RECT& rect, HWND parent) {
    static const wchar_t kClass[] = L"OrvTestPlainWindow";
    // Registered once per process by the static's initialiser; if that fails, every later call
    // returns null.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // Width and height come from the rectangle's edges: {0, 0, 800, 600} makes an 800 by 600
    // window at the origin.
    return ::CreateWindowExW(0, kClass, L"host", style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

LinkInfo ReadLink(const std::wstring& path) {
    LinkInfo info;
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    Microsoft::WRL::ComPtr<IPersistFile> file;
    // Needs COM initialised on this thread; any failure to create, query or load leaves read
    // false.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return info;
    wchar_t text[MAX_PATH] = {};
    // SLGP_RAWPATH returns the stored path without expanding environment variables.
    link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
    info.target = text;
    link->GetArguments(text, MAX_PATH);
    info.arguments = text;
    // Cleared first so that, if the call writes nothing, icon does not keep the arguments' text
    // left in the shared buffer.
    text[0] = 0;
    link->GetIconLocation(text, MAX_PATH, &info.iconIndex);
    info.icon = text;
    link->GetShowCmd(&info.show);
    info.read = true;
    return info;
}

std::wstring RegString(HKEY root, const std::wstring& key, const wchar_t* name, REGSAM extra) {
    fw::UniqueHKey handle;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | extra, handle.put()) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t value[1024] = {};
    // One wchar_t is held back so the zeroed buffer always ends in a terminator, even if the
    // stored value lacks one.
    DWORD size = sizeof(value) - sizeof(wchar_t), type = 0;
    if (::RegQueryValueExW(handle.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
        ERROR_SUCCESS)
        return L"<no value>";
    return value;
}

RECT WorkArea() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

RECT ScreenRect() {
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::wstring HandleText(HWND hwnd) {
    // long is 32 bits on Windows, so the text is the handle's low 32 bits read as signed.
    return std::to_wstring(static_cast<long>(reinterpret_cast<LONG_PTR>(hwnd)));
}

HWND FindProgramWindow(const std::wstring& program) {
    return FindWindowWhere([&](HWND window) {
        if (!::IsWindowVisible(window))
            return false;
        fw::UniqueKernelHandle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessIdOf(window)));
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        return process && ::QueryFullProcessImageNameW(process.get(), 0, image, &size) &&
               ::lstrcmpiW(image, program.c_str()) == 0;
    });
}

}  // namespace testing_support
