// The shipped program with AppData on a small file system of its own (a
// tmpfs that tests/win/small-disk.sh mounts, reached through drive Z:): a
// first start on a full disk still plays and the next one with room
// finishes the installation; a download that fills the disk leaves the
// program copy whole and the launcher running.
#include "app/settings.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The tests move the current user's AppData onto the small disk and run the shipped launcher while
// that disk is full. SetUp rewrites both Explorer AppData values before anything asks for the
// folder, checks that the move took effect, and then derives every fixture path from the new
// folder. The first test fills the disk, plays a session, checks that no marker and no cut
// settings file were left, then frees the room and waits for a complete installation. The second
// test installs first, then has the simulator serve a download larger than the free space, and
// checks the log, the cleanup and the untouched program copy.
const std::wstring kProgram = ORV_LAUNCHER_EXE;
constexpr DWORD kLong = 30000;

const std::string kShippedSettings =
    "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\nsoundoff=0\r\nautostart=0\r\nautologin=0\r\n"
    "screenshots=Ctrl+Shift+A\r\nscreentoggle=F10\r\nfullscreen=F11\r\n";

// GetEnvironmentVariableW returns the needed size when the buffer is too small, so a value of 1024
// characters or more reads as empty, the same as an unset variable.
std::wstring Env(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? value : L"";
}

// A Linux path as this prefix's drive Z: shows it.
std::wstring OnDriveZ(const std::wstring& unixPath) {
    // For example, "/mnt/small" becomes "Z:\mnt\small".
    std::wstring path = L"Z:" + unixPath;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// The trailing backslash is added because the call takes a directory. The first out value counts
// the bytes this user may still write.
ULONGLONG FreeBytes(const std::wstring& folder) {
    ULARGE_INTEGER free{};
    ::GetDiskFreeSpaceExW((folder + L"\\").c_str(), &free, nullptr, nullptr);
    return free.QuadPart;
}

// Writes zeros until the disk refuses more; the bytes written.
ULONGLONG FillDisk(const std::wstring& path) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
    // A file that cannot be created yields 0, which the first test's ASSERT_GT treats as a
    // failure.
    if (!file)
        return 0;
    ULONGLONG written = 0;
    const std::string block(64 * 1024, '\0');
    // After the first refused write, the chunk halves from 64 KiB down to 512 bytes (eight sizes),
    // so room smaller than a big block is still used up.
    for (DWORD chunk = static_cast<DWORD>(block.size()); chunk >= 512; chunk /= 2) {
        DWORD done = 0;
        while (::WriteFile(file.get(), block.data(), chunk, &done, nullptr) && done == chunk)
            written += done;
        // This adds what the failing call still wrote before it stopped short.
        written += done;
    }
    return written;
}

class DiskFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ORV_REQUIRE_SIM();
        const std::wstring disk = Env(L"ORV_SMALL_DISK");
        if (disk.empty())
            GTEST_SKIP() << "no small file system: " << Narrow(Env(L"ORV_SMALL_DISK_ERROR"))
                         << " (run under tests/win/small-disk.sh as root)";
        // Every path the fixture derives starts from this drive-Z: form of the mount.
        m_disk = OnDriveZ(disk);
        m_scratch = Env(L"ORV_DISK_SCRATCH");
        // AppData of this user moves onto the small disk, for this test and
        // the launchers it starts (before anything here asks for the folder).
        const std::wstring appData = m_disk + L"\\AppData";
        ASSERT_TRUE(MakeFolders(appData));
        // Both keys are set: "User Shell Folders" holds an expandable string and "Shell Folders" a
        // plain one.
        const struct {
            const wchar_t* key;
            DWORD type;
        } folders[] = {{L"User Shell Folders", REG_EXPAND_SZ}, {L"Shell Folders", REG_SZ}};
        for (const auto& f : folders) {
            const std::wstring path = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\") + f.key;
            fw::UniqueHKey key;
            ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                        key.put(), nullptr),
                      ERROR_SUCCESS);
            // The byte count includes the terminating null, so appData.size() + 1 wide characters
            // are written.
            ASSERT_EQ(::RegSetValueExW(key.get(), L"AppData", 0, f.type, reinterpret_cast<const BYTE*>(appData.c_str()),
                                       static_cast<DWORD>((appData.size() + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        }
        // If the move failed, the tests would write to the real AppData and not the small disk, so
        // they stop here.
        ASSERT_EQ(GetAppDataFolder(), appData) << "AppData did not move";
        m_data = GetDataFolder();
        // The data folder is joined to the file name with no separator added.
        m_copy = m_data + L"OrvaliaLauncher.exe";
    }

    std::string Setting(const wchar_t* key) {
        wchar_t value[MAX_PATH];
        ReadSetting(L"Setting", key, L"<missing>", value);
        return Narrow(value);
    }

    // Installation counts as complete only when three checks pass: the copy matches the shipped
    // program byte for byte, the settings equal the shipped text plus the marker line, and the
    // icon is exactly 1150 bytes.
    bool InstallationComplete() {
        return ReadFileBytes(m_copy) == ReadFileBytes(kProgram) &&
               ReadFileBytes(m_data + L"res\\systemset.ini") == kShippedSettings + "start=1001\r\n" &&
               ReadFileBytes(m_data + L"res\\uninstall.ico").size() == 1150;
    }

    std::wstring m_disk, m_scratch, m_data, m_copy;
};

TEST_F(DiskFaults, FirstStartOnAFullDiskPlaysAndTheNextStartWithRoomInstalls) {
    const std::wstring filler = m_disk + L"\\filler.bin";
    ASSERT_GT(FillDisk(filler), 0u);
    // The bytes left after filling are printed for the log; the test does not check them.
    std::printf("free after filling: %llu bytes\n", FreeBytes(m_disk));

    {
        Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
        ASSERT_TRUE(launcher.Started());
        const driver::PlayedRoad road = driver::LogInAndPlay(launcher.Id(), L"fulldisk", kLong);
        ASSERT_TRUE(road.failure.empty()) << road.failure << " on a full disk";
        EXPECT_TRUE(driver::CloseFrame(launcher.Id(), launcher.Handle(), road.frame, kLong));
    }
    // Every process with the launcher's name has to be gone before the files are inspected, so
    // that nothing is still writing.
    ASSERT_TRUE(PumpUntil([] { return driver::ProcessesOf(L"OrvaliaLauncher.exe").empty(); }, 10000));
    std::printf("after the full-disk start: program copy %s (%zu bytes), uninstall.ico %s\n",
                FileExists(m_copy) ? "present" : "missing", ReadFileBytes(m_copy).size(),
                FileExists(m_data + L"res\\uninstall.ico") ? "present" : "missing");
    // Nothing cut passes for whole: no marker, no half settings file.
    EXPECT_NE(Setting(L"start"), "1001") << "marked unpacked though nothing could be written";
    const std::wstring settings = m_data + L"res\\systemset.ini";
    // A settings file may be missing entirely. If one exists, it must be the full shipped text and
    // not a prefix.
    if (FileExists(settings))
        EXPECT_EQ(ReadFileBytes(settings), kShippedSettings) << "a cut settings file was left";

    // Deleting the filler gives the room back for the second start.
    ASSERT_TRUE(::DeleteFileW(filler.c_str()));
    Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
    ASSERT_TRUE(launcher.Started());
    const HWND login = driver::WaitForLoginWindow(launcher.Id(), kLong);
    ASSERT_NE(login, nullptr);
    EXPECT_NE(driver::WaitForLoginPage(login, kLong), nullptr) << "no login page on screen";
    // Installation may finish after the login page appears, so the test polls until it is
    // complete.
    EXPECT_TRUE(PumpUntil([&] { return InstallationComplete(); }, kLong))
        << "copy whole " << (ReadFileBytes(m_copy) == ReadFileBytes(kProgram)) << ", settings "
        << ReadFileBytes(settings).size() << " bytes, start=" << Setting(L"start");
    EXPECT_TRUE(driver::QuitThroughShownPrompt(launcher.Id(), login));
}

TEST_F(DiskFaults, DownloadThatFillsTheDiskLeavesTheProgramWholeAndIsLogged) {
    {
        Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
        ASSERT_TRUE(launcher.Started());
        const HWND login = driver::WaitForLoginWindow(launcher.Id(), kLong);
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return InstallationComplete(); }, kLong)) << "the first start did not install";
        ASSERT_NE(driver::WaitForLoginPage(login, kLong), nullptr) << "no login page on screen";
        ASSERT_TRUE(driver::QuitThroughShownPrompt(launcher.Id(), login));
    }
    // This snapshot of the installed copy is what the end of the test compares against.
    const std::string program = ReadFileBytes(m_copy);

    // A "newer build" larger than the room left.
    const ULONGLONG free = FreeBytes(m_disk);
    ASSERT_FALSE(m_scratch.empty());
    const std::wstring big = OnDriveZ(m_scratch) + L"\\big.exe";
    // The served file is 2 MiB larger than the free room, so the download must run out of space
    // partway.
    ASSERT_TRUE(WriteFileBytes(big, std::string(static_cast<size_t>(free + 2 * 1024 * 1024), 'M')));
    std::printf("free before the download: %llu bytes\n", free);
    std::string unixBig = Narrow(m_scratch) + "/big.exe";
    // The simulator's version answer points at the download, and the download's name is mapped to
    // the big file's Linux path.
    ASSERT_TRUE(sim::MergeConfig(R"({"version": {"body": "{base}/download/q5orv.exe"}, "downloads": {"q5orv.exe": {"file": )" +
                                 sim::Json(unixBig) + "}}}"));
    ASSERT_TRUE(sim::ClearTargets());
    // The old log is removed so that only lines from this run can match.
    updatelog::Remove();

    Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
    ASSERT_TRUE(launcher.Started());
    const HWND login = driver::WaitForLoginWindow(launcher.Id(), kLong);
    ASSERT_NE(login, nullptr);
    // The exception line must be followed by a non-empty line, which holds the detail written
    // after it.
    auto logged = [] {
        const auto texts = updatelog::Texts();
        const auto at = std::find(texts.begin(), texts.end(), L"Try Download File Exception");
        return at != texts.end() && at + 1 != texts.end() && !(at + 1)->empty();
    };
    // The lines fit into the room left in the log's last page; then the cut
    // download is deleted and the disk has room again.
    EXPECT_TRUE(PumpUntil(logged, 90000)) << updatelog::Lines(updatelog::Texts());
    std::printf("log:\n%s\n", updatelog::Lines(updatelog::Texts()).c_str());
    // The partial download lands in the cache under AppData, on the small disk.
    const std::wstring download = GetAppDataFolder() + L"\\cache\\q5orvtmp.exe";
    EXPECT_TRUE(PumpUntil([&] { return ::GetFileAttributesW(download.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
        << "the cut download stayed";
    // More than 1 MiB free shows that the cut file's space was returned.
    EXPECT_TRUE(PumpUntil([&] { return FreeBytes(m_disk) > 1024u * 1024u; }, 10000)) << "the disk stayed full";
    // Still running, at its login, with the installed program untouched.
    EXPECT_FALSE(launcher.Wait(0)) << "the launcher ended";
    EXPECT_NE(driver::WaitForLoginPage(login, kLong), nullptr) << "no login page on screen after the download";
    EXPECT_TRUE(ReadFileBytes(m_copy) == program) << "the program copy changed";
    // No process with the temporary download's name may have been started from the cut file.
    EXPECT_TRUE(driver::ProcessesOf(L"q5orvtmp.exe").empty()) << "a swap was started";
    EXPECT_TRUE(driver::QuitThroughShownPrompt(launcher.Id(), login));
}

}  // namespace
