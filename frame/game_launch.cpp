// The frame's side of the game process: its start, and the messages between
// the frame and the game window.
#include "frame/lander_dlg.h"

#include "app/command_line.h"
#include "app/startup_trace.h"
#include "app/window_messages.h"
#include "controls/custom_message_box.h"
#include "frame/frame_layout.h"
#include "frame/frame_rules.h"
#include "framework/process.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT kGameWatchPeriodMs = 500;
// A started game process that has not announced its window by then is
// taken as lost (it failed to start or died while starting).
constexpr DWORD kGameAnnounceLimitMs = 30000;

// What the launch thread needs, copied: the frame's object is the UI
// thread's business.
struct GameLaunch {
    HWND frameWnd;
    std::wstring program;
    std::wstring gameUrl;
};

// Starts the game process and hands its handle to the frame, which watches
// it for its end and never waits on it.
void LaunchGameProcess(HWND frameWnd, const std::wstring& program, const std::wstring& gameUrl) {
    const long handle = static_cast<long>(reinterpret_cast<LONG_PTR>(frameWnd));
    fw::ProcessStart start;
    // A long game URL reaches the game whole.
    start.commandLine = GameProcessCommandLine(program, handle, gameUrl);
    start.creationFlags = NORMAL_PRIORITY_CLASS;
    start.inheritableHandles = false;
    start.showCommand = SW_SHOWNORMAL;
    fw::UniqueKernelHandle started = fw::StartProcess(start);
    startup_trace::Mark(L"game process started");
    if (started && ::PostMessageW(frameWnd, WM_GAME_STARTED, 0, reinterpret_cast<LPARAM>(started.get())))
        started.release();
}

DWORD WINAPI GameLaunchThread(LPVOID parameter) {
    const std::unique_ptr<GameLaunch> launch(static_cast<GameLaunch*>(parameter));
    LaunchGameProcess(launch->frameWnd, launch->program, launch->gameUrl);
    return 0;
}

}  // namespace

void CLander_Q5Dlg::StartGameLaunch() {
    m_gameAwaited = true;
    m_gameLaunchTick = ::GetTickCount();
    ::SetTimer(m_hWnd, IDT_GAME_WATCH, kGameWatchPeriodMs, nullptr);
    auto launch = std::make_unique<GameLaunch>(GameLaunch{m_hWnd, ProgramPath(), m_gameUrl});
    fw::UniqueKernelHandle thread(::CreateThread(nullptr, 0, &GameLaunchThread, launch.get(), 0, nullptr));
    if (thread)
        launch.release();  // the thread owns it now
}

// The game process may end on its own (a crash of the page engine, memory
// run out, ended from the task manager); its window then goes with it.
void CLander_Q5Dlg::WatchGame() {
    if (m_gameEnding || m_gameLossAsked)
        return;
    // A question is up (the quit or server prompt): its answer comes first,
    // and the cover would hide it.
    if (!::IsWindowEnabled(m_hWnd))
        return;
    const bool processEnded = m_gameProcess && ::WaitForSingleObject(m_gameProcess.get(), 0) == WAIT_OBJECT_0;
    const bool windowGone = m_gameWnd && !::IsWindow(m_gameWnd);
    const bool neverAnnounced =
        !m_gameWnd && m_gameAwaited && ::GetTickCount() - m_gameLaunchTick > kGameAnnounceLimitMs;
    if (processEnded || windowGone || neverAnnounced)
        OnGameLost();
}

void CLander_Q5Dlg::OnGameStarted(HANDLE process) {
    m_gameProcess.reset(process);
}

void CLander_Q5Dlg::OnGameLost() {
    // One that hangs before announcing itself is given up, or it would dock
    // beside its successor.
    if (m_gameProcess)
        ::TerminateProcess(m_gameProcess.get(), 1);
    m_gameProcess.reset();
    m_gameWnd = nullptr;
    m_gameAwaited = false;
    if (!GameRestartAllowed(m_gameRestarts, ::GetTickCount())) {
        AskAfterRepeatedLosses();
        return;
    }
    RestartGame();
}

void CLander_Q5Dlg::RestartGame() {
    m_gameRestarts.push_back(::GetTickCount());
    if (m_gameRestarts.size() > kGameRestartLimit)
        m_gameRestarts.erase(m_gameRestarts.begin());
    ShowRestartOverlay();
    StartGameLaunch();
}

void CLander_Q5Dlg::AskAfterRepeatedLosses() {
    m_gameLossAsked = true;
    ::KillTimer(m_hWnd, IDT_GAME_WATCH);
    if (m_overlay)
        m_overlay->Hide();
    m_gameRestartShown = false;
    controls::CCustomMessageBox box;
    box.SetTexts(L"提示", L"游戏页面无法加载。点击“确定”重试，点击“取消”重新选择服务器。");
    const INT_PTR answer = box.DoModal();
    m_gameLossAsked = false;
    if (m_gameEnding)
        return;  // the frame was closed meanwhile
    if (answer == IDOK) {
        m_gameRestarts.clear();
        RestartGame();
    } else {
        ReselectServer();
    }
}

// Over the game's area, while the frame shows: a frame hidden by the boss
// key stays hidden.
void CLander_Q5Dlg::ShowRestartOverlay() {
    if (!m_overlay || !m_overlay->m_hWnd || !::IsWindowVisible(m_hWnd) || ::IsIconic(m_hWnd))
        return;
    m_overlay->SetText(L"游戏重新加载中……");
    m_overlay->ShowOver(GameAreaOnScreen());
    m_gameRestartShown = true;
}

RECT CLander_Q5Dlg::GameAreaOnScreen() const {
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    if (!m_fullScreen)
        area.top = std::min<LONG>(area.bottom, area.top + StripHeight());
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

void CLander_Q5Dlg::ResizeGameWindow(WPARAM coverTitleStrip) {
    if (m_gameWnd)
        ::SendMessageW(m_gameWnd, WM_GAMEWND_RESIZE, coverTitleStrip, StripHeight());
}

void CLander_Q5Dlg::OnSize() {
    ResizeGameWindow(m_fullScreen ? 1 : 0);
}

void CLander_Q5Dlg::OnGameWndReady(HWND gameWnd) {
    // The game window placed itself below the strip of the frame it saw; the
    // frame may have changed since (maximised while the game started), and
    // a game that comes back in fullscreen takes the whole client area.
    startup_trace::Mark(L"game window announced");
    m_gameWnd = gameWnd;
    m_gameAwaited = false;
    ResizeGameWindow(m_fullScreen ? 1 : 0);
    if (m_gameRestartShown && m_overlay) {
        m_overlay->Hide();
        m_overlay->SetText(L"");
    }
    m_gameRestartShown = false;
}

void CLander_Q5Dlg::OnBtnRefresh() {
    if (m_gameWnd && ::IsWindow(m_gameWnd))
        ::PostMessageW(m_gameWnd, WM_GAMEWND_RELOAD, 0, 0);
    else if (!m_gameAwaited && !m_gameEnding && !m_gameLossAsked)
        OnGameLost();  // no live game: start one the same way
}

// The game process ends on WM_CLOSE; the pause lets it go first.
void CLander_Q5Dlg::CloseGameWindow() {
    m_gameEnding = true;
    ::KillTimer(m_hWnd, IDT_GAME_WATCH);
    if (m_gameAwaited && m_gameProcess)
        ::TerminateProcess(m_gameProcess.get(), 0);  // on its way, with no window to close yet
    if (!m_gameWnd || !::IsWindow(m_gameWnd))
        return;
    ::SendMessageW(m_gameWnd, WM_CLOSE, 0, 0);
    ::Sleep(50);
}
