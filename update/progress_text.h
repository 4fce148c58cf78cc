// The text the busy overlay shows while an update downloads. Tested natively.
#pragma once

#include <cstdint>
#include <string>

// "下载更新 42% (3.1/7.4 MB)"; without an announced length only the
// megabytes received. Percent and megabytes are cut, not rounded, so 100%
// and the full size show only once every byte is in.
std::wstring DownloadProgressText(std::uint64_t received, std::uint64_t announced);
