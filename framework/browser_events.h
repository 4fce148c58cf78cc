// What the two hosts of the WebBrowser object share (the login's browser host
// and the HTML view): the object's class and event ids, and the readers of
// its event arguments.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace fw {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
constexpr CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// DWebBrowserEvents2: {34A715A0-6587-11D0-924A-0020AFC7AC4D}
constexpr IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// Event arguments arrive as variants, often by reference; anything that is
// not convertible to text reads as empty, to a number as 0.
std::wstring VariantText(const VARIANT& value);
DWORD VariantNumber(const VARIANT& value);

// The URL of an event exactly as the browser passes it: a by-reference
// VARIANT holding a BSTR. False when the argument is anything else.
bool ReadUrlArg(const VARIANT& arg, std::wstring* url);

// A by-reference boolean out-argument (the events' Cancel), or null.
VARIANT_BOOL* BoolOut(const VARIANT& value);
bool ReadCancel(const VARIANT& value);
void WriteCancel(const VARIANT& value, bool cancel);

}  // namespace fw
