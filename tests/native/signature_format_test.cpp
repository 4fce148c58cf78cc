// The signed-update formats: key texts a build may be given and signature
// files a server may send. The vectors were made with openssl.
#include "update/signature_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kPem[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEsn4Y57BW1/su4saBUwAHvzEMOUU/\n"
    "x16f59SrAvq9iIEbOUJYh+G3dxb4WXKI+5kUsje5JjHDsGDdr+B003HB/A==\n"
    "-----END PUBLIC KEY-----\n";
const char kHex[] =
    "b27e18e7b056d7fb2ee2c681530007bf310c39453fc75e9fe7d4ab02fabd8881"
    "1b39425887e1b77716f8597288fb9914b237b92631c3b060ddafe074d371c1fc";
// The same kind of key on P-384: well-formed, but not a key this program takes.
const char kPemP384[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MHYwEAYHKoZIzj0CAQYFK4EEACIDYgAEMETcbMw46EskzFREGpPE2+VarTIkzajr\n"
    "hJ/mdnLfNbpSkYY4pFEtpLJ8p1FN8AJnbnax0xmtJXsf7JE/7YhjizJsMTRMNRmo\n"
    "vIMKdhgDLjurGR4FAUIb5eyUqFxSXhRT\n"
    "-----END PUBLIC KEY-----\n";
// openssl dgst -sha256 -sign: DER, s with a leading zero byte.
const char kDerHex[] =
    "30450220521c659e36109ffb9cdd85852baf72f54f872063b28debf98fe9df1284e3467d"
    "022100ee0ae2c551882e60d09a0e7a4c035bdd9cb145206ea42609425de5f9deb39d31";
const char kRawHex[] =
    "521c659e36109ffb9cdd85852baf72f54f872063b28debf98fe9df1284e3467d"
    "ee0ae2c551882e60d09a0e7a4c035bdd9cb145206ea42609425de5f9deb39d31";

std::vector<std::uint8_t> Bytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

P256Pair Pair(const std::string& hex) {
    P256Pair pair{};
    const auto bytes = Bytes(hex);
    std::copy(bytes.begin(), bytes.end(), pair.begin());
    return pair;
}

TEST(UpdateKeyText, HexAndPemGiveTheSameKey) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string hex = kHex;
    std::string spaced;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        spaced += hex.substr(i, 2) + (i % 32 == 30 ? "\n" : ":");
    const Case cases[] = {
        {"pem", kPem},
        {"pem, CRLF and no final line break", "-----BEGIN PUBLIC KEY-----\r\n"
                                              "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEsn4Y57BW1/su4saBUwAHvzEMOUU/\r\n"
                                              "x16f59SrAvq9iIEbOUJYh+G3dxb4WXKI+5kUsje5JjHDsGDdr+B003HB/A==\r\n"
                                              "-----END PUBLIC KEY-----"},
        {"hex", hex},
        {"hex, upper case", "B27E18E7B056D7FB2EE2C681530007BF310C39453FC75E9FE7D4AB02FABD8881"
                            "1B39425887E1B77716F8597288FB9914B237B92631C3B060DDAFE074D371C1FC"},
        {"hex with the point prefix", "04" + hex},
        {"hex with colons and line breaks", spaced},
        {"hex with a final line break", hex + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P256Pair key{};
        ASSERT_TRUE(ParsePublicKeyText(c.text, key));
        EXPECT_EQ(key, Pair(kHex));
    }
}

TEST(UpdateKeyText, AnythingElseIsRefused) {
    const std::string hex = kHex;
    std::string pemBadBase64 = kPem;
    pemBadBase64[40] = '*';
    std::string pemOtherBytes = kPem;
    pemOtherBytes[30] = 'N';  // changes the DER structure
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one digit short", hex.substr(1)},
        {"one digit more", hex + "0"},
        {"compressed-point prefix", "02" + hex},
        {"not hex", hex.substr(2) + "zz"},
        {"P-384 key", kPemP384},
        {"private key", "-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIA==\n-----END EC PRIVATE KEY-----\n"},
        {"pem without its end", std::string(kPem).substr(0, 60)},
        {"pem with text before it", std::string("key:\n") + kPem},
        {"pem with bad base64", pemBadBase64},
        {"pem whose bytes are no key", pemOtherBytes},
        {"pem, empty body", "-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P256Pair key{};
        EXPECT_FALSE(ParsePublicKeyText(c.text, key));
    }
}

TEST(UpdateSignatureFile, DerBecomesRawRs) {
    const auto der = Bytes(kDerHex);
    P256Pair raw{};
    ASSERT_TRUE(RawSignatureFromDer(der.data(), der.size(), raw));
    EXPECT_EQ(raw, Pair(kRawHex));

    // Short values are right-aligned: r = 1, s = 0x7f.
    const auto small = Bytes("300602010102017f");
    ASSERT_TRUE(RawSignatureFromDer(small.data(), small.size(), raw));
    P256Pair expected{};
    expected[31] = 1;
    expected[63] = 0x7f;
    EXPECT_EQ(raw, expected);
}

TEST(UpdateSignatureFile, MalformedDerIsRefused) {
    const std::string r32 = "0220" + std::string(64, '1');
    const std::string s33 = "022100" + std::string(64, 'e');
    const struct {
        const char* name;
        std::string hex;
    } cases[] = {
        {"empty", ""},
        {"sequence only", "3000"},
        {"length past the end", "3046" + r32 + s33},
        {"byte after the sequence", "3045" + r32 + s33 + "00"},
        {"byte inside after s", "3046" + r32 + s33 + "00"},
        {"one integer", "3022" + r32},
        {"three integers", "3066" + r32 + s33 + r32},
        {"negative r", "3006020181020101"},
        {"r padded without need", "300702020001020101"},
        {"zero r", "3006020100020101"},
        {"empty integer", "30050200020101"},
        {"r of 33 value bytes", "3047022201" + std::string(64, '1') + s33},
        {"long form where short fits", "308106020101020101"},
        {"two-byte length", "30820006020101020101"},
        {"wrong outer tag", "3106020101020101"},
        {"wrong inner tag", "3006030101020101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = Bytes(c.hex);
        P256Pair raw{};
        EXPECT_FALSE(RawSignatureFromDer(bytes.data(), bytes.size(), raw));
    }
}

TEST(UpdateSignatureFile, ReadingsOfRawDerAndOtherSizes) {
    const auto der = Bytes(kDerHex);
    const auto raw = Bytes(kRawHex);
    EXPECT_EQ(SignatureReadings(der.data(), der.size()), std::vector<P256Pair>{Pair(kRawHex)});
    EXPECT_EQ(SignatureReadings(raw.data(), raw.size()), std::vector<P256Pair>{Pair(kRawHex)});
    // 64 bytes that are also valid DER: both readings are tried.
    std::string both = "303e021d" + std::string(58, '1') + "021d" + std::string(58, '2');
    const auto ambiguous = Bytes(both);
    ASSERT_EQ(ambiguous.size(), 64u);
    EXPECT_EQ(SignatureReadings(ambiguous.data(), ambiguous.size()).size(), 2u);
    for (std::size_t size : {0u, 1u, 63u, 65u, 72u, 300u}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> junk(size, 0xAB);
        EXPECT_TRUE(SignatureReadings(junk.data(), junk.size()).empty());
    }
}

TEST(UpdateBase64, DecodesPaddingAndRefusesJunk) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(DecodeBase64("TWFu\nTWFu TQ==", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ManManM");
    for (const char* junk : {"TWF", "TW=u", "T===", "====", "TWFu!", "TQ==TWFu", "TWE=TQ=="}) {
        SCOPED_TRACE(junk);
        EXPECT_FALSE(DecodeBase64(junk, bytes));
    }
}

}  // namespace
