// The benchmark's baseline: the least a game process can do before it
// announces itself - create a child window of the frame and send one message.
#include "app/window_messages.h"

#include <cwchar>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const wchar_t* line = ::GetCommandLineW();
    const wchar_t* handle = std::wcsstr(line, L"-frameWnd=");
    if (!handle)
        return 1;
    HWND frame = reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::wcstol(handle + 10, nullptr, 10)));
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"OrvBaselineChild";
    ::RegisterClassW(&wc);
    RECT client{};
    ::GetClientRect(frame, &client);
    HWND child = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, kFrameTitleStripHeight,
                                   client.right, client.bottom - kFrameTitleStripHeight, frame, nullptr,
                                   instance, nullptr);
    ::SendMessageW(frame, WM_GAMEWND_READY, reinterpret_cast<WPARAM>(child), 0);
    return 0;
}
