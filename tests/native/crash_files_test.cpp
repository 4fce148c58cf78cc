#include "app/crash_files.h"

#include <gtest/gtest.h>

#include <cwchar>

#include <string>
#include <vector>

namespace {

TEST(CrashFiles, NamesCarryTimeRoleAndProcessAndAreKnownAgain) {
    const DumpTime time{2026, 12, 4, 9, 5, 7, 42};
    const std::wstring name = CrashDumpName(time, L"launcher", 4321);
    EXPECT_EQ(name, L"20261204-090507-042-launcher-4321.dmp");
    EXPECT_TRUE(IsCrashDumpName(name));
    struct Case {
        const wchar_t* name;
        bool ours;
    };
    const Case cases[] = {
        {L"20261204-090507-042-game-1.DMP", true},
        {L"20261204-090507-042-swap-1.dmp", true},
        {L"update.log", false},
        {L"20261204-090507-042.dmp", false},          // no role
        {L"2026120-4090507-042-game-1.dmp", false},   // dashes elsewhere
        {L"20261204-09x507-042-game-1.dmp", false},   // not a number
        {L"20261204-090507-042-game-1.dmp.txt", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCrashDumpName(c.name), c.ours) << std::string(c.name, c.name + std::wcslen(c.name));
}

TEST(CrashFiles, TheNewestFiveStayAndOtherFilesAreNeverNamed) {
    const std::vector<std::wstring> folder = {
        L"20261204-090507-042-game-7.dmp",     L"notes.txt",
        L"20251231-235959-999-launcher-1.dmp", L"20261204-090507-041-launcher-9.dmp",
        L"20260101-000000-000-swap-3.dmp",     L"20261210-120000-000-game-2.dmp",
        L"20261211-120000-000-uninstall-5.dmp"};
    EXPECT_EQ(DumpsToRemove(folder), (std::vector<std::wstring>{L"20251231-235959-999-launcher-1.dmp"}));
    EXPECT_EQ(DumpsToRemove(folder, 3),
              (std::vector<std::wstring>{L"20251231-235959-999-launcher-1.dmp", L"20260101-000000-000-swap-3.dmp",
                                         L"20261204-090507-041-launcher-9.dmp"}));
    EXPECT_TRUE(DumpsToRemove({L"a.dmp", L"b.txt"}, 0).empty());
    EXPECT_TRUE(DumpsToRemove({}).empty());
}

}  // namespace
