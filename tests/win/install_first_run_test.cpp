/*
 * Runs the first-start routine FirstRunSetup and its unpacking helpers inside the test process,
 * which stands in as the launcher being installed, then reads back what they leave on disk, in
 * shortcuts and in the registry. SetUp derives every expected place from the shell's per-user
 * folders and the running module: the data folder, its res subfolder, the program copy, the
 * start-menu group and the desktop link. Most tests call the routine twice with a change in
 * between, to see which results are rewritten every time, which are kept and which are made again
 * only when missing. COM is initialised per test because the shortcuts are created and read
 * through COM.
 */
#include "app/command_line.h"
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/app.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "install/first_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;
using namespace testing_support;

namespace {

// The settings the unpacking lays down; after the first call the file must be exactly this plus
// one appended start=1001 line, CRLF line ends included.
const std::string kShippedSettings =
    "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=0\r\n"
    "screenshots=Ctrl+Shift+A\r\nscreentoggle=F10\r\nfullscreen=F11\r\n";

// Asks for the folder's current location, so the expected paths follow the profile of whoever runs
// the tests.
std::wstring Special(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Read through the 64-bit registry view; the same four values are also expected in the app's
// per-user profile section.
const wchar_t kEntryKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zaroOrvalia";

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitialize(nullptr);
        // The app name and registry key decide where WriteProfileString stores the profile copy:
        // Software\<key>\<app name>\<section> under HKCU, which is the path the tests read back.
        app.m_appName = L"OrvaliaLauncher";
        app.SetRegistryKey(L"Orvalia");
        data = Special(CSIDL_APPDATA) + L"\\zaro\\orv";
        res = data + L"\\res";
        running = fw::ModulePath();
        // The copy keeps the running module's file name, the part after the last backslash, so
        // comparing the two files shows the routine copied itself.
        copy = data + L"\\" + running.substr(running.find_last_of(L'\\') + 1);
        group = Special(CSIDL_PROGRAMS) + L"\\zaro\\Orvalia";
        desktopLink = Special(CSIDL_DESKTOPDIRECTORY) + L"\\zaro\u300aOrvalia\u300b.lnk";
    }
    void TearDown() override { ::CoUninitialize(); }

    // Falls back to the text <missing> when the key is absent, so a start value that was never
    // written can be told apart from an empty one.
    std::string Setting(const wchar_t* key) {
        wchar_t value[MAX_PATH];
        ReadSetting(L"Setting", key, L"<missing>", value);
        return Narrow(value);
    }

    fw::WinApp app;
    std::wstring data, res, running, copy, group, desktopLink;
};

TEST_F(FirstRun, FirstCallLeavesEverythingInPlace) {
    FirstRunSetup();

    EXPECT_EQ(ReadFileBytes(res + L"\\systemset.ini"), kShippedSettings + "start=1001\r\n");
    EXPECT_EQ(ReadFileBytes(res + L"\\uninstall.ico"),
              ReadFileBytes(std::wstring(ORV_SOURCE_DIR_W) + L"\\res\\defaults\\uninstall.ico"));
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(running));

    // Every link must target the copy, not the running module; only the uninstall link passes -u
    // and names the unpacked icon, at index 0.
    const struct {
        std::wstring link;
        std::wstring arguments;
        std::wstring icon;
    } links[] = {
        {desktopLink, L"1", L""},
        {group + L"\\Orvalia.lnk", L"1", L""},
        {group + L"\\\u5378\u8f7d-zaroOrvalia.lnk", L"-u", data + L"\\res\\uninstall.ico"},
    };
    for (const auto& l : links) {
        const LinkInfo info = ReadLink(l.link);
        ASSERT_TRUE(info.read) << Narrow(l.link);
        EXPECT_EQ(info.target, copy);
        EXPECT_EQ(info.arguments, l.arguments);
        EXPECT_EQ(info.icon, l.icon);
        if (!l.icon.empty())
            EXPECT_EQ(info.iconIndex, 0);
        EXPECT_EQ(info.show, SW_SHOWNORMAL);
    }

    // The expected command comes from the same helper the routine uses, so the checks cover where
    // it is stored and its suffix, not its format.
    const std::wstring command = UninstallCommand(copy);
    const struct {
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {L"Path", copy}, {L"DisplayName", L"Orvalia"}, {L"Publisher", L"zaro"}, {L"UninstallString", command},
    };
    for (const auto& v : values) {
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kEntryKey, v.name, KEY_WOW64_64KEY), v.value) << Narrow(v.name);
        EXPECT_EQ(RegString(HKEY_CURRENT_USER, L"Software\\Orvalia\\OrvaliaLauncher\\zaroOrvalia", v.name),
                  v.value);
    }
    // The command still ends in the uninstall switch the role selection looks for.
    EXPECT_EQ(command.substr(command.size() - 2), L"-u");
}

// Each change below stands for something a later start must respect or repair: an edited settings
// file, a renamed entry, a deleted icon, a deleted link and a broken group link.
TEST_F(FirstRun, SecondCallKeepsWhatItMustKeep) {
    FirstRunSetup();
    // The user and the system change things; the second start keeps them.
    ASSERT_TRUE(WriteFileBytes(res + L"\\systemset.ini", "[Setting]\r\nstart=1001\r\nsoundoff=1\r\n"));
    fw::UniqueHKey entry;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, entry.put()),
              ERROR_SUCCESS);
    // The size below counts the terminating null in UTF-16: (7 + 1) * 2 = 16 bytes for this
    // string.
    const std::wstring changed = L"changed";
    ::RegSetValueExW(entry.get(), L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(changed.c_str()),
                     static_cast<DWORD>((changed.size() + 1) * 2));
    ASSERT_TRUE(::DeleteFileW((res + L"\\uninstall.ico").c_str()));
    ASSERT_TRUE(::DeleteFileW(desktopLink.c_str()));
    ASSERT_TRUE(WriteFileBytes(group + L"\\Orvalia.lnk", "junk"));

    FirstRunSetup();
    EXPECT_EQ(ReadFileBytes(res + L"\\systemset.ini"), "[Setting]\r\nstart=1001\r\nsoundoff=1\r\n");
    EXPECT_FALSE(FileExists(res + L"\\uninstall.ico"));  // no unpacking while start is 1001
    // An entry that already exists is left alone, so the changed name survives the second call.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"DisplayName", KEY_WOW64_64KEY), L"changed");
    EXPECT_TRUE(ReadLink(desktopLink).read);               // made again when missing
    EXPECT_EQ(ReadLink(group + L"\\Orvalia.lnk").target, copy);  // rewritten every time
}

// A link is looked for only by its own file name, so one the user renamed is not found and a
// second link is made beside it.
TEST_F(FirstRun, RenamedDesktopLinkGetsANewOneBeside) {
    FirstRunSetup();
    const std::wstring renamed = Special(CSIDL_DESKTOPDIRECTORY) + L"\\play.lnk";
    ASSERT_TRUE(::MoveFileW(desktopLink.c_str(), renamed.c_str()));
    FirstRunSetup();
    EXPECT_TRUE(FileExists(renamed));
    EXPECT_TRUE(FileExists(desktopLink));
}

TEST_F(FirstRun, ProgramCopyFollowsTheVersionOrder) {
    // The running test program carries version 1.0.1.0.
    const struct {
        const wchar_t* existing;  // placed as the copy before the call; null: none
        bool replaced;
    } cases[] = {
        {nullptr, true},
        {ORV_VERSION_FIXTURE_1_0_0_9, true},    // older
        {ORV_VERSION_FIXTURE_1_0_2_0, false},   // newer
        {ORV_VERSION_FIXTURE_1_0_10_0, false},  // newer, field by field
        {ORV_LAUNCHER_EXE, false},              // equal
        {L"", true},                            // a file without version resource
    };
    // The folder must exist so a copy can be planted before the routine has ever run.
    ASSERT_TRUE(MakeFolders(data));
    for (const auto& c : cases) {
        ::DeleteFileW(copy.c_str());
        std::string before;
        if (c.existing) {
            // An empty fixture path stands for a file with no version resource, written here as
            // plain text.
            before = *c.existing ? ReadFileBytes(c.existing) : std::string("no version here");
            ASSERT_FALSE(before.empty());
            ASSERT_TRUE(WriteFileBytes(copy, before));
        }
        FirstRunSetup();
        const std::string after = ReadFileBytes(copy);
        if (c.replaced)
            EXPECT_EQ(after, ReadFileBytes(running)) << (c.existing ? Narrow(c.existing) : "none");
        else
            EXPECT_EQ(after, before) << Narrow(c.existing);
    }
}

TEST_F(FirstRun, ProfileCopyRewrittenOnlyWhenThePathChanged) {
    FirstRunSetup();
    const std::wstring section = L"Software\\Orvalia\\OrvaliaLauncher\\zaroOrvalia";
    // Publisher is edited while Path still matches the copy, so the next call leaves the section
    // alone.
    app.WriteProfileString(L"zaroOrvalia", L"Publisher", L"edited");
    FirstRunSetup();
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, section, L"Publisher"), L"edited");
    // Once Path points elsewhere, the whole section is rewritten, and that also puts the edited
    // Publisher back.
    app.WriteProfileString(L"zaroOrvalia", L"Path", L"C:\\elsewhere.exe");
    FirstRunSetup();
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, section, L"Path"), copy);
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, section, L"Publisher"), L"zaro");
}

TEST_F(FirstRun, UnpackingAgainKeepsUserSettingsAndDropsDataZip) {
    FirstRunSetup();
    // A start value other than 1001 makes the next call unpack again, while soundoff stands for
    // the player's own setting that must survive.
    WriteSetting(L"Setting", L"start", L"7");
    WriteSetting(L"Setting", L"soundoff", L"1");
    ASSERT_TRUE(WriteFileBytes(res + L"\\uninstall.ico", "stale"));
    ASSERT_TRUE(WriteFileBytes(res + L"\\data.zip", "PK"));
    FirstRunSetup();
    EXPECT_EQ(Setting(L"soundoff"), "1");
    EXPECT_EQ(Setting(L"start"), "1001");
    // The size tells the shipped icon from the five-byte stale file written above.
    EXPECT_EQ(ReadFileBytes(res + L"\\uninstall.ico").size(), 1150u);
    EXPECT_FALSE(FileExists(res + L"\\data.zip"));
}

// Marked unpacked only once the files are really there: an archive that
// cannot be read leaves the unpacking to the next start.
TEST_F(FirstRun, UnreadableArchiveLeavesTheUnpackingForTheNextStart) {
    // Only res is made; the settings file does not exist yet, so <missing> below means no marker
    // was written.
    ASSERT_TRUE(MakeFolders(res));
    const std::string garbage = "PK\x05\x06 this is not an archive";
    ExtractDefaultsFrom(data, garbage.data(), garbage.size());
    EXPECT_EQ(Setting(L"start"), "<missing>");
    EXPECT_FALSE(FileExists(res + L"\\uninstall.ico"));
    // A null buffer of length zero also unpacks nothing and marks nothing.
    ExtractDefaultsFrom(data, nullptr, 0);
    EXPECT_EQ(Setting(L"start"), "<missing>");
    // The plain call succeeds, and only after its files are in place does the marker appear.
    ExtractDefaults(data);
    EXPECT_EQ(Setting(L"start"), "1001");
    EXPECT_EQ(ReadFileBytes(res + L"\\uninstall.ico").size(), 1150u);
}

// The profile writer lays the whole file out anew: the marker goes only into
// a settings file it merely adds to; any other file keeps every byte.
TEST_F(FirstRun, UnpackedMarkerNeverReformatsThePlayersSettings) {
    // An empty marked means the file must come out byte for byte as written: a comment, a blank
    // line or spaces around the equals sign would not survive a rewrite, so no marker goes in. The
    // binary case passes its length, 20, so its embedded zero bytes stay in the string.
    const struct {
        const char* name;
        std::string file;
        std::string marked;  // empty: the file must stay as it was
    } cases[] = {
        {"no Setting section", "[Info]\r\ncode=\r\n", "[Info]\r\ncode=\r\n[Setting]\r\nstart=1001\r\n"},
        {"another start value", "[Setting]\r\nstart=7\r\nfullscreen=F9\r\n",
         "[Setting]\r\nstart=1001\r\nfullscreen=F9\r\n"},
        {"empty file", "", "[Setting]\r\nstart=1001\r\n"},
        {"spaces and blank lines", "; mine\r\n\r\n[Setting]\r\nscreentoggle = F9\r\n", ""},
        {"binary", std::string("\x01\x00\xff[Setting]\r\x00\x0b\r\nq\x00\x80", 20), ""},
    };
    // Each case writes the settings file anew in the same res folder, and the icon is unpacked
    // again every time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MakeFolders(res));
        ASSERT_TRUE(WriteFileBytes(res + L"\\systemset.ini", c.file));
        ExtractDefaults(data);
        EXPECT_EQ(ReadFileBytes(res + L"\\systemset.ini"), c.marked.empty() ? c.file : c.marked);
        EXPECT_EQ(ReadFileBytes(res + L"\\uninstall.ico").size(), 1150u);
        // The writer goes through this temporary file beside the settings file; none may be left
        // behind.
        EXPECT_FALSE(FileExists(res + L"\\systemset.ini.orvtmp"));
    }
}

TEST(Shortcut, TooLongLinkPathIsRefusedNotCut) {
    ::CoInitialize(nullptr);
    const std::wstring folder = MakeScratchFolder(L"lnk");
    // 250 characters plus .lnk inside a scratch folder go past MAX_PATH (260), so the call must
    // fail rather than create a link under a cut name.
    EXPECT_FALSE(CreateShortcut(L"1", L"C:\\a.exe", folder, std::wstring(250, L'n') + L".lnk", false));
    EXPECT_TRUE(CreateShortcut(L"1", L"C:\\a.exe", folder, L"ok.lnk", true));
    ::CoUninitialize();
}

}  // namespace
