// The page engine's per-program switches (newest document mode, no click
// sound on navigation, GPU drawing), kept under the current user for the
// program's file name: written at every launcher start, removed by the
// uninstall.
#pragma once

#include <string>

// Sets the three switches for a program file name (no folder). True when all
// three values were written; an empty name writes nothing.
bool WriteBrowserFeatures(const std::wstring& programName);

// Removes the three values named after the program; a switch's key left
// with no values and no subkeys goes too, one that other programs use stays.
void RemoveBrowserFeatures(const std::wstring& programName);
