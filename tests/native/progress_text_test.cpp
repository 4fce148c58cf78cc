#include "update/progress_text.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMb = 1024 * 1024;

TEST(DownloadProgressText, PercentAndMegabytesAreCutNotRounded) {
    struct Case {
        std::uint64_t received;
        std::uint64_t announced;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 7 * kMb + 4 * kMb / 10 + 1, L"下载更新 0% (0.0/7.4 MB)"},
        {kMb, 4 * kMb, L"下载更新 25% (1.0/4.0 MB)"},
        // One byte short of the end shows neither 100% nor the full size.
        {4 * kMb - 1, 4 * kMb, L"下载更新 99% (3.9/4.0 MB)"},
        {4 * kMb, 4 * kMb, L"下载更新 100% (4.0/4.0 MB)"},
        // A server that sends more than it announced does not go past 100%.
        {5 * kMb, 4 * kMb, L"下载更新 100% (4.0/4.0 MB)"},
        {512, 1024, L"下载更新 50% (0.0/0.0 MB)"},
        // No length announced: only what came in.
        {3 * kMb / 2, 0, L"下载更新 1.5 MB"},
        // Beyond 4 GiB the arithmetic still holds.
        {std::uint64_t{6} << 30, std::uint64_t{8} << 30, L"下载更新 75% (6144.0/8192.0 MB)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadProgressText(c.received, c.announced), c.text) << c.received << "/" << c.announced;
}

}  // namespace
