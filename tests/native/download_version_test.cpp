#include "update/reply_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(DownloadVersionNewer, OnlyANewerBuildThanTheRunningOneIsTaken) {
    const struct {
        const char* name;
        std::wstring downloaded, running;
        bool taken;
    } cases[] = {
        {"newer build", L"1.0.2.0", L"1.0.1.0", true},
        {"newer by a two-digit field", L"1.0.10.0", L"1.0.2.0", true},
        {"older build (rollback)", L"1.0.0.9", L"1.0.1.0", false},
        {"older by a two-digit field", L"1.0.2.0", L"1.0.10.0", false},
        {"the running build again", L"1.0.1.0", L"1.0.1.0", false},
        {"same version written shorter", L"1.0.1", L"1.0.1.0", false},
        {"download without version resource", L"None VerSion Supprot", L"1.0.1.0", false},
        {"download unreadable", L"", L"1.0.1.0", false},
        {"neither has a version", L"None VerSion Supprot", L"None VerSion Supprot", false},
        {"running build without version", L"1.0.0.9", L"None VerSion Supprot", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadVersionNewer(c.downloaded, c.running), c.taken)
            << Narrow(c.downloaded) << " over " << Narrow(c.running);
    }
}

}  // namespace
