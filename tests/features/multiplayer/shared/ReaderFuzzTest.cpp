/*
 * Feeds cut, altered and random bytes to the record readers and checks that none reads outside its
 * input. Both tests build byte strings, one by cutting up written records, the other by damaging a
 * valid message or filling a buffer from a generator, and hand them to ReadEverything. It runs
 * each reader from the start of the same bytes; a NetReadError is an accepted result, any other
 * exception fails the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ProtocolFixtures.h"
#include "features/multiplayer/shared/DamageCodec.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

using namespace Bentfold::Net;
using namespace ProtocolFixtures;

namespace {

// Every record reader over _bytes, copied into an allocation of exactly their size so that the
// sanitizer catches a read one byte past the end. Only NetReadError may leave a reader.
void ReadEverything(std::span<const uint8_t> _bytes) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[_bytes.size() + (_bytes.empty() ? 1 : 0)]);
    // The copy is skipped for an empty input because memcpy must not be given a null pointer, even
    // for zero bytes.
    if (!_bytes.empty()) std::memcpy(exact.get(), _bytes.data(), _bytes.size());
    const std::span<const uint8_t> bytes(exact.get(), _bytes.size());
    std::vector<DamageCodec::Item> items;
    const auto guarded = [&](auto _read) {
        NetReader reader(bytes);
        try {
            _read(reader);
        } catch (const NetReadError&) {
        }
        // Checked after a throw as well, so a failed read may not leave the position past the end
        // either.
        EXPECT_LE(reader.position(), bytes.size());
    };
    guarded([](NetReader& _r) { CarSpec::Read(_r); });
    guarded([](NetReader& _r) { PlayerInfo::Read(_r); });
    guarded([](NetReader& _r) { RoomSettings::Read(_r); });
    guarded([](NetReader& _r) { RoomSummary::Read(_r); });
    guarded([](NetReader& _r) { CarStateData::Read(_r); });
    guarded([&](NetReader& _r) {
        uint8_t life, kind, body;
        DamageCodec::Read(_r, life, kind, body, items);
        // Reached only if Read returned. An item is taken to need at least four bytes, so 40 bytes
        // may yield ten items at most, whatever count they claim.
        EXPECT_LE(items.size(), bytes.size() / 4);
    });
    guarded([](NetReader& _r) {
        while (!_r.atEnd()) _r.GetString(3);
    });
}

} // namespace

TEST(ReaderFuzz, EveryTruncationOfEveryRecordStaysInBounds) {
    NetWriter writer;
    Van().Write(writer);
    Ann().Write(writer);
    Dunes().Write(writer);
    DunesRow().Write(writer);
    Moving().Write(writer);
    const std::vector<DamageCodec::Item> items(40, DamageCodec::Item{7, -3, 9, 1});
    DamageCodec::Write(writer, 1, DamageCodec::KindNodes, 0, items, 0, 40);
    const std::span<const uint8_t> all = writer.bytes();
    // Steps of 7 also start the readers in the middle of records.
    for (std::size_t start = 0; start < all.size(); start += 7) {
        for (std::size_t end = start; end <= all.size(); ++end) ReadEverything(all.subspan(start, end - start));
    }
}

TEST(ReaderFuzz, RandomAndMutatedBytesStayInBounds) {
    std::mt19937 random(20261226);
    NetWriter golden;
    NetMessages::RoomJoined(golden, "ABCD", 1, 2, std::vector<PlayerInfo>{Ann(), Ann()}, Dunes());
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 20000; ++round) {
        if (round % 2 == 0) {
            bytes.assign(golden.bytes().begin(), golden.bytes().end());
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            }
            bytes.resize(random() % (bytes.size() + 1));
        } else {
            bytes.resize(random() % 300);
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        }
        ReadEverything(bytes);
    }
}
