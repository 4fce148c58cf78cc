// The shipped program started with the command lines of each role.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;

std::wstring Quoted() {
    return L"\"" + kProgram + L"\"";
}

// The launcher role shows the frame from its template and ends when it ends.
void ExpectLauncherWindow(const std::wstring& commandLine) {
    Process process = Process::Start(kProgram, commandLine);
    ASSERT_TRUE(process.Started());
    HWND frame = WaitForTopLevelWindow(process.Id(), 20000);
    ASSERT_NE(frame, nullptr) << Narrow(commandLine);
    wchar_t className[64] = {};
    ::GetClassNameW(frame, className, 64);
    EXPECT_STREQ(className, L"#32770");
    // The frame's buttons come from template 101.
    EXPECT_NE(::GetDlgItem(frame, 1001), nullptr);
    EXPECT_NE(::GetDlgItem(frame, 1030), nullptr);
    EXPECT_FALSE(::GetWindowLongPtrW(frame, GWL_STYLE) & WS_CHILD);
    ::PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(process.Wait(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(Roles, LauncherFromShortcutCommandLine) {
    ExpectLauncherWindow(Quoted() + L" 1");
}

TEST(Roles, MalformedSwitchesGiveTheLauncher) {
    const std::wstring lines[] = {
        Quoted() + L" -frameWnd=abc -gameurl=http://x/",
        Quoted() + L" -frameWnd=1234",
    };
    for (const auto& line : lines)
        ExpectLauncherWindow(line);
}

TEST(Roles, FailedSwapContinuesAsLauncher) {
    ExpectLauncherWindow(L"-d C:\\no such folder\\target.exe");
}

TEST(Roles, DashDAloneIsTheLauncher) {
    ExpectLauncherWindow(L"-d");
}

TEST(Roles, UninstallFirstStageAsksAndSecondEndsWithoutWindow) {
    const struct {
        std::wstring line;
        bool asks;  // the first stage's question; closing it ends the process
    } cases[] = {
        {Quoted() + L" -u", true},
        {L"-u " + kProgram + L" -u", true},  // the tail wins over the head
        {L"-u C:\\nowhere\\OrvaliaLauncher.exe", false},
    };
    for (const auto& c : cases) {
        Process process = Process::Start(kProgram, c.line);
        ASSERT_TRUE(process.Started());
        if (c.asks) {
            HWND box = WaitForTopLevelWindow(process.Id(), 20000);
            EXPECT_NE(box, nullptr) << Narrow(c.line);
            ::PostMessageW(box, WM_CLOSE, 0, 0);
        }
        DWORD exitCode = 1;
        EXPECT_TRUE(process.Wait(20000, &exitCode)) << Narrow(c.line);
        EXPECT_EQ(exitCode, 0u);
    }
}

// A window of this process standing in for the launcher's frame.
class StandInFrame {
public:
    StandInFrame() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvTestFrame";
        ::RegisterClassW(&wc);
        m_hwnd = ::CreateWindowExW(0, L"OrvTestFrame", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   800, 600, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~StandInFrame() { ::DestroyWindow(m_hwnd); }
    HWND get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

TEST(Roles, FrameHandleSelectsTheGameProcess) {
    StandInFrame frame;
    ASSERT_NE(frame.get(), nullptr);
    const std::wstring line = Quoted() + L" -frameWnd=" +
                              std::to_wstring(static_cast<long>(reinterpret_cast<LONG_PTR>(frame.get()))) +
                              L" -gameurl=http://127.0.0.1:1/play_gamecode/x";
    Process process = Process::Start(kProgram, line);
    ASSERT_TRUE(process.Started());
    // The game window appears as a child of the frame, from the other process.
    HWND child = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            child = ::FindWindowExW(frame.get(), nullptr, L"#32770", nullptr);
            return child != nullptr;
        },
        20000));
    DWORD owner = 0;
    ::GetWindowThreadProcessId(child, &owner);
    EXPECT_EQ(owner, process.Id());
    EXPECT_TRUE(::GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD);
}

TEST(Roles, GameProcessWithoutFrameEnds) {
    // A handle that names no window: nothing to live in.
    Process process = Process::Start(kProgram, Quoted() + L" -frameWnd=12345678 -gameurl=x");
    ASSERT_TRUE(process.Started());
    EXPECT_TRUE(process.Wait(20000));
}

}  // namespace
