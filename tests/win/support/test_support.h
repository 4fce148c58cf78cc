// Small helpers the Windows tests share: scratch folders, files, processes.
#pragma once

#include "framework/app.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh empty folder under the prefix's temporary folder; no trailing slash.
std::wstring MakeScratchFolder(const std::wstring& hint = L"t");

std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Creates every missing level of a folder path.
bool MakeFolders(const std::wstring& path);
// Fills a folder with that many files of that many bytes, a hundred to a
// subfolder: Wine looks through the whole folder for each name it creates,
// so thousands in one folder cost seconds of CPU.
bool FillFolder(const std::wstring& folder, int files, size_t bytes);
// Files anywhere below a folder; 0 when it is gone.
size_t CountFilesBelow(const std::wstring& folder);

// UTF-16LE bytes of a wide string, as files written by the program hold them.
std::string Utf16Bytes(const std::wstring& text);
std::string Narrow(const std::wstring& text);  // UTF-8, for messages

class Process {
public:
    // Starts "app" with the full command line given (which the child sees
    // verbatim through GetCommandLineW).
    static Process Start(const std::wstring& application, const std::wstring& commandLine);
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    ~Process();

    bool Started() const { return m_process != nullptr; }
    DWORD Id() const { return m_id; }
    HANDLE Handle() const { return m_process; }
    // True when the process ended within the time; its exit code then.
    bool Wait(DWORD milliseconds, DWORD* exitCode = nullptr) const;
    void Kill();

private:
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// A window of a class that does nothing of its own (DefWindowProc): a
// stand-in frame, or a host for a view or control under test. Rectangles are
// in the parent's client coordinates, or the screen's without a parent.
HWND CreatePlainWindow(DWORD style, const RECT& rect, HWND parent = nullptr);

// Owns a plain window; destroyed with the object.
class PlainWindow {
public:
    explicit PlainWindow(DWORD style, const RECT& rect = RECT{0, 0, 800, 600}, HWND parent = nullptr)
        : m_hwnd(CreatePlainWindow(style, rect, parent)) {}
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    ~PlainWindow() {
        if (m_hwnd)
            ::DestroyWindow(m_hwnd);
    }
    HWND get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// A window handle as command lines carry it: 32-bit signed decimal.
std::wstring HandleText(HWND hwnd);

// What a shell link holds, read back through the shell (COM initialised by
// the caller); `read` is false when the file is no link.
struct LinkInfo {
    bool read = false;
    std::wstring target, arguments, icon;
    int iconIndex = -1;
    int show = 0;
};
LinkInfo ReadLink(const std::wstring& path);

// A string value of the registry; "<no key>" or "<no value>" when missing.
std::wstring RegString(HKEY root, const std::wstring& key, const wchar_t* name, REGSAM extra = 0);

// The desktop's work area and the whole screen, and rectangle equality.
RECT WorkArea();
RECT ScreenRect();
bool SameRect(const RECT& a, const RECT& b);

// A benchmark's program against its minimal baseline: one warm-up of each
// (the system's libraries loaded once), then `runs` alternating runs of each;
// their medians, the ratio of the medians and the fastest run of each.
struct MedianComparison {
    double subject = 0, baseline = 0, ratio = 0;
    double fastestSubject = 0, fastestBaseline = 0;
};
MedianComparison CompareMedians(int runs, const std::function<double()>& subject,
                                const std::function<double()>& baseline);

// The first window, in the system's order, that the predicate accepts: among
// the top-level windows, or among the descendants of `root` when given.
HWND FindWindowWhere(const std::function<bool(HWND)>& accepts, HWND root = nullptr);
// The id of the process a window belongs to.
DWORD ProcessIdOf(HWND window);

// The first visible top-level window of a process, waiting up to the time.
HWND WaitForTopLevelWindow(DWORD processId, DWORD milliseconds);

// A visible top-level window of a process running the given executable (a
// full path, compared without regard to case); nullptr when there is none.
HWND FindProgramWindow(const std::wstring& program);

// Pumps this thread's messages until the predicate holds or the time is up,
// through the pre-translation chain as the program's own message loop does.
template <typename Predicate>
bool PumpUntil(Predicate done, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!fw::WinApp::PumpPreTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (done())
            return true;
        if (::GetTickCount() - start > milliseconds)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// FindProgramWindow, pumping this thread's messages until a window shows or
// the time is up.
inline HWND WaitForProgramWindow(const std::wstring& program, DWORD milliseconds) {
    HWND found = nullptr;
    PumpUntil(
        [&] {
            found = FindProgramWindow(program);
            return found != nullptr;
        },
        milliseconds);
    return found;
}

}  // namespace testing_support
