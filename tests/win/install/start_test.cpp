// The shipped program started as a player starts it: what its launcher start
// leaves in the registry (the entry in the list of installed programs, the
// page engine's switches), how an update changes the entry, and what the
// uninstall the entry starts takes away again.
#include "framework/handles.h"
#include "install/browser_features.h"
#include "install_support.h"
#include "support/launcher_driver.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace install_test;
using namespace testing_support;

namespace {

const std::wstring kShipped = ORV_LAUNCHER_EXE;   // 1.0.1.0
const std::wstring kNext = ORV_LAUNCHER_NEXT_EXE;  // the same program, 1.0.2.0
constexpr DWORD kLong = 60000;

class InstallStart : public ::testing::Test {
protected:
    void SetUp() override {
        program = FileNameOf(kShipped);
        places = PlacesFor(program);
        // The newer build under the shipped file name, as a player who
        // downloaded it again starts it.
        const std::wstring downloads = MakeScratchFolder(L"downloads");
        newer = downloads + L"\\" + program;
        ASSERT_TRUE(::CopyFileW(kNext.c_str(), newer.c_str(), FALSE));
    }

    // Starts a launcher, waits for its login window (the chores are done
    // before it shows) and quits through the prompt.
    void StartAndQuit(const std::wstring& exe) {
        Process launcher = Process::Start(exe, L"\"" + exe + L"\"");
        ASSERT_TRUE(launcher.Started());
        const HWND login = driver::WaitForLoginWindow(launcher.Id(), kLong);
        ASSERT_NE(login, nullptr) << "no login window";
        EXPECT_TRUE(driver::QuitThroughPrompt(launcher.Id(), login));
    }

    // Runs the command the list of installed programs runs, says yes, and
    // waits until both stages are over.
    void UninstallThrough(const std::wstring& command) {
        Process first = Process::Start(places.copy, command);
        ASSERT_TRUE(first.Started()) << Narrow(command);
        const HWND question = driver::WaitForQuestion(first.Id(), L"\u5378\u8f7d", kLong);
        ASSERT_NE(question, nullptr) << "no uninstall question";
        driver::Answer(question, IDOK);
        ASSERT_TRUE(first.Wait(kLong)) << "the first stage did not end";
        EXPECT_TRUE(PumpUntil([] { return driver::ProcessesOf(L"q5vrtmpu.exe").empty(); }, kLong));
    }

    ExpectedEntry Expected(const std::wstring& version) const {
        const std::wstring copy = places.copy;
        // The launcher may have logged after the entry was written.
        return {copy, places.data, version,
                SizeKb({copy, places.res + L"\\systemset.ini", places.res + L"\\uninstall.ico"}),
                SizeKb([&] {
                    std::vector<std::wstring> files = FilesIn(places.res);
                    files.push_back(copy);
                    return files;
                }())};
    }

    void ExpectSwitchesSet() {
        const BrowserSwitches set = ReadBrowserSwitches(program);
        EXPECT_EQ(set.emulation, std::optional<DWORD>(11001));
        EXPECT_EQ(set.sounds, std::optional<DWORD>(1));
        EXPECT_EQ(set.gpu, std::optional<DWORD>(1));
    }

    void ExpectNothingLeftInTheRegistry() {
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserEntry));
        const BrowserSwitches left = ReadBrowserSwitches(program);
        EXPECT_FALSE(left.emulation || left.sounds || left.gpu);
    }

    std::wstring program, newer;
    Places places;
};

TEST_F(InstallStart, AsAdministratorTheEntryIsUnderHklmFollowsAnUpdateAndTheUninstallRemovesIt) {
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(kShipped));
    ExpectEntry(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY, Expected(L"1.0.1.0"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserEntry));
    ExpectSwitchesSet();

    // An update's swap killed half-way left its temporary file beside the
    // program it was replacing; the next start of that program removes it.
    const std::wstring leftover = newer + L".orvnew";
    ASSERT_TRUE(WriteFileBytes(leftover, "MZ cut"));
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(newer));
    EXPECT_FALSE(FileExists(leftover));
    EXPECT_TRUE(ReadFileBytes(places.copy) == ReadFileBytes(kNext)) << "the copy is not the newer build";
    ExpectEntry(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY, Expected(L"1.0.2.0"));

    // A downloaded update whose swap failed goes on as the launcher under the
    // download's name, and its start sets the switches under that name.
    ASSERT_TRUE(WriteBrowserFeatures(L"q5orvtmp.exe"));

    ASSERT_NO_FATAL_FAILURE(
        UninstallThrough(RegString(HKEY_LOCAL_MACHINE, kMachineEntry, L"UninstallString", KEY_WOW64_64KEY)));
    ExpectNothingLeftInTheRegistry();
    const BrowserSwitches download = ReadBrowserSwitches(L"q5orvtmp.exe");
    EXPECT_FALSE(download.emulation || download.sounds || download.gpu);
    EXPECT_FALSE(FileExists(places.copy));
}

TEST_F(InstallStart, WithoutWriteAccessToHklmTheEntryIsUnderHkcuAndTheUninstallRemovesBoth) {
    // Installed once with the rights, then started by a user without them.
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(kShipped));
    MachineUninstallKeyLock lock;
    ASSERT_TRUE(lock.Locked());
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(newer));
    ExpectEntry(HKEY_CURRENT_USER, kUserEntry, 0, Expected(L"1.0.2.0"));
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kMachineEntry, L"DisplayVersion", KEY_WOW64_64KEY), L"1.0.1.0")
        << "the machine's entry cannot have been written";
    ExpectSwitchesSet();

    // Uninstalled with the rights again, from the user's entry.
    lock.Unlock();
    ASSERT_NO_FATAL_FAILURE(UninstallThrough(RegString(HKEY_CURRENT_USER, kUserEntry, L"UninstallString")));
    ExpectNothingLeftInTheRegistry();
}

}  // namespace
