/*
 * Checks the keyed hash against published vectors, Base64 in both directions, random bytes and
 * equality. Decoding is strict: missing padding, foreign characters or trailing text give no value
 * at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Crypto.h"

using Platform::Crypto;

namespace {
// Writes the high half of each byte first, two lower-case digits per byte, to match the published
// strings.
std::string Hex(const std::vector<uint8_t>& _b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t v : _b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}
} // namespace

// RFC 4231, test cases 2 and 6 (a key longer than the block).
TEST(Crypto, HmacSha256PublishedVectors) {
    EXPECT_EQ(Hex(Crypto::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // SHA-256 works on 64-byte blocks, so HMAC must hash this 131-byte key before using it.
    const std::string longKey(131, '\xaa');
    EXPECT_EQ(Hex(Crypto::HmacSha256(longKey, "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(Crypto, Base64RoundTripAndRejection) {
    EXPECT_EQ(Crypto::Base64Encode({}), "");
    EXPECT_EQ(Crypto::Base64Encode({'f'}), "Zg==");
    // Three bytes fill one group of four characters; the byte left over gives two more and two
    // padding signs.
    EXPECT_EQ(Crypto::Base64Encode({'f', 'o', 'o', 'b'}), "Zm9vYg==");
    auto back = Crypto::Base64Decode("Zm9vYg==");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (std::vector<uint8_t>{'f', 'o', 'o', 'b'}));
    EXPECT_FALSE(Crypto::Base64Decode("Zm9vYg").has_value()); // padding required
    EXPECT_FALSE(Crypto::Base64Decode("Zm9v!g==").has_value());
    EXPECT_FALSE(Crypto::Base64Decode("Zm9vYg==trailing").has_value());
}

TEST(Crypto, RandomBytesAndEquality) {
    auto a = Crypto::RandomBytes(32), b = Crypto::RandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(Crypto::Equal("abc", "abc"));
    EXPECT_FALSE(Crypto::Equal("abc", "abd"));
    EXPECT_FALSE(Crypto::Equal("abc", "ab"));
}
