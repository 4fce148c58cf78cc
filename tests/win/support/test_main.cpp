// The Windows test programs' entry: gtest's tests, run on a thread of their
// own, and an exit once no other thread of the process is left.
//
// Under Wine 8 a process that exits while another of its threads lives can
// die of SIGSEGV after its last test passed: the exit has the server kill
// the other threads and goes on into the C library's exit without waiting,
// and a thread still in its kill signal's handler then faults in the
// torn-down library. gtest starts such a thread itself: the watcher of its
// thread-local values (SCOPED_TRACE brings them up), which waits for the
// thread that used them to end. With the tests on a thread of their own,
// that watcher ends by itself once the tests' thread is done, and the exit
// waits for it (and any other thread still ending) before it begins.
#include "framework/handles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <vector>

namespace {

// Threads that keep running (a pool's idle worker) hold the exit back no
// longer than this.
constexpr DWORD kOtherThreadsLimitMs = 2000;

std::vector<DWORD> OtherThreads() {
    std::vector<DWORD> ids;
    fw::UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot)
        return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId() && entry.th32ThreadID != ::GetCurrentThreadId())
            ids.push_back(entry.th32ThreadID);
    }
    return ids;
}

void WaitForOtherThreadsToEnd() {
    const DWORD start = ::GetTickCount();
    for (const DWORD id : OtherThreads()) {
        fw::UniqueKernelHandle thread(::OpenThread(SYNCHRONIZE, FALSE, id));
        const DWORD spent = ::GetTickCount() - start;
        if (thread && spent < kOtherThreadsLimitMs)
            ::WaitForSingleObject(thread.get(), kOtherThreadsLimitMs - spent);
    }
    // A thread's handle is signalled a moment before the host system has
    // let the thread go.
    ::Sleep(20);
}

// A thread that cannot end (a lock held as it goes) would keep the process
// from ending too: its end is awaited this long after the last test.
constexpr DWORD kTestThreadEndLimitMs = 10000;

struct TestRun {
    int result = 1;
    fw::UniqueKernelHandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

DWORD WINAPI RunTests(void* parameter) {
    auto* run = static_cast<TestRun*>(parameter);
    run->result = RUN_ALL_TESTS();
    ::SetEvent(run->done.get());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered: a test stopped at its time limit still shows how far it got.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    TestRun run;
    fw::UniqueKernelHandle tests(run.done ? ::CreateThread(nullptr, 0, &RunTests, &run, 0, nullptr) : nullptr);
    if (!tests)
        return RUN_ALL_TESTS();
    ::WaitForSingleObject(run.done.get(), INFINITE);
    std::fflush(nullptr);
    if (::WaitForSingleObject(tests.get(), kTestThreadEndLimitMs) != WAIT_OBJECT_0) {
        // The normal exit would wait for the same lock: end here, loudly,
        // with the tests' own result.
        std::fprintf(stderr, "test_main: the tests' thread did not end within %lu ms of the last test; "
                             "ending the process\n", static_cast<unsigned long>(kTestThreadEndLimitMs));
        std::fflush(nullptr);
        ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(run.result));
    }
    WaitForOtherThreadsToEnd();
    return run.result;
}
