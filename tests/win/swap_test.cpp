// The swap role of a downloaded executable: copying itself over the program
// copy, its log lines, the restart, and waiting out a target still in use.
#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

const std::wstring kSeparator = L"=====================";

std::vector<std::wstring> LogTexts() {
    const std::string bytes = ReadFileBytes(GetDataFolder() + L"res\\update.log");
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    static const std::wstring kTag = L" : \tUpdateModule\t";
    std::vector<std::wstring> texts;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const auto tag = line.find(kTag);
        texts.push_back(tag == std::wstring::npos ? line : line.substr(tag + kTag.size()));
        start = end + 2;
    }
    return texts;
}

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
    fw::UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return TRUE;
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (::QueryFullProcessImageNameW(process.get(), 0, image, &size) &&
        ::lstrcmpiW(image, search->program.c_str()) == 0) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// Waits for a launcher window of a process running the program, then closes
// it and waits for that process to end.
bool LauncherStartsAndCloses(const std::wstring& program) {
    ProgramWindowSearch search{program};
    PumpUntil(
        [&] {
            ::EnumWindows(MatchProgramWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        30000);
    if (!search.found)
        return false;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(search.found, &pid);
    fw::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    ::PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
    return process && ::WaitForSingleObject(process.get(), 20000) == WAIT_OBJECT_0;
}

class Swap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
        // The downloaded executable, run from the cache as the updater does.
        const std::wstring cache = MakeScratchFolder(L"cache");
        m_download = cache + L"\\q5orvtmp.exe";
        ASSERT_TRUE(::CopyFileW(ORV_LAUNCHER_EXE, m_download.c_str(), FALSE));
        m_newBuild = ReadFileBytes(ORV_LAUNCHER_EXE);
        ASSERT_EQ(GetFileMd5(ORV_LAUNCHER_EXE, m_md5), 1);
    }

    // The old program copy, at a path below a fresh folder.
    std::wstring MakeTarget(const std::wstring& relative) {
        const std::wstring target = MakeScratchFolder(L"data") + L"\\" + relative;
        const auto slash = target.rfind(L'\\');
        EXPECT_TRUE(MakeFolders(target.substr(0, slash)));
        EXPECT_TRUE(WriteFileBytes(target, "the old build"));
        return target;
    }

    Process StartSwap(const std::wstring& target) {
        // As the updater starts it: the program named apart, the command line
        // "-d " and the target, unquoted.
        return Process::Start(m_download, L"-d " + target);
    }

    std::vector<std::wstring> SuccessLines() const {
        return {L"Finish download,current file md5=" + m_md5,
                L"Update success.Current Version:" + GetFileVersionString(ORV_LAUNCHER_EXE), kSeparator};
    }

    std::wstring m_download;
    std::string m_newBuild;
    std::wstring m_md5;
};

TEST_F(Swap, ReplacesTheTargetAndStartsIt) {
    for (const wchar_t* relative : {L"OrvaliaLauncher.exe", L"my old copy\\Orvalia Launcher.exe"}) {
        SCOPED_TRACE(Narrow(relative));
        ::DeleteFileW((GetDataFolder() + L"res\\update.log").c_str());
        const std::wstring target = MakeTarget(relative);
        Process swap = StartSwap(target);
        ASSERT_TRUE(swap.Started());
        DWORD exitCode = 99;
        ASSERT_TRUE(swap.Wait(30000, &exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(ReadFileBytes(target) == m_newBuild) << "target not replaced";
        EXPECT_EQ(LogTexts(), SuccessLines()) << Lines(LogTexts());
        EXPECT_TRUE(LauncherStartsAndCloses(target));
    }
}

// The updater may still hold the target while it ends: the swap waits.
TEST_F(Swap, WaitsForATargetHeldBriefly) {
    const std::wstring target = MakeTarget(L"OrvaliaLauncher.exe");
    fw::UniqueFile holder(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    Process swap = StartSwap(target);
    ASSERT_TRUE(swap.Started());
    EXPECT_FALSE(swap.Wait(2000));  // still waiting for the target
    holder.reset();
    DWORD exitCode = 99;
    ASSERT_TRUE(swap.Wait(30000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(ReadFileBytes(target) == m_newBuild) << "target not replaced";
    EXPECT_EQ(LogTexts(), SuccessLines()) << Lines(LogTexts());
    EXPECT_TRUE(LauncherStartsAndCloses(target));
}

// A target that stays in use: the failure is logged with the system's code
// and the downloaded executable itself goes on as the launcher.
TEST_F(Swap, TargetThatStaysLockedFailsOverToTheLauncher) {
    const std::wstring target = MakeTarget(L"OrvaliaLauncher.exe");
    fw::UniqueFile holder(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    Process swap = StartSwap(target);
    ASSERT_TRUE(swap.Started());
    HWND launcher = WaitForTopLevelWindow(swap.Id(), 40000);
    ASSERT_NE(launcher, nullptr);
    const std::vector<std::wstring> expected = {L"Update failure.Error Code:32", kSeparator};
    EXPECT_EQ(LogTexts(), expected) << Lines(LogTexts());
    ::PostMessageW(launcher, WM_COMMAND, IDCANCEL, 0);
    DWORD exitCode = 99;
    EXPECT_TRUE(swap.Wait(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    holder.reset();
    EXPECT_TRUE(ReadFileBytes(target) == "the old build") << "target changed";
}

}  // namespace
