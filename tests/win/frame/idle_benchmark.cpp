// What the running launcher costs while nobody touches it: the CPU time of the
// frame and the game process over a minute, against a minimal program that
// sits in its message loop for the same minute in the same run. A benchmark
// (tools/benchmarks.sh), not part of the test run.
#include "frame/frame_session.h"
#include "framework/handles.h"
#include "support/sim_client.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing_support::Process;

constexpr DWORD kSettleMs = 5000;  // the page's first load and the first paints
constexpr DWORD kMeasureMs = 60000;
constexpr double kMsPerTick = 10.0;  // the kernel's USER_HZ of 100

std::string ReadWhole(const std::wstring& path) {
    fw::UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
    std::string text;
    if (!file)
        return text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The kernel's count of a process's user and system time, in milliseconds,
// read through Wine's Z: drive. Wine's GetProcessTimes for another process
// does not follow it (an idle window read as 9 ms a second where the kernel
// counted none). The process is the one whose command line holds every
// needle; -1 unless exactly one does.
double KernelCpuMs(const std::vector<std::wstring>& needles) {
    WIN32_FIND_DATAW entry{};
    fw::UniqueFind find(::FindFirstFileW(L"Z:\\proc\\*", &entry));
    if (!find)
        return -1;
    int matches = 0;
    double ms = -1;
    do {
        if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9')
            continue;
        const std::wstring dir = std::wstring(L"Z:\\proc\\") + entry.cFileName;
        std::string line = ReadWhole(dir + L"\\cmdline");
        for (char& c : line)
            c = c == '\0' ? ' ' : c;
        bool all = !line.empty();
        for (const auto& needle : needles)
            all = all && line.find(Narrow(needle)) != std::string::npos;
        if (!all)
            continue;
        // Fields 14 and 15 (utime, stime) follow the name in parentheses.
        const std::string stat = ReadWhole(dir + L"\\stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        unsigned long long skip = 0, user = 0, system = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu",
                        &state, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &user,
                        &system) != 13)
            continue;
        ++matches;
        ms = static_cast<double>(user + system) * kMsPerTick;
    } while (::FindNextFileW(find.get(), &entry));
    return matches == 1 ? ms : -1;
}

// Kernel CPU milliseconds each process uses over the measured minute.
std::vector<double> IdleCpuMs(const std::vector<std::vector<std::wstring>>& processes) {
    testing_support::PumpFor(kSettleMs);
    std::vector<double> used;
    for (const auto& needles : processes)
        used.push_back(-KernelCpuMs(needles));
    testing_support::PumpFor(kMeasureMs);
    for (size_t i = 0; i < processes.size(); ++i)
        used[i] += KernelCpuMs(processes[i]);
    return used;
}

TEST(FrameIdleBenchmark, CpuOverAMinuteAgainstAMinimalProgram) {
    ORV_REQUIRE_SIM();
    std::vector<double> launcher;
    {
        frame_test::FrameSession frame;
        ASSERT_TRUE(frame.Start()) << frame.Error();
        const std::vector<std::wstring> hostNeedles{L"orv_frame_host.exe", frame_test::SimGameUrl()};
        const std::vector<std::wstring> gameNeedles{
            L"-frameWnd=" + std::to_wstring(static_cast<long>(reinterpret_cast<LONG_PTR>(frame.Frame()))),
            frame_test::SimGameUrl()};
        ASSERT_GE(KernelCpuMs(hostNeedles), 0.0) << "the frame host's /proc entry";
        ASSERT_GE(KernelCpuMs(gameNeedles), 0.0) << "the game process's /proc entry";
        launcher = IdleCpuMs({hostNeedles, gameNeedles});
    }
    // A tag of this run on the command line tells it from other runs'.
    const std::wstring program = ORV_IDLE_BASELINE_EXE;
    const std::wstring tag = L"run-" + std::to_wstring(::GetTickCount());
    Process baseline = Process::Start(program, L"\"" + program + L"\" " + tag);
    ASSERT_TRUE(baseline.Started());
    const double minimal = IdleCpuMs({{L"orv_frame_idle_baseline", tag}})[0];
    baseline.Kill();
    ASSERT_GE(launcher[0], 0.0);
    ASSERT_GE(launcher[1], 0.0);
    ASSERT_GE(minimal, 0.0);
    const double both = launcher[0] + launcher[1];
    std::printf("idle CPU over %lu s: frame and game process %.0f ms (frame %.0f, game %.0f), minimal program "
                "%.0f ms; launcher's extra %.2f %% of one core (target < 0.5 %%)\n",
                static_cast<unsigned long>(kMeasureMs / 1000), both, launcher[0], launcher[1], minimal,
                (both - minimal) / kMeasureMs * 100.0);
}

}  // namespace
