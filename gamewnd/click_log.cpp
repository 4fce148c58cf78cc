/*
 * Tells link tags apart and formats the click log line.
 */
#include "gamewnd/click_log.h"

bool IsLinkTag(const std::wstring& tagName) {
    return tagName == L"a" || tagName == L"A";
}

std::wstring ClickLogLine(const std::wstring& href) {
    return L"单击事件:" + href + L"\r\n";
}
