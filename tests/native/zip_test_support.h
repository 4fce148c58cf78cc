// Helpers of the native zip tests: the archives made by zip_fixtures.py (built
// once per build tree and shared by the test processes), files, UTF-8.
#pragma once

#include "framework/text.h"
#include "tests/native/zip_memory_platform.h"
#include "zip/zip_archive.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ziptest {

// Local time of the stand-in file system: China's zone, where the launcher runs.
constexpr std::int64_t kUtcOffset = 8 * 3600;
constexpr const wchar_t* kBase = L"C:\\out";

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixtures folder, made by the first test process that needs it. Keyed by
// the script's text, so a changed script makes new archives.
inline const std::string& FixturesDir() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        const std::string script = std::string(ORV_SOURCE_DIR) + "/tests/native/zip_fixtures.py";
        char name[64];
        std::snprintf(name, sizeof name, "zip-fixtures-%016zx",
                      std::hash<std::string>{}(ReadFile(script)));
        const fs::path root(ORV_TEST_TMP);
        const fs::path done = root / name;
        if (fs::exists(done / "manifest.tsv"))
            return done.string();
        std::error_code ec;
        fs::create_directories(root, ec);
        const fs::path work = root / (std::string(name) + ".tmp" + std::to_string(::getpid()));
        fs::remove_all(work, ec);
        fs::create_directories(work, ec);
        const std::string cmd = "/usr/bin/python3 '" + script + "' '" + work.string() + "' " +
                                std::to_string(kUtcOffset);
        if (std::system(cmd.c_str()) != 0)
            return std::string();
        fs::rename(work, done, ec);  // another process may have won the race
        if (ec)
            fs::remove_all(work, ec);
        return done.string();
    }();
    return dir;
}

inline std::string Fixture(const std::string& name) { return ReadFile(FixturesDir() + "/" + name); }
using fw::ToUtf8;

// True when every folder and file the platform made lies under base (given
// without a trailing separator) and no part of its path steps up.
inline bool AllCreatedUnder(const ZipMemoryPlatform& p, const std::wstring& base) {
    const std::wstring prefix = ZipMemoryPlatform::Key(base) + L"\\";
    for (const std::wstring& path : p.created) {
        if (path != ZipMemoryPlatform::Key(base) && path.compare(0, prefix.size(), prefix) != 0)
            return false;
        if (!ZipIsSafeRelativePath(path.substr(std::min(path.size(), prefix.size()))))
            return false;
    }
    return true;
}

inline std::uint32_t Get16(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1])) << 8);
}
inline std::uint32_t Get32(const std::string& s, std::size_t at) {
    return Get16(s, at) | (Get16(s, at + 2) << 16);
}

// Block positions of an entry's local and central headers, found by walking
// an undamaged archive's directory.
struct HeaderPositions {
    std::size_t local = std::string::npos;
    std::size_t central = std::string::npos;
};
inline HeaderPositions FindHeaders(const std::string& archive, const std::string& name) {
    HeaderPositions h;
    const std::size_t end = archive.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > archive.size())
        return h;
    const std::size_t count = Get16(archive, end + 10);
    const std::size_t size = Get32(archive, end + 12), offset = Get32(archive, end + 16);
    const std::size_t before = end - (offset + size);
    std::size_t p = offset + before;
    for (std::size_t i = 0; i < count && p + 46 <= archive.size(); ++i) {
        const std::size_t n = Get16(archive, p + 28);
        if (archive.compare(p + 46, n, name) == 0 && n == name.size()) {
            h.central = p;
            h.local = Get32(archive, p + 42) + before;
            return h;
        }
        p += 46 + n + Get16(archive, p + 30) + Get16(archive, p + 32);
    }
    return h;
}

inline std::wstring Widen(const std::string& utf8) {
    std::wstring w;
    ZipDecodeUtf8(utf8, w);
    return w;
}

inline void Put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, static_cast<std::uint16_t>(v));
    Put16(s, at + 2, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace ziptest
