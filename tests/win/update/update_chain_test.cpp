// The whole update in a fresh profile: a launcher runs the check, the server
// announces a newer build, the download hands over to the swap role, the swap
// replaces the program copy and starts it, and its login shows on screen.
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/sim_client.h"
#include "support/launcher_driver.h"
#include "support/player_road.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

TEST(UpdateChain, NewerBuildReplacesTheProgramCopyAndStartsIt) {
    ORV_REQUIRE_SIM();
    const std::wstring dataFolder = GetDataFolder();
    ASSERT_TRUE(MakeFolders(dataFolder + L"res"));

    // The running launcher and the program copy it was installed as; the
    // copy is the old build until the swap.
    const std::wstring launcherFolder = MakeScratchFolder(L"installed");
    const std::wstring launcher = launcherFolder + L"\\OrvaliaLauncher.exe";
    const std::wstring programCopy = dataFolder + L"OrvaliaLauncher.exe";
    ASSERT_TRUE(::CopyFileW(ORV_UPDATE_HOST_EXE, launcher.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(ORV_UPDATE_HOST_EXE, programCopy.c_str(), FALSE));
    const std::string newBuild = ReadFileBytes(ORV_LAUNCHER_NEXT_EXE);
    ASSERT_FALSE(newBuild.empty());
    ASSERT_NE(ReadFileBytes(programCopy), newBuild);

    ASSERT_TRUE(sim::Configure(R"({"version": {"body": "{base}/download/q5orv.exe"},)"
                               R"( "downloads": {"q5orv.exe": {"file": )" +
                               sim::Json(ORV_LAUNCHER_NEXT_EXE_UNIX) + "}}}"));

    Process check = Process::Start(launcher, L"\"" + launcher + L"\" " + sim::Base());
    ASSERT_TRUE(check.Started());
    // Once the download is asked for, the server knows nothing newer, as it
    // would once the newer build is the current one: the restarted launcher
    // checks too.
    ASSERT_TRUE(PumpUntil(
        [] {
            const auto targets = sim::Targets();
            return std::find(targets.begin(), targets.end(), "/download/q5orv.exe") != targets.end();
        },
        60000));
    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "0"}})"));
    DWORD exitCode = 99;
    ASSERT_TRUE(check.Wait(60000, &exitCode));
    EXPECT_EQ(exitCode, 0u) << "3: the check returned without handing over";

    // The swap runs on its own; its last line comes before the restart.
    const HWND restarted = WaitForProgramWindow(programCopy, 60000);
    EXPECT_NE(restarted, nullptr) << "the program copy did not start as launcher";
    EXPECT_TRUE(ReadFileBytes(programCopy) == newBuild) << "program copy not replaced";

    std::wstring md5;
    ASSERT_EQ(GetFileMd5(ORV_LAUNCHER_NEXT_EXE, md5), 1);
    const std::wstring url = sim::Base() + L"/download/q5orv.exe";
    const std::wstring length = std::to_wstring(newBuild.size());
    const std::vector<std::wstring> expected = {
        sim::Base() + L"/getClientVersion.php?p=zaro&g=orv&v=" + GetFileVersionString(launcher),
        L"Http QueryInfoStatusCode:200",
        L"Server response check version msg:" + url,
        L"ExcuUpdate,URL=" + url,
        L"Http QueryInfoStatusCode:200",
        L"Content length:" + length,
        L"Finish download,file size=" + length,
        L"Finish download,file md5=" + md5,
        L"Finish download,current file md5=" + md5,
        L"Update success.Current Version:" + GetFileVersionString(ORV_LAUNCHER_NEXT_EXE),
        updatelog::kSeparator,
    };
    const auto texts = updatelog::Texts();
    // Whatever the restarted launcher logs itself comes after.
    ASSERT_GE(texts.size(), expected.size()) << updatelog::Lines(texts);
    EXPECT_EQ(std::vector<std::wstring>(texts.begin(), texts.begin() + expected.size()), expected)
        << updatelog::Lines(texts);
    const auto targets = sim::Targets();
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(targets.begin(), targets.begin() + 2),
              (std::vector<std::string>{
                  "/getClientVersion.php?p=zaro&g=orv&v=" + Narrow(GetFileVersionString(launcher)),
                  "/download/q5orv.exe"}));

    if (restarted) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(restarted, &pid);
        const HWND login = driver::WaitForLoginWindow(pid, 30000);
        ASSERT_NE(login, nullptr) << "the restarted launcher shows no login";
        EXPECT_NE(driver::WaitForLoginPage(login, 30000), nullptr) << "its login page is not on screen";
        EXPECT_TRUE(driver::QuitThroughShownPrompt(pid, login));
    }
}

}  // namespace
