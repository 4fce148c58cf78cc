// Where the login goes: the login page (string 114) and the update server
// (string 191). Tests point both at a local platform simulator.
#pragma once

#include <windows.h>

#include <string>

namespace login {

struct Servers {
    std::wstring loginPage;   // empty: string 114
    std::wstring updateBase;  // empty: string 191
};

void SetServersForTesting(Servers servers);

std::wstring LoginPageUrl();
// The update check of one launcher start. It returns once done, but a
// download keeps the thread's windows answering meanwhile, with the busy
// overlay over the area of the popup (its client coordinates).
void RunLoginUpdateCheck(HWND popup, const RECT& area);

}  // namespace login
