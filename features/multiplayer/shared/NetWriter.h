#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Bentfold::Net {

// Appends the payload encoding of the relay protocol: little-endian fields, bools as 1 or 0,
// strings as a ushort length N (bytes + 1, 0 for empty) and N - 1 bytes of UTF-8. One writer is
// reused for every message: Reset keeps its storage.
class NetWriter {
public:
    NetWriter() { m_bytes.reserve(1536); }

    void Reset() { m_bytes.clear(); }

    void PutByte(uint8_t _value) { m_bytes.push_back(_value); }
    void PutSByte(int8_t _value) { PutByte(static_cast<uint8_t>(_value)); }
    void PutUShort(uint16_t _value);
    void PutShort(int16_t _value) { PutUShort(static_cast<uint16_t>(_value)); }
    void PutUInt(uint32_t _value);
    void PutInt(int32_t _value) { PutUInt(static_cast<uint32_t>(_value)); }
    void PutFloat(float _value);
    void PutBool(bool _value) { PutByte(_value ? 1 : 0); }
    // Empty, and text of 65,535 bytes or more, are written as N = 0 with no bytes.
    void PutString(std::string_view _text);
    void PutBytes(std::span<const uint8_t> _bytes) { m_bytes.insert(m_bytes.end(), _bytes.begin(), _bytes.end()); }

    const uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    std::span<const uint8_t> bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace Bentfold::Net
