#include "app/swap.h"

void RunSwapRole(const std::wstring&) {
    // Not built yet: the process goes on as the launcher.
}
