#include "signing.h"

#include "res/resource.h"
#include "support/sim_client.h"

#include <bcrypt.h>

#include <vector>

namespace signing {

namespace {

// SubjectPublicKeyInfo of a P-256 key up to the point's X||Y.
const unsigned char kSpkiPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02,
                                     0x01, 0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03,
                                     0x42, 0x00, 0x04};

std::string Sha256(const std::string& bytes) {
    fw::UniqueBcryptAlgorithm algorithm;
    fw::UniqueBcryptHash hash;
    std::string digest(32, '\0');
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0)) ||
        !BCRYPT_SUCCESS(::BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                         static_cast<ULONG>(bytes.size()), 0)) ||
        !BCRYPT_SUCCESS(::BCryptFinishHash(hash.get(), reinterpret_cast<PUCHAR>(&digest[0]), 32, 0)))
        return {};
    return digest;
}

// One INTEGER of DER: leading zeros dropped, a zero put back before a high bit.
std::string DerInteger(std::string value) {
    while (value.size() > 1 && value[0] == '\0' && !(static_cast<unsigned char>(value[1]) & 0x80))
        value.erase(0, 1);
    if (static_cast<unsigned char>(value[0]) & 0x80)
        value.insert(0, 1, '\0');
    return std::string{0x02, static_cast<char>(value.size())} + value;
}

}  // namespace

TestKey::TestKey() {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(m_algorithm.put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(::BCryptGenerateKeyPair(m_algorithm.get(), m_key.put(), 256, 0)) ||
        !BCRYPT_SUCCESS(::BCryptFinalizeKeyPair(m_key.get(), 0))) {
        m_key.reset();
        return;
    }
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
    ULONG size = 0;
    if (!BCRYPT_SUCCESS(::BCryptExportKey(m_key.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, blob.data(),
                                          static_cast<ULONG>(blob.size()), &size, 0)) ||
        size != blob.size()) {
        m_key.reset();
        return;
    }
    m_xy.assign(reinterpret_cast<const char*>(blob.data()) + sizeof(BCRYPT_ECCKEY_BLOB), 64);
}

std::string TestKey::Hex() const {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : m_xy) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string TestKey::Pem() const {
    const std::string der = std::string(reinterpret_cast<const char*>(kSpkiPrefix), sizeof kSpkiPrefix) + m_xy;
    const std::string body = testing_support::sim::Base64(der);
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    for (std::size_t i = 0; i < body.size(); i += 64)
        pem += body.substr(i, 64) + "\n";
    return pem + "-----END PUBLIC KEY-----\n";
}

std::string TestKey::SignRaw(const std::string& bytes) const {
    std::string digest = Sha256(bytes);
    std::string signature(64, '\0');
    ULONG size = 0;
    if (digest.empty() ||
        !BCRYPT_SUCCESS(::BCryptSignHash(m_key.get(), nullptr, reinterpret_cast<PUCHAR>(&digest[0]), 32,
                                         reinterpret_cast<PUCHAR>(&signature[0]), 64, &size, 0)) ||
        size != 64)
        return {};
    return signature;
}

std::string Der(const std::string& raw) {
    const std::string body = DerInteger(raw.substr(0, 32)) + DerInteger(raw.substr(32, 32));
    return std::string{0x30, static_cast<char>(body.size())} + body;
}

std::string FlipBit(std::string bytes, std::size_t bit) {
    bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
    return bytes;
}

bool AddKeyResource(const std::wstring& program, const std::string& keyText) {
    HANDLE update = ::BeginUpdateResourceW(program.c_str(), FALSE);
    if (!update)
        return false;
    const bool added = ::UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(IDR_UPDATE_KEY),
                                         MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
                                         const_cast<char*>(keyText.data()), static_cast<DWORD>(keyText.size()));
    // EndUpdateResource both writes and releases the update handle.
    return ::EndUpdateResourceW(update, !added) && added;
}

std::string UnixPath(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
    if (!unix)
        return {};
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

bool MakeLargeFile(const std::wstring& path, LONGLONG size) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    LARGE_INTEGER end{};
    end.QuadPart = size;
    return file && ::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get());
}

}  // namespace signing
