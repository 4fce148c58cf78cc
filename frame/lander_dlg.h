// The launcher's main frame window.
#pragma once

#include "framework/dialog.h"

class CLander_Q5Dlg : public fw::Dialog {
public:
    CLander_Q5Dlg();
};
