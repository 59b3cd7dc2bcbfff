/*
 * Writes and reads one packet of car damage, a five-byte header followed by items whose length
 * depends on the kind. Both sides branch on KindNodes alone, so they must agree with ItemSize on
 * what an item holds.
 */
#include "features/multiplayer/shared/DamageCodec.h"

#include <algorithm>

#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

namespace Bentfold::Net {

void DamageCodec::Write(NetWriter& _writer, uint8_t _life, uint8_t _kind, uint8_t _body,
                        const std::vector<Item>& _items, int _start, int _count) {
    const int size = static_cast<int>(_items.size());
    const int start = std::clamp(_start, 0, size);
    // The start is clamped first, so the room left is never negative; 65535 is the most the 16-bit
    // count can carry. With 300 items, start 280 and count 140, 20 are written.
    const int count = std::clamp(_count, 0, std::min(size - start, 65535));
    _writer.PutByte(_life);
    _writer.PutByte(_kind);
    _writer.PutByte(_body);
    _writer.PutUShort(static_cast<uint16_t>(count));
    for (int i = start; i < start + count; ++i) {
        const Item& item = _items[static_cast<std::size_t>(i)];
        _writer.PutUShort(item.Index);
        _writer.PutShort(item.X);
        if (_kind == KindNodes) {
            _writer.PutShort(item.Y);
            _writer.PutShort(item.Z);
        }
    }
}

void DamageCodec::Read(NetReader& _reader, uint8_t& _life, uint8_t& _kind, uint8_t& _body, std::vector<Item>& _items) {
    _items.clear();
    _life = _reader.GetByte();
    _kind = _reader.GetByte();
    _body = _reader.GetByte();
    const int count = _reader.GetUShort();
    const std::size_t itemSize = static_cast<std::size_t>(ItemSize(_kind));
    // A count of 140 nodes with 100 bytes left yields 12 items and leaves 4 bytes unread.
    for (int i = 0; i < count && _reader.available() >= itemSize; ++i) {
        Item item;
        item.Index = _reader.GetUShort();
        item.X = _reader.GetShort();
        if (_kind == KindNodes) {
            item.Y = _reader.GetShort();
            item.Z = _reader.GetShort();
        }
        _items.push_back(item);
    }
}

} // namespace Bentfold::Net
