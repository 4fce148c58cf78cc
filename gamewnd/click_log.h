// What the game page's click sink writes to the debugger output. No Windows
// headers: the rules are plain text rules.
#pragma once

#include <string>

// Only the exact tag names "a" and "A" count as a link.
bool IsLinkTag(const std::wstring& tagName);

// "单击事件:" + href + CR LF, the href as the page gave it.
std::wstring ClickLogLine(const std::wstring& href);
