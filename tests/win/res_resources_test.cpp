#include "app/update_log.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "res/resource.h"
#include "build_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::Narrow;

namespace {

std::wstring Widen(const char* ascii) {
    return std::wstring(ascii, ascii + strlen(ascii));
}

TEST(StringTable, EveryEntryExactly) {
    const struct {
        UINT id;
        std::wstring text;
    } cases[] = {
        {102, L"Orvalia"},
        {105, L"zaro"},
        {107, L"Orvalia\u767b\u5f55\u5668"},
        {109, L"\u5378\u8f7d-zaroOrvalia"},
        {114, Widen(ORV_LOGIN_HOST) + L"/guest/c/?gid=hyorv"},
        {116, L"\u7f13\u5b58\u6e05\u7406\u4e2d\uff0c\u8bf7\u7a0d\u540e\u2026\u2026"},
        {117, L"orv"},
        {118, L"\\q5orvtmp.exe"},
        {120, L"\\cache\\q5vrtmpu.exe"},
        {124, L"zaro"},
        {125, L"zaro"},
        {191, Widen(ORV_UPDATE_HOST)},
        {192, L"getClientVersion.php?p=zaro&g=orv&v="},
        {197, L"res//systemset.ini"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[512] = {};
        const int length = ::LoadStringW(::GetModuleHandleW(nullptr), c.id, buffer, 512);
        EXPECT_EQ(std::wstring(buffer, length), c.text) << "string " << c.id;
    }
    // The update base is scheme and host only.
    const std::wstring base = fw::LoadResString(191);
    ASSERT_FALSE(base.empty());
    EXPECT_NE(base.back(), L'/');
    EXPECT_EQ(base.rfind(L"http://", 0), 0u);
}

TEST(StringTable, ProgramCarriesTheSameStrings) {
    // The shipped program, not only the test build, holds the table.
    fw::UniqueLibrary program(::LoadLibraryExW(ORV_LAUNCHER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(program);
    EXPECT_EQ(fw::LoadResString(107, program.get()), L"Orvalia\u767b\u5f55\u5668");
    EXPECT_EQ(fw::LoadResString(116, program.get()),
              L"\u7f13\u5b58\u6e05\u7406\u4e2d\uff0c\u8bf7\u7a0d\u540e\u2026\u2026");
}

TEST(FileVersion, ProgramFileWithoutResourceAndMissing) {
    const std::wstring folder = testing_support::MakeScratchFolder(L"ver");
    const std::wstring plain = folder + L"\\plain.txt";
    ASSERT_TRUE(testing_support::WriteFileBytes(plain, "not a program"));
    const struct {
        std::wstring path;
        std::wstring version;
    } cases[] = {
        {ORV_LAUNCHER_EXE, L"1.0.1.0"},
        {plain, L"None VerSion Supprot"},
        {folder + L"\\missing.exe", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileVersionString(c.path), c.version) << Narrow(c.path);
}

TEST(FileVersion, TranslationIsChineseSimplifiedGb2312) {
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(ORV_LAUNCHER_EXE, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(ORV_LAUNCHER_EXE, 0, size, info.data()));
    WORD* table = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&table), &bytes));
    ASSERT_EQ(bytes, 4u);
    EXPECT_EQ(table[0], 0x0804);
    EXPECT_EQ(table[1], 0x03A8);
}

TEST(Manifest, AsInvokerAndCommonControls6) {
    fw::UniqueLibrary program(::LoadLibraryExW(ORV_LAUNCHER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(program);
    HRSRC found = ::FindResourceW(program.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(program.get(), found)));
    const std::string manifest(data, ::SizeofResource(program.get(), found));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("processorArchitecture=\"x86\""), std::string::npos);
}

}  // namespace
