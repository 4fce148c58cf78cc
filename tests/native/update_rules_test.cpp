#include "update/reply_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReplyCase {
    const wchar_t* reply;
    bool update;
};

TEST(UpdateReply, ShortOrNegativeMeansNoUpdate) {
    const ReplyCase cases[] = {
        {L"", false},
        {L"0", false},
        {L"-1", false},
        {L"1.0.2", false},                      // five characters, whatever they say
        {L"-12345", false},                     // six, but negative
        {L"  -99999999999", false},             // saturates, still negative
        {L"\t\r\n -7abcdefg", false},           // white space before the sign
        {L"123456", true},
        {L"http://127.0.0.1/new.exe", true},
        {L"http://x/a.exe\n", true},
        {L"-abcdef", true},                      // no digits read as 0
        {L"-00000", true},                       // minus zero is not negative
        {L"abcdef", true},
        {L"+12345", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyAnnouncesUpdate(c.reply), c.update) << '"' << std::wstring(c.reply).size() << '"';
}

TEST(UpdateReply, LongReplyIsJudgedWhole) {
    const std::wstring longUrl = L"http://127.0.0.1/" + std::wstring(3000, L'a');
    EXPECT_TRUE(ReplyAnnouncesUpdate(longUrl));
    EXPECT_FALSE(ReplyAnnouncesUpdate(L"-" + std::wstring(3000, L'9')));
}

TEST(UpdateDownload, OnlyTheExactSumCompletes) {
    EXPECT_TRUE(DownloadComplete(0, 1000, 1000));
    EXPECT_TRUE(DownloadComplete(400, 600, 1000));  // appended to a shorter leftover
    EXPECT_FALSE(DownloadComplete(0, 999, 1000));
    EXPECT_FALSE(DownloadComplete(0, 1001, 1000));
    EXPECT_FALSE(DownloadComplete(1, 1000, 1000));
    EXPECT_FALSE(DownloadComplete(0, 0, -1));
    // A leftover larger than 4 GiB must not wrap into a match.
    EXPECT_FALSE(DownloadComplete(0x100000000ull, 1000, 1000));
}

TEST(UpdateLogLimit, TenMebibytesStayOneMoreGoes) {
    EXPECT_FALSE(UpdateLogTooLarge(10485760));
    EXPECT_TRUE(UpdateLogTooLarge(10485761));
}

TEST(UpdateTexts, RequestUrl) {
    EXPECT_EQ(VersionCheckUrl(L"http://127.0.0.1:8080", L"getClientVersion.php?p=zaro&g=orv&v=", L"1.0.1.0"),
              L"http://127.0.0.1:8080/getClientVersion.php?p=zaro&g=orv&v=1.0.1.0");
    // The version goes in unescaped.
    EXPECT_EQ(VersionCheckUrl(L"http://h", L"p?v=", L"1 0&x"), L"http://h/p?v=1 0&x");
}

}  // namespace
