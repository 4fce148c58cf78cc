#include "update/reply_rules.h"

#include "app/command_line.h"
#include "install/version_compare.h"

std::wstring VersionCheckUrl(const std::wstring& base, const std::wstring& path,
                             const std::wstring& version) {
    return base + L"/" + path + version;
}

long LeadingNumber(const std::wstring& text) {
    // The same reading as the command line's numbers.
    return ParseHandleText(text);
}

bool ReplyAnnouncesUpdate(const std::wstring& reply) {
    if (reply.size() <= 5)
        return false;
    return LeadingNumber(reply) >= 0;
}

bool DownloadComplete(std::uint64_t existing, std::uint64_t received, long announced) {
    if (announced < 0)
        return false;
    // Sizes are compared in 64 bits, so a huge leftover cannot wrap around
    // into a match.
    return existing + received == static_cast<std::uint64_t>(announced);
}

bool DownloadVersionNewer(const std::wstring& downloaded, const std::wstring& running) {
    return CompareVersionTexts(downloaded, running) > 0;
}

std::wstring SwapCommandLine(const std::wstring& target) {
    return L"-d " + target;
}

std::wstring FileNameOfPath(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
