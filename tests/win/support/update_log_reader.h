// The update log (res\update.log in the data folder) read back by the tests:
// the caller's text of every line, without time stamp and tag.
#pragma once

#include <string>
#include <vector>

namespace testing_support {
namespace updatelog {

// The line that closes every run of the updater.
inline const std::wstring kSeparator = L"=====================";

std::wstring Path();
// The caller's texts of every line; a line without the updater's tag comes
// back whole, marked "<no tag>".
std::vector<std::wstring> Texts();
void Remove();

// The texts one to a line, bracketed, for a failure message.
std::string Lines(const std::vector<std::wstring>& texts);

// The digest the log's "md5=" lines carry for these bytes.
std::wstring Md5Of(const std::string& bytes);

}  // namespace updatelog
}  // namespace testing_support
