/*
 * Tests how command lines are read and written. SelectRole turns a whole line into one role plus
 * its argument and game switches. RoleAfterSwap reads the same line again after a swap returns.
 * InstalledFileName picks the name the program copy carries. The writers produce the exact text of
 * each role's line, and every written line must read back through SelectRole as its own role, so a
 * change on either side shows up here.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

// One expected reading. The name feeds the trace. frameWnd and gameUrl are compared only for
// Launcher and GameProcess rows.
struct RoleCase {
    const wchar_t* name;
    std::wstring commandLine;
    ProcessRole role;
    std::wstring argument;
    long frameWnd;
    std::wstring gameUrl;
};

// Rules the rows pin down. A trailing "-u" wins over everything except a leading "-d". A leading
// "-d" is a swap only when the line has a third character, and its argument is the rest after
// three characters, verbatim, so "-dx" gives an empty path. The game role needs a nonzero handle:
// "-frameWnd=12ab" reads 12, letters read 0, and digits with nothing after them stay 0.
// "-gameurl=" is found only after "-frameWnd=" and keeps the rest of the line, switches included.
// Handles saturate at the 32-bit long limits.
const RoleCase kRoleCases[] = {
    {L"shortcut start", L"\"C:\\zaro\\orv\\OrvaliaLauncher.exe\" 1", ProcessRole::Launcher, L"", 0, L""},
    {L"empty", L"", ProcessRole::Launcher, L"", 0, L""},
    {L"one character", L"-", ProcessRole::Launcher, L"", 0, L""},
    {L"-d alone starts the launcher", L"-d", ProcessRole::Launcher, L"", 0, L""},
    {L"swap", L"-d C:\\a\\b.exe", ProcessRole::Swap, L"C:\\a\\b.exe", 0, L""},
    {L"swap path with spaces, verbatim", L"-d C:\\Users\\Ann Lee\\x y.exe", ProcessRole::Swap,
     L"C:\\Users\\Ann Lee\\x y.exe", 0, L""},
    {L"swap keeps quotes", L"-d \"C:\\a.exe\"", ProcessRole::Swap, L"\"C:\\a.exe\"", 0, L""},
    {L"swap wins over a -u tail", L"-d C:\\x -u", ProcessRole::Swap, L"C:\\x -u", 0, L""},
    {L"-d with no third character is a swap to an empty path", L"-dx", ProcessRole::Swap, L"", 0, L""},
    {L"-u alone is the first stage", L"-u", ProcessRole::UninstallFirst, L"", 0, L""},
    {L"uninstall entry", L"\"C:\\p q\\OrvaliaLauncher.exe\" -u", ProcessRole::UninstallFirst, L"", 0, L""},
    {L"tail -u wins over head -u", L"-u C:\\x -u", ProcessRole::UninstallFirst, L"", 0, L""},
    {L"tail -u wins over the game switches", L"x -frameWnd=12 -gameurl=a -u",
     ProcessRole::UninstallFirst, L"", 0, L""},
    {L"second stage", L"-u C:\\Users\\a b\\zaro\\orv\\OrvaliaLauncher.exe", ProcessRole::UninstallSecond,
     L"C:\\Users\\a b\\zaro\\orv\\OrvaliaLauncher.exe", 0, L""},
    {L"-u is case-sensitive", L"x -U", ProcessRole::Launcher, L"", 0, L""},
    {L"-D is no swap", L"-D C:\\x", ProcessRole::Launcher, L"", 0, L""},
    {L"game process", L"\"C:\\a.exe\" -frameWnd=1234 -gameurl=http://h/p?a=1&b=2",
     ProcessRole::GameProcess, L"", 1234, L"http://h/p?a=1&b=2"},
    {L"game url verbatim: spaces, quotes, switches", L"\"a\" -frameWnd=7 -gameurl=http://h/a b\"c\" -frameWnd=9",
     ProcessRole::GameProcess, L"", 7, L"http://h/a b\"c\" -frameWnd=9"},
    {L"negative handle", L"a -frameWnd=-5 -gameurl=u", ProcessRole::GameProcess, L"", -5, L"u"},
    {L"handle digits at the very end stay 0", L"a -frameWnd=1234", ProcessRole::Launcher, L"", 0, L""},
    {L"handle letters read 0", L"a -frameWnd=abc -gameurl=u", ProcessRole::Launcher, L"", 0, L"u"},
    {L"digits then letters", L"a -frameWnd=12ab -gameurl=u", ProcessRole::GameProcess, L"", 12, L"u"},
    {L"gameurl before frameWnd is not found", L"a -gameurl=u -frameWnd=5 x", ProcessRole::GameProcess,
     L"", 5, L""},
    {L"gameurl without frameWnd", L"a -gameurl=u", ProcessRole::Launcher, L"", 0, L"u"},
    {L"handle overflow saturates", L"a -frameWnd=99999999999999999999 -gameurl=u",
     ProcessRole::GameProcess, L"", 2147483647L, L"u"},
    {L"handle underflow saturates", L"a -frameWnd=-99999999999 -gameurl=u", ProcessRole::GameProcess,
     L"", -2147483647L - 1, L"u"},
    {L"empty url", L"a -frameWnd=3 -gameurl=", ProcessRole::GameProcess, L"", 3, L""},
    {L"non-ASCII", L"\u767b\u5f55 -frameWnd=8 -gameurl=http://h/?svname=S1\u533a", ProcessRole::GameProcess,
     L"", 8, L"http://h/?svname=S1\u533a"},
    {L"switch names are case-sensitive", L"a -framewnd=5 -gameurl=u", ProcessRole::Launcher, L"", 0, L"u"},
};

// SCOPED_TRACE takes a narrow string, so each unit of the name is narrowed as it stands; that is
// why every row name is plain ASCII.
TEST(SelectRole, Table) {
    for (const auto& c : kRoleCases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<wchar_t>::length(c.name)));
        const RoleChoice choice = SelectRole(c.commandLine);
        EXPECT_EQ(choice.role, c.role);
        EXPECT_EQ(choice.argument, c.argument);
        // Swap and uninstall rows leave the game fields unchecked here. The read-back test below
        // does compare them.
        if (c.role == ProcessRole::GameProcess || c.role == ProcessRole::Launcher) {
            EXPECT_EQ(choice.game.frameWnd, c.frameWnd);
            EXPECT_EQ(choice.game.gameUrl, c.gameUrl);
        }
    }
}

// On the second reading, both "-d" and the trailing "-u" are ignored. With no game switches the
// line falls back to the launcher.
TEST(SelectRole, SwapThatReturnsNeverReachesUninstall) {
    // "-d ... -u" is a swap; if the swap returns, only the game switches count.
    const std::wstring line = L"-d C:\\x.exe -u";
    EXPECT_EQ(SelectRole(line).role, ProcessRole::Swap);
    EXPECT_EQ(RoleAfterSwap(line).role, ProcessRole::Launcher);
}

// A 32K-unit URL must come back whole. A line of 32K dashes must not be taken for any switch.
TEST(SelectRole, HugeCommandLine) {
    std::wstring line = L"\"a\" -frameWnd=42 -gameurl=";
    line.append(32 * 1024, L'x');
    const RoleChoice choice = SelectRole(line);
    EXPECT_EQ(choice.role, ProcessRole::GameProcess);
    EXPECT_EQ(choice.game.gameUrl.size(), 32u * 1024u);
    EXPECT_EQ(SelectRole(std::wstring(32 * 1024, L'-')).role, ProcessRole::Launcher);
}

// The name the program copy is installed under. A download carrying on
// after a failed swap must name the copy it was to replace, or it installs a
// second copy under its temporary name.
TEST(InstalledFileName, Table) {
    // Each case gives the line and the path of the running file; the expected value is the bare
    // file name.
    const struct {
        const wchar_t* commandLine;
        const wchar_t* running;
        const wchar_t* expected;
    } cases[] = {
        {L"\"C:\\Users\\p\\Downloads\\orv.exe\" 1", L"C:\\Users\\p\\Downloads\\orv.exe", L"orv.exe"},
        {L"", L"C:\\data\\orv.exe", L"orv.exe"},
        {L"-d C:\\Users\\p\\AppData\\Roaming\\zaro\\orv\\OrvaliaLauncher.exe",
         L"C:\\Users\\p\\AppData\\Roaming\\cache\\q5orvtmp.exe", L"OrvaliaLauncher.exe"},
        {L"-d C:\\My Games\\zaro orv\\My Launcher.exe", L"C:\\cache\\q5orvtmp.exe", L"My Launcher.exe"},
        // No file name after the switch: the running one.
        {L"-d C:\\data\\", L"C:\\cache\\q5orvtmp.exe", L"q5orvtmp.exe"},
        {L"-d", L"C:\\cache\\q5orvtmp.exe", L"q5orvtmp.exe"},
        {L"-d orv.exe", L"C:\\cache\\q5orvtmp.exe", L"orv.exe"},
        // Other roles name the running file.
        {L"\"C:\\data\\orv.exe\" -u", L"C:\\data\\orv.exe", L"orv.exe"},
        {L"-u C:\\data\\orv.exe", L"C:\\cache\\q5vrtmpu.exe", L"q5vrtmpu.exe"},
        {L"-frameWnd=123 -gameurl=http://x/y?-d z", L"C:\\data\\orv.exe", L"orv.exe"},
    };
    // For a swap, the name comes after the last backslash of the argument. When that part is
    // empty, or the line is only "-d", the running file's name is used. A "-d" inside a game URL
    // does not count.
    for (const auto& c : cases)
        EXPECT_EQ(InstalledFileName(c.commandLine, c.running), c.expected)
            << ::testing::PrintToString(std::wstring(c.commandLine));
}

// The exact forms the program writes for its own roles.
TEST(RoleCommandLines, WriteTheirExactForms) {
    // The game line quotes the program path but leaves the URL unquoted, spaces included. The swap
    // and second-stage lines put the path after the switch without quotes. The uninstall command
    // quotes the path and then appends " -u".
    EXPECT_EQ(GameProcessCommandLine(L"C:\\a b\\x.exe", 1234, L"http://h/p?a=1&b=2 c"),
              L"\"C:\\a b\\x.exe\" -frameWnd=1234 -gameurl=http://h/p?a=1&b=2 c");
    EXPECT_EQ(GameProcessCommandLine(L"x.exe", -5, L""), L"\"x.exe\" -frameWnd=-5 -gameurl=");
    EXPECT_EQ(SwapCommandLine(L"C:\\Program Files\\my app\\a.exe"), L"-d C:\\Program Files\\my app\\a.exe");
    EXPECT_EQ(SecondStageCommandLine(L"C:\\d\\x.exe"), L"-u C:\\d\\x.exe");
    EXPECT_EQ(UninstallCommand(L"C:\\a b\\x.exe"), L"\"C:\\a b\\x.exe\" -u");
}

// Every command line the program writes for a role is read back as that
// role, with that argument.
TEST(RoleCommandLines, EachWriterIsReadBackAsItsRole) {
    // Spaces, "&" and 5000 padding units check that the URL survives the round trip exactly.
    const std::wstring longUrl =
        L"http://h/play_gamecode/orv?svname=S1&a=1 b&pad=" + std::wstring(5000, L'z') + L"&end=1";
    // The installed-copy path used by several rows; it contains a space.
    const std::wstring copy = L"C:\\users\\a b\\AppData\\Roaming\\zaro\\orv\\OrvaliaLauncher.exe";
    const struct {
        const char* name;
        std::wstring line;
        ProcessRole role;
        std::wstring argument;
        long frameWnd;
        std::wstring gameUrl;
    } rows[] = {
        {"game, a very long URL with spaces and &", GameProcessCommandLine(copy, 1234, longUrl),
         ProcessRole::GameProcess, L"", 1234, longUrl},
        {"game, a negative handle", GameProcessCommandLine(L"x.exe", -5, L"http://h/"), ProcessRole::GameProcess, L"",
         -5, L"http://h/"},
        // Handles travel as 32-bit numbers; a wider value keeps its low half.
        {"game, a handle past 32 bits", GameProcessCommandLine(L"x.exe", static_cast<long>(0x100000005LL), L"u"),
         ProcessRole::GameProcess, L"", 5, L"u"},
        {"swap, a target path with spaces", SwapCommandLine(L"C:\\Program Files\\my app\\a.exe"), ProcessRole::Swap,
         L"C:\\Program Files\\my app\\a.exe", 0, L""},
        {"second stage", SecondStageCommandLine(copy), ProcessRole::UninstallSecond, copy, 0, L""},
        {"second stage, \"-u \" inside the path", SecondStageCommandLine(L"C:\\\u6e38\u620f\\-u dir\\x.exe"),
         ProcessRole::UninstallSecond, L"C:\\\u6e38\u620f\\-u dir\\x.exe", 0, L""},
        {"the uninstall entry's command", UninstallCommand(copy), ProcessRole::UninstallFirst, L"", 0, L""},
        {"the uninstall link's target and arguments", L"\"" + copy + L"\" " + kUninstallSwitch,
         ProcessRole::UninstallFirst, L"", 0, L""},
    };
    // Here the game fields are compared for every row, so writers of the swap and uninstall lines
    // must read back with handle 0 and an empty URL. Row values to note: 0x100000005 is expected
    // to come back as 5, the low 32 bits. A path holding "-u " inside it must still read as the
    // second stage, with the path kept whole.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RoleChoice choice = SelectRole(row.line);
        EXPECT_EQ(choice.role, row.role);
        EXPECT_EQ(choice.argument, row.argument);
        EXPECT_EQ(choice.game.frameWnd, row.frameWnd);
        EXPECT_EQ(choice.game.gameUrl, row.gameUrl);
    }
}

}  // namespace
