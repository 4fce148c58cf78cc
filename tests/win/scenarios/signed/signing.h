// Keys and signatures made at test time with CNG (Wine signs ECDSA P-256
// too), and the key put into a copy of a built program, as a build given the
// key at configure time carries it.
#pragma once

#include "framework/bcrypt_owners.h"

#include <windows.h>

#include <string>

namespace signing {

class TestKey {
public:
    // A fresh P-256 key pair; Valid() is false when CNG could not make one.
    TestKey();
    bool Valid() const { return static_cast<bool>(m_key); }
    // The public key as the configure option takes it.
    std::string Hex() const;
    std::string Pem() const;
    // SHA-256 of the bytes signed: r||s, 64 bytes.
    std::string SignRaw(const std::string& bytes) const;

private:
    fw::UniqueBcryptAlgorithm m_algorithm;
    fw::UniqueBcryptKey m_key;
    std::string m_xy;
};

// r||s as a DER ECDSA-Sig-Value, as openssl writes it.
std::string Der(const std::string& raw);
// The bytes with one bit inverted.
std::string FlipBit(std::string bytes, std::size_t bit);

// Adds the key text to the program file as resource IDR_UPDATE_KEY.
bool AddKeyResource(const std::wstring& program, const std::string& keyText);

// The Linux path of a file, for the simulator to serve it.
std::string UnixPath(const std::wstring& path);

// A file of the size, made sparse: its bytes cost no time to write.
bool MakeLargeFile(const std::wstring& path, LONGLONG size);

}  // namespace signing
