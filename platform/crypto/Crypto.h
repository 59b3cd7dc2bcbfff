#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct Crypto {
    // The 32-byte HMAC-SHA256 of `_message` under `_key`.
    static std::vector<uint8_t> HmacSha256(std::string_view _key, std::string_view _message);
    // Bytes from the system's cryptographic generator.
    static std::vector<uint8_t> RandomBytes(size_t _count);
    // Standard Base64 with padding.
    static std::string Base64Encode(const std::vector<uint8_t>& _bytes);
    // Null for text that is not standard padded Base64.
    static std::optional<std::vector<uint8_t>> Base64Decode(std::string_view _text);
    // Compares in time independent of where the inputs differ.
    static bool Equal(std::string_view _a, std::string_view _b);
};

} // namespace Platform
