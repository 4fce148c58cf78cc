#include "app/lander_app.h"

#include "framework/text.h"
#include "app/command_line.h"
#include "app/crash_capture.h"
#include "app/settings.h"
#include "app/startup_trace.h"
#include "app/swap.h"
#include "frame/lander_dlg.h"
#include "framework/strings.h"
#include "gamewnd/game_wnd_dlg.h"
#include "install/browser_features.h"
#include "install/uninstall.h"
#include "login/login_picture.h"
#include "res/resource.h"

#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <memory>

CLander_Q5App theApp;

namespace {

// The profile is the installed program's, also for a download that carries
// on as launcher after its swap failed.
std::wstring ProfileName() {
    return fw::FileStemOf(ProgramCopyName());
}

}  // namespace

CLander_Q5App::CLander_Q5App() = default;
CLander_Q5App::~CLander_Q5App() = default;

BOOL CLander_Q5App::InitInstance() {
    const std::wstring commandLine = ::GetCommandLineW();
    RoleChoice choice = SelectRole(commandLine);
    CaptureCrashesAs(choice.role);
    if (choice.role == ProcessRole::GameProcess)
        startup_trace::SetProcessPrefix(L"game: ");
    startup_trace::Mark(L"entry");
    m_appName = ProfileName();
    // The game process's frame waits for its window; the common start-up
    // loads OLE and GDI+, so it comes after the window has announced itself
    // and shows (the page view is made later, from the loop).
    if (choice.role == ProcessRole::GameProcess)
        return RunGameProcess(choice.game.frameWnd, choice.game.gameUrl) ? TRUE : FALSE;

    // The launcher's login picture needs no OLE: the login starts it once
    // the picture is on screen, before its page's browser.
    RunCommonStartUp(choice.role != ProcessRole::Launcher);
    switch (choice.role) {
    case ProcessRole::Swap:
        RunSwapRole(choice.argument);  // ends the process when the copy worked
        choice = RoleAfterSwap(commandLine);
        CaptureCrashesAs(choice.role);
        break;
    case ProcessRole::UninstallFirst:
        RunUninstallFirstStage();
        return FALSE;
    case ProcessRole::UninstallSecond:
        RunUninstallSecondStage(choice.argument);
        return FALSE;
    default:
        break;
    }

    if (choice.role == ProcessRole::GameProcess)
        return RunGameProcess(choice.game.frameWnd, choice.game.gameUrl) ? TRUE : FALSE;
    RunLauncher();
    return FALSE;
}

// Only the launcher, which the player watches, says why it closes.
void CLander_Q5App::CaptureCrashesAs(ProcessRole role) {
    switch (role) {
    case ProcessRole::Launcher:
        crash_capture::Install(L"launcher", crash_capture::Farewell::TellThePlayer);
        break;
    case ProcessRole::GameProcess:
        crash_capture::Install(L"game", crash_capture::Farewell::Quiet);
        break;
    case ProcessRole::Swap:
        crash_capture::Install(L"swap", crash_capture::Farewell::Quiet);
        break;
    case ProcessRole::UninstallFirst:
    case ProcessRole::UninstallSecond:
        crash_capture::Install(L"uninstall", crash_capture::Farewell::Quiet);
        break;
    }
}

void CLander_Q5App::RunCommonStartUp(bool withOle) {
    if (m_startedUp)
        return;
    m_startedUp = true;
    // No common controls here: the only one the program makes, the frame's
    // tooltip, loads them itself, after the login picture is on screen.
    fw::WinApp::InitInstance();
    // Hosting the WebBrowser control needs OLE on this thread.
    if (withOle)
        StartOle();
    SetRegistryKey(L"Orvalia");

    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);
    startup_trace::Mark(L"gdiplus");
}

bool CLander_Q5App::RunGameProcess(long frameWnd, const std::wstring& gameUrl) {
    // Handles travel as 32-bit decimal numbers; sign-extend as the system does.
    HWND frame = reinterpret_cast<HWND>(static_cast<LONG_PTR>(frameWnd));
    // Owned by itself from here: it deletes itself when its window is gone.
    auto* game = new CGameWndDlg(frame, gameUrl);
    const bool created = game->Create(IDD_GAMEWND, frame);
    startup_trace::Mark(L"window made");
    // Shown before OLE and GDI+ start: the page view that needs them is
    // made later, from the loop.
    if (created)
        ::ShowWindow(game->GetSafeHwnd(), SW_SHOW);
    startup_trace::Mark(L"window shown");
    RunCommonStartUp();
    if (!created) {
        delete game;
        return false;
    }
    m_pMainWnd = game;
    return true;
}

void CLander_Q5App::RunLauncher() {
    // The page engine reads its mode when a browser is made: set it before
    // the login page's browser exists. The game process shares the name.
    // The login picture is composed meanwhile, on a thread of its own.
    login_picture::StartComposing();
    WriteBrowserFeatures(fw::FileNameOf(fw::ModulePath()));
    startup_trace::Mark(L"browser features");
    CLander_Q5Dlg frame;
    m_pMainWnd = &frame;
    frame.DoModal();
    login_picture::Abandon();
    frame.DestroyWindow();
    if (m_pMainWnd == &frame)
        m_pMainWnd = nullptr;
}

int CLander_Q5App::ExitInstance() {
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    EndOle();
    return fw::WinApp::ExitInstance();
}
