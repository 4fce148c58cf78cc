// Times one download of the updater: orv_update_bench URL [RUNS].
// Prints "bytes=N seconds=S md5_seconds=M" for the fastest run (M: the part
// of it the digest of the finished file takes); the hand-over is recorded,
// not made.
#include "app/settings.h"
#include "app/update_log.h"
#include "support/recording_updater.h"
#include "support/test_support.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const int runs = argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 3;
    ::CreateDirectoryW(GetDataFolder().c_str(), nullptr);
    ::CreateDirectoryW((GetDataFolder() + L"res").c_str(), nullptr);  // where the update log goes
    double best = 1e9;
    long long bytes = 0;
    std::wstring file;
    for (int i = 0; i < runs; ++i) {
        testing_support::RecordingUpdater updater;  // deletes the previous run's file
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        updater.DownloadUpdate(argv[1]);
        ::QueryPerformanceCounter(&end);
        if (!updater.swapped) {
            std::printf("download not accepted; the update log says:\n");
            const std::string log = testing_support::ReadFileBytes(UpdateLogPath());
            std::fwrite(log.data(), 1, log.size(), stdout);
            return 1;
        }
        file = updater.m_tempExePath;
        WIN32_FILE_ATTRIBUTE_DATA data;
        ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data);
        bytes = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (Seconds(start, end) < best)
            best = Seconds(start, end);
    }
    // The digest's share, fastest of as many runs as the downloads had: one
    // slow sample taken away from the fastest download gave negative times.
    double bestDigest = 1e9;
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER start, end;
        std::wstring digest;
        ::QueryPerformanceCounter(&start);
        GetFileMd5(file, digest);
        ::QueryPerformanceCounter(&end);
        if (Seconds(start, end) < bestDigest)
            bestDigest = Seconds(start, end);
    }
    std::printf("bytes=%lld seconds=%.6f md5_seconds=%.6f\n", bytes, best, bestDigest);
    return 0;
}
