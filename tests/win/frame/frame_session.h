// One launcher frame under test: the frame host started with a game URL, its
// frame window, the game process it started, and what a player sees and does
// from the outside (window geometry, real input, the prompts).
#pragma once

#include "framework/handles.h"
#include "support/test_support.h"

#include <windows.h>

#include <string>
#include <vector>

namespace frame_test {

struct FrameOptions {
    std::wstring gameUrl;       // empty: the simulator's game address
    std::wstring workArea;      // "L,T,R,B" set in the frame's process, or empty
    std::wstring gameProgram;   // empty: the shipped launcher
    bool waitForGame = true;
};

// http://127.0.0.1:PORT/play_gamecode/orv?gid=hyorv&account=x&svname=S1%E5%8C%BA
std::wstring SimGameUrl();
// The same address's request target, as the simulator logs it.
std::string SimGameTarget();

// Writes [Setting] screentoggle and fullscreen; null leaves the key out.
void WriteHotkeySettings(const wchar_t* bossKey, const wchar_t* fullScreen);

using testing_support::ScreenRect;
using testing_support::WorkArea;
RECT WindowRect(HWND hwnd);
// A window's rectangle in the client coordinates of another.
RECT RectInClientOf(HWND hwnd, HWND parent);
using testing_support::SameRect;
std::string Describe(const RECT& r);

class FrameSession {
public:
    FrameSession() = default;
    ~FrameSession();
    FrameSession(const FrameSession&) = delete;
    FrameSession& operator=(const FrameSession&) = delete;

    // Starts the host and waits for the frame (and the game window's
    // announcement unless told not to). False with a reason in Error().
    bool Start(const FrameOptions& options = {});
    const std::string& Error() const { return m_error; }

    HWND Frame() const { return m_frame; }
    HWND Game() const { return m_game; }
    DWORD GameProcessId() const { return m_gamePid; }
    HANDLE GameProcess() const { return m_gameProcess.get(); }
    testing_support::Process& Host() { return m_host; }

    HWND Button(UINT id) const { return ::GetDlgItem(m_frame, static_cast<int>(id)); }
    bool ButtonShown(UINT id) const { return ::IsWindowVisible(Button(id)) != FALSE; }
    // A point of the title strip away from the buttons, in screen coordinates.
    POINT StripPoint(int x = 300) const;
    void ClickButton(UINT id) const;
    void DoubleClickStrip() const;
    // Clicks the strip so the frame is the active window.
    void Activate() const;

    // A visible top-level window of the frame's process other than the frame
    // (the prompt), waiting up to the time; null when none comes.
    HWND WaitForPrompt(DWORD milliseconds) const;
    // Clicks the prompt's OK or Cancel with the mouse.
    void Answer(HWND prompt, UINT buttonId) const;

    // After the game process ended on its own: waits for the frame's next
    // game window (a child other than the last one) and follows it and its
    // process. False when none came in time.
    bool FollowNextGame(DWORD milliseconds);

    // Processes of the launcher's file name that are neither this frame's
    // game process nor were running when the session started.
    std::vector<DWORD> ProcessesStartedSince() const;

    // Whether the shell still knows the frame's tray icon.
    bool TrayIconPresent() const;

    // Pumps this thread while waiting for a condition on the other processes.
    template <typename Predicate>
    bool WaitFor(Predicate done, DWORD milliseconds = 3000) const {
        return testing_support::PumpUntil(done, milliseconds);
    }

private:
    testing_support::Process m_host;
    HWND m_frame = nullptr;
    HWND m_game = nullptr;
    DWORD m_gamePid = 0;
    fw::UniqueKernelHandle m_gameProcess;
    std::vector<DWORD> m_launchersBefore;
    std::string m_error;
};

// Presses keys down in order and releases them in reverse (a chord), through
// Wine's own input, which reaches the hotkeys of a hidden frame too.
void PressChord(const std::vector<WORD>& keys);

// Input through the X server, as a player's reaches the window manager and
// the screen's topmost window: xdotool's commands, then a short pump.
bool Xdo(const std::wstring& commands);
// Key presses in xdotool's key syntax ("F10", "ctrl+shift+b").
bool XdoKey(const std::wstring& keys);
// A left-button press at a screen point, a move by (dx, dy) and the release.
bool XdoDrag(POINT from, int dx, int dy);

// Processes of this executable's file name other than the ones given.
std::vector<DWORD> ProcessesNamed(const std::wstring& exeName, const std::vector<DWORD>& except);

}  // namespace frame_test
