/*
 * Reads back the updater's UTF-16LE log for tests: LogBytes waits out a writer's brief exclusive
 * hold, then Texts decodes the bytes, splits them on CRLF and strips each line up to the updater's
 * tag. Lines formats the result for failure messages, and Md5Of gives a digest to compare with the
 * log's lines.
 */
#include "support/update_log_reader.h"

#include "app/settings.h"
#include "app/update_log.h"
#include "framework/handles.h"
#include "support/test_support.h"

#include <windows.h>

namespace testing_support {
namespace updatelog {

std::wstring Path() {
    return GetDataFolder() + L"res\\update.log";
}

namespace {

// The log's bytes. A launcher writing a line holds the file without sharing
// for a moment: wait that out instead of reading nothing.
std::string LogBytes() {
    const std::wstring path = Path();
    // Up to 50 tries 20 ms apart, about one second; any outcome but a sharing violation, such as a
    // missing file, ends the wait at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        fw::UniqueFile probe(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
        if (probe || ::GetLastError() != ERROR_SHARING_VIOLATION)
            break;
        ::Sleep(20);
    }
    return ReadFileBytes(path);
}

}  // namespace

std::vector<std::wstring> Texts() {
    const std::string bytes = LogBytes();
    std::wstring text;
    // Pairs of bytes, low byte first; an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    static const std::wstring kTag = L" : \tUpdateModule\t";
    std::vector<std::wstring> texts;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const auto tag = line.find(kTag);
        // "X : \tUpdateModule\tabc" yields "abc".
        texts.push_back(tag == std::wstring::npos ? L"<no tag>" + line : line.substr(tag + kTag.size()));
        // Skips the CRLF; a final CRLF leaves start at the end, so no empty last entry appears.
        start = end + 2;
    }
    return texts;
}

void Remove() {
    ::DeleteFileW(Path().c_str());
}

std::string Lines(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const auto& t : texts)
        out += "  [" + Narrow(t) + "]\n";
    return out;
}

std::wstring Md5Of(const std::string& bytes) {
    // Through a file in a fresh scratch folder, so the digest comes from the same GetFileMd5 the
    // program uses.
    const std::wstring path = MakeScratchFolder(L"md5") + L"\\body";
    WriteFileBytes(path, bytes);
    std::wstring digest;
    GetFileMd5(path, digest);
    return digest;
}

}  // namespace updatelog
}  // namespace testing_support
