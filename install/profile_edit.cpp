#include "install/profile_edit.h"

#include <algorithm>
#include <cstddef>

namespace {

// A start value longer than this is no marker the program wrote.
constexpr std::size_t kLongestReplacedText = 1024;

}  // namespace

bool KeepsOtherLines(const std::string& before, const std::string& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::size_t removedBegin = prefix;
    const std::size_t removedEnd = before.size() - suffix;
    if (removedEnd - removedBegin > kLongestReplacedText)
        return false;
    return std::find(before.begin() + removedBegin, before.begin() + removedEnd, '\n') ==
           before.begin() + removedEnd;
}
