/*
 * Pure checks on the version reply and on a finished download's byte counts.
 */
#include "update/reply_rules.h"

#include "framework/text.h"
#include "install/version_compare.h"

std::wstring VersionCheckUrl(const std::wstring& base, const std::wstring& path,
                             const std::wstring& version) {
    return base + L"/" + path + version;
}

bool ReplyAnnouncesUpdate(const std::wstring& reply) {
    // Replies of five characters or fewer are refused before their number is read.
    if (reply.size() <= 5)
        return false;
    return fw::LeadingNumber(reply) >= 0;
}

bool DownloadComplete(std::uint64_t existing, std::uint64_t received, long announced) {
    // A negative announced length never completes. Example: 1000 existing plus 4000 received
    // matches an announced 5000.
    if (announced < 0)
        return false;
    // Sizes are compared in 64 bits, so a huge leftover cannot wrap around
    // into a match.
    return existing + received == static_cast<std::uint64_t>(announced);
}

bool DownloadVersionNewer(const std::wstring& downloaded, const std::wstring& running) {
    return CompareVersionTexts(downloaded, running) > 0;
}

