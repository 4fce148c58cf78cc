// The frame's side of the game process: its start, and the messages between
// the frame and the game window.
#include "frame/lander_dlg.h"

#include "app/window_messages.h"
#include "frame/frame_rules.h"

#include <memory>
#include <vector>

namespace {

// What the launch thread needs, copied: the frame's object is the UI
// thread's business.
struct GameLaunch {
    HWND frameWnd;
    std::wstring program;
    std::wstring gameUrl;
};

// Starts the game process; the frame keeps no handle to it and never waits.
void LaunchGameProcess(HWND frameWnd, const std::wstring& program, const std::wstring& gameUrl) {
    const long handle = static_cast<long>(reinterpret_cast<LONG_PTR>(frameWnd));
    // Built to its full length: a long game URL reaches the game whole.
    const std::wstring line = GameProcessCommandLine(program, handle, gameUrl);
    std::vector<wchar_t> commandLine(line.begin(), line.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    fw::UniqueProcessInformation process;
    ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                     nullptr, &startup, process.put());
}

DWORD WINAPI GameLaunchThread(LPVOID parameter) {
    const std::unique_ptr<GameLaunch> launch(static_cast<GameLaunch*>(parameter));
    LaunchGameProcess(launch->frameWnd, launch->program, launch->gameUrl);
    return 0;
}

}  // namespace

void CLander_Q5Dlg::StartGameLaunch() {
    auto launch = std::make_unique<GameLaunch>(GameLaunch{m_hWnd, ProgramPath(), m_gameUrl});
    fw::UniqueKernelHandle thread(::CreateThread(nullptr, 0, &GameLaunchThread, launch.get(), 0, nullptr));
    if (thread)
        launch.release();  // the thread owns it now
}

void CLander_Q5Dlg::ResizeGameWindow(WPARAM coverTitleStrip) {
    if (m_gameWnd)
        ::SendMessageW(m_gameWnd, WM_GAMEWND_RESIZE, coverTitleStrip, 0);
}

void CLander_Q5Dlg::OnSize() {
    ResizeGameWindow(m_fullScreen ? 1 : 0);
}

void CLander_Q5Dlg::OnGameWndReady(HWND gameWnd) {
    // The game window has already placed itself.
    m_gameWnd = gameWnd;
}

void CLander_Q5Dlg::OnBtnRefresh() {
    if (m_gameWnd)
        ::PostMessageW(m_gameWnd, WM_GAMEWND_RELOAD, 0, 0);
}

// The game process ends on WM_CLOSE; the pause lets it go first.
void CLander_Q5Dlg::CloseGameWindow() {
    if (!m_gameWnd)
        return;
    ::SendMessageW(m_gameWnd, WM_CLOSE, 0, 0);
    ::Sleep(50);
}
