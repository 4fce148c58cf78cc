// The whole update in a fresh profile: a launcher runs the check, the server
// announces a newer build, the download hands over to the swap role, the swap
// replaces the program copy and starts it, and its login shows on screen.
#include "app/command_line.h"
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
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const wchar_t kDownloadTarget[] = L"/download/q5orv.exe";

// The server announces the next build until the download is asked for the
// given number of times, then nothing newer, as once that build is current.
void AnnounceTheNextBuild() {
    ASSERT_TRUE(sim::Configure(R"({"version": {"body": "{base}/download/q5orv.exe"},)"
                               R"( "downloads": {"q5orv.exe": {"file": )" +
                               sim::Json(ORV_LAUNCHER_NEXT_EXE_UNIX) + "}}}"));
}
void AnnounceNothingAfterDownloads(size_t downloads) {
    ASSERT_TRUE(PumpUntil([&] { return driver::CountTargets(Narrow(kDownloadTarget)) >= downloads; }, 60000))
        << "the download was not asked for";
    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "0"}})"));
}

std::vector<std::wstring> ProgramFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    fw::UniqueFind search(::FindFirstFileW((folder + L"*.exe").c_str(), &entry));
    if (search) {
        do
            names.push_back(entry.cFileName);
        while (::FindNextFileW(search.get(), &entry));
    }
    return names;
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Everything that names the program copy: the three links, the profile and
// the uninstall entry; each must name `copy`.
void ExpectEverythingNames(const std::wstring& copy) {
    const std::wstring group = ShellFolder(CSIDL_PROGRAMS) + L"\\zaro\\Orvalia";
    for (const std::wstring& link :
         {ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\zaro\u300aOrvalia\u300b.lnk", group + L"\\Orvalia.lnk",
          group + L"\\\u5378\u8f7d-zaroOrvalia.lnk"}) {
        const LinkInfo info = ReadLink(link);
        EXPECT_TRUE(info.read) << Narrow(link);
        EXPECT_EQ(info.target, copy) << Narrow(link);
    }
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, L"Software\\Orvalia\\OrvaliaLauncher\\zaroOrvalia", L"Path"), copy);
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, L"Software\\Orvalia\\q5orvtmp\\zaroOrvalia", L"Path"), L"<no key>")
        << "a profile under the download's name";
    const wchar_t entry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia";
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, entry, L"Path", KEY_WOW64_64KEY), copy);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, entry, L"DisplayIcon", KEY_WOW64_64KEY), copy);
}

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

    ASSERT_NO_FATAL_FAILURE(AnnounceTheNextBuild());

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

// The copy stays in use (the player's second account still runs it) for
// longer than the swap retries: the download carries on as launcher under
// its temporary name, installs nothing under that name, and the next start,
// once the copy is free, takes the update.
TEST(UpdateChain, SwapHeldOffByTheCopyInUseInstallsNothingUnderTheDownloadsName) {
    ORV_REQUIRE_SIM();
    ::CoInitialize(nullptr);
    const std::wstring data = GetDataFolder();
    ASSERT_TRUE(MakeFolders(data + L"res"));
    const std::wstring copy = data + L"OrvaliaLauncher.exe";
    ASSERT_TRUE(::CopyFileW(ORV_LAUNCHER_EXE, copy.c_str(), FALSE));
    const std::string oldBuild = ReadFileBytes(ORV_LAUNCHER_EXE);
    const std::string newBuild = ReadFileBytes(ORV_LAUNCHER_NEXT_EXE);
    ASSERT_NE(oldBuild, newBuild);
    ASSERT_NO_FATAL_FAILURE(AnnounceTheNextBuild());

    {
        // Readable and startable, never replaceable, while held.
        fw::UniqueFile holder(::CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        Process first = Process::Start(copy, L"\"" + copy + L"\"");
        ASSERT_TRUE(first.Started());
        ASSERT_NO_FATAL_FAILURE(AnnounceNothingAfterDownloads(1));
        DWORD exitCode = 99;
        ASSERT_TRUE(first.Wait(60000, &exitCode)) << "the launcher did not hand over";

        // The swap gives up after its retry and the download opens the login.
        HWND login = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (DWORD pid : driver::ProcessesOf(L"q5orvtmp.exe"))
                    login = login ? login : driver::WaitForLoginWindow(pid, 0);
                return login != nullptr;
            },
            60000))
            << "the download did not carry on as launcher\n" << updatelog::Lines(updatelog::Texts());
        const DWORD carriedOn = testing_support::ProcessIdOf(login);
        const auto texts = updatelog::Texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [](const std::wstring& t) { return t.rfind(L"Update failure.Error Code:", 0) == 0; }))
            << updatelog::Lines(texts);

        EXPECT_EQ(ProgramFilesIn(data), std::vector<std::wstring>{L"OrvaliaLauncher.exe"});
        EXPECT_TRUE(ReadFileBytes(copy) == oldBuild) << "the held copy changed";
        ExpectEverythingNames(copy);
        EXPECT_TRUE(driver::QuitThroughShownPrompt(carriedOn, login));
    }

    // The copy is free: the next start updates it in place.
    ASSERT_NO_FATAL_FAILURE(AnnounceTheNextBuild());
    Process second = Process::Start(copy, L"\"" + copy + L"\"");
    ASSERT_TRUE(second.Started());
    ASSERT_NO_FATAL_FAILURE(AnnounceNothingAfterDownloads(2));
    ASSERT_TRUE(second.Wait(60000)) << "the second start did not hand over";
    const HWND restarted = WaitForProgramWindow(copy, 60000);
    ASSERT_NE(restarted, nullptr) << "the updated copy did not start";
    EXPECT_TRUE(ReadFileBytes(copy) == newBuild) << "the copy was not updated";
    const DWORD updated = testing_support::ProcessIdOf(restarted);
    const HWND login = driver::WaitForLoginWindow(updated, 30000);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(ProgramFilesIn(data), std::vector<std::wstring>{L"OrvaliaLauncher.exe"});
    ExpectEverythingNames(copy);
    EXPECT_TRUE(driver::QuitThroughShownPrompt(updated, login));

    // An uninstall leaves no program behind.
    Process uninstall = Process::Start(copy, UninstallCommand(copy));
    ASSERT_TRUE(uninstall.Started());
    const HWND question = driver::WaitForShownQuestion(uninstall.Id(), L"\u5378\u8f7d", 30000);
    ASSERT_NE(question, nullptr) << "no uninstall question";
    driver::Answer(question, IDOK);
    ASSERT_TRUE(uninstall.Wait(30000));
    EXPECT_TRUE(PumpUntil([] { return driver::ProcessesOf(L"q5vrtmpu.exe").empty(); }, 30000));
    EXPECT_TRUE(PumpUntil([&] { return ProgramFilesIn(data).empty(); }, 10000))
        << Narrow(ProgramFilesIn(data).empty() ? L"" : ProgramFilesIn(data).front());
    ::CoUninitialize();
}

}  // namespace
