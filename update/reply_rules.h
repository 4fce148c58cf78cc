// The updater's rules that need no Windows API: what a version reply means,
// when a download is complete, and the texts it builds. Tested natively.
#pragma once

#include <cstdint>
#include <string>

// The request address: base + "/" + path + version, the version unescaped.
std::wstring VersionCheckUrl(const std::wstring& base, const std::wstring& path,
                             const std::wstring& version);

// A reply announces an update when it has 6 characters or more and its
// leading decimal number is not negative; the whole reply is then the
// download address.
bool ReplyAnnouncesUpdate(const std::wstring& reply);

// The download is accepted only when the bytes already in the file and the
// bytes received add up to exactly the announced length.
bool DownloadComplete(std::uint64_t existing, std::uint64_t received, long announced);

// A complete download is handed over only when its own file version is newer
// than the running program's: the version reply is not signed, so an older
// (even properly signed) build offered as an update would be a rollback. A
// download without a version is older than every version.
bool DownloadVersionNewer(const std::wstring& downloaded, const std::wstring& running);

// The update log is started afresh when it grows beyond 10 MiB.
constexpr std::uint64_t kUpdateLogLimit = 10485760;
inline bool UpdateLogTooLarge(std::uint64_t size) { return size > kUpdateLogLimit; }
