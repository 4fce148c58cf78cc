// Every role of the shipped program, faulted from outside (a thread started
// in it at an address where nothing is): a dump the dump format's reader
// follows to the faulting thread, one line in the update log, the newest
// five dumps kept, and the launcher alone saying so to the player.
#include "app/command_line.h"
#include "app/settings.h"
#include "framework/handles.h"
#include "support/launcher_driver.h"
#include "support/skin_support.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbghelp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Each role runs this same executable; only the command line from its Role differs.
const std::wstring kProgram = ORV_LAUNCHER_EXE;

// The quotes keep a path with spaces as one argument; the launcher role passes this alone, and
// uninstall adds " -u".
std::wstring Quoted() {
    return L"\"" + kProgram + L"\"";
}

std::wstring CrashFolder() {
    return GetDataFolder() + L"crash\\";
}

// The folder must end in a separator since the pattern is appended directly; a missing folder
// gives an empty list, and sorting makes before-and-after lists comparable whatever the
// enumeration order.
std::vector<std::wstring> DumpsIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const fw::UniqueFind find(::FindFirstFileW((folder + L"*.dmp").c_str(), &found));
    if (find) {
        do
            names.push_back(found.cFileName);
        while (::FindNextFileW(find.get(), &found));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a dump says, read by its own format: the thread of the exception,
// its code, the threads and the modules listed.
struct DumpFacts {
    std::string problem;  // empty when the dump reads whole
    DWORD faultingThread = 0;
    DWORD code = 0;
    std::vector<DWORD> threads;
    // Only the count at the head of the module list stream; it stays 0 when the dump has no such
    // stream.
    ULONG32 modules = 0;
};

DumpFacts ReadDump(const std::wstring& path) {
    DumpFacts facts;
    const std::string bytes = ReadFileBytes(path);
    // A pointer to size bytes at offset only when the whole range lies in the file, else null, so
    // each memcpy below reads within the bytes.
    auto at = [&](ULONG64 offset, size_t size) -> const char* {
        return offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
    };
    MINIDUMP_HEADER header{};
    // The comma expression stores the problem text and then returns the facts carrying it.
    if (!at(0, sizeof(header)))
        return facts.problem = "shorter than its header", facts;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.Signature != 0x504D444Du)  // "MDMP"
        return facts.problem = "no dump signature", facts;
    bool exception = false, threadList = false;
    // Streams are matched by type in any order; a repeated exception or module stream overwrites
    // the earlier facts, and a repeated thread list appends its ids again.
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY entry{};
        const char* raw = at(header.StreamDirectoryRva + ULONG64(i) * sizeof(entry), sizeof(entry));
        if (!raw)
            return facts.problem = "stream directory cut short", facts;
        std::memcpy(&entry, raw, sizeof(entry));
        // Every stream's extent must lie in the file, even of a type not read below, or the dump
        // is reported broken.
        const char* data = at(entry.Location.Rva, entry.Location.DataSize);
        if (!data)
            return facts.problem = "a stream lies outside the file", facts;
        // A stream smaller than its structure is passed over and so counts as absent.
        if (entry.StreamType == ExceptionStream && entry.Location.DataSize >= sizeof(MINIDUMP_EXCEPTION_STREAM)) {
            MINIDUMP_EXCEPTION_STREAM stream{};
            std::memcpy(&stream, data, sizeof(stream));
            facts.faultingThread = stream.ThreadId;
            facts.code = stream.ExceptionRecord.ExceptionCode;
            exception = true;
        } else if (entry.StreamType == ThreadListStream && entry.Location.DataSize >= sizeof(ULONG32)) {
            ULONG32 count = 0;
            std::memcpy(&count, data, sizeof(count));
            // Each thread entry follows the 4-byte count; one outside the file is skipped, so a
            // count of 3 whose third entry runs past the end yields two ids.
            for (ULONG32 t = 0; t < count; ++t) {
                MINIDUMP_THREAD thread{};
                const ULONG64 offset = entry.Location.Rva + sizeof(ULONG32) + ULONG64(t) * sizeof(thread);
                if (const char* item = at(offset, sizeof(thread))) {
                    std::memcpy(&thread, item, sizeof(thread));
                    facts.threads.push_back(thread.ThreadId);
                }
            }
            threadList = true;
        } else if (entry.StreamType == ModuleListStream && entry.Location.DataSize >= sizeof(ULONG32)) {
            std::memcpy(&facts.modules, data, sizeof(ULONG32));
        }
    }
    // A dump lacking a module list still reads whole here; its modules stay 0 and the later count
    // check fails instead.
    if (!exception || !threadList)
        facts.problem = "no exception or thread list stream";
    return facts;
}

// A thread of the process started at an address where nothing is mapped:
// the fault nothing in the program handles. Its id.
DWORD FaultFromOutside(HANDLE process) {
    DWORD thread = 0;
    // The thread starts at once and faults as soon as it runs; its id comes back through the last
    // argument.
    const fw::UniqueKernelHandle handle(::CreateRemoteThread(
        process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<ULONG_PTR>(0x10)), nullptr, 0,
        &thread));
    // Closing the handle on return does not stop the thread; 0 means no thread could be created.
    return handle ? thread : 0;
}

// A part the program can play: a trace name, the word expected in its dump's file name, its
// command line, the wait until it is busy and whether it shows a box.
struct Role {
    const char* name;
    const wchar_t* dumpRole;
    std::function<std::wstring()> commandLine;
    // Waits until the role is at work, so the fault meets it there.
    std::function<bool(const Process&)> atWork;
    // When false, no box is awaited and the process must end by itself after the fault.
    bool tellsThePlayer;
};

class Crash : public ::testing::Test {
protected:
    // Each test starts with the res folder present and no dumps in the crash folder.
    void SetUp() override {
        ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
        DeleteDumps();
    }
    void TearDown() override { DeleteDumps(); }

    // Removes every .dmp in the crash folder, notes.dmp of the sixth-dump test included.
    static void DeleteDumps() {
        for (const std::wstring& name : DumpsIn(CrashFolder()))
            ::DeleteFileW((CrashFolder() + name).c_str());
    }

    // The role started, faulted at work, and ended with the fault's code;
    // the one dump it left, checked by the reader.
    void CrashAndCheck(const Role& role) {
        // An ASSERT failing here ends only this call, so the trace names the role and the next
        // role still runs.
        SCOPED_TRACE(role.name);
        // Dumps left by roles crashed earlier in the same test are noted so only the one this
        // fault adds is checked.
        const std::vector<std::wstring> before = DumpsIn(CrashFolder());
        Process process = Process::Start(kProgram, role.commandLine());
        ASSERT_TRUE(process.Started());
        ASSERT_TRUE(role.atWork(process)) << "never got to work";
        const DWORD faulting = FaultFromOutside(process.Handle());
        ASSERT_NE(faulting, 0u) << "no thread could be started in it";
        if (role.tellsThePlayer) {
            const HWND box = driver::WaitForQuestion(process.Id(), L"程序错误", 20000);
            ASSERT_NE(box, nullptr) << "the player was not told";
            // The half-second lets the box be drawn before its screen area is captured; the
            // picture is saved under test-output in the build tree and compared with nothing.
            PumpFor(500);
            MakeFolders(ORV_BINARY_DIR_W L"\\test-output\\crash");
            skin_support::SavePng(skin_support::CaptureScreen(skin_support::ScreenRectOf(box)),
                                  ORV_BINARY_DIR_W L"\\test-output\\crash\\launcher_box.png");
            // Only once the box is answered can the launcher end and give the exit code awaited
            // below.
            driver::Answer(box, IDOK);
        }
        DWORD exitCode = 0;
        ASSERT_TRUE(process.Wait(20000, &exitCode)) << "it did not end";
        // The process must end with the fault's own code.
        EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

        std::vector<std::wstring> added;
        for (const std::wstring& name : DumpsIn(CrashFolder()))
            if (std::find(before.begin(), before.end(), name) == before.end())
                added.push_back(name);
        ASSERT_EQ(added.size(), 1u);
        const std::wstring& name = added.front();
        // The dump's name must hold "-role-id.dmp", for example "-game-4242.dmp" for the game role
        // in process 4242.
        EXPECT_NE(name.find(std::wstring(L"-") + role.dumpRole + L"-" + std::to_wstring(process.Id()) + L".dmp"),
                  std::wstring::npos)
            << Narrow(name);
        const DumpFacts facts = ReadDump(CrashFolder() + name);
        // An empty problem means header, directory, exception and thread list were all read.
        ASSERT_EQ(facts.problem, "");
        EXPECT_EQ(facts.faultingThread, faulting);
        EXPECT_EQ(facts.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
        // The faulting thread must appear in the dump's thread list as well as in its exception
        // stream.
        EXPECT_NE(std::find(facts.threads.begin(), facts.threads.end(), faulting), facts.threads.end());
        EXPECT_GT(facts.modules, 3u);
        // The log needs a line of "Crash dump written:" followed at once by the dump's full path.
        const std::vector<std::wstring> log = updatelog::Texts();
        EXPECT_NE(std::find(log.begin(), log.end(), L"Crash dump written:" + CrashFolder() + name), log.end())
            << updatelog::Lines(log);
    }
};

TEST_F(Crash, EveryRoleLeavesADumpOfItsFaultAndOnlyTheLauncherSaysSo) {
    // The game role receives this window's handle on its command line and is taken to be at work
    // once a dialog appears as the window's child.
    PlainWindow frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The swap waits while its target is in use.
    const std::wstring target = MakeScratchFolder(L"swap") + L"\\OrvaliaLauncher.exe";
    ASSERT_TRUE(WriteFileBytes(target, "the old build"));
    // Share mode 0 makes every other open of the target fail while holder lives, so the swap keeps
    // retrying; holder stays open until the test ends.
    fw::UniqueFile holder(::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);

    // The roles crash one after another in this order, each checked on the one dump it adds.
    const Role roles[] = {
        {"launcher", L"launcher", [] { return Quoted(); },
         [](const Process& p) { return driver::WaitForLoginWindow(p.Id(), 20000) != nullptr; }, true},
        {"game process", L"game",
         [&] { return GameProcessCommandLine(kProgram, static_cast<long>(reinterpret_cast<LONG_PTR>(frame.get())),
                                             L"http://127.0.0.1:1/play_gamecode/x"); },
         [&](const Process&) {
             // "#32770" is the class of a standard dialog, so this waits for the game process to
             // put one under the frame.
             return PumpUntil([&] { return ::FindWindowExW(frame.get(), nullptr, L"#32770", nullptr) != nullptr; },
                              20000);
         },
         false},
        {"uninstall", L"uninstall", [] { return Quoted() + L" -u"; },
         [](const Process& p) { return WaitForTopLevelWindow(p.Id(), 20000) != nullptr; }, false},
        {"swap", L"swap", [&] { return SwapCommandLine(target); },
         [](const Process& p) {
             // A zero-length wait returning WAIT_TIMEOUT means the swap is still running after a
             // second.
             PumpFor(1000);  // in its copy's retries by now
             return ::WaitForSingleObject(p.Handle(), 0) == WAIT_TIMEOUT;
         },
         false},
    };
    for (const Role& role : roles)
        CrashAndCheck(role);
}

// With five dumps kept, a sixth crash must remove only the earliest and leave a file not named
// like a dump.
TEST_F(Crash, TheSixthDumpTakesTheOldestsPlace) {
    ASSERT_TRUE(MakeFolders(CrashFolder()));
    // Each name starts with a time stamp, so sorted order is age order and front() is the oldest.
    const std::vector<std::wstring> older = {
        L"20200101-000000-000-game-1.dmp", L"20200101-000000-001-game-2.dmp", L"20200101-000000-002-swap-3.dmp",
        L"20200101-000000-003-launcher-4.dmp", L"20200101-000000-004-uninstall-5.dmp"};
    // The contents are no real dumps; only the names count.
    for (const std::wstring& name : older)
        ASSERT_TRUE(WriteFileBytes(CrashFolder() + name, "an older dump"));
    // Not a dump of ours: stays whatever the count.
    ASSERT_TRUE(WriteFileBytes(CrashFolder() + L"notes.dmp", "kept"));

    PlainWindow frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Process game = Process::Start(kProgram, GameProcessCommandLine(kProgram,
                                                                   static_cast<long>(reinterpret_cast<LONG_PTR>(frame.get())),
                                                                   L"http://127.0.0.1:1/play_gamecode/x"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(PumpUntil([&] { return ::FindWindowExW(frame.get(), nullptr, L"#32770", nullptr) != nullptr; }, 20000));
    ASSERT_NE(FaultFromOutside(game.Handle()), 0u);
    // No exit code is checked here; only the folder's contents matter.
    ASSERT_TRUE(game.Wait(20000));

    const std::vector<std::wstring> now = DumpsIn(CrashFolder());
    // Six files: four of the older dumps, the new one and notes.dmp.
    ASSERT_EQ(now.size(), 6u) << "five dumps and the other file";
    EXPECT_EQ(std::find(now.begin(), now.end(), older.front()), now.end()) << "the oldest stayed";
    for (size_t i = 1; i < older.size(); ++i)
        EXPECT_NE(std::find(now.begin(), now.end(), older[i]), now.end()) << Narrow(older[i]);
    EXPECT_NE(std::find(now.begin(), now.end(), L"notes.dmp"), now.end());
}

}  // namespace
