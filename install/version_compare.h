// Ordering of dotted version texts such as "1.0.10.0". No Windows headers.
#pragma once

#include <string>

// Negative, zero or positive as a is older than, as old as, or newer than b.
// Fields compare as numbers, missing fields count as 0 ("1.0" == "1.0.0.0").
// A text that does not start with a digit (the empty text of a missing file,
// the marker of a file without version) is older than every version.
int CompareVersionTexts(const std::wstring& a, const std::wstring& b);
