// The two stages of the uninstall role.
#pragma once

#include <string>

void RunUninstallFirstStage();
void RunUninstallSecondStage(const std::wstring& firstStagePath);
