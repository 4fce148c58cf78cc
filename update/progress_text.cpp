/*
 * Formats the overlay's download progress, with a percentage when a total is known.
 */
#include "update/progress_text.h"

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// Megabytes with one decimal, cut.
std::wstring Megabytes(std::uint64_t bytes) {
    // Example: 3,250,000 bytes gives 32,500,000 / 1,048,576 = 30 tenths, shown as "3.0".
    const std::uint64_t tenths = bytes * 10 / kMegabyte;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10);
}

}  // namespace

std::wstring DownloadProgressText(std::uint64_t received, std::uint64_t announced) {
    if (announced == 0)
        return L"下载更新 " + Megabytes(received) + L" MB";
    // Clamping keeps the percentage at 100 at most. Example: 3,145,728 of 7,340,032 gives 42%.
    const std::uint64_t shown = received < announced ? received : announced;
    const std::uint64_t percent = shown * 100 / announced;
    return L"下载更新 " + std::to_wstring(percent) + L"% (" + Megabytes(shown) + L"/" + Megabytes(announced) +
           L" MB)";
}
