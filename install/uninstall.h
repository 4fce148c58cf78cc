// The two stages of the uninstall role. The first asks, starts a temporary
// copy of the program for the second, and removes the uninstall entries and
// the page engine's switches its starts wrote; the second deletes the
// shortcuts, the first stage's executable, the res folder beside it and the
// start-menu folders left empty.
#pragma once

#include <string>

void RunUninstallFirstStage();
void RunUninstallSecondStage(const std::wstring& firstStagePath);

// Deletes a file or a folder tree through the shell, to the recycle bin,
// silently. True when the shell reported success; a relative path or one
// with wildcards is refused.
bool ShellDelete(std::wstring path);

// Tells the shell that path was removed and its parent folder changed; path
// is cut at its last backslash on the way (it names the parent afterwards).
void NotifyShellRemoved(std::wstring& path);

// ShellDelete, then NotifyShellRemoved when it worked; true when deleted.
bool DeleteAndNotify(std::wstring& path);
