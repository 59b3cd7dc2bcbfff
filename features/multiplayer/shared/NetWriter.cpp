/*
 * Encodes fields by appending bytes, low byte first, so 0x1234 goes out as 34 12 in hex.
 */
#include "features/multiplayer/shared/NetWriter.h"

#include <bit>

namespace Bentfold::Net {

void NetWriter::PutUShort(uint16_t _value) {
    PutByte(static_cast<uint8_t>(_value));
    PutByte(static_cast<uint8_t>(_value >> 8));
}

void NetWriter::PutUInt(uint32_t _value) {
    for (int shift = 0; shift < 32; shift += 8) PutByte(static_cast<uint8_t>(_value >> shift));
}

void NetWriter::PutFloat(float _value) { PutUInt(std::bit_cast<uint32_t>(_value)); }

void NetWriter::PutString(std::string_view _text) {
    // 65,534 bytes is the longest text that fits, giving N = 65,535. One byte more would wrap N to
    // 0 with the text still following.
    if (_text.empty() || _text.size() >= 65535) {
        PutUShort(0);
        return;
    }
    PutUShort(static_cast<uint16_t>(_text.size() + 1));
    PutBytes({reinterpret_cast<const uint8_t*>(_text.data()), _text.size()});
}

} // namespace Bentfold::Net
