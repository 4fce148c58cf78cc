/*
 * Checks two guards used before deleting anything. ResFolderBeside gives the "res" folder beside a
 * program only for a fully qualified backslash path and an empty text otherwise. IsShellDeletable
 * refuses relative paths, rooted paths without a drive, wildcards and the empty path.
 */
#include "install/uninstall_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps only the low byte of each wide character so that failures print readably; every path in
// these cases is ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Absolute here means a drive letter followed by a backslash, or a server together with a share. A
// server without a share, a drive-relative "C:orv", a leading backslash alone, or forward slashes
// all give an empty result.
TEST(ResFolderBeside, OnlyAnAbsoluteFolderGivesARes) {
    const struct {
        const char* name;
        std::wstring path;
        std::wstring res;  // empty: delete no folder
    } cases[] = {
        {"data folder copy", L"C:\\users\\a b\\AppData\\Roaming\\zaro\\orv\\OrvaliaLauncher.exe",
         L"C:\\users\\a b\\AppData\\Roaming\\zaro\\orv\\res"},
        {"file gone, folder still named", L"D:\\games\\gone.exe", L"D:\\games\\res"},
        {"program at a drive root", L"C:\\x.exe", L"C:\\res"},
        {"network share", L"\\\\server\\share\\orv\\x.exe", L"\\\\server\\share\\orv\\res"},
        {"no backslash at all", L"OrvaliaLauncher.exe", L""},
        {"empty path", L"", L""},
        {"folder of the current drive's root", L"\\x.exe", L""},
        {"folder relative to the current folder", L"orv\\x.exe", L""},
        {"relative to the current folder of a drive", L"C:orv\\x.exe", L""},
        {"forward slashes are no separator here", L"C:/zaro/orv/x.exe", L""},
        {"server without a share", L"\\\\server\\x.exe", L""},
        {"only a trailing backslash", L"\\", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are narrowed the same way, so an expected empty text matches only an empty
        // result.
        EXPECT_EQ(Narrow(ResFolderBeside(c.path)), Narrow(c.res));
    }
}

// The brackets in the shortcut name are not wildcards; among the characters tested, only '*' and
// '?' cause a refusal.
TEST(IsShellDeletable, RefusesRelativePathsAndWildcards) {
    const struct {
        const char* name;
        std::wstring path;
        bool deletable;
    } cases[] = {
        {"shortcut on the desktop", L"C:\\users\\a\\Desktop\\zaro\u300aOrvalia\u300b.lnk", true},
        {"res folder on a share", L"\\\\server\\share\\orv\\res", true},
        {"relative to the current folder", L"res", false},
        {"root of the current drive", L"\\zaro\\Orvalia", false},
        {"star in a folder name", L"C:\\*\\res", false},
        {"question mark in a name", L"C:\\zaro\\re?", false},
        {"empty", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsShellDeletable(c.path), c.deletable);
    }
}

}  // namespace
