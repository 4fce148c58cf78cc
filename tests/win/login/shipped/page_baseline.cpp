// The page benchmarks' baseline: the least a program can do with the same
// page engine to show a login page ready for typing and, once the page
// submits, a frame with the game page's window from a second process inside.
//   orv_page_baseline.exe URL               the login page, shown when its
//                                           first document completes
//   orv_page_baseline.exe --in-picture URL  the same over the login picture,
//                                           where the launcher shows it: the
//                                           picture first, then the page
//   orv_page_baseline.exe --game FRAME URL  the second process: the game
//                                           page in a child window of FRAME
#include "app/startup_trace.h"
#include "baseline_picture.h"
#include "login/navigate_url.h"
#include "support/engine_host.h"
#include "support/test_support.h"

#include <exdispid.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// The launcher's page area and strip, so both engines draw as much.
constexpr int kPageWidth = 690;
constexpr int kPageHeight = 513 - 61;
constexpr int kStripHeight = 30;
// Where the launcher's page sits over its picture.
constexpr int kPageInPictureX = 372;
constexpr int kPageInPictureY = 86 + 61;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateFrame() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FrameProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"OrvPageBaselineFrame";
    ::RegisterClassW(&wc);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return ::CreateWindowExW(0, wc.lpszClassName, L"frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, work.left,
                             work.top, work.right - work.left, work.bottom - work.top, nullptr, nullptr,
                             wc.hInstance, nullptr);
}

void StartGameProcess(HWND frame, const std::wstring& url) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --game " +
                        std::to_wstring(reinterpret_cast<LONG_PTR>(frame)) + L" \"" + url + L"\"";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
}

// Where the page window goes: centred, or over the picture when there is one.
POINT PagePlace(HWND picture) {
    RECT r{};
    if (picture && ::GetWindowRect(picture, &r))
        return POINT{r.left + kPageInPictureX, r.top + kPageInPictureY};
    return POINT{(::GetSystemMetrics(SM_CXSCREEN) - kPageWidth) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - kPageHeight) / 2};
}

int RunLoginPage(const std::wstring& url, HWND picture) {
    const POINT at = PagePlace(picture);
    testing_support::EngineHost page(kPageWidth, kPageHeight, {nullptr, at.x, at.y, false});
    startup_trace::Mark(L"window and engine");
    // Owned by the picture, so it stays in front of it.
    if (picture)
        ::SetWindowLongPtrW(page.Window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(picture));
    page.cancelContaining = kGameAddressMark;
    if (!page.Created() || !page.Navigate(url))
        return 1;
    bool shown = false;
    HWND frame = nullptr;
    testing_support::PumpUntil(
        [&] {
            if (!shown && !page.EventsOf(DISPID_DOCUMENTCOMPLETE).empty()) {
                shown = true;
                ::ShowWindow(page.Window(), SW_SHOW);
                ::SetForegroundWindow(page.Window());
                startup_trace::Mark(L"page shown at document complete");
            }
            for (const testing_support::BrowserEvent& event : page.EventsOf(DISPID_BEFORENAVIGATE2)) {
                if (!frame && IsGameAddress(event.url)) {
                    ::ShowWindow(page.Window(), SW_HIDE);
                    frame = CreateFrame();
                    StartGameProcess(frame, event.url);
                }
            }
            return frame && !::IsWindow(frame);
        },
        INFINITE);
    return 0;
}

int RunGamePage(HWND frame, const std::wstring& url) {
    RECT client{};
    ::GetClientRect(frame, &client);
    testing_support::EngineHost game(client.right, client.bottom - kStripHeight, {frame, 0, kStripHeight, true});
    if (!game.Created() || !game.Navigate(url))
        return 1;
    testing_support::PumpUntil([&] { return !::IsWindow(frame); }, INFINITE);
    return 0;
}

int RunLoginPageInPicture(HINSTANCE instance, const std::wstring& url) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const HWND picture = baseline_picture::Show(instance);
    startup_trace::Mark(L"picture shown");
    const int result = picture ? RunLoginPage(url, picture) : 1;
    Gdiplus::GdiplusShutdown(token);
    return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    startup_trace::Mark(L"entry");
    const int argc = __argc;
    wchar_t** argv = __wargv;
    if (argc == 4 && std::wcscmp(argv[1], L"--game") == 0)
        return RunGamePage(reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::wcstoll(argv[2], nullptr, 10))),
                           argv[3]);
    if (argc == 3 && std::wcscmp(argv[1], L"--in-picture") == 0)
        return RunLoginPageInPicture(instance, argv[2]);
    return argc == 2 ? RunLoginPage(argv[1], nullptr) : 2;
}
