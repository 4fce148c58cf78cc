// Signed updates: a build given a public key at configure time carries it
// in its resources (IDR_UPDATE_KEY), and then accepts a download only when
// the signature at its URL + ".sig" holds for it (ECDSA P-256 over SHA-256,
// checked with the system's CNG). A build without a key checks nothing.
#pragma once

#include "update/signature_format.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

// The key text in the module's resources (the executable's when null);
// empty when the build carries none.
std::string UpdateKeyText(HMODULE module = nullptr);

// Stands in for the built-in key in tests that run the updater in process;
// an empty text means no key.
void SetUpdateKeyForTesting(std::string keyText);

// Without a key: true, and nothing is logged. With one: fetches url + ".sig"
// and checks it against the file at path. False when the signature is
// missing, unreadable, too large or does not hold: the reason is logged and
// the file is deleted.
bool DownloadSignatureHolds(const std::wstring& url, const std::wstring& path);
bool DownloadSignatureHolds(const std::wstring& url, const std::wstring& path, const std::string& keyText);

// SHA-256 of a file's bytes; false when it cannot be read.
bool FileSha256(const std::wstring& path, std::array<std::uint8_t, 32>& digest);

