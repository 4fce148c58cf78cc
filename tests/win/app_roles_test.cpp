// The shipped program started with the command lines of each role.
#include "app/command_line.h"
#include "support/launcher_driver.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;

std::wstring Quoted() {
    return L"\"" + kProgram + L"\"";
}

// The launcher role runs the login window from the frame's initialisation;
// its quit prompt answered with OK ends the process with code 0.
void ExpectLauncherWindow(const std::wstring& commandLine) {
    Process process = Process::Start(kProgram, commandLine);
    ASSERT_TRUE(process.Started());
    const HWND login = driver::WaitForLoginWindow(process.Id(), 20000);
    ASSERT_NE(login, nullptr) << Narrow(commandLine);
    wchar_t className[64] = {};
    ::GetClassNameW(login, className, 64);
    EXPECT_STREQ(className, L"#32770");
    EXPECT_FALSE(::GetWindowLongPtrW(login, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(driver::QuitThroughPrompt(process.Id(), login)) << Narrow(commandLine);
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

TEST(Roles, FrameHandleSelectsTheGameProcess) {
    // A window of this process standing in for the launcher's frame.
    PlainWindow frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(frame.get(), nullptr);
    const std::wstring line = Quoted() + L" -frameWnd=" +
                              HandleText(frame.get()) +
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
    Process process = Process::Start(kProgram, GameProcessCommandLine(kProgram, 12345678, L"x"));
    ASSERT_TRUE(process.Started());
    EXPECT_TRUE(process.Wait(20000));
}

}  // namespace
