/*
 * Drives the launcher from outside, as a player would, while it runs under Wine. Windows are found
 * among the visible ones, optionally limited to one process, and the wait helpers use
 * WaitForWindow with a predicate on title, class, style or owner. Mouse and keyboard input goes to
 * xdotool through a Unix shell script that Wine's start.exe runs; RunUnixScript waits for the
 * script to leave a result file, because start.exe does not wait. Other helpers open processes,
 * read a command line, crash a process, list processes by executable name, describe the visible
 * windows and save a screenshot.
 */
#include "support/launcher_driver.h"

#include "framework/handles.h"
#include "support/skin_support.h"

#include <tlhelp32.h>
#include <winternl.h>

namespace driver {
namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

std::wstring TitleOf(HWND window) {
    wchar_t title[512] = {};
    ::GetWindowTextW(window, title, 512);
    return title;
}

// xdotool's name of a key.
std::wstring KeyName(WORD virtualKey) {
    // Letters become lower case and digits stay as they are; F1 to F12 become "F1" to "F12". For
    // example, 'Q' gives "q" and VK_F5 gives "F5".
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return std::wstring(1, static_cast<wchar_t>(virtualKey >= 'A' ? virtualKey - 'A' + 'a' : virtualKey));
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return L"F" + std::to_wstring(virtualKey - VK_F1 + 1);
    switch (virtualKey) {
    case VK_RETURN: return L"Return";
    case VK_TAB: return L"Tab";
    case VK_ESCAPE: return L"Escape";
    case VK_SPACE: return L"space";
    case VK_BACK: return L"BackSpace";
    case VK_DELETE: return L"Delete";
    case VK_UP: return L"Up";
    case VK_DOWN: return L"Down";
    case VK_LEFT: return L"Left";
    case VK_RIGHT: return L"Right";
    case VK_CONTROL: return L"ctrl";
    case VK_MENU: return L"alt";
    case VK_SHIFT: return L"shift";
    default: return L"0x" + std::to_wstring(virtualKey);
    }
}

// Gives "x y", the form xdotool takes for coordinates.
std::wstring Point(POINT p) {
    return std::to_wstring(p.x) + L" " + std::to_wstring(p.y);
}

}  // namespace

// The launcher's login window and frame both carry this title; they are told apart by style and by
// a child control.
const wchar_t kLauncherTitle[] = L"Orvalia登录器";

// Each visible window passes through the callback. Returning false never ends the search early, so
// all of them are collected; a processId of 0 accepts any process.
std::vector<HWND> VisibleWindows(DWORD processId) {
    std::vector<HWND> windows;
    testing_support::FindWindowWhere([&](HWND window) {
        if (::IsWindowVisible(window) && (processId == 0 || testing_support::ProcessIdOf(window) == processId))
            windows.push_back(window);
        return false;  // every one
    });
    return windows;
}

// An empty className or title matches any window, so passing both empty returns the first visible
// window of the process.
HWND FindWindowOf(DWORD processId, const std::wstring& className, const std::wstring& title) {
    for (HWND window : VisibleWindows(processId)) {
        if ((className.empty() || ClassOf(window) == className) && (title.empty() || TitleOf(window) == title))
            return window;
    }
    return nullptr;
}

HWND WaitForWindowOf(DWORD processId, const std::wstring& className, const std::wstring& title,
                     DWORD milliseconds) {
    return WaitForWindow(
        processId,
        [&](HWND window) {
            return (className.empty() || ClassOf(window) == className) && (title.empty() || TitleOf(window) == title);
        },
        milliseconds);
}

// The login window is the one with the launcher title that has WS_EX_LAYERED among its extended
// styles.
HWND WaitForLoginWindow(DWORD processId, DWORD milliseconds) {
    return WaitForWindow(
        processId,
        [](HWND window) {
            return TitleOf(window) == kLauncherTitle && (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
        },
        milliseconds);
}

// The frame has the launcher title and a child with control id 1001.
HWND WaitForFrame(DWORD processId, DWORD milliseconds) {
    return WaitForWindow(
        processId, [](HWND window) { return TitleOf(window) == kLauncherTitle && ::GetDlgItem(window, 1001); },
        milliseconds);
}

// "#32770" is the system dialog class, which message boxes use.
HWND WaitForQuestion(DWORD processId, const std::wstring& caption, DWORD milliseconds) {
    return WaitForWindowOf(processId, L"#32770", caption, milliseconds);
}

// answer is the control id of a button in the box, such as IDOK, and the button is clicked at its
// centre through X.
void Answer(HWND box, int answer) {
    // The box can be a moment away from the screen after it is found.
    testing_support::PumpFor(200);
    ClickAt(skin_support::CenterOf(::GetDlgItem(box, answer)));
}

// The process is opened before anything else, so its exit can still be waited on and its exit code
// read after it ends. Each wait gets the full milliseconds. The result is true only when the
// prompt appears, the process exits in time and the exit code is 0; the 99 keeps a failed read
// from looking like 0.
bool QuitThroughPrompt(DWORD processId, HWND window, DWORD milliseconds) {
    fw::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = WaitForQuestion(processId, L"关闭提示", milliseconds);
    if (!box)
        return false;
    Answer(box, IDOK);
    DWORD exitCode = 99;
    return ::WaitForSingleObject(process.get(), milliseconds) == WAIT_OBJECT_0 &&
           ::GetExitCodeProcess(process.get(), &exitCode) && exitCode == 0;
}

// The process id comes from the first window of the program, and the login prompt is then awaited
// in that process.
bool LauncherOfProgramLogsInAndQuits(const std::wstring& program, DWORD milliseconds) {
    const HWND first = testing_support::WaitForProgramWindow(program, milliseconds);
    if (!first)
        return false;
    const DWORD processId = testing_support::ProcessIdOf(first);
    const HWND login = WaitForLoginWindow(processId, milliseconds);
    return login && QuitThroughPrompt(processId, login, milliseconds);
}

// A popup is any window of the login window's process that is owned by the login window.
HWND WaitForPopup(HWND login, DWORD milliseconds) {
    return WaitForWindow(
        testing_support::ProcessIdOf(login), [&](HWND window) { return ::GetWindow(window, GW_OWNER) == login; },
        milliseconds);
}


HWND FindDescendant(HWND root, const std::wstring& className) {
    return testing_support::FindWindowWhere([&](HWND window) { return ClassOf(window) == className; }, root);
}

// Each time messages are pumped, this takes the window FindWindowWhere returns under frame that
// belongs to another process and has a parent. The window is accepted only when frame itself is
// its parent, so deeper windows of that process keep the wait going.
HWND WaitForGameWindow(HWND frame, DWORD milliseconds) {
    // A child window of another process than the frame's.
    const DWORD frameProcess = testing_support::ProcessIdOf(frame);
    HWND found = nullptr;
    testing_support::PumpUntil(
        [&] {
            found = testing_support::FindWindowWhere(
                [&](HWND window) {
                    return testing_support::ProcessIdOf(window) != frameProcess && ::GetParent(window) != nullptr;
                },
                frame);
            return found != nullptr && ::GetParent(found) == frame;
        },
        milliseconds);
    return found && ::GetParent(found) == frame ? found : nullptr;
}

fw::UniqueKernelHandle OpenToControl(DWORD processId) {
    return fw::UniqueKernelHandle(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION |
                                                    PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ |
                                                    PROCESS_VM_OPERATION | PROCESS_CREATE_THREAD,
                                                FALSE, processId));
}

// Reads the target's command line from its PEB: NtQueryInformationProcess, looked up at run time
// in ntdll, gives the PEB address, which leads to the process parameters and then to the command
// line buffer. Any failure gives an empty string. Length is in bytes, so it is divided by
// sizeof(wchar_t) to size the string.
std::wstring CommandLineOf(HANDLE process) {
    using QueryInformation = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryInformation>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0)
        return {};
    // The same bitness on both sides: the structures read as they are.
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), nullptr) ||
        !::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), nullptr))
        return {};
    std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!line.empty() &&
        !::ReadProcessMemory(process, parameters.CommandLine.Buffer, &line[0], parameters.CommandLine.Length, nullptr))
        return {};
    return line;
}

// First, Wine's crash dialog is switched off under the current user so that the crash does not
// stop at a dialog; failure to write the key is ignored. Then a thread is started in the target at
// an address in the first page, which is not mapped, so the thread faults at once. The result only
// says whether the thread was created.
bool CrashFromOutside(HANDLE process) {
    fw::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          key.put(), nullptr) == ERROR_SUCCESS) {
        const DWORD no = 0;
        ::RegSetValueExW(key.get(), L"ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&no), sizeof(no));
    }
    const auto nowhere = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<ULONG_PTR>(0x10));
    fw::UniqueKernelHandle thread(::CreateRemoteThread(process, nullptr, 0, nowhere, nullptr, 0, nullptr));
    return static_cast<bool>(thread);
}

// Compares only the executable file name, ignoring case, so several running copies all appear in
// the result.
std::vector<DWORD> ProcessesOf(const std::wstring& exeFileName) {
    std::vector<DWORD> found;
    fw::UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (::lstrcmpiW(entry.szExeFile, exeFileName.c_str()) == 0)
            found.push_back(entry.th32ProcessID);
    }
    return found;
}

namespace {

// Runs a script of this folder with a file to leave when done as its first
// argument, and returns what it left there; empty when it never finished.
// Wine starts Unix programs too, but does not wait for them.
std::string RunUnixScript(const std::wstring& script, const std::wstring& arguments) {
    // The counter, together with the process id, gives each call its own result file.
    static int calls = 0;
    // In the test's own prefix when there is one: waiting for a file that is
    // not there yet makes Wine read its whole folder, and /tmp can be large.
    wchar_t prefix[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"ORV_WINEPREFIX", prefix, MAX_PATH);
    // GetEnvironmentVariableW returns 0 when the variable is unset, and returns the needed size
    // (at least MAX_PATH) when the buffer is too small; both cases fall back to /tmp.
    const std::wstring folder = length > 0 && length < MAX_PATH ? std::wstring(prefix) : std::wstring(L"/tmp");
    const std::wstring done =
        folder + L"/orv-xdo-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++calls);
    // The script writes the Unix path, and this side reads the same file through Wine's Z: drive,
    // which maps the Unix root.
    const std::wstring doneSeen = L"Z:" + done;
    const std::wstring xdo = ORV_XDO_SCRIPT;
    // The scripts sit in the same folder as ORV_XDO_SCRIPT. If that path has no slash,
    // find_last_of gives npos, and npos + 1 wraps to 0, leaving just the script name.
    const std::wstring path = xdo.substr(0, xdo.find_last_of(L'/') + 1) + script;
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring start = std::wstring(system) + L"\\start.exe";
    testing_support::Process tool =
        testing_support::Process::Start(start, L"start.exe /unix " + path + L" " + done + L" " + arguments);
    // The script's result is waited for up to 20 s. The file is deleted whether or not it
    // appeared.
    const bool ran = tool.Started() &&
                     testing_support::PumpUntil([&] { return testing_support::FileExists(doneSeen); }, 20000);
    std::string left = ran ? testing_support::ReadFileBytes(doneSeen) : std::string();
    ::DeleteFileW(doneSeen.c_str());
    return left;
}

}  // namespace

// Success means the left text starts with '0'. For example, "0\n" succeeds, "1" fails, and an
// empty result from a script that never finished also fails.
bool Xdo(const std::wstring& commands) {
    // xdotool's events come through the X server, so they land where the
    // screen shows a window, as a player's do. xdo.sh leaves xdotool's exit code.
    const bool succeeded = RunUnixScript(L"xdo.sh", commands).compare(0, 1, "0") == 0;
    // The program under the pointer takes its events from the server.
    testing_support::PumpFor(50);
    return succeeded;
}

// Gives one line per visible window of any process: the pid, class, quoted title and screen
// rectangle as left,top,right,bottom.
std::string DescribeVisibleWindows() {
    std::string lines;
    for (HWND window : VisibleWindows(0)) {
        const RECT r = WindowRect(window);
        lines += "  pid " + std::to_string(testing_support::ProcessIdOf(window)) + " " +
                 testing_support::Narrow(ClassOf(window)) + " \"" + testing_support::Narrow(TitleOf(window)) + "\" (" +
                 std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                 std::to_string(r.bottom) + ")\n";
    }
    return lines;
}

std::string XState() {
    return RunUnixScript(L"x-state.sh", L"");
}

void MoveTo(POINT screen) {
    // With --sync, xdotool waits until the pointer has actually reached the point.
    Xdo(L"mousemove --sync " + Point(screen));
}

// Button 1 is the left button and 3 the right; a double click repeats with a 60 ms delay between
// the two.
void ClickAt(POINT screen, bool right, bool twice) {
    Xdo(L"mousemove --sync " + Point(screen) + L" click " + (twice ? L"--repeat 2 --delay 60 " : L"") +
        (right ? L"3" : L"1"));
}

void Drag(POINT from, POINT to) {
    // Held a moment first: under a window manager Wine hands the move to it,
    // and motion (or a release) before it has taken over is lost, leaving it
    // moving the window until the next click. Then in steps, as a hand moves.
    std::wstring steps = L"mousemove --sync " + Point(from) + L" mousedown 1 sleep 0.5";
    // Ten equal steps with integer division. For example, from x 100 to 205, step 3 is at 100 +
    // 105*3/10 = 131, and step 10 lands exactly on the target.
    for (int step = 1; step <= 10; ++step)
        steps += L" mousemove --sync " +
                 Point(POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10}) +
                 L" sleep 0.05";
    Xdo(steps + L" sleep 0.3 mouseup 1");
    testing_support::PumpFor(100);
}

// Modifiers come first and are joined with '+'; for example, VK_CONTROL with 'S' sends "key
// ctrl+s".
void PressKey(WORD virtualKey, std::vector<WORD> modifiers) {
    std::wstring keys;
    for (WORD modifier : modifiers)
        keys += KeyName(modifier) + L"+";
    Xdo(L"key " + keys + KeyName(virtualKey));
}

void TypeText(const std::wstring& text) {
    Xdo(L"type --delay 30 \"" + text + L"\"");
}

// The pointer is moved to the middle of the window, 5 px below its top edge, before asking for the
// foreground. The result says whether the window became the foreground window within 2 s.
bool Focus(HWND window) {
    // Another process's window takes the foreground only from input; a
    // click on it is what a player does.
    const RECT rect = WindowRect(window);
    MoveTo(POINT{(rect.left + rect.right) / 2, rect.top + 5});
    ::SetForegroundWindow(window);
    return testing_support::PumpUntil([&] { return ::GetForegroundWindow() == window; }, 2000);
}

RECT WindowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// client is a copy, converted in place and returned in screen coordinates.
POINT ScreenPoint(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    return client;
}

// Any folders in the path are created first. The capture covers the primary screen's size from
// 0,0, and the GDI+ session stays open through both the capture and the save.
bool Screenshot(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        testing_support::MakeFolders(path.substr(0, slash));
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    skin_support::GdiplusSession gdiplus;
    return skin_support::SavePng(skin_support::CaptureScreen(screen), path);
}

}  // namespace driver
