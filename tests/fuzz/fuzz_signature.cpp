// No signature file or key text crashes its reader, and a DER reading that
// succeeds is consistent with the bytes.
#include "update/signature_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto readings = SignatureReadings(data, size);
    if (readings.size() > 2 || (size != 64 && readings.size() > 1))
        std::abort();
    P256Pair raw{};
    if (RawSignatureFromDer(data, size, raw) && (size < 8 || size > 72))
        std::abort();
    P256Pair key{};
    ParsePublicKeyText(std::string(reinterpret_cast<const char*>(data), size), key);
    return 0;
}
