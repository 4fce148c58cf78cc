// Benchmark, not a test (left out of the test run; tools/benchmarks.sh runs
// it): time from starting the installed program to its login picture on
// screen, against a minimal program that only shows the same picture.
#include "app/settings.h"
#include "support/launcher_driver.h"
#include "support/picture_pixels.h"
#include "support/sim_client.h"
#include "support/skin_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

TEST(ShippedLoginBenchmark, PictureOnScreenAgainstAMinimalProgram) {
    ORV_REQUIRE_SIM();
    skin_support::GdiplusSession gdiplus;
    const auto picture = picture_pixels::LoadPng(319);
    const POINT solid = SolidPoint(picture);
    ASSERT_GE(solid.x, 0);
    // A first start installs the program copy; the runs then start that copy.
    const std::wstring installed = GetDataFolder() + L"OrvaliaLauncher.exe";
    ASSERT_GT(TimeToPicture(ORV_LAUNCHER_EXE, picture, solid), 0.0);
    ASSERT_TRUE(PumpUntil([&] { return FileExists(installed); }, 10000));
    constexpr int kRuns = 15;
    const MedianComparison m =
        CompareMedians(kRuns, [&] { return TimeToPicture(installed, picture, solid); },
                       [&] { return TimeToPicture(ORV_LOGIN_BASELINE_EXE, picture, solid); });
    ASSERT_GT(m.fastestSubject, 0.0);
    ASSERT_GT(m.fastestBaseline, 0.0);
    std::printf("start to login picture on screen, median of %d: installed launcher %.1f ms, minimal program "
                "%.1f ms, ratio %.2f (target <= 1.5); fastest runs %.1f ms and %.1f ms\n",
                kRuns, m.subject, m.baseline, m.ratio, m.fastestSubject, m.fastestBaseline);
}

}  // namespace
