// zip_bench [MiB]: extraction throughput of one large deflated entry through
// ZipExtractEntry, against a bare zlib inflate loop over the same bytes in the
// same run. The extraction writes to a sink that only counts, so the figures
// are the reader's own; the peak resident size shows it needs no memory that
// grows with the entry.
#include "tests/native/zip_memory_platform.h"
#include "tests/native/raw_deflate.h"
#include "zip/zip_archive.h"

#include <sys/resource.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Text-like data: words and numbers, about 3:1 under deflate.
std::string MakeData(std::size_t size) {
    static const char* const kWords[] = {"orvalia", "launcher", "zaro", "setting", "start",
                                         "uninstall", "server", "game", "window", "frame"};
    std::mt19937 rng(12345);
    std::string s;
    s.reserve(size + 32);
    while (s.size() < size) {
        const unsigned r = rng();
        s += kWords[r % 10];
        s += (r >> 8) % 7 == 0 ? "\n" : " ";
        if ((r >> 12) % 5 == 0)
            s += std::to_string(r % 100000);
    }
    s.resize(size);
    return s;
}

void Put(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One deflated entry "big.bin" in an archive.
std::string MakeArchive(const std::string& data, const std::string& deflated) {
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const std::string name = "big.bin";
    std::string z;
    const auto common = [&] {
        Put(z, 20, 2), Put(z, 0, 2), Put(z, 8, 2), Put(z, 0x3C00, 2), Put(z, 0x5021, 2);
        Put(z, crc, 4), Put(z, static_cast<std::uint32_t>(deflated.size()), 4);
        Put(z, static_cast<std::uint32_t>(data.size()), 4), Put(z, static_cast<std::uint32_t>(name.size()), 2);
        Put(z, 0, 2);
    };
    Put(z, 0x04034B50, 4);
    common();
    z += name;
    z += deflated;
    const auto directory = static_cast<std::uint32_t>(z.size());
    Put(z, 0x02014B50, 4);
    Put(z, 20, 2);
    common();
    Put(z, 0, 2), Put(z, 0, 2), Put(z, 0, 2), Put(z, 0x20, 4), Put(z, 0, 4);
    z += name;
    const auto directorySize = static_cast<std::uint32_t>(z.size()) - directory;
    Put(z, 0x06054B50, 4);
    Put(z, 0, 2), Put(z, 0, 2), Put(z, 1, 2), Put(z, 1, 2);
    Put(z, directorySize, 4), Put(z, directory, 4), Put(z, 0, 2);
    return z;
}

// The baseline: inflate into a 16 KiB buffer until the stream ends; with
// check set, also the CRC-32 every ZIP reader must compute.
std::uint64_t BareInflate(const std::string& deflated, std::vector<unsigned char>& out, bool check) {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    std::uint64_t total = 0;
    uLong crc = 0;
    int err = Z_OK;
    while (err == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        err = inflate(&z, Z_NO_FLUSH);
        const uInt produced = static_cast<uInt>(out.size()) - z.avail_out;
        if (check)
            crc = crc32(crc, out.data(), produced);
        total += produced;
    }
    inflateEnd(&z);
    return err == Z_STREAM_END && crc != 1 ? total : 0;
}

long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// CPU time of this thread: other work on the machine does not count.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const std::string data = MakeData(mib << 20);
    const std::string deflated = RawDeflate(data);
    const std::string archive = MakeArchive(data, deflated);
    std::vector<unsigned char> out(ZipReader::kChunk);
    std::printf("entry: %zu MiB, deflated to %.1f MiB\n", mib, deflated.size() / 1048576.0);

    ZipMemoryArchive extraction;
    extraction.fs.keepData = false;
    if (!extraction.Open(archive)) {
        std::fprintf(stderr, "archive does not open\n");
        return 1;
    }
    // Warm up each path once, then take the best of several interleaved runs.
    BareInflate(deflated, out, false);
    ZipExtractEntry(extraction.zip.get(), 0, L"big.bin");
    const long rssBefore = PeakRssKiB();
    double bare = 1e9, checked = 1e9, extract = 1e9;
    for (int run = 0; run < 7; ++run) {
        const double t0 = CpuSeconds();
        const std::uint64_t n = BareInflate(deflated, out, false);
        const double t1 = CpuSeconds();
        const std::uint64_t m = BareInflate(deflated, out, true);
        const double t2 = CpuSeconds();
        const ZipResult r = ZipExtractEntry(extraction.zip.get(), 0, L"big.bin");
        const double t3 = CpuSeconds();
        if (n != data.size() || m != data.size() || r != ZIPRES_OK ||
            extraction.fs.files.at(L"C:\\cwd\\big.bin").size != data.size()) {
            std::fprintf(stderr, "run %d: inflate %llu bytes, extraction status 0x%x\n", run,
                         static_cast<unsigned long long>(n), r);
            return 1;
        }
        bare = std::min(bare, t1 - t0);
        checked = std::min(checked, t2 - t1);
        extract = std::min(extract, t3 - t2);
    }
    const double mb = static_cast<double>(data.size()) / 1e6;
    std::printf("bare inflate loop:          %8.1f MB/s\n", mb / bare);
    std::printf("bare inflate loop + CRC-32: %8.1f MB/s\n", mb / checked);
    std::printf("ZipExtractEntry:            %8.1f MB/s\n", mb / extract);
    std::printf("ratio to bare inflate:      %8.3f (target >= 0.9)\n", bare / extract);
    std::printf("ratio to inflate + CRC-32:  %8.3f\n", checked / extract);
    std::printf("peak RSS growth during the runs: %ld KiB\n", PeakRssKiB() - rssBefore);
    return 0;
}
