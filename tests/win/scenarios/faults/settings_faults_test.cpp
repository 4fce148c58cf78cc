// The shipped program with a settings file a player or a broken disk could
// leave behind: it still starts, logs in and plays, holds exactly the
// hotkeys its texts name, and leaves the player's bytes alone. A hotkey the
// launcher holds is seen from here: registering the same combination fails.
#include "app/settings.h"
#include "support/launcher_driver.h"
#include "support/player_road.h"
#include "support/sim_client.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;
constexpr DWORD kLong = 30000;

struct Combo {
    UINT modifiers;
    UINT key;
};

std::string Describe(const Combo& c) {
    return "modifiers " + std::to_string(c.modifiers) + " key 0x" + [&] {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", c.key);
        return std::string(hex);
    }();
}

// True when some other program holds the combination.
bool HeldElsewhere(const Combo& c) {
    constexpr int kProbeId = 0x7F00;
    if (::RegisterHotKey(nullptr, kProbeId, c.modifiers, c.key)) {
        ::UnregisterHotKey(nullptr, kProbeId);
        return false;
    }
    return ::GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
}

const std::string kUnpacked = "start=1001\r\n";

std::string Garbage() {
    std::mt19937 random(16);
    std::string bytes(4096, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// About 5 MB of notes before the section the launcher reads.
std::string HugeText() {
    std::string text = "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Notes]\r\n";
    for (int i = 0; text.size() < 5 * 1024 * 1024; ++i)
        text += "note" + std::to_string(i) + "=the quick brown fox jumps over the lazy dog, again and again\r\n";
    return text + "[Setting]\r\n" + kUnpacked + "screentoggle=Alt+F9\r\nfullscreen=Shift+F12\r\n";
}

std::string Utf16WithMark() {
    return "\xff\xfe" + Utf16Bytes(L"[Info]\r\ncode=\r\n[Setting]\r\nstart=1001\r\nscreentoggle=Ctrl+F8\r\n"
                                   L"fullscreen=Alt+Shift+F7\r\n");
}

// Cut to 259 characters on reading, the text loses its "+F9": Alt with no key.
std::string LongKeyName() {
    return "[Setting]\r\n" + kUnpacked + std::string(10000, 'K') + "=1\r\nscreentoggle=Alt+" +
           std::string(10000, 'Q') + "+F9\r\nfullscreen=" + std::string(10000, 'Z') + "\r\n";
}

std::string WithHotkeys(const std::string& boss, const std::string& fullscreen) {
    return "[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n[Setting]\r\n" + kUnpacked + "screentoggle=" + boss +
           "\r\nfullscreen=" + fullscreen + "\r\n";
}

struct SettingsCase {
    const char* name;
    std::string (*file)();
    std::vector<Combo> held;  // combinations the launcher must hold
    std::vector<Combo> free;  // combinations it must leave alone
    std::string added;        // what the profile writer may append (the unpacked marker)
};

const Combo kF10{0, VK_F10}, kF11{0, VK_F11}, kZeroKey{0, '0'};

const SettingsCase kCases[] = {
    // No section can be read: both keys read "0", the 0 key; the second
    // registration of the same combination fails. The file is no text the
    // profile writer keeps, so it gets no marker.
    {"BinaryGarbage", Garbage, {kZeroKey}, {kF10, kF11, {0, 0}}, ""},
    {"FiveMegabytesOfText", HugeText, {{MOD_ALT, VK_F9}, {MOD_SHIFT, VK_F12}}, {kF10, kF11}, ""},
    {"Utf16WithByteOrderMark", Utf16WithMark, {{MOD_CONTROL, VK_F8}, {MOD_ALT | MOD_SHIFT, VK_F7}},
     {kF10, kF11}, ""},
    // Only [Info]: the defaults ("0") apply and the marker is appended.
    {"SettingSectionMissing", [] { return std::string("[Info]\r\ncode=\r\npwd=\r\nrem=1\r\n"); }, {kZeroKey},
     {kF10, kF11}, "[Setting]\r\n" + kUnpacked},
    // "Ctrl+" leaves an empty key name: Ctrl with key 0; "++" nothing at all.
    {"TrailingPlus", [] { return WithHotkeys("Ctrl+", "++"); }, {{MOD_CONTROL, 0}, {0, 0}},
     {kF10, kF11, {MOD_CONTROL, VK_OEM_PLUS}, {0, VK_OEM_PLUS}}, ""},
    // The last part is the key, Shift itself; only the parts before a "+"
    // are modifiers: Ctrl (twice).
    {"ModifierAsKey", [] { return WithHotkeys("Ctrl+Ctrl+Shift", "F11"); }, {{MOD_CONTROL, VK_SHIFT}, kF11},
     {kF10, {MOD_CONTROL | MOD_SHIFT, VK_SHIFT}, {MOD_CONTROL, 0}}, ""},
    {"TenThousandCharacterKeyName", LongKeyName, {{MOD_ALT, 0}, {0, 0}}, {{MOD_ALT, VK_F9}, kF10, kF11}, ""},
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsFaults : public ::testing::TestWithParam<SettingsCase> {
protected:
    void SetUp() override { ORV_REQUIRE_SIM(); }
};

TEST_P(SettingsFaults, LauncherPlaysHoldsTheNamedHotkeysAndKeepsTheFile) {
    const SettingsCase& c = GetParam();
    const std::wstring settings = GetDataFolder() + L"res\\systemset.ini";
    const std::string before = c.file();
    ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
    ASSERT_TRUE(WriteFileBytes(settings, before));
    for (const Combo& combo : c.held)
        ASSERT_FALSE(HeldElsewhere(combo)) << "held before the start: " << Describe(combo);

    Process launcher = Process::Start(kProgram, L"\"" + kProgram + L"\"");
    ASSERT_TRUE(launcher.Started());
    const driver::PlayedRoad road = driver::LogInAndPlay(launcher.Id(), L"faults", kLong);
    ASSERT_TRUE(road.failure.empty()) << road.failure;

    for (const Combo& combo : c.held)
        EXPECT_TRUE(PumpUntil([&] { return HeldElsewhere(combo); }, 5000)) << "not held: " << Describe(combo);
    for (const Combo& combo : c.free)
        EXPECT_FALSE(HeldElsewhere(combo)) << "held: " << Describe(combo);

    EXPECT_TRUE(driver::CloseFrame(launcher.Id(), launcher.Handle(), road.frame, kLong));
    EXPECT_TRUE(PumpUntil([] { return driver::ProcessesOf(L"OrvaliaLauncher.exe").empty(); }, 10000));
    const std::string after = ReadFileBytes(settings);
    EXPECT_TRUE(after == before + c.added) << "the settings file was rewritten: " << before.size() << " bytes before, "
                                           << after.size() << " after";
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

}  // namespace
