// The swap role of a downloaded executable: copying itself over the program
// copy, its log lines, the restart, and waiting out a target still in use.
#include "app/command_line.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

class Swap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
        // The downloaded executable, run from the cache as the updater does.
        const std::wstring cache = MakeScratchFolder(L"cache");
        m_download = cache + L"\\q5orvtmp.exe";
        ASSERT_TRUE(::CopyFileW(ORV_LAUNCHER_EXE, m_download.c_str(), FALSE));
        m_newBuild = ReadFileBytes(ORV_LAUNCHER_EXE);
        ASSERT_EQ(GetFileMd5(ORV_LAUNCHER_EXE, m_md5), 1);
    }

    // The old program copy, at a path below a fresh folder.
    std::wstring MakeTarget(const std::wstring& relative) {
        const std::wstring target = MakeScratchFolder(L"data") + L"\\" + relative;
        const auto slash = target.rfind(L'\\');
        EXPECT_TRUE(MakeFolders(target.substr(0, slash)));
        EXPECT_TRUE(WriteFileBytes(target, "the old build"));
        return target;
    }

    Process StartSwap(const std::wstring& target) {
        // As the updater starts it: the program named apart, the command line
        // "-d " and the target, unquoted.
        return Process::Start(m_download, SwapCommandLine(target));
    }

    std::vector<std::wstring> SuccessLines() const {
        return {L"Finish download,current file md5=" + m_md5,
                L"Update success.Current Version:" + GetFileVersionString(ORV_LAUNCHER_EXE), updatelog::kSeparator};
    }

    // A swap that ends well: exit code 0, the target replaced by the new
    // build, the success lines logged, and the target started as launcher.
    void ExpectSwapSucceeded(const Process& swap, const std::wstring& target) {
        DWORD exitCode = 99;
        ASSERT_TRUE(swap.Wait(30000, &exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(ReadFileBytes(target) == m_newBuild) << "target not replaced";
        EXPECT_EQ(updatelog::Texts(), SuccessLines()) << updatelog::Lines(updatelog::Texts());
        EXPECT_TRUE(driver::LauncherOfProgramLogsInAndQuits(target));
    }

    std::wstring m_download;
    std::string m_newBuild;
    std::wstring m_md5;
};

TEST_F(Swap, ReplacesTheTargetAndStartsIt) {
    for (const wchar_t* relative : {L"OrvaliaLauncher.exe", L"my old copy\\Orvalia Launcher.exe"}) {
        SCOPED_TRACE(Narrow(relative));
        updatelog::Remove();
        const std::wstring target = MakeTarget(relative);
        Process swap = StartSwap(target);
        ASSERT_TRUE(swap.Started());
        ASSERT_NO_FATAL_FAILURE(ExpectSwapSucceeded(swap, target));
    }
}

// The updater may still hold the target while it ends: the swap waits.
TEST_F(Swap, WaitsForATargetHeldBriefly) {
    const std::wstring target = MakeTarget(L"OrvaliaLauncher.exe");
    fw::UniqueFile holder(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    Process swap = StartSwap(target);
    ASSERT_TRUE(swap.Started());
    EXPECT_FALSE(swap.Wait(2000));  // still waiting for the target
    holder.reset();
    ASSERT_NO_FATAL_FAILURE(ExpectSwapSucceeded(swap, target));
}

// A target that stays in use: the failure is logged with the system's code
// and the downloaded executable itself goes on as the launcher.
TEST_F(Swap, TargetThatStaysLockedFailsOverToTheLauncher) {
    const std::wstring target = MakeTarget(L"OrvaliaLauncher.exe");
    fw::UniqueFile holder(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    // The code the system gives for replacing a file someone holds.
    ASSERT_FALSE(ReplaceFileWhole(m_download, target));
    const DWORD inUse = ::GetLastError();
    Process swap = StartSwap(target);
    ASSERT_TRUE(swap.Started());
    HWND launcher = driver::WaitForLoginWindow(swap.Id(), 40000);
    ASSERT_NE(launcher, nullptr);
    const std::vector<std::wstring> expected = {L"Update failure.Error Code:" + std::to_wstring(inUse),
                                                updatelog::kSeparator};
    // The launcher it became goes on to its own version check, whose lines
    // may already follow.
    std::vector<std::wstring> texts = updatelog::Texts();
    if (texts.size() > expected.size())
        texts.resize(expected.size());
    EXPECT_EQ(texts, expected) << updatelog::Lines(updatelog::Texts());
    EXPECT_TRUE(driver::QuitThroughPrompt(swap.Id(), launcher));
    holder.reset();
    EXPECT_TRUE(ReadFileBytes(target) == "the old build") << "target changed";
}

}  // namespace
