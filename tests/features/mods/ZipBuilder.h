#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes ZIP archives byte by byte for the unpacker's tests, so that an entry
// can carry what no well-behaved ZIP writer would write: names with NUL bytes,
// backslashes or ".." steps, symbolic-link modes, sizes that lie. Entries are
// stored (not compressed).
class ZipBuilder {
public:
    struct Entry {
        Entry(std::string _name, std::string _data, uint32_t _unixMode = 0100644,
              std::optional<uint32_t> _statedSize = std::nullopt)
            : name(std::move(_name)), data(std::move(_data)), unixMode(_unixMode), statedSize(_statedSize) {}

        std::string name;
        std::string data;
        // The Unix mode in the external attributes (0120777 a symbolic link);
        // 0 writes an MS-DOS entry without one.
        uint32_t unixMode = 0100644;
        // The uncompressed size the headers state, when it should not be the truth.
        std::optional<uint32_t> statedSize;
        // Sizes and checksum in a descriptor after the data, as streaming
        // writers do, with zeros in the local header.
        bool descriptor = false;
    };

    ZipBuilder& Add(Entry _entry) {
        m_entries.push_back(std::move(_entry));
        return *this;
    }
    ZipBuilder& File(std::string _name, std::string _data) { return Add({std::move(_name), std::move(_data)}); }

    std::string Bytes() const {
        std::string out;
        std::string central;
        for (const Entry& entry : m_entries) {
            const uint32_t crc = Crc32(entry.data);
            const uint32_t size = uint32_t(entry.data.size());
            const uint32_t stated = entry.statedSize.value_or(size);
            const uint32_t offset = uint32_t(out.size());
            const uint16_t flags = entry.descriptor ? 8 : 0;
            Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, flags);
            Put16(out, 0);
            Put16(out, 0);
            Put16(out, 0x21);
            Put32(out, entry.descriptor ? 0 : crc);
            Put32(out, entry.descriptor ? 0 : size);
            Put32(out, entry.descriptor ? 0 : stated);
            Put16(out, uint16_t(entry.name.size()));
            Put16(out, 0);
            out += entry.name;
            out += entry.data;
            if (entry.descriptor) {
                Put32(out, 0x08074b50);
                Put32(out, crc);
                Put32(out, size);
                Put32(out, stated);
            }

            Put32(central, 0x02014b50);
            Put16(central, entry.unixMode ? uint16_t((3 << 8) | 20) : uint16_t(20));
            Put16(central, 20);
            Put16(central, flags);
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0x21);
            Put32(central, crc);
            Put32(central, size);
            Put32(central, stated);
            Put16(central, uint16_t(entry.name.size()));
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0);
            Put16(central, 0);
            Put32(central, entry.unixMode << 16);
            Put32(central, offset);
            central += entry.name;
        }
        const uint32_t centralOffset = uint32_t(out.size());
        out += central;
        Put32(out, 0x06054b50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, uint16_t(m_entries.size()));
        Put16(out, uint16_t(m_entries.size()));
        Put32(out, uint32_t(central.size()));
        Put32(out, centralOffset);
        Put16(out, 0);
        return out;
    }

    static uint32_t Crc32(const std::string& _data) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : _data) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

private:
    static void Put16(std::string& _out, uint16_t _value) {
        _out += char(_value & 0xFF);
        _out += char(_value >> 8);
    }
    static void Put32(std::string& _out, uint32_t _value) {
        Put16(_out, uint16_t(_value & 0xFFFF));
        Put16(_out, uint16_t(_value >> 16));
    }

    std::vector<Entry> m_entries;
};
