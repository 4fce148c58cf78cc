// The swap role: a freshly downloaded executable copies itself over the
// installed one and starts it.
#pragma once

#include <string>

// Ends the process when the copy succeeded; returns when it failed.
void RunSwapRole(const std::wstring& target);
