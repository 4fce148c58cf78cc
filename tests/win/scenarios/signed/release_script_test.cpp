// A release signed by tools/sign-release.sh (openssl, run by the wrapper
// with-release-key.sh) holds for the program under both forms of the public
// key the script prints and writes, and a changed byte does not.
#include "app/settings.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"
#include "update/signature.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace testing_support;

namespace {

// A file of the release folder, from inside Wine.
std::wstring ReleaseFile(const char* name) {
    const char* dir = std::getenv("ORV_RELEASE_DIR");
    std::wstring path = L"Z:";
    for (const char* c = dir; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path + L"\\" + std::wstring(name, name + std::strlen(name));
}

TEST(SignedRelease, ScriptSignatureHoldsUnderBothKeyForms) {
    ORV_REQUIRE_SIM();
    if (!std::getenv("ORV_RELEASE_DIR"))
        GTEST_SKIP() << "needs the release of with-release-key.sh";
    ASSERT_TRUE(MakeFolders(GetDataFolder() + L"res"));
    const std::string program = ReadFileBytes(ReleaseFile("program.exe"));
    const std::string signature = ReadFileBytes(ReleaseFile("program.exe.sig"));
    ASSERT_EQ(program.size(), 5000u);
    ASSERT_GE(signature.size(), 8u);
    ASSERT_TRUE(sim::Configure(R"({"downloads": {"program.exe.sig": {"body_b64": )" +
                               sim::Json(sim::Base64(signature)) + "}}}"));
    const std::wstring url = sim::Base() + L"/download/program.exe";

    const struct {
        const char* name;
        std::string keyText;
        std::string download;
        bool holds;
    } cases[] = {
        {"PEM public key", ReadFileBytes(ReleaseFile("key.pub.pem")), program, true},
        {"printed X||Y", ReadFileBytes(ReleaseFile("key.hex")), program, true},
        {"one byte of the program changed", ReadFileBytes(ReleaseFile("key.hex")),
         program.substr(0, 2500) + static_cast<char>(program[2500] ^ 0x40) + program.substr(2501), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = MakeScratchFolder(L"release") + L"\\q5orvtmp.exe";
        ASSERT_TRUE(WriteFileBytes(path, c.download));
        updatelog::Remove();
        EXPECT_EQ(DownloadSignatureHolds(url, path, c.keyText), c.holds) << updatelog::Lines(updatelog::Texts());
        EXPECT_EQ(FileExists(path), c.holds);
    }
}

}  // namespace
