/*
 * Drives the launcher the way a player does, through real keyboard and mouse input. It waits for
 * the login window and its popup, types a login into the page, then waits for the frame and its
 * game window, and can quit through the close prompt. Each wait also requires the window to be
 * drawn on screen (on_screen::WaitShown returns empty text on success), not merely to exist. When
 * a wait fails, ReportScreen writes both the Windows and the X server window stacks to stderr.
 * GameTarget and CountTargets check what the simulator logged once the login is submitted.
 */
#include "support/player_road.h"

#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/on_screen.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstdio>

using namespace testing_support;

namespace driver {

namespace {

// OK on the quit prompt once it is on screen, and the process's clean end.
bool AnswerQuitPrompt(DWORD processId, HANDLE process, DWORD milliseconds) {
    // This wait has a fixed 10 second limit; the `milliseconds` budget only starts counting for
    // the process's end, after OK is clicked.
    const HWND prompt = WaitForShownQuestion(processId, L"\u5173\u95ed\u63d0\u793a", 10000);  // 关闭提示
    if (!prompt)
        return false;
    Answer(prompt, IDOK);
    DWORD exitCode = 99;
    // Polls the process handle with a zero wait while pumping this thread's messages, so the
    // test's own windows keep running meanwhile.
    const bool ended = PumpUntil([&] { return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, milliseconds);
    // Short-circuits: a process that has not ended, or whose exit code cannot be read, gives false
    // before the exit code is compared with 0.
    return ended && ::GetExitCodeProcess(process, &exitCode) && exitCode == 0;
}

// What a failed wait saw: the reason and the windows on screen, front to back.
void ReportScreen(const std::string& failure) {
    std::fprintf(stderr, "%s; windows on screen, front to back:\n%s", failure.c_str(), DescribeVisibleWindows().c_str());
    std::fprintf(stderr, "the X server's windows, front to back:\n%s", XState().c_str());
}

}  // namespace

HWND WaitForLoginPage(HWND login, DWORD milliseconds) {
    const HWND popup = WaitForPopup(login, milliseconds);
    if (!popup) {
        ReportScreen("no login popup");
        return nullptr;
    }
    // The browser keeps zero size until its first document completes.
    HWND page = nullptr;
    // Both descendants are looked up again on every pass. `page` keeps the last result, so the
    // report can separate the cases: no page window at all, or a page whose browser never grew
    // past 100 pixels high.
    const bool shown = PumpUntil(
        [&] {
            const HWND browser = FindDescendant(popup, L"Shell Embedding");
            page = FindDescendant(popup, L"Internet Explorer_Server");
            RECT r{};
            return browser && page && ::GetWindowRect(browser, &r) && r.bottom - r.top > 100;
        },
        milliseconds);
    if (!shown) {
        ReportScreen(page ? "the login page's browser was never sized" : "no login page window");
        return nullptr;
    }
    // And drawn where a player sees it, above the login picture.
    const std::string failure = on_screen::WaitShown([&] { return on_screen::LoginPage(popup); }, milliseconds);
    if (!failure.empty()) {
        ReportScreen(failure);
        return nullptr;
    }
    return page;
}

void LogIn(HWND page, const std::wstring& account, bool nextServer) {
    FillLogin(page, account, nextServer);
    PressKey(VK_RETURN);
}

void FillLogin(HWND page, const std::wstring& account, bool nextServer) {
    // The fixed pauses let each input be handled before the next one is sent; none of them checks
    // for that.
    PumpFor(500);  // the page drawn and ready for input, as a player waits to see it
    const RECT r = WindowRect(page);
    // 30 pixels in from the bottom-right corner focuses the page without putting the caret in a
    // field, so the Tab below lands on the first field.
    ClickAt(POINT{r.right - 30, r.bottom - 30});  // into the page, on no field
    PumpFor(300);
    PressKey(VK_TAB);
    PumpFor(100);
    // Selects whatever the account field already holds, so the typed account replaces it instead
    // of adding to it.
    PressKey('A', {VK_CONTROL});
    PumpFor(100);
    TypeText(account);
    PressKey(VK_TAB);
    PumpFor(100);
    TypeText(L"secret");
    if (nextServer) {
        // The server list is the next field; Down picks its next entry.
        PressKey(VK_TAB);
        PumpFor(100);
        PressKey(VK_DOWN);
        PumpFor(100);
        // Submitting is left to the caller: LogIn presses Enter right after this, while FillLogin
        // callers can stop here.
        PressKey(VK_TAB, {VK_SHIFT});  // back to the password box, where Enter submits
        PumpFor(100);
    }
}

std::string GameTarget(const std::string& account, bool secondServer) {
    // The account is inserted as given, with no URL escaping, so it must already be valid in a
    // query string.
    return "/play_gamecode/orv?gid=hyorv&account=" + account + "&svname=" +
           (secondServer ? "S2%E5%8C%BA" : "S1%E5%8C%BA");
}

size_t CountTargets(const std::string& prefix) {
    const auto targets = sim::Targets();
    return static_cast<size_t>(std::count_if(targets.begin(), targets.end(), [&](const std::string& t) {
        // Matches on the prefix only. A target shorter than the prefix never matches, and an empty
        // prefix counts every logged target.
        return t.compare(0, prefix.size(), prefix) == 0;
    }));
}

PlayedRoad LogInAndPlay(DWORD processId, const std::wstring& account, DWORD milliseconds, bool nextServer) {
    // On failure, `failure` names the first step that did not show, and the windows found up to
    // that point stay filled in.
    PlayedRoad road;
    road.login = WaitForLoginWindow(processId, milliseconds);
    if (!road.login) {
        road.failure = "no login window";
        return road;
    }
    const HWND page = WaitForLoginPage(road.login, milliseconds);
    if (!page) {
        road.failure = "the login page never showed";
        return road;
    }
    LogIn(page, account, nextServer);
    road.frame = WaitForFrame(processId, milliseconds);
    if (!road.frame) {
        road.failure = "no frame after the login";
        return road;
    }
    road.game = WaitForGameWindow(road.frame, milliseconds);
    if (!road.game) {
        road.failure = "no game window in the frame";
        return road;
    }
    // An unshown strip only sets `failure`; the frame and game handles are still returned.
    const std::string strip = on_screen::WaitShown([&] { return on_screen::FrameStrip(road.frame); }, milliseconds);
    if (!strip.empty())
        road.failure = "the frame is not on screen: " + strip;
    return road;
}

bool CloseFrame(DWORD processId, HANDLE process, HWND frame, DWORD milliseconds) {
    // The close button is clicked where the player sees it.
    if (!on_screen::WaitShown([&] { return on_screen::FrameStrip(frame); }, milliseconds).empty())
        return false;
    // The click goes to the screen centre of the frame's child with this id, so whatever covers
    // that point receives it.
    ClickAt(skin_support::CenterOf(::GetDlgItem(frame, 1001)));
    return AnswerQuitPrompt(processId, process, milliseconds);
}

HWND WaitForShownQuestion(DWORD processId, const std::wstring& caption, DWORD milliseconds) {
    const HWND box = WaitForQuestion(processId, caption, milliseconds);
    if (!box) {
        std::fprintf(stderr, "no question \"%s\" of process %lu came\n", testing_support::Narrow(caption).c_str(),
                     static_cast<unsigned long>(processId));
        return nullptr;
    }
    const std::string failure = on_screen::WaitShown([&] { return on_screen::Prompt(box); }, milliseconds);
    if (!failure.empty()) {
        ReportScreen("the question \"" + testing_support::Narrow(caption) + "\" is not on screen: " + failure);
        return nullptr;
    }
    return box;
}

bool QuitThroughShownPrompt(DWORD processId, HWND window, DWORD milliseconds) {
    // Asks only for wait and limited query rights, which is enough to wait for the process's end
    // and read its exit code; the wrapper closes the handle on every return.
    fw::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return AnswerQuitPrompt(processId, process.get(), milliseconds);
}

}  // namespace driver
