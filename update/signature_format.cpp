/*
 * Parses the two outside inputs of signed updates into 64-byte pairs: the key text, as hex digits
 * or as a PEM block whose base64 body is decoded and walked as DER, and the signature file, read
 * as DER and, at exactly 64 bytes, also taken raw. DerReader walks elements front to back; each
 * Read consumes one element and hands back a reader over its content. ParseSpki and
 * RawSignatureFromDer therefore state the expected structure as a chain of reads and end checks.
 * Every step fails with false, and no state is kept between calls.
 */
#include "update/signature_format.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagBitString = 0x03;
constexpr std::uint8_t kTagOid = 0x06;
constexpr std::uint8_t kTagSequence = 0x30;

// id-ecPublicKey (1.2.840.10045.2.1) and prime256v1 (1.2.840.10045.3.1.7).
constexpr std::uint8_t kOidEcPublicKey[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
constexpr std::uint8_t kOidP256[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};

constexpr char kPemBegin[] = "-----BEGIN PUBLIC KEY-----";
constexpr char kPemEnd[] = "-----END PUBLIC KEY-----";

// A view of DER bytes read front to back.
struct DerReader {
    // The bytes not yet consumed; Read advances data and shrinks size together.
    const std::uint8_t* data;
    std::size_t size;

    bool AtEnd() const { return size == 0; }

    // One element with this tag; its content comes back as a reader of its
    // own. DER lengths only: short form below 128, one length byte above.
    bool Read(std::uint8_t tag, DerReader& content) {
        if (size < 2 || data[0] != tag)
            return false;
        // Example: a header 30 45 gives 69 content bytes after 2 header bytes; 30 81 90 gives 144
        // content bytes after 3.
        std::size_t length = data[1];
        std::size_t header = 2;
        if (length == 0x81) {
            // The third byte must exist, and a long-form length below 128 is not minimal DER, so
            // 81 7F is refused.
            if (size < 3 || data[2] < 0x80)
                return false;
            length = data[2];
            header = 3;
        } else if (length > 0x7F) {
            return false;
        }
        // header never exceeds size here (size is at least 2 or 3 by the checks above), so the
        // subtraction cannot wrap and the content stays inside the remaining bytes.
        if (size - header < length)
            return false;
        content = {data + header, length};
        data += header + length;
        size -= header + length;
        return true;
    }

    bool Equals(const std::uint8_t* bytes, std::size_t count) const {
        return size == count && std::memcmp(data, bytes, count) == 0;
    }
};

// A minimal positive DER INTEGER of up to 32 value bytes, right-aligned into
// out; zero is no valid signature value.
bool ReadScalar(DerReader& reader, std::uint8_t* out) {
    DerReader value{};
    if (!reader.Read(kTagInteger, value) || value.size == 0)
        return false;
    if (value.data[0] & 0x80)
        return false;  // negative
    // A leading zero is allowed only to keep a value with its high bit set positive. It is then
    // dropped, so a 33-byte encoding of a 32-byte value still fits.
    if (value.data[0] == 0 && value.size > 1) {
        if (!(value.data[1] & 0x80))
            return false;  // not minimal
        ++value.data;
        --value.size;
    }
    if (value.size > 32)
        return false;
    // Example: a 31-byte value is copied into out[1..31] with out[0] left zero.
    std::memset(out, 0, 32);
    std::memcpy(out + 32 - value.size, value.data, value.size);
    // An encoding such as 02 01 00 passes every check above and is refused here.
    return std::any_of(out, out + 32, [](std::uint8_t b) { return b != 0; });
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHexKey(const std::string& text, P256Pair& key) {
    std::string digits;
    // Separators are skipped anywhere, not only between digit pairs, so "ab:cd" and "a bcd" give
    // the same digits.
    for (char c : text) {
        if (IsSpace(c) || c == ':')
            continue;
        if (HexValue(c) < 0)
            return false;
        digits.push_back(c);
    }
    // Any other 130-digit text is not shortened and is refused by the length check below.
    if (digits.size() == 130 && digits.compare(0, 2, "04") == 0)
        digits.erase(0, 2);
    if (digits.size() != 128)
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
    return true;
}

// SubjectPublicKeyInfo of an uncompressed P-256 point, nothing else.
bool ParseSpki(const std::vector<std::uint8_t>& der, P256Pair& key) {
    DerReader whole{der.data(), der.size()};
    DerReader info{}, algorithm{}, oid{}, curve{}, bits{};
    // Exactly one outer SEQUENCE with nothing after it; trailing bytes in the PEM body fail the
    // key.
    if (!whole.Read(kTagSequence, info) || !whole.AtEnd())
        return false;
    if (!info.Read(kTagSequence, algorithm) || !info.Read(kTagBitString, bits) || !info.AtEnd())
        return false;
    if (!algorithm.Read(kTagOid, oid) || !oid.Equals(kOidEcPublicKey, sizeof kOidEcPublicKey))
        return false;
    if (!algorithm.Read(kTagOid, curve) || !curve.Equals(kOidP256, sizeof kOidP256) || !algorithm.AtEnd())
        return false;
    // No unused bits, then the uncompressed point 04 || X || Y.
    if (bits.size != 2 + key.size() || bits.data[0] != 0 || bits.data[1] != 0x04)
        return false;
    // The offset 2 skips the unused-bits byte and the 04 prefix; the size check guarantees exactly
    // 64 bytes follow.
    std::memcpy(key.data(), bits.data + 2, key.size());
    return true;
}

bool ParsePemKey(const std::string& text, P256Pair& key) {
    const std::size_t begin = text.find(kPemBegin);
    const std::size_t end = text.find(kPemEnd);
    // Only the first marker of each kind is used, and an END before BEGIN fails.
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return false;
    const auto onlySpace = [](const std::string& s) { return std::all_of(s.begin(), s.end(), IsSpace); };
    // sizeof counts the terminating zero, hence the minus one.
    const std::size_t afterEnd = end + sizeof kPemEnd - 1;
    // Anything but white space outside the markers, such as a second block, refuses the whole
    // text.
    if (!onlySpace(text.substr(0, begin)) || !onlySpace(text.substr(afterEnd)))
        return false;
    const std::size_t body = begin + sizeof kPemBegin - 1;
    std::vector<std::uint8_t> der;
    return DecodeBase64(text.substr(body, end - body), der) && ParseSpki(der, key);
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

bool DecodeBase64(const std::string& text, std::vector<std::uint8_t>& bytes) {
    std::string symbols;
    for (char c : text) {
        if (!IsSpace(c))
            symbols.push_back(c);
    }
    if (symbols.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    // At most two trailing '=' count as padding; a third stays a symbol and Base64Value rejects
    // it.
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=')
        ++padding;
    bytes.clear();
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // Padding positions add zero bits so every group is assembled the same way; an '=' earlier
        // in the text is not padding and fails as a symbol.
        const bool pad = i >= symbols.size() - padding;
        const int value = pad ? 0 : Base64Value(symbols[i]);
        if (value < 0)
            return false;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    // Each '=' stands for one missing byte: "QQ==" assembles the group 41 00 00, which is then cut
    // to one byte.
    bytes.resize(bytes.size() - padding);
    return true;
}

bool ParsePublicKeyText(const std::string& text, P256Pair& key) {
    // Text with a PEM marker goes to the PEM reader alone and never falls back to hex.
    if (text.find("-----BEGIN") != std::string::npos)
        return ParsePemKey(text, key);
    return ParseHexKey(text, key);
}

bool RawSignatureFromDer(const std::uint8_t* data, std::size_t size, P256Pair& raw) {
    DerReader whole{data, size};
    DerReader sequence{};
    if (!whole.Read(kTagSequence, sequence) || !whole.AtEnd())
        return false;
    // r fills the first 32 bytes and s the last 32; a third element in the sequence fails the
    // AtEnd check.
    return ReadScalar(sequence, raw.data()) && ReadScalar(sequence, raw.data() + 32) && sequence.AtEnd();
}

std::vector<P256Pair> SignatureReadings(const std::uint8_t* data, std::size_t size) {
    std::vector<P256Pair> readings;
    P256Pair reading{};
    if (RawSignatureFromDer(data, size, reading))
        readings.push_back(reading);
    // reading.size() is 64. The DER reading, when there is one, was already copied into the
    // vector, so overwriting the buffer keeps it, and the DER reading comes first.
    if (size == reading.size()) {
        std::memcpy(reading.data(), data, size);
        readings.push_back(reading);
    }
    return readings;
}
