// The byte formats of signed updates that need no Windows API: the public
// key text a build is given (raw X||Y in hexadecimal, or a PEM public key)
// and the signature file beside a download (64 bytes r||s, or DER).
// Both come from outside the program, so every reader here is strict and
// bounded. Tested natively and fuzzed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An ECDSA P-256 public key as X||Y, or a signature as r||s: 32 bytes each.
using P256Pair = std::array<std::uint8_t, 64>;

// A signature file larger than this is refused before it is read whole: a
// DER signature of P-256 takes at most 72 bytes.
constexpr std::size_t kMaxSignatureBytes = 256;

// Key text as the build takes it: 128 hexadecimal digits (X||Y), or 130 with
// the uncompressed-point prefix "04"; white space and colons between digits
// are skipped. Or a PEM "PUBLIC KEY" (SubjectPublicKeyInfo) of a P-256 key.
// False for anything else, including other curves and private keys.
bool ParsePublicKeyText(const std::string& text, P256Pair& key);

// A DER ECDSA-Sig-Value (SEQUENCE of two INTEGERs) as r||s. Strict DER:
// short lengths, minimal positive integers of at most 32 value bytes, no
// bytes after the sequence, neither value zero.
bool RawSignatureFromDer(const std::uint8_t* data, std::size_t size, P256Pair& raw);

// The readings of a signature file worth checking: its DER reading when it
// parses, and the bytes themselves when there are exactly 64 (a raw r||s can
// look like DER by chance, so both are tried). Empty: not a signature.
std::vector<P256Pair> SignatureReadings(const std::uint8_t* data, std::size_t size);

// Standard base64 with padding; white space is skipped. False on any other
// character or bad padding.
bool DecodeBase64(const std::string& text, std::vector<std::uint8_t>& bytes);
