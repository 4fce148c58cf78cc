#include "support/launcher_driver.h"

#include "framework/handles.h"
#include "support/skin_support.h"

#include <tlhelp32.h>

namespace driver {
namespace {

struct Collect {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM param) {
    auto* collect = reinterpret_cast<Collect*>(param);
    if (!::IsWindowVisible(window))
        return TRUE;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (collect->processId == 0 || owner == collect->processId)
        collect->windows.push_back(window);
    return TRUE;
}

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

void SendKey(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

void SendButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
}

}  // namespace

const wchar_t kLauncherTitle[] = L"Orvalia登录器";

std::vector<HWND> VisibleWindows(DWORD processId) {
    Collect collect{processId, {}};
    ::EnumWindows(&CollectVisible, reinterpret_cast<LPARAM>(&collect));
    return collect.windows;
}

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

HWND WaitForLoginWindow(DWORD processId, DWORD milliseconds) {
    return WaitForWindow(
        processId,
        [](HWND window) {
            return TitleOf(window) == kLauncherTitle && (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
        },
        milliseconds);
}

HWND WaitForFrame(DWORD processId, DWORD milliseconds) {
    return WaitForWindow(
        processId, [](HWND window) { return TitleOf(window) == kLauncherTitle && ::GetDlgItem(window, 1001); },
        milliseconds);
}

HWND WaitForQuestion(DWORD processId, const std::wstring& caption, DWORD milliseconds) {
    return WaitForWindowOf(processId, L"#32770", caption, milliseconds);
}

void Answer(HWND box, int answer) {
    ::PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
}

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

bool LauncherOfProgramLogsInAndQuits(const std::wstring& program, DWORD milliseconds) {
    const HWND first = testing_support::WaitForProgramWindow(program, milliseconds);
    if (!first)
        return false;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(first, &processId);
    const HWND login = WaitForLoginWindow(processId, milliseconds);
    return login && QuitThroughPrompt(processId, login, milliseconds);
}

HWND WaitForPopup(HWND login, DWORD milliseconds) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(login, &processId);
    return WaitForWindow(
        processId, [&](HWND window) { return ::GetWindow(window, GW_OWNER) == login; }, milliseconds);
}

namespace {

struct DescendantSearch {
    std::wstring className;
    HWND found = nullptr;
};

BOOL CALLBACK MatchDescendant(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DescendantSearch*>(param);
    if (ClassOf(window) != search->className)
        return TRUE;
    search->found = window;
    return FALSE;
}

struct ForeignChildSearch {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK MatchForeignChild(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ForeignChildSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId || ::GetParent(window) == nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindDescendant(HWND root, const std::wstring& className) {
    DescendantSearch search{className};
    ::EnumChildWindows(root, &MatchDescendant, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForGameWindow(HWND frame, DWORD milliseconds) {
    ForeignChildSearch search{0};
    ::GetWindowThreadProcessId(frame, &search.processId);
    testing_support::PumpUntil(
        [&] {
            search.found = nullptr;
            ::EnumChildWindows(frame, &MatchForeignChild, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr && ::GetParent(search.found) == frame;
        },
        milliseconds);
    return search.found && ::GetParent(search.found) == frame ? search.found : nullptr;
}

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

void MoveTo(POINT screen) {
    skin_support::MoveMouse(screen.x, screen.y);
}

void ClickAt(POINT screen, bool right, bool twice) {
    MoveTo(screen);
    const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        SendButton(down);
        SendButton(up);
    }
}

void Drag(POINT from, POINT to) {
    MoveTo(from);
    SendButton(MOUSEEVENTF_LEFTDOWN);
    testing_support::PumpFor(100);
    // In steps, as a hand moves: the system's move loop follows each one.
    for (int step = 1; step <= 10; ++step) {
        MoveTo(POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
        testing_support::PumpFor(30);
    }
    SendButton(MOUSEEVENTF_LEFTUP);
    testing_support::PumpFor(100);
}

void PressKey(WORD virtualKey, std::vector<WORD> modifiers) {
    for (WORD modifier : modifiers)
        SendKey(modifier, false);
    SendKey(virtualKey, false);
    SendKey(virtualKey, true);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        SendKey(*it, true);
}

void TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT inputs[2]{};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wScan = inputs[1].ki.wScan = c;
        inputs[0].ki.dwFlags = KEYEVENTF_UNICODE;
        inputs[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        ::SendInput(2, inputs, sizeof(INPUT));
        testing_support::PumpFor(10);
    }
}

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

POINT ScreenPoint(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    return client;
}

bool Screenshot(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        testing_support::MakeFolders(path.substr(0, slash));
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    skin_support::GdiplusSession gdiplus;
    return skin_support::SavePng(skin_support::CaptureScreen(screen), path);
}

}  // namespace driver
