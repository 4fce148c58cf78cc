// The chores of every launcher start: data folder, default files, program
// copy, shortcuts, the uninstall entry and the page engine's switches.
// Errors in install/: bool or the system's own result type; a failed chore
// is skipped silently and the start goes on.
#pragma once

#include <cstddef>
#include <string>

void FirstRunSetup();

// The same chores on a thread of their own, started once per process, so the
// window that starts them stays responsive. FinishFirstRunSetup waits for a
// started run (and does nothing when none started): call it before anything
// that reads what they write, or replaces the copy, and before the process
// ends.
void StartFirstRunSetup();
bool FirstRunSetupRunning();
void FinishFirstRunSetup();

// Unpacks the default files into dataFolder\res unless the settings say they
// already were, then marks them unpacked.
void ExtractDefaults(std::wstring dataFolder);
// The same with the archive given as a block (the default files' resource
// for ExtractDefaults); a block that is no archive extracts nothing.
void ExtractDefaultsFrom(const std::wstring& dataFolder, const void* archive, std::size_t size);

// Saves folder\linkName as a shell link to target; with an icon, the link
// shows res\uninstall.ico beside the target. True when the link was saved.
bool CreateShortcut(const std::wstring& arguments, const std::wstring& target,
                    const std::wstring& folder, const std::wstring& linkName, bool withIcon);

