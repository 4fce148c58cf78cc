/*
 * Checks the resources built into the launcher program, from the test build and from the shipped
 * executable. One test reads every string table entry by id, and another reads the same strings
 * from the program loaded as data. The file version tests compare the text GetFileVersionString
 * gives for four kinds of path, then read the version block's translation pair directly. The
 * manifest tests search the raw manifest text, then read its display scale settings back through
 * an activation context built from the program.
 */
#include "app/update_log.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "res/resource.h"
#include "build_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::Narrow;

namespace {

// Each byte becomes one wide character, so this only holds for ASCII text such as the build's host
// macros.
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
        // LoadStringW returns the number of characters copied, without the terminator, or 0 for a
        // missing id. A missing entry therefore compares as an empty string and fails against its
        // text.
        const int length = ::LoadStringW(::GetModuleHandleW(nullptr), c.id, buffer, 512);
        EXPECT_EQ(std::wstring(buffer, length), c.text) << "string " << c.id;
    }
    // The update base is scheme and host only.
    const std::wstring base = fw::LoadResString(191);
    // This is an ASSERT so that back() below is never called on an empty string.
    ASSERT_FALSE(base.empty());
    EXPECT_NE(base.back(), L'/');
    // An rfind starting at position 0 can only match at the very start, so this is a prefix test.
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
    // The last two cases are a missing file and an empty path, and both must give an empty string
    // rather than the plain file's text.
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
    // A size of 0 means the file has no version resource, and the ASSERT stops the test before a
    // zero-sized buffer is used.
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(ORV_LAUNCHER_EXE, 0, size, info.data()));
    WORD* table = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&table), &bytes));
    // The Translation value is an array of WORD pairs, language then code page. Exactly 4 bytes
    // means a single pair.
    ASSERT_EQ(bytes, 4u);
    EXPECT_EQ(table[0], 0x0804);
    EXPECT_EQ(table[1], 0x03A8);
}

TEST(Manifest, AsInvokerAndCommonControls6) {
    fw::UniqueLibrary program(::LoadLibraryExW(ORV_LAUNCHER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(program);
    // Type 24 is the manifest resource type, and id 1 is the manifest the loader applies to a
    // process's own executable.
    HRSRC found = ::FindResourceW(program.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(program.get(), found)));
    // The length comes from SizeofResource because the resource data need not end in a terminator.
    const std::string manifest(data, ::SizeofResource(program.get(), found));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("processorArchitecture=\"x86\""), std::string::npos);
    // Windows 7, 8, 8.1 and 10/11: the system gives each its own behaviour.
    for (const char* os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                           "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
        EXPECT_NE(manifest.find(std::string("supportedOS Id=\"{") + os + "}\""), std::string::npos) << os;
}

// The settings the system reads from the manifest when the process starts,
// read back the way it reads them (every role is this one program).
TEST(Manifest, DeclaresPerMonitorDisplayScaleWithFallbacks) {
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = ORV_LAUNCHER_EXE;
    request.lpResourceName = MAKEINTRESOURCEW(1);
    // Building the context from resource 1 makes the system parse the manifest itself. The values
    // read back are therefore the parsed settings rather than a text match.
    const HANDLE context = ::CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    struct Row {
        const wchar_t* space;
        const wchar_t* name;
        const wchar_t* value;
    };
    const Row rows[] = {
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", L"PerMonitorV2, PerMonitor"},
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true/pm"},
    };
    for (const Row& row : rows) {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        // Each setting is looked up by both its XML namespace and its name. A setting under the
        // wrong namespace is not found.
        EXPECT_TRUE(::QueryActCtxSettingsW(0, context, row.space, row.name, value, ARRAYSIZE(value), &written))
            << Narrow(row.name);
        EXPECT_EQ(std::wstring(value), row.value) << Narrow(row.name);
    }
    ::ReleaseActCtx(context);
}

}  // namespace
