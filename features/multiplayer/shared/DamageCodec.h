#pragma once

#include <cstdint>
#include <vector>

namespace Bentfold::Net {

class NetReader;
class NetWriter;

// The damage packet of a CarShape message: life, kind, body, count, then the items. Node items
// carry a node position in mm in the body's own axes (8 bytes), link items a plastic value
// x 10,000 in X (4 bytes).
class DamageCodec {
public:
    static constexpr uint8_t KindNodes = 0;
    static constexpr uint8_t KindLinks = 1;
    static constexpr int MaxPerPacket = 140;

    struct Item {
        uint16_t Index = 0;
        // Y and Z are 0 for link items.
        int16_t X = 0, Y = 0, Z = 0;
    };

    // Bytes one item of _kind takes: 8 for nodes, 4 for links (any kind but 0).
    static constexpr int ItemSize(uint8_t _kind) { return _kind == KindNodes ? 8 : 4; }

    // The header with the count, then _count items of _items from _start; a range that runs
    // past the list is cut to it.
    static void Write(NetWriter& _writer, uint8_t _life, uint8_t _kind, uint8_t _body, const std::vector<Item>& _items,
                      int _start, int _count);
    // Clears _items (the caller's, reused between packets), reads the header, then at most
    // count items, stopping as soon as fewer bytes remain than one item needs.
    static void Read(NetReader& _reader, uint8_t& _life, uint8_t& _kind, uint8_t& _body, std::vector<Item>& _items);
};

} // namespace Bentfold::Net
