// Runs the launcher's frame as the launcher role does, with the login
// replaced by a game URL from the command line and the shipped launcher as
// the program it starts (game process, fresh launcher):
//   frame_host.exe [--workarea=L,T,R,B] "<launcher exe>" <game URL>
// Wine keeps the work area per process, so a test that stands in for the
// taskbar sets it here, in the frame's own process.
#include "frame/lander_dlg.h"

#include "framework/app.h"

#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <cwchar>
#include <string>

namespace {

struct HostOptions {
    std::wstring launcher;
    std::wstring gameUrl;
    bool hasWorkArea = false;
    RECT workArea{};
};

HostOptions ParseOptions(const std::wstring& commandLine) {
    HostOptions options;
    // Skip the program's own (quoted) path.
    size_t at = commandLine[0] == L'"' ? commandLine.find(L'"', 1) + 1 : commandLine.find(L' ');
    auto skipSpaces = [&] {
        while (at < commandLine.size() && commandLine[at] == L' ')
            ++at;
    };
    skipSpaces();
    const std::wstring workSwitch = L"--workarea=";
    if (commandLine.compare(at, workSwitch.size(), workSwitch) == 0) {
        RECT& r = options.workArea;
        options.hasWorkArea = std::swscanf(commandLine.c_str() + at + workSwitch.size(), L"%ld,%ld,%ld,%ld",
                                           &r.left, &r.top, &r.right, &r.bottom) == 4;
        at = commandLine.find(L' ', at);
        skipSpaces();
    }
    if (at < commandLine.size() && commandLine[at] == L'"') {
        const size_t end = commandLine.find(L'"', at + 1);
        options.launcher = commandLine.substr(at + 1, end - at - 1);
        at = end + 1;
    }
    if (at < commandLine.size() && commandLine[at] == L' ')
        ++at;
    options.gameUrl = at < commandLine.size() ? commandLine.substr(at) : L"";
    return options;
}

class HostedFrame : public CLander_Q5Dlg {
public:
    explicit HostedFrame(const HostOptions& options) : m_options(options) {}

protected:
    std::wstring RunLogin() override { return m_options.gameUrl; }
    std::wstring ProgramPath() const override { return m_options.launcher; }

    // A test moves the frame to another display scale: WM_DPICHANGED as the
    // system sends it, made here since its rectangle cannot cross processes.
    // wParam: the DPI; lParam: the suggested top-left corner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        static const UINT changeScale = ::RegisterWindowMessageW(L"OrvFrameHostChangeScale");
        if (message != changeScale || changeScale == 0)
            return CLander_Q5Dlg::WindowProc(message, wParam, lParam);
        const UINT dpi = static_cast<UINT>(wParam);
        RECT suggested{};
        ::GetWindowRect(m_hWnd, &suggested);
        ::OffsetRect(&suggested, GET_X_LPARAM(lParam) - suggested.left, GET_Y_LPARAM(lParam) - suggested.top);
        return CLander_Q5Dlg::WindowProc(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

private:
    const HostOptions& m_options;
};

class FrameHostApp : public fw::WinApp {
public:
    BOOL InitInstance() override {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        fw::WinApp::InitInstance();
        ::OleInitialize(nullptr);
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);

        const HostOptions options = ParseOptions(::GetCommandLineW());
        if (options.hasWorkArea) {
            RECT area = options.workArea;
            ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0);
        }
        {
            HostedFrame frame(options);
            m_pMainWnd = &frame;
            frame.DoModal();
            if (m_pMainWnd == &frame)
                m_pMainWnd = nullptr;
        }
        Gdiplus::GdiplusShutdown(m_gdiplus);
        return FALSE;
    }

private:
    ULONG_PTR m_gdiplus = 0;
};

FrameHostApp theHost;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return fw::AppMain(instance);
}
