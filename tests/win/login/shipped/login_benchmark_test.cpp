// Benchmark, not a test (left out of the test run; tools/benchmarks.sh runs
// it): time from starting the installed program to its login picture on
// screen, against a minimal program that only shows the same picture.
#include "app/settings.h"
#include "framework/strings.h"
#include "framework/text.h"
#include "res/resource.h"
#include "support/launcher_driver.h"
#include "support/on_screen.h"
#include "support/picture_pixels.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A solid pixel of the picture, to see it reach the screen.
POINT SolidPoint(const picture_pixels::Picture& picture) {
    for (int y = picture.height / 2; y < picture.height; ++y)
        for (int x = 20; x < 300; ++x)
            if ((picture.At(x, y) >> 24) == 0xFF && !skin_support::Near(picture_pixels::RgbOf(picture.At(x, y)),
                                                                          skin_support::Rgb{0, 0, 0}, 30))
                return POINT{x, y};
    return POINT{-1, -1};
}

// Milliseconds from the start of the program to the picture's pixel on
// screen; -1 when it did not show. The process is ended afterwards.
double TimeToPicture(const std::wstring& program, const picture_pixels::Picture& picture, POINT solid) {
    const double start = NowMs();
    Process process = Process::Start(program, L"\"" + program + L"\"");
    if (!process.Started())
        return -1;
    const skin_support::Rgb expected = picture_pixels::RgbOf(picture.At(solid.x, solid.y));
    double shownAt = -1;
    PumpUntil(
        [&] {
            for (HWND window : driver::VisibleWindows(process.Id())) {
                if (!(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED))
                    continue;
                const RECT r = driver::WindowRect(window);
                if (r.right - r.left != picture.width)
                    continue;
                const RECT at{r.left + solid.x, r.top + solid.y, r.left + solid.x + 1, r.top + solid.y + 1};
                if (skin_support::Near(skin_support::CaptureScreen(at).At(0, 0), expected, 12)) {
                    shownAt = NowMs();
                    return true;
                }
            }
            return false;
        },
        30000);
    process.Kill();
    process.Wait(5000);
    PumpFor(300);
    return shownAt < 0 ? -1 : shownAt - start;
}

// The page window of the engine in a shown window of the process, once the
// page is drawn on screen; null before.
HWND ShownPage(DWORD processId) {
    for (HWND window : driver::VisibleWindows(processId)) {
        const HWND page = driver::FindDescendant(window, L"Internet Explorer_Server");
        if (page && on_screen::Page(page).empty())
            return page;
    }
    return nullptr;
}

// A shown window of the process with a shown child window of another
// process inside: the frame with its game.
bool FrameWithGameShown(DWORD processId) {
    for (HWND window : driver::VisibleWindows(processId)) {
        const HWND game = FindWindowWhere(
            [&](HWND child) {
                return ::GetParent(child) == window && ProcessIdOf(child) != processId && ::IsWindowVisible(child);
            },
            window);
        if (game)
            return true;
    }
    return false;
}

// Ends every process of the program (a launcher and its game process).
void EndAllOf(const std::wstring& program) {
    for (DWORD id : driver::ProcessesOf(fw::FileNameOf(program))) {
        const fw::UniqueKernelHandle process = driver::OpenToControl(id);
        if (process) {
            ::TerminateProcess(process.get(), 1);
            ::WaitForSingleObject(process.get(), 5000);
        }
    }
    PumpFor(300);
}

std::wstring LoginUrl() {
    return fw::LoadResString(IDS_LOGIN_URL);
}

// What the minimal page program shows: the page alone, or the page over the
// login picture, where the launcher shows it.
enum class BaselinePage { Alone, InPicture };

// The command line of a run: the launcher takes none, the baseline the page.
std::wstring CommandLineFor(const std::wstring& program, BaselinePage mode = BaselinePage::Alone) {
    const std::wstring quoted = L"\"" + program + L"\"";
    if (program != ORV_PAGE_BASELINE_EXE)
        return quoted;
    return quoted + (mode == BaselinePage::InPicture ? L" --in-picture" : L"") + L" \"" + LoginUrl() + L"\"";
}

// Milliseconds from the start of the program to its login page drawn; -1
// when it did not show.
double TimeToPage(const std::wstring& program, BaselinePage mode = BaselinePage::Alone) {
    const double start = NowMs();
    Process process = Process::Start(program, CommandLineFor(program, mode));
    double shownAt = -1;
    if (process.Started() && PumpUntil([&] { return ShownPage(process.Id()) != nullptr; }, 30000))
        shownAt = NowMs();
    EndAllOf(program);
    return shownAt < 0 ? -1 : shownAt - start;
}

// Milliseconds from the Enter that submits the login page to the frame shown
// with the game window inside; -1 when it did not come.
// `start` receives the moment of the submit (NowMs).
double TimeFromSubmitToFrame(const std::wstring& program, double* submittedAt = nullptr) {
    Process process = Process::Start(program, CommandLineFor(program));
    HWND page = nullptr;
    double start = -1, framedAt = -1;
    if (process.Started() && PumpUntil([&] { return (page = ShownPage(process.Id())) != nullptr; }, 30000)) {
        driver::FillLogin(page, L"bench");
        start = NowMs();
        if (submittedAt)
            *submittedAt = start;
        driver::PressKey(VK_RETURN);
        if (PumpUntil([&] { return FrameWithGameShown(process.Id()); }, 30000))
            framedAt = NowMs();
    }
    EndAllOf(program);
    return framedAt < 0 ? -1 : framedAt - start;
}

// The first start installs the program copy; the runs then start that copy.
std::wstring InstalledLauncher() {
    const std::wstring installed = GetDataFolder() + L"OrvaliaLauncher.exe";
    if (!FileExists(installed)) {
        Process first = Process::Start(ORV_LAUNCHER_EXE, L"\"" ORV_LAUNCHER_EXE L"\"");
        PumpUntil([&] { return FileExists(installed) && ShownPage(first.Id()) != nullptr; }, 30000);
        EndAllOf(ORV_LAUNCHER_EXE);
    }
    return installed;
}

// The launcher's own account of its steps (ORV_STARTUP_TRACE): each step's
// times over the runs, in the order the steps came. Times count from the
// launcher's creation or, for a run that names its origin (NowMs at the
// submit), from that moment; steps before it are left out.
class StepTimes {
public:
    StepTimes(std::wstring file, std::string origin = "the process was created")
        : m_file(std::move(file)), m_origin(std::move(origin)) {}

    // One run of the launcher with its steps traced into the file; the
    // run's steps are taken, and `seen` is what the run measured.
    double Traced(const std::function<double()>& run, const char* seen, const double* originMs = nullptr) {
        ::SetEnvironmentVariableW(L"ORV_STARTUP_TRACE", m_file.c_str());
        const double ms = run();
        ::SetEnvironmentVariableW(L"ORV_STARTUP_TRACE", nullptr);
        TakeRun(ms, seen, originMs);
        return ms;
    }

private:
    // Takes the steps of the run that just ended and empties the file.
    void TakeRun(double seenMs, const char* seen, const double* originMs) {
        std::ifstream in(std::string(m_file.begin(), m_file.end()));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            double sinceCreation = 0, counter = 0;
            std::string step;
            if (!(fields >> sinceCreation >> counter) || !std::getline(fields >> std::ws, step))
                continue;
            if (!originMs)
                Add(step, sinceCreation);
            else if (counter >= *originMs)
                Add(step, counter - *originMs);
        }
        in.close();
        ::DeleteFileW(m_file.c_str());
        if (seenMs > 0)
            Add(seen, seenMs);
    }

public:
    void Print() const {
        std::printf("steps, milliseconds since %s, median of the runs:\n", m_origin.c_str());
        for (const std::string& step : m_order) {
            std::vector<double> times = m_times.at(step);
            std::sort(times.begin(), times.end());
            std::printf("  %8.1f  %s\n", times[times.size() / 2], step.c_str());
        }
    }

private:
    void Add(const std::string& step, double ms) {
        if (!m_times.count(step))
            m_order.push_back(step);
        m_times[step].push_back(ms);
    }

    std::wstring m_file;
    std::string m_origin;
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<double>> m_times;
};

void PrintComparison(const char* what, int runs, const MedianComparison& m) {
    std::printf("%s, median of %d: installed launcher %.1f ms, minimal program %.1f ms, ratio %.2f (goal <= 1.3); "
                "fastest runs %.1f ms and %.1f ms\n",
                what, runs, m.subject, m.baseline, m.ratio, m.fastestSubject, m.fastestBaseline);
}

TEST(ShippedLoginBenchmark, PictureOnScreenAgainstAMinimalProgram) {
    ORV_REQUIRE_SIM();
    skin_support::GdiplusSession gdiplus;
    const auto picture = picture_pixels::LoadPng(319);
    const POINT solid = SolidPoint(picture);
    ASSERT_GE(solid.x, 0);
    const std::wstring installed = InstalledLauncher();
    ASSERT_TRUE(FileExists(installed));
    StepTimes steps(MakeScratchFolder(L"trace") + L"\\startup-trace.txt");
    constexpr int kRuns = 15;
    const MedianComparison m = CompareMedians(
        kRuns,
        [&] {
            return steps.Traced([&] { return TimeToPicture(installed, picture, solid); },
                                "picture on screen (seen by this test)");
        },
        [&] { return TimeToPicture(ORV_LOGIN_BASELINE_EXE, picture, solid); });
    steps.Print();
    ASSERT_GT(m.fastestSubject, 0.0);
    ASSERT_GT(m.fastestBaseline, 0.0);
    PrintComparison("start to login picture on screen", kRuns, m);
}

// Against the minimal program that shows the same login: the picture, then
// the page over it once its document completes. The page alone, without the
// picture the launcher shows first, is measured too.
TEST(ShippedLoginBenchmark, PageReadyAgainstAMinimalProgram) {
    ORV_REQUIRE_SIM();
    const std::wstring installed = InstalledLauncher();
    ASSERT_TRUE(FileExists(installed));
    StepTimes steps(MakeScratchFolder(L"trace") + L"\\startup-trace.txt");
    StepTimes baselineSteps(MakeScratchFolder(L"baseline-trace") + L"\\startup-trace.txt",
                            "the minimal program's creation");
    constexpr int kRuns = 15;
    const auto launcher = [&] {
        return steps.Traced([&] { return TimeToPage(installed); }, "login page on screen (seen by this test)");
    };
    const MedianComparison inPicture = CompareMedians(kRuns, launcher, [&] {
        return baselineSteps.Traced([&] { return TimeToPage(ORV_PAGE_BASELINE_EXE, BaselinePage::InPicture); },
                                    "page over the picture on screen (seen by this test)");
    });
    const MedianComparison alone =
        CompareMedians(kRuns, launcher, [&] { return TimeToPage(ORV_PAGE_BASELINE_EXE, BaselinePage::Alone); });
    steps.Print();
    baselineSteps.Print();
    ASSERT_GT(inPicture.fastestSubject, 0.0);
    ASSERT_GT(inPicture.fastestBaseline, 0.0);
    ASSERT_GT(alone.fastestBaseline, 0.0);
    PrintComparison("start to login page ready for typing", kRuns, inPicture);
    std::printf("the same against a minimal program that shows the page alone, without the login picture: "
                "median %.1f ms against %.1f ms, ratio %.2f (for reference)\n",
                alone.subject, alone.baseline, alone.ratio);
}

TEST(ShippedLoginBenchmark, SubmitToFrameAgainstAMinimalProgram) {
    ORV_REQUIRE_SIM();
    const std::wstring installed = InstalledLauncher();
    ASSERT_TRUE(FileExists(installed));
    StepTimes steps(MakeScratchFolder(L"trace") + L"\\startup-trace.txt", "the submit");
    constexpr int kRuns = 15;
    double submittedAt = 0;
    const MedianComparison m = CompareMedians(
        kRuns,
        [&] {
            return steps.Traced([&] { return TimeFromSubmitToFrame(installed, &submittedAt); },
                                "frame with its game on screen (seen by this test)", &submittedAt);
        },
        [&] { return TimeFromSubmitToFrame(ORV_PAGE_BASELINE_EXE); });
    ASSERT_GT(m.fastestSubject, 0.0);
    ASSERT_GT(m.fastestBaseline, 0.0);
    steps.Print();
    PrintComparison("login submit to the frame with its game", kRuns, m);
}

}  // namespace
