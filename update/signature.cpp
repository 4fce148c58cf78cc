/*
 * Checks a downloaded update against an ECDSA P-256 signature fetched from the download's address
 * with ".sig" appended. DownloadSignatureHolds picks the key text, either the test override or the
 * embedded resource. CheckSignature then runs in order: parse and import the key, fetch the
 * signature under a size cap, split it into candidate readings, hash the file with SHA-256, and
 * accept if any reading verifies. Each refusal is logged, and the caller then deletes the file.
 * CNG handles are held by owner types that release them on scope exit.
 */
#include "update/signature.h"

#include "framework/text.h"
#include "app/update_log.h"
#include "framework/app.h"
#include "framework/bcrypt_owners.h"
#include "framework/handles.h"
#include "framework/internet.h"
#include "framework/strings.h"
#include "res/resource.h"
#include "update/reply_rules.h"
#include "update/update_request.h"

#include <windows.h>
#include <bcrypt.h>
#include <wininet.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kHashChunk = 64 * 1024;

// Once set, the key-less DownloadSignatureHolds uses this instead of the resource key, even if it
// is empty.
std::optional<std::string> g_testKeyText;

void LogFailure(const std::wstring& reason) {
    WriteUpdateLog(L"Signature check failed:" + reason);
}

// The signature's address: the download's with ".sig" added, after any
// line break the update server left at the end of its reply.
std::wstring SignatureUrl(std::wstring url) {
    // Trailing CR, LF, space and tab are removed, so "x.exe\r\n" becomes "x.exe.sig".
    while (!url.empty() && (url.back() == L'\r' || url.back() == L'\n' || url.back() == L' ' || url.back() == L'\t'))
        url.pop_back();
    return url + L".sig";
}

// The signature file's bytes, at most kMaxSignatureBytes of them: a larger
// one is refused by its announced length, or once more bytes arrive, so a
// huge answer is never held in memory. Logs why it fails.
bool FetchSignature(const std::wstring& url, std::vector<std::uint8_t>& bytes) {
    // Only fw::Exception is caught here; anything else propagates to the caller.
    try {
        std::unique_ptr<fw::InternetSession> session = OpenUpdateSession();
        std::unique_ptr<fw::HttpFile> response = session->OpenURL(url, 1, kUpdateRequestFlags);
        DWORD status = 0;
        response->QueryInfoStatusCode(status);
        if (status >= 400) {
            LogFailure(L"no signature,Http QueryInfoStatusCode:" + std::to_wstring(static_cast<long>(status)));
            return false;
        }
        std::wstring lengthText;
        const bool announced = response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, lengthText);
        // Without a Content-Length header, length is -1 and both length checks are skipped.
        const long length = announced ? fw::LeadingNumber(lengthText) : -1;
        if (announced && length > static_cast<long>(kMaxSignatureBytes)) {
            LogFailure(L"signature too large,Content length:" + std::to_wstring(length));
            return false;
        }
        // One byte beyond the cap fits in the buffer, so an oversized body is detected. Each Read
        // asks only for the remaining space, so total never exceeds the buffer.
        std::vector<std::uint8_t> buffer(kMaxSignatureBytes + 1);
        std::size_t total = 0;
        for (;;) {
            const UINT read = response->Read(buffer.data() + total, static_cast<UINT>(buffer.size() - total));
            if (read == 0)
                break;
            total += read;
            if (total > kMaxSignatureBytes) {
                LogFailure(L"signature too large,more than " + std::to_wstring(kMaxSignatureBytes) + L" bytes");
                return false;
            }
        }
        // When a length was announced, the byte count must match it exactly, so a body that stops
        // short is refused.
        if (announced && static_cast<long>(total) != length) {
            LogFailure(L"signature unreadable,received " + std::to_wstring(total) + L" of " +
                       std::to_wstring(length) + L" bytes");
            return false;
        }
        bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(total));
        return true;
    } catch (const fw::Exception& e) {
        LogFailure(L"signature unreadable," + e.GetErrorMessage(255));
        return false;
    }
}

// A P-256 public key ready for CNG. The key is released before its provider.
struct VerifyingKey {
    // Members are destroyed in reverse order of declaration, which is why key is declared after
    // algorithm.
    fw::UniqueBcryptAlgorithm algorithm;
    fw::UniqueBcryptKey key;
};

// The blob is a BCRYPT_ECCKEY_BLOB header followed by the pair's bytes. cbKey is half the pair's
// size, which is the length of each coordinate.
bool ImportKey(const P256Pair& xy, VerifyingKey& out) {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(out.algorithm.put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)))
        return false;
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + xy.size());
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, static_cast<ULONG>(xy.size() / 2)};
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, xy.data(), xy.size());
    return BCRYPT_SUCCESS(::BCryptImportKeyPair(out.algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB,
                                                out.key.put(), blob.data(), static_cast<ULONG>(blob.size()), 0));
}

// Tries each reading in turn and accepts the first that verifies; an empty list gives false. A
// reading is copied because the API takes a non-const pointer.
bool Verify(const VerifyingKey& key, const std::array<std::uint8_t, 32>& digest,
            const std::vector<P256Pair>& readings) {
    for (P256Pair reading : readings) {
        const NTSTATUS status = ::BCryptVerifySignature(
            key.key.get(), nullptr, const_cast<PUCHAR>(digest.data()), static_cast<ULONG>(digest.size()),
            reading.data(), static_cast<ULONG>(reading.size()), 0);
        if (BCRYPT_SUCCESS(status))
            return true;
    }
    return false;
}

// Every step that can refuse; logs the reason.
bool CheckSignature(const std::wstring& url, const std::wstring& path, const std::string& keyText) {
    // The key is checked before any network request, so an unusable key fails without fetching.
    // The file is hashed only after a well-formed signature has arrived.
    const std::wstring signatureUrl = SignatureUrl(url);
    WriteUpdateLog(L"Check signature,URL=" + signatureUrl);
    P256Pair xy{};
    VerifyingKey key;
    if (!ParsePublicKeyText(keyText, xy) || !ImportKey(xy, key)) {
        LogFailure(L"built-in key unusable");
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!FetchSignature(signatureUrl, bytes))
        return false;
    const std::vector<P256Pair> readings = SignatureReadings(bytes.data(), bytes.size());
    if (readings.empty()) {
        LogFailure(L"signature malformed,size=" + std::to_wstring(bytes.size()));
        return false;
    }
    std::array<std::uint8_t, 32> digest{};
    if (!FileSha256(path, digest)) {
        LogFailure(L"download unreadable");
        return false;
    }
    if (!Verify(key, digest, readings)) {
        LogFailure(L"signature does not match the download");
        return false;
    }
    return true;
}

}  // namespace

// A null module means the running executable. A missing resource gives an empty string, and the
// bytes are copied out of the resource.
std::string UpdateKeyText(HMODULE module) {
    if (!module)
        module = ::GetModuleHandleW(nullptr);
    const fw::ResourceBytes key = fw::FindResourceBytes(module, MAKEINTRESOURCEW(IDR_UPDATE_KEY), RT_RCDATA);
    return key.data ? std::string(static_cast<const char*>(key.data), key.size) : std::string();
}

void SetUpdateKeyForTesting(std::string keyText) {
    g_testKeyText = std::move(keyText);
}

bool DownloadSignatureHolds(const std::wstring& url, const std::wstring& path) {
    return DownloadSignatureHolds(url, path, g_testKeyText ? *g_testKeyText : UpdateKeyText());
}

// With empty key text, the download is accepted without any check. On refusal, the file is
// deleted, the result of the deletion is not checked, and a separator closes the log entry.
bool DownloadSignatureHolds(const std::wstring& url, const std::wstring& path, const std::string& keyText) {
    if (keyText.empty())
        return true;
    if (CheckSignature(url, path, keyText)) {
        WriteUpdateLog(L"Signature check passed.");
        return true;
    }
    // Nothing unverified stays behind to be run.
    ::DeleteFileW(path.c_str());
    WriteUpdateLog(kUpdateLogSeparator);
    return false;
}

// Reads 64 KiB chunks until ReadFile reports zero bytes; any failing step returns false. The file
// must be closed by its writer first, because the writer opened it without sharing.
bool FileSha256(const std::wstring& path, std::array<std::uint8_t, 32>& digest) {
    fw::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    fw::UniqueBcryptAlgorithm algorithm;
    if (!file || !BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return false;
    fw::UniqueBcryptHash hash;
    if (!BCRYPT_SUCCESS(::BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0)))
        return false;
    std::vector<UCHAR> buffer(kHashChunk);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer.data(), kHashChunk, &read, nullptr))
            return false;
        if (read == 0)
            break;
        if (!BCRYPT_SUCCESS(::BCryptHashData(hash.get(), buffer.data(), read, 0)))
            return false;
    }
    return BCRYPT_SUCCESS(::BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
}

