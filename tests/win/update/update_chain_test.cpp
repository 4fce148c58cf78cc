// The whole update in a fresh profile: a launcher runs the check, the server
// announces a newer build, the download hands over to the swap role, the swap
// replaces the program copy and starts it.
#include "update/sim_client.h"

#include "app/settings.h"
#include "app/update_log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string Lines(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const auto& t : texts)
        out += "  [" + Narrow(t) + "]\n";
    return out;
}

struct ProgramWindowSearch {
    std::wstring program;
    HWND found = nullptr;
};

BOOL CALLBACK MatchProgramWindow(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<ProgramWindowSearch*>(param);
    if (!::IsWindowVisible(wnd))
        return TRUE;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return TRUE;
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const bool ok = ::QueryFullProcessImageNameW(process, 0, image, &size);
    ::CloseHandle(process);
    if (ok && ::lstrcmpiW(image, search->program.c_str()) == 0) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of a process running the given executable.
HWND WindowOfProgram(const std::wstring& program) {
    ProgramWindowSearch search{program};
    ::EnumWindows(MatchProgramWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(UpdateChain, NewerBuildReplacesTheProgramCopyAndStartsIt) {
    if (sim::Port() == 0)
        GTEST_SKIP() << "needs the simulator (run through with-sim.sh)";
    const std::wstring dataFolder = GetDataFolder();
    ASSERT_TRUE(MakeFolders(dataFolder + L"res"));

    // The running launcher and the program copy it was installed as; the
    // copy is the old build until the swap.
    const std::wstring launcherFolder = MakeScratchFolder(L"installed");
    const std::wstring launcher = launcherFolder + L"\\OrvaliaLauncher.exe";
    const std::wstring programCopy = dataFolder + L"OrvaliaLauncher.exe";
    ASSERT_TRUE(::CopyFileW(ORV_UPDATE_HOST_EXE, launcher.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(ORV_UPDATE_HOST_EXE, programCopy.c_str(), FALSE));
    const std::string newBuild = ReadFileBytes(ORV_LAUNCHER_EXE);
    ASSERT_FALSE(newBuild.empty());
    ASSERT_NE(ReadFileBytes(programCopy), newBuild);

    ASSERT_TRUE(sim::Configure(R"({"version": {"body": "{base}/download/q5orv.exe"},)"
                               R"( "downloads": {"q5orv.exe": {"file": )" +
                               sim::Json(ORV_LAUNCHER_EXE_UNIX) + "}}}"));

    Process check = Process::Start(launcher, L"\"" + launcher + L"\" " + sim::Base());
    ASSERT_TRUE(check.Started());
    DWORD exitCode = 99;
    ASSERT_TRUE(check.Wait(60000, &exitCode));
    EXPECT_EQ(exitCode, 0u) << "3: the check returned without handing over";

    // The swap runs on its own; its last line comes before the restart.
    const std::wstring separator = L"=====================";
    HWND restarted = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            restarted = WindowOfProgram(programCopy);
            return restarted != nullptr;
        },
        60000))
        << "the program copy did not start as launcher";
    EXPECT_TRUE(ReadFileBytes(programCopy) == newBuild) << "program copy not replaced";

    std::wstring md5;
    ASSERT_EQ(GetFileMd5(ORV_LAUNCHER_EXE, md5), 1);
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
        L"Update success.Current Version:" + GetFileVersionString(ORV_LAUNCHER_EXE),
        separator,
    };
    const auto texts = updatelog::Texts();
    // Whatever the restarted launcher logs itself comes after.
    ASSERT_GE(texts.size(), expected.size()) << Lines(texts);
    EXPECT_EQ(std::vector<std::wstring>(texts.begin(), texts.begin() + expected.size()), expected)
        << Lines(texts);
    EXPECT_EQ(sim::Targets(), (std::vector<std::string>{
                                  "/getClientVersion.php?p=zaro&g=orv&v=" + Narrow(GetFileVersionString(launcher)),
                                  "/download/q5orv.exe"}));

    if (restarted) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(restarted, &pid);
        HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
        ::PostMessageW(restarted, WM_COMMAND, IDCANCEL, 0);
        if (process) {
            EXPECT_EQ(::WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
            ::CloseHandle(process);
        }
    }
}

}  // namespace
