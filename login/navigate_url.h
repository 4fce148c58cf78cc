// The URL of the latest navigation the login page's browser host reported,
// and what tells the game's address among them.
#pragma once

#include <string>

extern std::wstring g_navigateUrl;

// A navigation to the game's address ends the login: the address holds this.
constexpr wchar_t kGameAddressMark[] = L"play_gamecode";
inline bool IsGameAddress(const std::wstring& url) {
    return url.find(kGameAddressMark) != std::wstring::npos;
}
