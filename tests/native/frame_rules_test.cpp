#include "frame/frame_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(static_cast<unsigned>(c));
    return out;
}

struct DecodeCase {
    const char* name;
    std::wstring in;
    std::wstring out;
};

TEST(UrlDecode, DecodesEscapesAsUtf8AndLeavesTheRest) {
    const DecodeCase cases[] = {
        {"three escapes make one character", L"S1%E5%8C%BA", L"S1\u533a"},
        {"lower-case hex digits", L"%e5%8c%ba", L"\u533a"},
        {"ASCII escape", L"a%20b%2Fc", L"a b/c"},
        {"plus stays a plus", L"a+b", L"a+b"},
        {"percent at the very end", L"ab%", L"ab%"},
        {"one digit at the very end", L"ab%4", L"ab%4"},
        {"non-hex second digit", L"%G1x", L"%G1x"},
        {"non-hex third byte", L"%4Gx", L"%4Gx"},
        {"escaped percent is not decoded twice", L"%2541", L"%41"},
        {"empty", L"", L""},
        // The URL may already hold the character itself; it must survive.
        {"non-ASCII already in the URL", L"svname=\u6c34\u533a", L"svname=\u6c34\u533a"},
        {"mixed raw and escaped", L"\u533a%E5%8C%BA", L"\u533a\u533a"},
        {"stray continuation byte", L"a%80b", L"a\ufffdb"},
        {"cut sequence at the end", L"a%E5%8C", L"a\ufffd"},
        {"overlong slash is refused", L"%C0%AF", L"\ufffd\ufffd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UrlDecode(c.in), c.out) << Utf8(UrlDecode(c.in));
    }
}

TEST(UrlDecode, KeepsCharactersOutsideTheBasicPlane) {
    const std::wstring text = L"x\U0001F600y";
    EXPECT_EQ(UrlDecode(text), text);
    EXPECT_EQ(UrlDecode(L"%F0%9F%98%80"), L"\U0001F600");
}

struct ServerCase {
    const char* name;
    std::wstring url;
    std::wstring server;
};

TEST(ServerNameFromUrl, TakesTheTextAfterSvname) {
    const ServerCase cases[] = {
        {"simulator's game address", L"http://127.0.0.1:1/play_gamecode/orv?gid=hyorv&account=x&svname=S1%E5%8C%BA",
         L"S1\u533a"},
        {"cut at the slash", L"http://h/p?svname=S1%E5%8C%BA/index", L"S1\u533a"},
        {"not cut at the ampersand", L"http://h/p?svname=abc&x=1", L"abc&x=1"},
        {"URL ending in svname", L"http://h/p?svname", L""},
        {"URL ending in svname=", L"http://h/p?svname=", L""},
        {"no svname", L"http://h/p?gid=hyorv", L""},
        {"case-sensitive", L"http://h/p?SVNAME=x", L""},
        {"first occurrence wins", L"http://h/?svname=a&svname=b", L"a&svname=b"},
        {"any one character after the key is skipped", L"http://h/?svname:z9", L"z9"},
        {"escaped key is found after decoding", L"http://h/?%73vname=Q", L"Q"},
        {"slash right after the key", L"http://h/?svname=/x", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerNameFromUrl(c.url), c.server) << Utf8(ServerNameFromUrl(c.url));
    }
}

struct OriginCase {
    const char* name;
    ScreenBox taskbar;
    ScreenBox workArea;
    ScreenPoint origin;
};

TEST(MaximizedOrigin, SitsBesideTheTaskbar) {
    const OriginCase cases[] = {
        {"taskbar at the bottom", {0, 984, 1280, 1024}, {0, 0, 1280, 984}, {0, 0}},
        {"taskbar at the top", {0, 0, 1280, 40}, {0, 40, 1280, 1024}, {0, 40}},
        {"taskbar at the left", {0, 0, 60, 1024}, {60, 0, 1280, 1024}, {60, 0}},
        {"taskbar at the right", {1220, 0, 1280, 1024}, {0, 0, 1220, 1024}, {0, 0}},
        {"no taskbar found (empty rectangle)", {0, 0, 0, 0}, {0, 0, 1280, 1024}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenPoint got = MaximizedOrigin(c.taskbar, c.workArea);
        EXPECT_EQ(got.x, c.origin.x);
        EXPECT_EQ(got.y, c.origin.y);
    }
}

TEST(GameRestartAllowed, ThreeRestartsWithinTwoMinutesAreTheLast) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> restarts;
        std::uint32_t now;
        bool allowed;
    } cases[] = {
        {"first death", {}, 5000, true},
        {"two recent", {1000, 2000}, 3000, true},
        {"three recent", {1000, 2000, 3000}, 4000, false},
        {"three, the oldest just out of the window", {1000, 2000, 3000}, 1000 + 120000, true},
        {"three, the oldest one tick inside", {1000, 2000, 3000}, 1000 + 119999, false},
        {"many old ones", {1, 2, 3, 4, 5}, 500000, true},
        // The counter wraps after 49.7 days; a restart just before counts.
        {"across the wrap", {0xFFFFF000u, 0xFFFFF800u, 0xFFFFFF00u}, 0x00000100u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRestartAllowed(c.restarts, c.now), c.allowed) << c.name;
}

}  // namespace
