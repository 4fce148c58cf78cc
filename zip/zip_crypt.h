// The format's traditional encryption: three keys started from the password
// and stepped with each plain byte. Weak, and read only for old archives.
#pragma once

#include <zlib.h>

#include <cstdint>

class ZipCryptKeys {
public:
    // The keys for this password (null: none).
    explicit ZipCryptKeys(const char* password = nullptr) {
        for (const char* p = password; p && *p; ++p)
            Update(static_cast<std::uint8_t>(*p));
    }

    std::uint8_t Decrypt(std::uint8_t cipher) {
        const std::uint32_t t = (m_keys[2] & 0xFFFF) | 2;
        const auto plain = static_cast<std::uint8_t>(cipher ^ ((t * (t ^ 1)) >> 8));
        Update(plain);
        return plain;
    }

private:
    void Update(std::uint8_t plain) {
        const z_crc_t* table = get_crc_table();
        m_keys[0] = table[(m_keys[0] ^ plain) & 0xFF] ^ (m_keys[0] >> 8);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = table[(m_keys[2] ^ (m_keys[1] >> 24)) & 0xFF] ^ (m_keys[2] >> 8);
    }

    std::uint32_t m_keys[3] = {0x12345678, 0x23456789, 0x34567890};
};
