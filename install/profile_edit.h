// Whether a rewrite of the settings file by the system's profile writer kept
// the player's file: Wine's writer lays out the whole file anew (spaces
// around "=" and blank lines dropped, a file that is no text cut), so a
// write is tried on a copy first and judged here.
#pragma once

#include <string>

// True when `after` is `before` with one stretch of text added, or with the
// text of its "start=" line replaced: every other byte is kept.
bool KeepsOtherLines(const std::string& before, const std::string& after);
