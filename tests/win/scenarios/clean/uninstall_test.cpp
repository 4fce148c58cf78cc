// The two-stage uninstall, run as the system and the shortcut run it: after
// the installation a launcher start makes, the shipped program's first stage
// is answered with real input and its second stage removes the installation.
#include "app/command_line.h"
#include "framework/app.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "install/first_run.h"
#include "support/launcher_driver.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <set>

using Microsoft::WRL::ComPtr;
using namespace testing_support;

namespace {

// The shipped program: it is copied over the installed copy before the first stage runs, and it is
// started directly as the second stage in UninstallSecondStage.
const std::wstring kLauncher = ORV_LAUNCHER_EXE;
// The uninstall entry is read from the 64-bit registry view. EntryPresent treats it as present
// only when its Path equals the copy.
const wchar_t kEntryKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia";
const wchar_t kProfileKey[] = L"Software\\Orvalia\\OrvaliaLauncher\\zaroOrvalia";
// Every first stage waits until no process of this name is left. After a real uninstall the file
// stays in AppData\cache; after a decline it must not exist at all.
const wchar_t kTemporaryName[] = L"q5vrtmpu.exe";

// Returns the folder's current location (SHGFP_TYPE_CURRENT) for a CSIDL, in a MAX_PATH buffer.
std::wstring Special(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}


// Names in Wine's recycle bin (the XDG trash of this test's prefix).
std::set<std::wstring> RecycledNames() {
    // The Unix path from XDG_DATA_HOME is reached through Wine's Z: drive. For example, "/p/share"
    // becomes "Z:\p\share\Trash\files". The set is empty when the variable is unset or the folder
    // cannot be listed.
    wchar_t unixPath[MAX_PATH] = {};
    std::set<std::wstring> names;
    if (!::GetEnvironmentVariableW(L"XDG_DATA_HOME", unixPath, MAX_PATH))
        return names;
    std::wstring folder = std::wstring(L"Z:") + unixPath + L"/Trash/files";
    for (auto& c : folder)
        if (c == L'/')
            c = L'\\';
    // FindFirstFileW already fills entry, so the do-while inserts it before asking for the next
    // one. The listing includes "." and "..".
    WIN32_FIND_DATAW entry;
    fw::UniqueFind find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find)
        return names;
    do {
        names.insert(entry.cFileName);
    } while (::FindNextFileW(find.get(), &entry));
    return names;
}

// ClickOk is the only answer that accepts. The other four are the ways of declining that
// EveryWayOfSayingNoChangesNothingAndStartsNothing walks through.
enum class Answer { ClickOk, ClickCancel, ClickClose, PressEscape, CloseMessage };

class Uninstall : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitialize(nullptr);
        // All other paths are derived here, so each test sees the same layout under the prefix's
        // AppData, Programs and Desktop folders.
        appData = Special(CSIDL_APPDATA);
        data = appData + L"\\zaro\\orv";
        res = data + L"\\res";
        const std::wstring running = fw::ModulePath();
        copy = data + L"\\" + running.substr(running.find_last_of(L'\\') + 1);
        app.m_appName = L"OrvaliaLauncher";
        // The registry key and app name together make the "Software\Orvalia\OrvaliaLauncher"
        // prefix of kProfileKey.
        app.SetRegistryKey(L"Orvalia");
        publisherGroup = Special(CSIDL_PROGRAMS) + L"\\zaro";
        group = publisherGroup + L"\\Orvalia";
        desktopLink = Special(CSIDL_DESKTOPDIRECTORY) + L"\\zaro\u300aOrvalia\u300b.lnk";
        programLink = group + L"\\Orvalia.lnk";
        uninstallLink = group + L"\\\u5378\u8f7d-zaroOrvalia.lnk";
        temporary = appData + L"\\cache\\" + kTemporaryName;
    }
    void TearDown() override { ::CoUninitialize(); }

    // The installation's items, all of which the uninstall removes.
    std::vector<std::wstring> InstalledFiles() const {
        // Six items, including the program copy and two files under res. The uninstall must remove
        // every one, and a decline must leave every one.
        return {desktopLink, programLink, uninstallLink, copy, res + L"\\systemset.ini", res + L"\\uninstall.ico"};
    }
    bool EntryPresent() const {
        return RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"Path", KEY_WOW64_64KEY) == copy;
    }

    // What a launcher start installs. The copy it makes is of the running
    // program, this test; the shipped program takes its place, so that the
    // uninstall runs as the entry and the shortcut start it.
    void InstallAsAStartDoes() {
        // FirstRunSetup runs in this process, so the copy it makes is this test's executable. The
        // shipped launcher is copied over it afterwards; CopyFileW's FALSE allows that overwrite.
        FirstRunSetup();
        ASSERT_TRUE(::CopyFileW(kLauncher.c_str(), copy.c_str(), FALSE));
        for (const auto& file : InstalledFiles())
            ASSERT_TRUE(FileExists(file)) << Narrow(file);
        // The entry must point at the copy before any uninstall is started through it.
        ASSERT_TRUE(EntryPresent());
    }

    // Starts the first stage with a command line, answers its question and
    // waits until both stages are over.
    void RunFirstStage(const std::wstring& commandLine, Answer answer, const wchar_t* screenshot = nullptr) {
        // commandLine is passed whole, so it must carry the program path itself, as the entry's
        // UninstallString and the shortcut line do.
        Process first = Process::Start(copy, commandLine);
        ASSERT_TRUE(first.Started()) << Narrow(commandLine);
        HWND box = WaitForTopLevelWindow(first.Id(), 20000);
        ASSERT_NE(box, nullptr) << "no question";
        PumpFor(500);  // painted and ready for input
        if (screenshot) {
            MakeFolders(ORV_TEST_OUTPUT_W);
            skin_support::SavePng(skin_support::CaptureScreen(skin_support::ScreenRectOf(box)),
                                  std::wstring(ORV_TEST_OUTPUT_W) + L"\\" + screenshot);
        }
        const RECT boxRect = skin_support::ScreenRectOf(box);
        switch (answer) {
        case Answer::ClickOk:
        case Answer::ClickCancel:
        case Answer::ClickClose: {
            // ClickOk maps to IDOK, ClickCancel to IDCANCEL, and ClickClose to control 1001.
            const int id = answer == Answer::ClickOk ? IDOK : answer == Answer::ClickCancel ? IDCANCEL : 1001;
            const POINT at = skin_support::CenterOf(::GetDlgItem(box, id));
            skin_support::ClickAt(at.x, at.y);
            break;
        }
        case Answer::PressEscape:
            skin_support::ClickAt(boxRect.left + 10, boxRect.top + 50);  // gives the box the keyboard
            PumpFor(200);
            skin_support::PressKey(VK_ESCAPE);
            break;
        case Answer::CloseMessage:
            ::PostMessageW(box, WM_CLOSE, 0, 0);
            break;
        }
        // Every answer, accept or decline, must end the first stage with exit code 0 within 20 s.
        DWORD exitCode = 1;
        ASSERT_TRUE(first.Wait(20000, &exitCode)) << "the first stage did not end";
        EXPECT_EQ(exitCode, 0u);
        // The first stage started the second before it ended.
        EXPECT_TRUE(PumpUntil([] { return driver::ProcessesOf(kTemporaryName).empty(); }, 30000));
    }

    // The publisher group folder must survive only when it still holds a file the installation did
    // not create.
    void ExpectUninstalled(bool foreignFileInPublisherGroup) {
        for (const auto& file : InstalledFiles())
            EXPECT_FALSE(FileExists(file)) << Narrow(file);
        EXPECT_FALSE(FolderExists(res));
        EXPECT_FALSE(FolderExists(group));
        EXPECT_EQ(FolderExists(publisherGroup), foreignFileInPublisherGroup);
        // The entry key must be gone entirely (RegString's "<no key>"), not merely left holding an
        // empty Path.
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"Path", KEY_WOW64_64KEY), L"<no key>");
        // What stays: the data folder, the temporary copy, the profile copy.
        EXPECT_TRUE(FolderExists(data));
        EXPECT_TRUE(FileExists(temporary));
        EXPECT_EQ(RegString(HKEY_CURRENT_USER, kProfileKey, L"Path"), copy);
    }

    fw::WinApp app;
    std::wstring appData, data, res, copy, publisherGroup, group, desktopLink, programLink, uninstallLink, temporary;
};

TEST_F(Uninstall, FromTheEntryRemovesTheInstallationToTheRecycleBinAndAStartInstallsAgain) {
    ASSERT_NO_FATAL_FAILURE(InstallAsAStartDoes());
    // The entry's UninstallString is used verbatim as the command line, as the system would run
    // it.
    const std::wstring command = RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"UninstallString", KEY_WOW64_64KEY);

    ASSERT_NO_FATAL_FAILURE(RunFirstStage(command, Answer::ClickOk, L"uninstall-question.png"));

    ExpectUninstalled(false);
    const std::set<std::wstring> recycled = RecycledNames();
    // The three shortcuts and the res folder must each be in the trash exactly once.
    for (const wchar_t* name : {L"zaro\u300aOrvalia\u300b.lnk", L"Orvalia.lnk", L"\u5378\u8f7d-zaroOrvalia.lnk", L"res"})
        EXPECT_EQ(recycled.count(name), 1u) << Narrow(name);
    const std::wstring program = copy.substr(copy.find_last_of(L'\\') + 1);
    EXPECT_EQ(recycled.count(program), 0u) << "the program is deleted, not recycled";

    // A second install over the cleaned prefix must recreate the desktop link to the copy and the
    // "-u" uninstall shortcut.
    ASSERT_NO_FATAL_FAILURE(InstallAsAStartDoes());
    EXPECT_EQ(ReadLink(desktopLink).target, copy);
    EXPECT_EQ(ReadLink(uninstallLink).arguments, L"-u");
}

TEST_F(Uninstall, FromTheShortcutKeepsAPublisherFolderThatHoldsAForeignFile) {
    ASSERT_NO_FATAL_FAILURE(InstallAsAStartDoes());
    // A file of unknown origin in the publisher group is what keeps that folder (see
    // ExpectUninstalled(true)).
    ASSERT_TRUE(WriteFileBytes(publisherGroup + L"\\readme.txt", "someone else's"));
    const LinkInfo link = ReadLink(uninstallLink);
    ASSERT_EQ(link.target, copy);

    // Quoted target, then the arguments: the line the shell builds from the shortcut.
    ASSERT_NO_FATAL_FAILURE(RunFirstStage(L"\"" + link.target + L"\" " + link.arguments, Answer::ClickOk));

    ExpectUninstalled(true);
    EXPECT_EQ(ReadFileBytes(publisherGroup + L"\\readme.txt"), "someone else's");
}

TEST_F(Uninstall, EveryWayOfSayingNoChangesNothingAndStartsNothing) {
    ASSERT_NO_FATAL_FAILURE(InstallAsAStartDoes());
    const struct {
        const char* name;
        Answer answer;
    } ways[] = {
        {"Cancel", Answer::ClickCancel},
        {"close button", Answer::ClickClose},
        {"Escape", Answer::PressEscape},
        {"window closed", Answer::CloseMessage},
    };
    const std::wstring command = UninstallCommand(copy);
    // The ways share one installation. Because a decline changes nothing, each later way starts
    // from the same state.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(RunFirstStage(command, way.answer));
        for (const auto& file : InstalledFiles())
            EXPECT_TRUE(FileExists(file)) << Narrow(file);
        EXPECT_TRUE(EntryPresent());
        EXPECT_FALSE(FileExists(temporary)) << "a second stage was prepared";
        EXPECT_TRUE(RecycledNames().size() <= 2u);  // "." and ".." at most
    }
}

// The second stage started by hand, against files laid out for it.
class UninstallSecondStage : public Uninstall {
protected:
    // The links are plain files holding "link", not real shortcuts. The second stage is expected
    // to delete them anyway.
    void SetUp() override {
        Uninstall::SetUp();
        for (const auto& folder : {data, group, Special(CSIDL_DESKTOPDIRECTORY)})
            ASSERT_TRUE(MakeFolders(folder));
        for (const auto& link : {desktopLink, programLink, uninstallLink})
            ASSERT_TRUE(WriteFileBytes(link, "link"));
    }

    // The current folder is switched only around Process::Start, so relative paths resolve against
    // currentFolder. It is restored before the Started check, so a failed start cannot leave the
    // test in that folder.
    void RunSecondStage(const std::wstring& path, const std::wstring& currentFolder) {
        wchar_t previous[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        ASSERT_TRUE(::SetCurrentDirectoryW(currentFolder.c_str()));
        Process second = Process::Start(kLauncher, SecondStageCommandLine(path));
        ::SetCurrentDirectoryW(previous);
        ASSERT_TRUE(second.Started());
        EXPECT_TRUE(second.Wait(30000)) << "the second stage did not end";
    }
};

TEST_F(UninstallSecondStage, OnlyAnAbsoluteFolderHasItsResDeleted) {
    const std::wstring scratch = MakeScratchFolder(L"current");
    // Assumes a drive-letter path: "C:\...\current" gives "C:\", and the root case's res is then
    // "C:\res".
    const std::wstring root = scratch.substr(0, 3);  // the current drive's root
    const struct {
        const char* name;
        std::wstring path;     // after "-u "
        std::wstring resHere;  // a res folder the path leads to
        bool deleted;
    } cases[] = {
        {"file already gone", data + L"\\gone.exe", data + L"\\res", true},
        {"no backslash", L"OrvaliaLauncher.exe", scratch + L"\\res", false},
        {"folder of the drive's root", L"\\OrvaliaLauncher.exe", root + L"res", false},
        {"relative to the current folder", L"orv\\OrvaliaLauncher.exe", scratch + L"\\orv\\res", false},
    };
    // Only the absolute path, whose file is already gone, has its res deleted. The other three
    // leave the res they resolve to in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run removes the group and links, so every case lays them out again.
        ASSERT_TRUE(MakeFolders(group));
        ASSERT_TRUE(MakeFolders(c.resHere));
        ASSERT_TRUE(WriteFileBytes(c.resHere + L"\\systemset.ini", "[Setting]\r\n"));
        for (const auto& link : {desktopLink, programLink, uninstallLink})
            ASSERT_TRUE(WriteFileBytes(link, "link"));

        ASSERT_NO_FATAL_FAILURE(RunSecondStage(c.path, scratch));

        EXPECT_EQ(FolderExists(c.resHere), !c.deleted);
        for (const auto& link : {desktopLink, programLink, uninstallLink})
            EXPECT_FALSE(FileExists(link)) << Narrow(link);
    }
}

TEST_F(UninstallSecondStage, WaitsForTheFirstStageToLetGoOfItsExecutable) {
    const std::wstring first = data + L"\\OrvaliaLauncher.exe";
    ASSERT_TRUE(WriteFileBytes(first, "first stage"));
    ASSERT_TRUE(MakeFolders(res));
    // Held as a running first stage holds its executable: no deleting.
    fw::UniqueFile held(::CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_FALSE(::DeleteFileW(first.c_str()));

    Process second = Process::Start(kLauncher, SecondStageCommandLine(first));
    ASSERT_TRUE(second.Started());
    // After 1.5 s the second stage must still be running, waiting, rather than having ended.
    EXPECT_FALSE(second.Wait(1500)) << "gave up on the executable at once";
    // Closing the handle lets the file go. The second stage then has 20 s to delete it and res.
    held.reset();
    EXPECT_TRUE(second.Wait(20000));
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(FolderExists(res));
}

}  // namespace
