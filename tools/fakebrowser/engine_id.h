// Marks the stand-in browser engine: its browser objects answer
// QueryInterface for this id (with their IUnknown), so a test can tell it
// from Wine's own WebBrowser.
#pragma once

#include <guiddef.h>

namespace orvfb {
// {6B1F3C52-7E0D-4A9B-8C21-5D4E3F2A1B07}
constexpr GUID kEngineMarker = {0x6b1f3c52, 0x7e0d, 0x4a9b, {0x8c, 0x21, 0x5d, 0x4e, 0x3f, 0x2a, 0x1b, 0x07}};
}  // namespace orvfb
