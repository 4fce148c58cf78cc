// Processes killed as a player's machine kills them (TerminateProcess: a
// crash, the task manager, a shut-down): the launcher during the login, in
// the frame and during an update download, and the swap process in the middle
// of its copy. Each time the next start shows the login, the program copy is
// one build whole, and nothing half-written stays beside it.
#include "app/command_line.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;
const std::wstring kNextBuild = ORV_LAUNCHER_NEXT_EXE;
const wchar_t kProgramName[] = L"OrvaliaLauncher.exe";
constexpr DWORD kLong = 30000;

std::wstring ProgramCopy() {
    return GetDataFolder() + kProgramName;
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The file holds one of the builds byte for byte (or is missing, when that is allowed).
::testing::AssertionResult OneBuildWhole(const std::wstring& path, const std::vector<const std::string*>& builds,
                                         bool missingAllowed = false) {
    if (!FileExists(path))
        return missingAllowed ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << Narrow(path) << " is missing";
    const std::string bytes = ReadFileBytes(path);
    for (const std::string* build : builds)
        if (bytes == *build)
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Narrow(path) << " is no build whole (" << bytes.size() << " bytes)";
}

// Every launcher or game process of the program's name still running is
// ended: whatever the killed processes had started.
void EndLeftoverProcesses() {
    for (DWORD id : driver::ProcessesOf(kProgramName)) {
        fw::UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        if (process) {
            ::TerminateProcess(process.get(), 255);
            ::WaitForSingleObject(process.get(), 5000);
        }
    }
}

class Killed : public ::testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        m_old = ReadFileBytes(kProgram);
        ASSERT_FALSE(m_old.empty());
    }
    void TearDown() override { EndLeftoverProcesses(); }

    // The program copy as an earlier start installed it.
    void InstallOldCopy() {
        ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
        ASSERT_TRUE(::CopyFileW(kProgram.c_str(), ProgramCopy().c_str(), FALSE));
    }

    // The next start, from the program given: the login page shows, nothing
    // half-written stays beside the program copy, and the quit prompt ends it.
    void ExpectNextStartWorks(const std::wstring& program) {
        Process next = Process::Start(program, L"\"" + program + L"\"");
        ASSERT_TRUE(next.Started());
        const HWND login = driver::WaitForLoginWindow(next.Id(), kLong);
        ASSERT_NE(login, nullptr) << "the next start shows no login";
        EXPECT_NE(driver::WaitForLoginPage(login, kLong), nullptr) << "the next start shows no login page";
        // The start's chores follow the page.
        EXPECT_TRUE(PumpUntil([] { return !FileExists(ReplacementTempPath(ProgramCopy())); }, kLong))
            << "a half-written replacement stayed beside the program copy after the next start";
        EXPECT_TRUE(driver::QuitThroughShownPrompt(next.Id(), login))
            << "the next start did not quit through its prompt";
    }

    std::string m_old;
};

// The first start killed while it installs, at its login window and with
// the login page shown (after the version check): the next start installs
// and logs in as if nothing had happened.
TEST_F(Killed, DuringTheLoginAtSeveralMoments) {
    const std::wstring copy = ProgramCopy();
    // Watched without pumping: the whole copy takes a few milliseconds.
    auto WhileTheCopyIsWritten = [&](DWORD after) {
        return [&, after](const Process& p) {
            const DWORD start = ::GetTickCount();
            while (!FileExists(copy) && !FileExists(ReplacementTempPath(copy)) && !p.Wait(0) &&
                   ::GetTickCount() - start < kLong)
                ::Sleep(0);
            ::Sleep(after);
            return FileExists(copy) || FileExists(ReplacementTempPath(copy));
        };
    };
    struct Moment {
        const char* name;
        std::function<bool(const Process&)> reached;
    };
    const std::vector<Moment> moments = {
        {"at the login window",
         [](const Process& p) { return driver::WaitForLoginWindow(p.Id(), kLong) != nullptr; }},
        {"with the login page shown",
         [](const Process& p) {
             const HWND login = driver::WaitForLoginWindow(p.Id(), kLong);
             return login && driver::WaitForLoginPage(login, kLong) != nullptr;
         }},
        // Last the earliest, so that what it leaves meets the next start.
        {"5 ms into the program copy", WhileTheCopyIsWritten(5)},
        {"2 ms into the program copy", WhileTheCopyIsWritten(2)},
        {"as the program copy is begun", WhileTheCopyIsWritten(0)},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        // Each start installs the copy again.
        ::DeleteFileW(copy.c_str());
        ::DeleteFileW(ReplacementTempPath(copy).c_str());
        Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
        ASSERT_TRUE(launcher.Started());
        EXPECT_TRUE(moment.reached(launcher)) << "the moment never came";
        launcher.Kill();
        ASSERT_TRUE(launcher.Wait(5000));
        std::printf("killed %s: program copy %lld bytes, beside it %lld\n", moment.name, FileSize(copy),
                    FileSize(ReplacementTempPath(copy)));
        EXPECT_TRUE(OneBuildWhole(copy, {&m_old}, true));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectNextStartWorks(kProgram));
    EXPECT_TRUE(OneBuildWhole(copy, {&m_old}));
    // The copy the shortcuts name starts too.
    ASSERT_NO_FATAL_FAILURE(ExpectNextStartWorks(copy));
}

// A launcher killed with its game running: the game process notices the
// frame is gone and ends by itself within about two seconds.
TEST_F(Killed, InTheFrameItsGameEndsWithinTwoSeconds) {
    Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
    ASSERT_TRUE(launcher.Started());
    const driver::PlayedRoad road = driver::LogInAndPlay(launcher.Id(), L"killed", kLong);
    ASSERT_EQ(road.failure, "");
    const HWND game = road.game;
    ASSERT_TRUE(PumpUntil([] { return driver::CountTargets(driver::GameTarget("killed")) == 1; }, kLong));
    const DWORD gameId = testing_support::ProcessIdOf(game);
    ASSERT_NE(gameId, launcher.Id());
    fw::UniqueKernelHandle gameProcess(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, gameId));
    ASSERT_TRUE(gameProcess);

    const DWORD killedAt = ::GetTickCount();
    launcher.Kill();
    ASSERT_TRUE(launcher.Wait(5000));
    ASSERT_EQ(::WaitForSingleObject(gameProcess.get(), 10000), WAIT_OBJECT_0) << "the game process stayed";
    const DWORD took = ::GetTickCount() - killedAt;
    std::printf("game process ended %lu ms after its launcher was killed\n", took);
    EXPECT_LE(took, 3000u) << "the game process outlived its launcher by " << took << " ms";
    DWORD exitCode = 99;
    EXPECT_TRUE(::GetExitCodeProcess(gameProcess.get(), &exitCode));
    EXPECT_EQ(exitCode, 0u);

    EXPECT_TRUE(OneBuildWhole(ProgramCopy(), {&m_old}));
    ASSERT_NO_FATAL_FAILURE(ExpectNextStartWorks(kProgram));
}

// A launcher killed while its update download hangs: the installed copy is
// untouched and starts as before.
TEST_F(Killed, DuringTheUpdateDownload) {
    ASSERT_NO_FATAL_FAILURE(InstallOldCopy());
    const std::wstring copy = ProgramCopy();
    ASSERT_TRUE(sim::Configure(R"({"version": {"body": "{base}/download/q5orv.exe"},)"
                               R"( "downloads": {"q5orv.exe": {"file": )" +
                               sim::Json(ORV_LAUNCHER_NEXT_EXE_UNIX) + R"(, "stall_after": 300000}}})"));
    const std::wstring download = GetAppDataFolder() + L"\\cache\\q5orvtmp.exe";

    Process launcher = Process::Start(copy, L"\"" + copy + L"\"");
    ASSERT_TRUE(launcher.Started());
    ASSERT_TRUE(PumpUntil([&] { return driver::CountTargets("/download/q5orv.exe") == 1 && FileExists(download); },
                          kLong))
        << "the download never started";
    PumpFor(1000);  // the body flowing, then held
    EXPECT_FALSE(launcher.Wait(0)) << "the launcher did not wait for the download";
    launcher.Kill();
    ASSERT_TRUE(launcher.Wait(5000));
    EXPECT_TRUE(OneBuildWhole(copy, {&m_old}));

    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "0"}})"));
    ASSERT_NO_FATAL_FAILURE(ExpectNextStartWorks(copy));
    EXPECT_TRUE(OneBuildWhole(copy, {&m_old}));
    EXPECT_FALSE(FileExists(download)) << "the cut download stayed after the next check";
}

// The swap process killed while it writes the new build beside the program
// copy, at several moments of that copy. A large new build (the next version
// with 64 MB of trailing data, which a program file may carry) keeps the copy
// going long enough to be caught.
TEST_F(Killed, SwapInTheMiddleOfItsCopy) {
    ASSERT_NO_FATAL_FAILURE(InstallOldCopy());
    const std::wstring copy = ProgramCopy();
    const std::wstring temp = ReplacementTempPath(copy);
    const std::string big = ReadFileBytes(kNextBuild) + std::string(64u << 20, '\x5a');
    const std::wstring download = MakeScratchFolder(L"cache") + L"\\q5orvtmp.exe";
    ASSERT_TRUE(WriteFileBytes(download, big));

    int caughtInTheCopy = 0;
    // The last kill comes first in the copy, so its leftover meets the next start.
    for (DWORD after : {150u, 60u, 20u, 0u}) {
        SCOPED_TRACE("killed " + std::to_string(after) + " ms into the copy");
        ::DeleteFileW(temp.c_str());  // so that this copy's own start is seen
        Process swap = Process::Start(download, SwapCommandLine(copy));
        ASSERT_TRUE(swap.Started());
        // Watched without pumping, so the moment is not missed.
        const DWORD start = ::GetTickCount();
        while (!FileExists(temp) && !swap.Wait(0) && ::GetTickCount() - start < kLong)
            ::Sleep(1);
        ::Sleep(after);
        swap.Kill();
        ASSERT_TRUE(swap.Wait(5000));
        const long long written = FileSize(temp);
        if (written >= 0 && written < static_cast<long long>(big.size()))
            ++caughtInTheCopy;
        std::printf("killed %lu ms into the copy: %lld of %zu bytes written beside the copy\n", after, written,
                    big.size());
        EXPECT_TRUE(OneBuildWhole(copy, {&m_old, &big}));
        EndLeftoverProcesses();  // a swap that finished started the copy
    }
    EXPECT_GT(caughtInTheCopy, 0) << "no kill came while the copy was written";
    std::printf("a half-written replacement %s the next start\n", FileExists(temp) ? "meets" : "does not meet");

    ASSERT_NO_FATAL_FAILURE(ExpectNextStartWorks(copy));
    EXPECT_TRUE(OneBuildWhole(copy, {&m_old, &big}));
}

}  // namespace
