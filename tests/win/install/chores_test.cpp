// The installation chores run in this process, as a launcher start runs
// them: the program copy replaced whole, the uninstall entry where this user
// may write it, the page engine's switches for this program.
#include "framework/app.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "install/browser_features.h"
#include "install/first_run.h"
#include "install_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <objbase.h>

using namespace install_test;
using namespace testing_support;

namespace {

const std::wstring kNext = ORV_LAUNCHER_NEXT_EXE;         // FileVersion 1.0.2.0
const std::wstring kOlder = ORV_VERSION_FIXTURE_1_0_0_9;  // 1.0.0.9
// This test program carries the launcher's own version, 1.0.1.0.

class Chores : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitialize(nullptr);
        app.m_appName = L"OrvaliaLauncher";
        app.SetRegistryKey(L"Orvalia");
        running = fw::ModulePath();
        places = PlacesFor(FileNameOf(running));
        temporary = places.copy + L".orvnew";
        ASSERT_TRUE(MakeFolders(places.data));
    }
    void TearDown() override { ::CoUninitialize(); }

    ExpectedEntry Expected(const std::wstring& version) const {
        std::vector<std::wstring> files = FilesIn(places.res);
        files.push_back(places.copy);
        const DWORD size = SizeKb(files);
        return {places.copy, places.data, version, size, size};
    }

    fw::WinApp app;
    std::wstring running, temporary;
    Places places;
};

TEST_F(Chores, ProgramCopyIsReplacedWholeByANewerBuildAndNoTemporaryFileStays) {
    const struct {
        const char* name;
        std::wstring existing;  // the copy before the start; empty: none
        bool replaced;
    } cases[] = {
        {"no copy yet", L"", true},
        {"older copy", kOlder, true},
        {"newer copy", kNext, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(places.copy.c_str());
        const std::string before = c.existing.empty() ? std::string() : ReadFileBytes(c.existing);
        if (!c.existing.empty())
            ASSERT_TRUE(WriteFileBytes(places.copy, before));
        // What a start killed in the middle of a replacement left behind.
        ASSERT_TRUE(WriteFileBytes(temporary, "MZ cut"));

        FirstRunSetup();

        // Whole files compared as a whole: a byte dump of a program helps nobody.
        EXPECT_TRUE(ReadFileBytes(places.copy) == (c.replaced ? ReadFileBytes(running) : before));
        EXPECT_FALSE(FileExists(temporary)) << "the temporary file stays";
    }
}

TEST_F(Chores, FailedReplacementLeavesTheOldCopyByteForByte) {
    const std::string older = ReadFileBytes(kOlder);
    ASSERT_FALSE(older.empty());
    const struct {
        const char* name;
        bool folderInTheWay;  // of the temporary file: the copying step fails
        bool copyInUse;       // held as a running program holds it: the move fails
    } cases[] = {
        {"a folder in the way of the temporary file", true, false},
        {"the copy in use", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(places.copy, older));
        if (c.folderInTheWay)
            ASSERT_TRUE(::CreateDirectoryW(temporary.c_str(), nullptr));
        fw::UniqueFile held;
        if (c.copyInUse)
            held.reset(::CreateFileW(places.copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                     nullptr));

        FirstRunSetup();

        EXPECT_TRUE(ReadFileBytes(places.copy) == older) << "the old copy changed";
        EXPECT_FALSE(FileExists(temporary)) << "a temporary file stays";
        held.reset();
        ::RemoveDirectoryW(temporary.c_str());
        // With the obstacle gone, the next start replaces the copy.
        FirstRunSetup();
        EXPECT_TRUE(ReadFileBytes(places.copy) == ReadFileBytes(running)) << "not replaced";
    }
}

TEST_F(Chores, AsAdministratorTheEntryIsUnderHklmAndFollowsTheCopy) {
    FirstRunSetup();
    ExpectEntry(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY, Expected(L"1.0.1.0"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserEntry));

    // A newer build took the copy's place (an update): the copy is kept and
    // the list shows its version and size.
    ASSERT_TRUE(WriteFileBytes(places.copy, ReadFileBytes(kNext)));
    FirstRunSetup();
    ExpectEntry(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY, Expected(L"1.0.2.0"));

    // An older one is replaced by this start's program.
    ASSERT_TRUE(WriteFileBytes(places.copy, ReadFileBytes(kOlder)));
    FirstRunSetup();
    ExpectEntry(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY, Expected(L"1.0.1.0"));
}

TEST_F(Chores, WithoutWriteAccessToHklmTheEntryIsUnderHkcu) {
    MachineUninstallKeyLock lock;
    ASSERT_TRUE(lock.Locked());
    FirstRunSetup();
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY));
    ExpectEntry(HKEY_CURRENT_USER, kUserEntry, 0, Expected(L"1.0.1.0"));

    // Later started with the rights: one entry, the machine's.
    lock.Unlock();
    FirstRunSetup();
    ExpectEntry(HKEY_LOCAL_MACHINE, kMachineEntry, KEY_WOW64_64KEY, Expected(L"1.0.1.0"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserEntry));
}

TEST_F(Chores, BrowserSwitchesAreSetForTheRunningProgramAndRemovedWithoutOthers) {
    const std::wstring self = FileNameOf(running);
    ASSERT_TRUE(WriteBrowserFeatures(self));
    const BrowserSwitches set = ReadBrowserSwitches(self);
    EXPECT_EQ(set.emulation, std::optional<DWORD>(11001));
    EXPECT_EQ(set.sounds, std::optional<DWORD>(1));
    EXPECT_EQ(set.gpu, std::optional<DWORD>(1));

    // Another program's value in one of the keys stays, with its key.
    fw::UniqueHKey emulation;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kSwitchKeys[0], 0, KEY_SET_VALUE, emulation.put()), ERROR_SUCCESS);
    const DWORD other = 10000;
    ASSERT_EQ(::RegSetValueExW(emulation.get(), L"other.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&other),
                               sizeof(other)),
              ERROR_SUCCESS);
    emulation.reset();

    RemoveBrowserFeatures(self);
    const BrowserSwitches removed = ReadBrowserSwitches(self);
    EXPECT_FALSE(removed.emulation || removed.sounds || removed.gpu);
    EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSwitchKeys[0], L"other.exe"), std::optional<DWORD>(10000));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSwitchKeys[1]));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSwitchKeys[2]));
}

}  // namespace
