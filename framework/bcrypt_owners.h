// Owners for CNG (bcrypt) handles, in the manner of handles.h.
#pragma once

#include "framework/handles.h"

#include <windows.h>
#include <bcrypt.h>

namespace fw {
namespace traits {

// A null algorithm handle counts as empty, and a valid one is released with flags 0.
struct BcryptAlgorithm {
    static BCRYPT_ALG_HANDLE Invalid() { return nullptr; }
    static bool IsValid(BCRYPT_ALG_HANDLE h) { return h != nullptr; }
    static void Close(BCRYPT_ALG_HANDLE h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};
// A key handle is empty when null and is destroyed with BCryptDestroyKey. The algorithm that made
// it has its own owner, so the two are released separately.
struct BcryptKey {
    static BCRYPT_KEY_HANDLE Invalid() { return nullptr; }
    static bool IsValid(BCRYPT_KEY_HANDLE h) { return h != nullptr; }
    static void Close(BCRYPT_KEY_HANDLE h) { ::BCryptDestroyKey(h); }
};
// A hash handle follows the same rule: null is empty, and a valid one is destroyed with
// BCryptDestroyHash.
struct BcryptHash {
    static BCRYPT_HASH_HANDLE Invalid() { return nullptr; }
    static bool IsValid(BCRYPT_HASH_HANDLE h) { return h != nullptr; }
    static void Close(BCRYPT_HASH_HANDLE h) { ::BCryptDestroyHash(h); }
};

}  // namespace traits

using UniqueBcryptAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, traits::BcryptAlgorithm>;
using UniqueBcryptKey = UniqueHandle<BCRYPT_KEY_HANDLE, traits::BcryptKey>;
using UniqueBcryptHash = UniqueHandle<BCRYPT_HASH_HANDLE, traits::BcryptHash>;

}  // namespace fw
