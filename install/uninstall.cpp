#include "install/uninstall.h"

// Not built yet: both stages end the process without changing anything.
void RunUninstallFirstStage() {}
void RunUninstallSecondStage(const std::wstring&) {}
