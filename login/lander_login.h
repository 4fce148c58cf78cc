// The layered login window the frame runs before it shows itself; it ends
// with the game URL once the login page reports a successful login.
#pragma once

#include "framework/dialog.h"

#include <string>

class CLanderLogin : public fw::Dialog {
public:
    CLanderLogin();
    ~CLanderLogin() override;

    // The address of the login page's final navigation; empty until then.
    std::wstring GetGameUrl() const { return m_gameUrl; }

    // Written by the popup when the login succeeds.
    std::wstring m_gameUrl;
};
