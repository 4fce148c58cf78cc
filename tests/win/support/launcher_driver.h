// Driving the shipped program from outside, as a player does: finding its
// windows by process, class and title, real keys and clicks through the X
// server, answering its questions, and screenshots of the whole screen.
#pragma once

#include "support/test_support.h"

#include "framework/handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

// The launcher's title (string 107), which the login window and the frame carry.
extern const wchar_t kLauncherTitle[];

// Visible top-level windows of a process, front to back.
std::vector<HWND> VisibleWindows(DWORD processId);

// The first visible top-level window of the process (any process for 0)
// matching the test, waiting up to the time.
template <typename Test>
HWND WaitForWindow(DWORD processId, Test test, DWORD milliseconds);

HWND FindWindowOf(DWORD processId, const std::wstring& className, const std::wstring& title);
HWND WaitForWindowOf(DWORD processId, const std::wstring& className, const std::wstring& title,
                     DWORD milliseconds);

// The login window: layered, titled with the launcher's title.
HWND WaitForLoginWindow(DWORD processId, DWORD milliseconds);
// The frame: the launcher's title and the close button 1001.
HWND WaitForFrame(DWORD processId, DWORD milliseconds);
// A skinned question box with this caption.
HWND WaitForQuestion(DWORD processId, const std::wstring& caption, DWORD milliseconds);
// Clicks the answer's button (IDOK or IDCANCEL) of a question box.
void Answer(HWND box, int answer);

// Asks the window to close as Alt+F4 does and answers the quit prompt with
// OK; true when the process then ended with exit code 0.
bool QuitThroughPrompt(DWORD processId, HWND window, DWORD milliseconds = 20000);
// The launcher started from a program file: its login window shows, and its
// quit prompt ends it with code 0.
bool LauncherOfProgramLogsInAndQuits(const std::wstring& program, DWORD milliseconds = 30000);

// The login popup: the visible window the login window owns.
HWND WaitForPopup(HWND login, DWORD milliseconds);
// The first window of the class among a window's descendants, or null.
HWND FindDescendant(HWND root, const std::wstring& className);
// The game window: a child of the frame that belongs to another process.
HWND WaitForGameWindow(HWND frame, DWORD milliseconds);

// Running processes whose executable has this file name (no folder).
std::vector<DWORD> ProcessesOf(const std::wstring& exeFileName);

// A process opened to be watched, ended, read and faulted from outside;
// empty when it cannot be.
fw::UniqueKernelHandle OpenToControl(DWORD processId);
// The command line a running process was started with; empty when it
// cannot be read.
std::wstring CommandLineOf(HANDLE process);
// Ends a process the way a fault in it does: a thread of its own started at
// an address where no code is. Wine is told to show no crash dialog first.
bool CrashFromOutside(HANDLE process);

// Real input, through the X server as a mouse and a keyboard give it: it
// reaches the window the screen shows at that point, and the keys go to the
// window with the keyboard focus.
// xdotool with its commands ("key ctrl+a"); true when it ran to its end.
bool Xdo(const std::wstring& commands);
// The visible top-level windows as Wine orders them, front to back, a line
// each (process, class, title, place), for a failure's report.
std::string DescribeVisibleWindows();
// What the X server shows (its viewable top-level windows front to back, the
// active one, a screenshot's path), for a failure's report.
std::string XState();
void MoveTo(POINT screen);
void ClickAt(POINT screen, bool right = false, bool twice = false);
void Drag(POINT from, POINT to);
// A key with modifiers held (VK_CONTROL, VK_MENU, VK_SHIFT), pressed and released.
void PressKey(WORD virtualKey, std::vector<WORD> modifiers = {});
// Text typed as characters (no double quotes).
void TypeText(const std::wstring& text);
// Brings a window of another process to the front and gives it the keyboard.
bool Focus(HWND window);

RECT WindowRect(HWND window);
POINT ScreenPoint(HWND window, POINT client);

// The whole screen as a PNG file; folders are made as needed.
bool Screenshot(const std::wstring& path);

template <typename Test>
HWND WaitForWindow(DWORD processId, Test test, DWORD milliseconds) {
    HWND found = nullptr;
    testing_support::PumpUntil(
        [&] {
            for (HWND window : VisibleWindows(processId)) {
                if (test(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

}  // namespace driver
