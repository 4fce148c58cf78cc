// The launcher's main frame window: it runs the login, then hosts the game.
#pragma once

#include "framework/dialog.h"

#include <string>

class CLander_Q5Dlg : public fw::Dialog {
public:
    CLander_Q5Dlg();

protected:
    BOOL OnInitDialog() override;

    // Runs the login window modally and returns its game URL. Tests replace
    // it to start the frame with a URL of their own.
    virtual std::wstring RunLogin();

    std::wstring m_gameUrl;
};
