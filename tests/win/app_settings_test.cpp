/*
 * Tests the settings layer against the real per-user AppData folder. GetDataFolder builds the data
 * folder under AppData, SettingsFilePath names systemset.ini inside its res subfolder, and
 * ReadSetting and WriteSetting go through that file. Each test depends on whether res exists:
 * writing never creates it, and reads fall back to the caller's default. The last test shows the
 * data folder is worked out once per process, so later AppData moves are not seen.
 */
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <shlobj.h>

using namespace testing_support;

namespace {

// Asks the shell for the AppData folder as it is now (SHGFP_TYPE_CURRENT), so a relocation made in
// the registry shows up here, which the last test relies on.
std::wstring AppData() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Reads into a MAX_PATH buffer; a longer stored value comes back cut to fit, as the long-value
// test shows.
std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue) {
    wchar_t buffer[MAX_PATH];
    ReadSetting(section, key, defaultValue, buffer);
    return buffer;
}

TEST(Settings, DataFolderIsUnderAppData) {
    EXPECT_EQ(GetDataFolder(), AppData() + L"\\zaro\\orv\\");
    // The expected text is compared character for character, so the "//" separator must match
    // exactly as SettingsFilePath produces it.
    EXPECT_EQ(SettingsFilePath(), AppData() + L"\\zaro\\orv\\res//systemset.ini");
}

TEST(Settings, DefaultsWithoutFile) {
    // Precondition for the defaults: no settings file, so every read returns the default passed
    // in.
    EXPECT_FALSE(FileExists(GetDataFolder() + L"res\\systemset.ini"));
    EXPECT_EQ(Read(L"Setting", L"start", L"-1"), L"-1");
    EXPECT_EQ(Read(L"Setting", L"screentoggle", L"0"), L"0");
    EXPECT_EQ(Read(L"Setting", L"fullscreen", L"0"), L"0");
}

TEST(Settings, WriteCreatesFileInExistingResFolder) {
    ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
    WriteSetting(L"Setting", L"start", L"1001");
    const std::string bytes = ReadFileBytes(GetDataFolder() + L"res\\systemset.ini");
    EXPECT_NE(bytes.find("[Setting]"), std::string::npos);
    EXPECT_NE(bytes.find("start=1001"), std::string::npos);
    EXPECT_EQ(Read(L"Setting", L"start", L"-1"), L"1001");
}

// With no res folder the write is dropped rather than creating the folder, and the read then still
// yields the default.
TEST(Settings, WriteIntoMissingResFolderLeavesNothing) {
    WriteSetting(L"Setting", L"start", L"1001");
    EXPECT_FALSE(FolderExists(GetDataFolder() + L"res"));
    EXPECT_EQ(Read(L"Setting", L"start", L"-1"), L"-1");
}

TEST(Settings, ReadsShippedFileAndCutsLongValues) {
    ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
    const std::string longValue(400, 'x');
    ASSERT_TRUE(WriteFileBytes(GetDataFolder() + L"res\\systemset.ini",
                               "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\n"
                               "autostart=0\r\nautologin=0\r\nscreenshots=Ctrl+Shift+A\r\n"
                               "screentoggle=F10\r\nfullscreen=F11\r\nlong=" + longValue + "\r\n"));
    // Keys are found regardless of their order or the other sections present; values keep text
    // such as "F10" unchanged.
    EXPECT_EQ(Read(L"Setting", L"screentoggle", L"0"), L"F10");
    EXPECT_EQ(Read(L"Setting", L"fullscreen", L"0"), L"F11");
    // An empty stored value ("code=") returns an empty string, not the default "?".
    EXPECT_EQ(Read(L"Info", L"code", L"?"), L"");
    // 400 characters are stored but 259 come back: the MAX_PATH buffer of 260 less one for the
    // terminator.
    EXPECT_EQ(Read(L"Setting", L"long", L""), std::wstring(259, L'x'));
}

TEST(Settings, DataFolderIsKeptForTheProcess) {
    const std::wstring first = GetDataFolder();
    // Move the user's AppData elsewhere; the process keeps its first answer.
    fw::UniqueHKey key;
    // Points the user's AppData shell folder at a scratch folder through the registry value the
    // shell reads.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER,
                              L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                              0, KEY_SET_VALUE, key.put()),
              ERROR_SUCCESS);
    const std::wstring moved = MakeScratchFolder(L"appdata");
    ASSERT_EQ(::RegSetValueExW(key.get(), L"AppData", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(moved.c_str()),
                               static_cast<DWORD>((moved.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ASSERT_EQ(AppData(), moved);  // the system really answers differently now
    // GetDataFolder still returns its first answer, showing it is computed once and kept.
    EXPECT_EQ(GetDataFolder(), first);
}

}  // namespace
