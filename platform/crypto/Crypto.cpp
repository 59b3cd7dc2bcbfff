/*
 * Wraps libsodium for keyed hashes, random bytes, Base64 and comparison in constant time. Each
 * public method calls Ready first, so callers need no set-up step.
 */
#include "platform/crypto/Crypto.h"

#include <sodium.h>

#include <cstdlib>

#include "platform/base/Log.h"

namespace Platform {

namespace {

// The static initialiser runs once, even when several threads arrive together. sodium_init returns
// 1 if the library was already started, so only a negative result is a failure.
void Ready() {
    static const bool s_ready = [] {
        if (sodium_init() < 0) {
            Log::Error("[Crypto] libsodium could not start");
            std::abort(); // no safe way on without a random source
        }
        return true;
    }();
    (void)s_ready;
}

} // namespace

std::vector<uint8_t> Crypto::HmacSha256(std::string_view _key, std::string_view _message) {
    Ready();
    std::vector<uint8_t> mac(crypto_auth_hmacsha256_BYTES);
    crypto_auth_hmacsha256_state state;
    // The multi-part form takes a key of any length.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(_key.data()), _key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(_message.data()), _message.size());
    crypto_auth_hmacsha256_final(&state, mac.data());
    // The state is derived from the key, so it is wiped before the stack space is reused.
    sodium_memzero(&state, sizeof state);
    return mac;
}

std::vector<uint8_t> Crypto::RandomBytes(size_t _count) {
    Ready();
    std::vector<uint8_t> bytes(_count);
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

std::string Crypto::Base64Encode(const std::vector<uint8_t>& _bytes) {
    Ready();
    const size_t length = sodium_base64_ENCODED_LEN(_bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(length, '\0');
    sodium_bin2base64(text.data(), length, _bytes.data(), _bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(length - 1); // the terminating zero
    return text;
}

std::optional<std::vector<uint8_t>> Crypto::Base64Decode(std::string_view _text) {
    Ready();
    // Four characters hold three bytes; the extra three cover an incomplete last group, and the
    // resize below trims the rest.
    std::vector<uint8_t> bytes(_text.size() / 4 * 3 + 3);
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at an invalid character without failing, so the
    // second test rejects leftover text.
    if (sodium_base642bin(bytes.data(), bytes.size(), _text.data(), _text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != _text.data() + _text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

bool Crypto::Equal(std::string_view _a, std::string_view _b) {
    Ready();
    // Only the contents are compared in constant time; a difference in length returns at once.
    if (_a.size() != _b.size()) return false;
    return _a.empty() || sodium_memcmp(_a.data(), _b.data(), _a.size()) == 0;
}

} // namespace Platform
