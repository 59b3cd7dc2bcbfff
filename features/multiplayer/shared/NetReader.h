#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace Bentfold::Net {

// Thrown when a read runs past the end of a message; the receiver drops that one message.
class NetReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the payload encoding that NetWriter writes, over bytes it does not own. Every read
// checks that its bytes are there first and throws NetReadError otherwise, so a short or
// hostile message never reads past its end.
class NetReader {
public:
    explicit NetReader(std::span<const uint8_t> _bytes) : m_bytes(_bytes) {}

    uint8_t GetByte();
    int8_t GetSByte() { return static_cast<int8_t>(GetByte()); }
    uint16_t GetUShort();
    int16_t GetShort() { return static_cast<int16_t>(GetUShort()); }
    uint32_t GetUInt();
    int32_t GetInt() { return static_cast<int32_t>(GetUInt()); }
    float GetFloat();
    // True only for the byte 1.
    bool GetBool() { return GetByte() == 1; }
    // A string whose decoded length in UTF-16 units exceeds _limit reads as empty; its bytes
    // are consumed either way. Malformed UTF-8 comes back with U+FFFD in its place.
    std::string GetString(std::size_t _limit);
    // The next _count bytes, consumed.
    std::span<const uint8_t> GetBytes(std::size_t _count);

    std::size_t position() const { return m_position; }
    std::size_t available() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return m_position == m_bytes.size(); }
    // What is left, unread.
    std::span<const uint8_t> rest() const { return m_bytes.subspan(m_position); }

private:
    void Need(std::size_t _count) const;

    std::span<const uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace Bentfold::Net
