// Signed updates in process: the updater against the simulator, with a key
// made for the test standing in for the built-in one. Only a signature that
// holds for the downloaded bytes under that key lets the hand-over happen.
#include "app/settings.h"
#include "app/update_log.h"
#include "signing.h"
#include "support/sim_client.h"
#include "support/test_support.h"
#include "support/update_log_reader.h"
#include "support/updater_test.h"
#include "update/signature.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// A build newer than the running one (1.0.1.0), standing in for the new
// program.
std::string Body() {
    return ReadFileBytes(ORV_VERSION_FIXTURE_1_0_2_0);
}

class SignedUpdate : public UpdaterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UpdaterTest::SetUp());
        ASSERT_TRUE(m_key.Valid());
    }
    void TearDown() override { SetUpdateKeyForTesting(""); }

    // The download, and the signature file's answer (a response object of
    // the simulator, or empty for none: 404).
    void Serve(const std::string& signatureAnswer) {
        std::string downloads = "{\"q5orv.exe\": {\"body_b64\": " + sim::Json(sim::Base64(Body())) + "}";
        if (!signatureAnswer.empty())
            downloads += ", \"q5orv.exe.sig\": " + signatureAnswer;
        ASSERT_TRUE(sim::Configure("{\"downloads\": " + downloads + "}}"));
    }
    static std::string Bytes(const std::string& bytes) {
        return "{\"body_b64\": " + sim::Json(sim::Base64(bytes)) + "}";
    }
    // What every download of the body logs up to its digest.
    std::vector<std::wstring> DownloadLines() const {
        return {L"ExcuUpdate,URL=" + Url(),
                L"Http QueryInfoStatusCode:200",
                L"Content length:" + std::to_wstring(Body().size()),
                L"Finish download,file size=" + std::to_wstring(Body().size()),
                L"Finish download,file md5=" + updatelog::Md5Of(Body())};
    }
    // Runs one update with the key text standing in for the built-in key.
    RecordingUpdater Run(const std::string& keyText) {
        updatelog::Remove();
        SetUpdateKeyForTesting(keyText);
        RecordingUpdater updater;
        updater.DownloadUpdate(Url());
        return updater;
    }

    signing::TestKey m_key;
};

TEST_F(SignedUpdate, WithoutAKeyNothingChangesAndNoSignatureIsAsked) {
    Serve("");
    ASSERT_TRUE(sim::ClearTargets());
    RecordingUpdater updater = Run("");
    EXPECT_TRUE(updater.swapped);
    EXPECT_EQ(updatelog::Texts(), DownloadLines()) << updatelog::Lines(updatelog::Texts());
    EXPECT_EQ(sim::Targets(), std::vector<std::string>{"/download/q5orv.exe"});
}

TEST_F(SignedUpdate, ValidSignatureHandsOver) {
    const std::string raw = m_key.SignRaw(Body());
    ASSERT_EQ(raw.size(), 64u);
    const struct {
        const char* name;
        std::string keyText;
        std::string signature;
    } cases[] = {
        {"raw r||s, hex key", m_key.Hex(), raw},
        {"DER, hex key", m_key.Hex(), signing::Der(raw)},
        {"raw r||s, PEM key", m_key.Pem(), raw},
        {"DER, PEM key", m_key.Pem(), signing::Der(raw)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(Bytes(c.signature));
        RecordingUpdater updater = Run(c.keyText);
        EXPECT_TRUE(updater.swapped);
        auto expected = DownloadLines();
        expected.push_back(L"Check signature,URL=" + Url() + L".sig");
        expected.push_back(L"Signature check passed.");
        EXPECT_EQ(updatelog::Texts(), expected) << updatelog::Lines(updatelog::Texts());
        EXPECT_TRUE(ReadFileBytes(updater.m_tempExePath) == Body());
    }
}

// Every way the signature can fail ends the update: no hand-over, the
// download deleted, and a line that says why.
TEST_F(SignedUpdate, RefusedSignaturesEndTheUpdate) {
    const std::string raw = m_key.SignRaw(Body());
    ASSERT_EQ(raw.size(), 64u);
    signing::TestKey otherKey;
    ASSERT_TRUE(otherKey.Valid());
    const std::wstring large = MakeScratchFolder(L"large") + L"\\q5orv.exe.sig";
    ASSERT_TRUE(signing::MakeLargeFile(large, 100LL * 1024 * 1024));
    const std::string largeFile = "{\"file\": " + sim::Json(signing::UnixPath(large));

    const struct {
        const char* name;
        std::string answer;
        std::wstring reason;  // after "Signature check failed:"; a trailing '*' matches any rest
    } cases[] = {
        {"no signature on the server", "", L"no signature,Http QueryInfoStatusCode:404"},
        {"server error", R"({"status": 500})", L"no signature,Http QueryInfoStatusCode:500"},
        {"empty signature file", Bytes(""), L"signature malformed,size=0"},
        {"signature file cut to 63 bytes", Bytes(raw.substr(0, 63)), L"signature malformed,size=63"},
        {"DER cut short", Bytes(signing::Der(raw).substr(0, 40)), L"signature malformed,size=40"},
        {"transfer cut after 40 of 64 bytes",
         "{\"body_b64\": " + sim::Json(sim::Base64(raw)) + ", \"truncate\": 40}",
         L"signature unreadable,*"},
        {"connection dropped", R"({"action": "reset"})", L"signature unreadable,*"},
        {"one bit flipped in r", Bytes(signing::FlipBit(raw, 5)), L"signature does not match the download"},
        {"one bit flipped in s", Bytes(signing::FlipBit(raw, 300)), L"signature does not match the download"},
        {"one bit flipped in DER", Bytes(signing::FlipBit(signing::Der(raw), 8 * 20)),
         L"signature does not match the download"},
        {"signature of another file", Bytes(m_key.SignRaw(Body() + "x")), L"signature does not match the download"},
        {"signature made with another key", Bytes(otherKey.SignRaw(Body())),
         L"signature does not match the download"},
        {"100 MB signature", largeFile + "}", L"signature too large,Content length:104857600"},
        {"100 MB signature, no length", largeFile + R"(, "content_length": "absent"})",
         L"signature too large,more than 256 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.answer);
        RecordingUpdater updater = Run(m_key.Hex());
        EXPECT_FALSE(updater.swapped);
        EXPECT_FALSE(FileExists(updater.m_tempExePath)) << "the unverified download stays";
        const auto texts = updatelog::Texts();
        auto expected = DownloadLines();
        expected.push_back(L"Check signature,URL=" + Url() + L".sig");
        ASSERT_EQ(texts.size(), expected.size() + 2) << updatelog::Lines(texts);
        EXPECT_EQ(std::vector<std::wstring>(texts.begin(), texts.begin() + expected.size()), expected);
        const std::wstring failed = L"Signature check failed:";
        const std::wstring& line = texts[expected.size()];
        if (c.reason.back() == L'*') {
            const std::wstring head = failed + c.reason.substr(0, c.reason.size() - 1);
            EXPECT_EQ(line.substr(0, head.size()), head) << Narrow(line);
            EXPECT_GT(line.size(), head.size()) << "the reason names no cause";
        } else {
            EXPECT_EQ(line, failed + c.reason);
        }
        EXPECT_EQ(texts.back(), updatelog::kSeparator);
    }
}

TEST_F(SignedUpdate, UnreadableKeyRefusesEveryUpdate) {
    Serve(Bytes(m_key.SignRaw(Body())));
    for (const char* keyText : {"not a key", "-----BEGIN EC PRIVATE KEY-----\nAAAA\n-----END EC PRIVATE KEY-----\n"}) {
        SCOPED_TRACE(keyText);
        RecordingUpdater updater = Run(keyText);
        EXPECT_FALSE(updater.swapped);
        EXPECT_FALSE(FileExists(updater.m_tempExePath));
        const auto texts = updatelog::Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], L"Signature check failed:built-in key unusable")
            << updatelog::Lines(texts);
    }
}

// The reply of the update server may end with a line break: the signature
// is looked for beside the file, not at an address with a break in it.
TEST_F(SignedUpdate, SignatureUrlLeavesOutTheReplysLineBreak) {
    Serve(Bytes(m_key.SignRaw(Body())));
    const std::wstring path = MakeScratchFolder(L"dl") + L"\\q5orvtmp.exe";
    ASSERT_TRUE(WriteFileBytes(path, Body()));
    updatelog::Remove();
    ASSERT_TRUE(sim::ClearTargets());
    EXPECT_TRUE(DownloadSignatureHolds(Url() + L"\r\n", path, m_key.Hex()));
    EXPECT_EQ(sim::Targets(), std::vector<std::string>{"/download/q5orv.exe.sig"});
}

}  // namespace
