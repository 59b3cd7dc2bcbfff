/*
 * Decodes a message front to back through one cursor, m_position, which moves forward only after
 * Need has confirmed the bytes. The wider reads build on GetUShort, GetUInt and GetBytes, so they
 * share that check.
 */
#include "features/multiplayer/shared/NetReader.h"

#include <bit>
#include <string_view>

#include "platform/base/Utf8.h"

namespace Bentfold::Net {

void NetReader::Need(std::size_t _count) const {
    // Compared with what is left instead of adding to the position, so a huge count cannot wrap
    // around and pass.
    if (_count > available()) {
        throw NetReadError("needs " + std::to_string(_count) + " bytes at " + std::to_string(m_position) + ", " +
                           std::to_string(available()) + " left");
    }
}

uint8_t NetReader::GetByte() {
    Need(1);
    return m_bytes[m_position++];
}

uint16_t NetReader::GetUShort() {
    Need(2);
    const uint16_t value = static_cast<uint16_t>(m_bytes[m_position] | (m_bytes[m_position + 1] << 8));
    m_position += 2;
    return value;
}

uint32_t NetReader::GetUInt() {
    Need(4);
    uint32_t value = 0;
    // Starts at the highest byte, as the lowest comes first: 78 56 34 12 in hex gives 0x12345678.
    for (int k = 3; k >= 0; --k) value = (value << 8) | m_bytes[m_position + k];
    m_position += 4;
    return value;
}

float NetReader::GetFloat() { return std::bit_cast<float>(GetUInt()); }

std::string NetReader::GetString(std::size_t _limit) {
    const uint16_t length = GetUShort();
    if (length == 0) return {};
    // The stored length is one more than the byte count, so 6 means 5 bytes. Zero has returned
    // above, or the subtraction would wrap.
    const std::span<const uint8_t> raw = GetBytes(length - 1u);
    const std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
    // Each byte decodes to at most one UTF-16 unit, so a short string needs no count.
    if (text.size() > _limit && Platform::Utf8::Utf16Length(text) > _limit) return {};
    return Platform::Utf8::Sanitized(text);
}

std::span<const uint8_t> NetReader::GetBytes(std::size_t _count) {
    Need(_count);
    const std::span<const uint8_t> bytes = m_bytes.subspan(m_position, _count);
    m_position += _count;
    return bytes;
}

} // namespace Bentfold::Net
