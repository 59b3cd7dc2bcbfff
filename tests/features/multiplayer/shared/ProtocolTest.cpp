/*
 * Pins the wire format byte by byte, so that a change in layout, field order or limits shows up as
 * a failed test. Written captures what a message writer produces as hex, and RoundTrip sends a
 * record through writer and reader and back; both results are compared with fixed strings, many
 * from the fixtures. Further tests cover what the reader does with text that is too long, packets
 * cut short and lists that exceed a packet. Both ends of a connection depend on these bytes, so an
 * expected string should change only along with the protocol.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProtocolFixtures.h"
#include "features/multiplayer/shared/DamageCodec.h"
#include "features/multiplayer/shared/NetConst.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"

using namespace Bentfold::Net;
using namespace ProtocolFixtures;

namespace {

// Starts with a fresh writer on each call, so the result holds nothing but the bytes of this one
// message.
std::string Written(const std::function<void(NetWriter&)>& _write) {
    NetWriter writer;
    _write(writer);
    return Hex(writer.bytes());
}

// Compares the bytes of two writings instead of fields. A field that Write and Read both forget
// would slip through here, which is why callers also check the returned hex against a fixed
// string.
template <class Record> std::string RoundTrip(const Record& _record) {
    NetWriter first;
    _record.Write(first);
    NetReader reader(first.bytes());
    const Record back = Record::Read(reader);
    // Bytes left over would mean that Read consumes less than Write produced, which would shift
    // whatever follows in a message.
    EXPECT_TRUE(reader.atEnd());
    NetWriter second;
    back.Write(second);
    EXPECT_EQ(Hex(first.bytes()), Hex(second.bytes()));
    return Hex(second.bytes());
}

} // namespace

TEST(ProtocolEncoding, StringsCarryTheirLengthPlusOne) {
    EXPECT_EQ(Written([](NetWriter& _w) { _w.PutString(""); }), "00 00");
    // Three characters give the stored length 4, low byte first.
    EXPECT_EQ(Written([](NetWriter& _w) { _w.PutString("abc"); }), "04 00 61 62 63");
    // Text of 65,535 bytes or more goes as an empty string.
    EXPECT_EQ(Written([](NetWriter& _w) { _w.PutString(std::string(65535, 'x')); }), "00 00");
    NetWriter longest;
    longest.PutString(std::string(65534, 'x'));
    // The longest text that is still sent: its length plus one is 65535, the most two bytes can
    // hold, and 2 + 65534 bytes make 65536.
    EXPECT_EQ(longest.size(), 65536u);
    EXPECT_EQ(Hex(longest.bytes().first(2)), "ff ff");
}

TEST(ProtocolEncoding, NumbersAreLittleEndianAndBoolsOnlyTrueForOne) {
    EXPECT_EQ(Written([](NetWriter& _w) {
                  _w.PutUShort(0x1234);
                  _w.PutShort(-2);
                  _w.PutUInt(0xA1B2C3D4);
                  _w.PutInt(-1);
                  _w.PutFloat(1.0f);
                  _w.PutBool(true);
                  _w.PutSByte(-128);
              }),
              "34 12 fe ff d4 c3 b2 a1 ff ff ff ff 00 00 80 3f 01 80");
    // A byte other than 1 reads as false, even 2 and 255.
    const uint8_t bools[] = {0, 1, 2, 255};
    NetReader reader(bools);
    EXPECT_FALSE(reader.GetBool());
    EXPECT_TRUE(reader.GetBool());
    EXPECT_FALSE(reader.GetBool());
    EXPECT_FALSE(reader.GetBool());
}

TEST(ProtocolEncoding, ReadLimitsCountUtf16UnitsAndKeepTheFieldsBehindInStep) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string read;
    };
    const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8"; // three letters, six bytes
    const std::string emoji = "\xF0\x9F\x9A\x97";            // one code point, two UTF-16 units
    // Text over the limit comes back empty instead of shortened. Three Cyrillic letters fit a
    // limit of 3 despite their six bytes, while one emoji needs 2.
    const std::vector<Case> cases = {
        {"abcd", 4, "abcd"},
        {"abcde", 4, ""},
        {cyrillic, 3, cyrillic},
        {cyrillic, 2, ""},
        {emoji, 2, emoji},
        {emoji, 1, ""},
        {"a\xFF"
         "b",
         3,
         "a\xEF\xBF\xBD"
         "b"}, // malformed bytes come back as U+FFFD
    };
    for (const Case& c : cases) {
        NetWriter writer;
        writer.PutString(c.text);
        // The number behind the text proves that the reader skips all of the string's bytes even
        // when it returns an empty one.
        writer.PutUShort(0xBEEF);
        NetReader reader(writer.bytes());
        EXPECT_EQ(reader.GetString(c.limit), c.read) << c.text;
        EXPECT_EQ(reader.GetUShort(), 0xBEEF) << c.text;
    }
}

TEST(ProtocolRecords, GoldenBytesRoundTrip) {
    EXPECT_EQ(RoundTrip(Van()), VanHex);
    EXPECT_EQ(RoundTrip(Dunes()), DunesHex);
    EXPECT_EQ(RoundTrip(Moving()), MovingHex);
    EXPECT_EQ(RoundTrip(Ann()), AnnHex);
    EXPECT_EQ(RoundTrip(DunesRow()), DunesRowHex);
    // An empty description takes 16 bytes: two empty strings, ff ff for wheel set and engine at
    // -1, an empty finish and two zero colours.
    EXPECT_EQ(RoundTrip(CarSpec{}), "00 00 00 00 ff ff 00 00 00 00 00 00 00 00 00 00");
}

TEST(ProtocolRecords, CarStateIs61BytesAnd66Relayed) {
    NetWriter writer;
    Moving().Write(writer);
    ASSERT_EQ(writer.size(), std::size_t(CarStateData::Size));
    NetWriter relayed;
    // Relaying puts the message number and a four-byte sender id in front of the payload: 1 + 4 +
    // 61 = 66.
    NetMessages::Relayed(relayed, static_cast<uint8_t>(Msg::CarState), 9, writer.bytes());
    EXPECT_EQ(relayed.size(), 66u);
    EXPECT_EQ(Hex(relayed.bytes()), "28 09 00 00 00 " + MovingHex);
}

TEST(ProtocolRecords, TooLongRoomNameReadsEmptyAndTheFieldsBehindStayRight) {
    RoomSettings room = Dunes();
    // One character over the limit of 48. The name is lost, but the fields behind it must still be
    // read from their right places.
    room.Name = std::string(49, 'n');
    NetWriter writer;
    room.Write(writer);
    NetReader reader(writer.bytes());
    const RoomSettings back = RoomSettings::Read(reader);
    EXPECT_EQ(back.Name, "");
    EXPECT_TRUE(back.Public);
    EXPECT_EQ(back.MaxPlayers, 6);
    EXPECT_EQ(back.MapId, "desert");
    room.Name = std::string(48, 'n');
    NetWriter exact;
    room.Write(exact);
    NetReader exactReader(exact.bytes());
    EXPECT_EQ(RoomSettings::Read(exactReader).Name, room.Name);
}

TEST(ProtocolRecords, SameAsComparesAllSevenFields) {
    // Each change touches exactly one field of the van, so a comparison that left a field out
    // would fail on that entry. "Van" against "van" also shows that case counts.
    const std::vector<std::function<void(CarSpec&)>> changes = {
        [](CarSpec& _c) { _c.VehicleId = "Van"; }, [](CarSpec& _c) { _c.ConfigId = "x"; },
        [](CarSpec& _c) { _c.WheelSet = -1; },     [](CarSpec& _c) { _c.Engine = 0; },
        [](CarSpec& _c) { _c.Finish = ""; },       [](CarSpec& _c) { _c.Primary = 0; },
        [](CarSpec& _c) { _c.Secondary = 1; },
    };
    EXPECT_TRUE(Van().SameAs(Van()));
    for (const auto& change : changes) {
        CarSpec other = Van();
        change(other);
        EXPECT_FALSE(Van().SameAs(other));
        // Checked in both directions, so the result may not depend on which side is asked.
        EXPECT_FALSE(other.SameAs(Van()));
    }
}

TEST(ProtocolMessages, GoldenBytesOfEveryMessage) {
    // Index 513 is 0x0201 and is written 01 02, which shows the byte order. Node packets carry
    // index, X, Y and Z for each item, link packets only index and X.
    const std::vector<DamageCodec::Item> items = {{3, 10, -20, 30}, {513, -1, 0, 0}};
    const std::vector<PlayerInfo> players = {Ann()};
    const std::vector<RoomSummary> rows = {DunesRow()};
    const std::vector<uint8_t> payload = {0xAA, 0xBB};
    struct Case {
        const char* name;
        std::function<void(NetWriter&)> write;
        std::string hex;
    };
    // Each expected string starts with the message number. JoinRoom trims the code and turns it to
    // upper case, so " abcd\t" goes out as ABCD. An error without argument leaves the second
    // string out altogether, whereas QuickJoin writes its empty last string as 00 00. The sender
    // -2 of the relayed chat becomes fe ff ff ff, and its payload follows unchanged.
    const std::vector<Case> cases = {
        {"CreateRoom", [](NetWriter& _w) { NetMessages::CreateRoom(_w, "Ann", Van(), Dunes()); },
         "01 04 00 41 6e 6e " + VanHex + " " + DunesHex},
        {"JoinRoom", [](NetWriter& _w) { NetMessages::JoinRoom(_w, " abcd\t", "Ann", Van()); },
         "02 05 00 41 42 43 44 04 00 41 6e 6e " + VanHex},
        {"LeaveRoom", [](NetWriter& _w) { NetMessages::LeaveRoom(_w); }, "03"},
        {"Ping", [](NetWriter& _w) { NetMessages::Ping(_w, 0x11223344); }, "04 44 33 22 11"},
        {"ListRooms", [](NetWriter& _w) { NetMessages::ListRooms(_w); }, "05"},
        {"QuickJoin", [](NetWriter& _w) { NetMessages::QuickJoin(_w, "Ann", Van(), ""); },
         "06 04 00 41 6e 6e " + VanHex + " 00 00"},
        {"Hello", [](NetWriter& _w) { NetMessages::Hello(_w, NetConst::MultiplayerVersion); }, "07 01 00"},
        {"UpdateCar", [](NetWriter& _w) { NetMessages::UpdateCar(_w, Van()); }, "08 " + VanHex},
        {"RoomJoined", [&](NetWriter& _w) { NetMessages::RoomJoined(_w, "ABCD", 5, 1000, players, Dunes()); },
         "14 05 00 41 42 43 44 05 00 00 00 e8 03 00 00 01 " + AnnHex + " " + DunesHex},
        {"PlayerJoined", [](NetWriter& _w) { NetMessages::PlayerJoined(_w, Ann()); }, "15 " + AnnHex},
        {"PlayerLeft", [](NetWriter& _w) { NetMessages::PlayerLeft(_w, 5); }, "16 05 00 00 00"},
        {"Error", [](NetWriter& _w) { NetMessages::Error(_w, "notfound", "ABCD"); },
         "17 09 00 6e 6f 74 66 6f 75 6e 64 05 00 41 42 43 44"},
        {"Error without argument", [](NetWriter& _w) { NetMessages::Error(_w, "full", ""); }, "17 05 00 66 75 6c 6c"},
        {"Pong", [](NetWriter& _w) { NetMessages::Pong(_w, 7, 0x01000000); }, "18 07 00 00 00 00 00 00 01"},
        {"RoomList", [&](NetWriter& _w) { NetMessages::RoomList(_w, rows); }, "19 01 " + DunesRowHex},
        {"PlayerUpdated", [](NetWriter& _w) { NetMessages::PlayerUpdated(_w, Ann()); }, "1a " + AnnHex},
        {"CarState", [](NetWriter& _w) { NetMessages::CarState(_w, Moving()); }, "28 " + MovingHex},
        {"CarShape nodes", [&](NetWriter& _w) { NetMessages::CarShape(_w, 7, 0, 2, items, 0, 2); },
         "29 07 00 02 02 00 03 00 0a 00 ec ff 1e 00 01 02 ff ff 00 00 00 00"},
        {"CarShape links", [&](NetWriter& _w) { NetMessages::CarShape(_w, 7, 1, 0, items, 1, 1); },
         "29 07 01 00 01 00 01 02 ff ff"},
        {"Chat", [](NetWriter& _w) { NetMessages::Chat(_w, "hi"); }, "65 03 00 68 69"},
        {"CarEvent", [](NetWriter& _w) { NetMessages::CarEvent(_w, 7, CarEventKind::JointBroken, 258); },
         "66 07 01 02 01"},
        {"Ready", [](NetWriter& _w) { NetMessages::Ready(_w); }, "67"},
        {"Relayed chat", [&](NetWriter& _w) { NetMessages::Relayed(_w, 101, -2, payload); }, "65 fe ff ff ff aa bb"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.hex) << c.name;
}

TEST(ProtocolMessages, RoomListWritesAtMostOneHundredRows) {
    // With 130 rows given, the count byte must say 100 and no further row may follow, or the
    // reader would not be at its end.
    const std::vector<RoomSummary> rows(130, DunesRow());
    NetWriter writer;
    NetMessages::RoomList(writer, rows);
    NetReader reader(writer.bytes());
    // Skips the message number in front of the count.
    reader.GetByte();
    EXPECT_EQ(reader.GetByte(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(RoomSummary::Read(reader).Code, "ABCD");
    EXPECT_TRUE(reader.atEnd());
}

TEST(DamagePackets, FullPacketsHaveTheirSizes) {
    const std::vector<DamageCodec::Item> items(DamageCodec::MaxPerPacket, DamageCodec::Item{1, 2, 3, 4});
    NetWriter links;
    NetMessages::CarShape(links, 1, DamageCodec::KindLinks, 0, items, 0, DamageCodec::MaxPerPacket);
    // The header takes 6 bytes: message number, life, kind, body and a two-byte count. With 140
    // items, links of 4 bytes give 6 + 560 = 566, and nodes of 8 bytes give 6 + 1120 = 1126.
    EXPECT_EQ(links.size(), 566u);
    NetWriter nodes;
    NetMessages::CarShape(nodes, 1, DamageCodec::KindNodes, 0, items, 0, DamageCodec::MaxPerPacket);
    EXPECT_EQ(nodes.size(), 1126u);
}

TEST(DamagePackets, ReadStopsAtTheLastWholeItemAndReusesTheList) {
    // Node packet claiming 3 items with 20 bytes of items: two whole items.
    std::vector<uint8_t> bytes = {9, 0, 4, 3, 0};
    for (int i = 0; i < 20; ++i) bytes.push_back(static_cast<uint8_t>(i));
    // The list starts with five items, more than the packet holds, so Read has to shrink it to
    // what it found.
    std::vector<DamageCodec::Item> items(5);
    uint8_t life = 0, kind = 9, body = 0;
    NetReader reader(bytes);
    DamageCodec::Read(reader, life, kind, body, items);
    EXPECT_EQ(life, 9);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(body, 4);
    ASSERT_EQ(items.size(), 2u);
    // The second item starts at byte 8 of the counting sequence, so its index is made of 08 and
    // 09, and its Z of 0E and 0F.
    EXPECT_EQ(items[1].Index, 0x0908);
    EXPECT_EQ(items[1].Z, 0x0F0E);
    // A kind other than 0 has 4-byte link items with X only.
    const std::vector<uint8_t> linkBytes = {1, 5, 0, 9, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
    // The header claims 9 items, but 10 bytes follow: two whole links and 2 bytes that are
    // ignored.
    NetReader linkReader(linkBytes);
    DamageCodec::Read(linkReader, life, kind, body, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(items[1].Index, 3);
    EXPECT_EQ(items[1].X, 4);
    // The same slot held a node with a nonzero Y a moment ago, so a reused item must have its
    // unused fields cleared.
    EXPECT_EQ(items[1].Y, 0);
}

TEST(DamagePackets, WriteCutsARangeThatRunsPastTheList) {
    const std::vector<DamageCodec::Item> items(3, DamageCodec::Item{1, 2, 3, 4});
    NetWriter writer;
    // Ten items from index 2 are asked for and the list has three, so one is written and the count
    // says 1.
    DamageCodec::Write(writer, 1, DamageCodec::KindLinks, 0, items, 2, 10);
    EXPECT_EQ(Hex(writer.bytes()), "01 01 00 01 00 01 00 02 00");
    writer.Reset();
    // A start beyond the end still writes the five-byte header, with a count of 0.
    DamageCodec::Write(writer, 1, DamageCodec::KindLinks, 0, items, 7, 1);
    EXPECT_EQ(Hex(writer.bytes()), "01 01 00 00 00");
}

TEST(ProtocolEncoding, ReadingPastTheEndThrowsWithoutReading) {
    // The length 5 announces four characters, but only two follow.
    const uint8_t bytes[] = {5, 0, 'a', 'b'};
    NetReader reader(bytes);
    EXPECT_THROW(reader.GetString(16), NetReadError);
    NetReader shortInt(std::span<const uint8_t>(bytes, 3));
    EXPECT_THROW(shortInt.GetUInt(), NetReadError);
    // A failed read leaves the position where it was: three bytes are too few for a four-byte
    // number, and none of them is consumed.
    EXPECT_EQ(shortInt.position(), 0u);
}

TEST(ProtocolConstants, KeyAndNames) {
    const std::string key = NetConst::ConnectionKey;
    EXPECT_EQ(key.size(), 15u);
    EXPECT_EQ(std::count(key.begin(), key.end(), '/'), 1);
    EXPECT_EQ(MsgName(static_cast<uint8_t>(Msg::RoomJoined)), "RoomJoined");
    // A number without a name is given back as decimal text.
    EXPECT_EQ(MsgName(77), "77");
    // Relayed numbers include 40, 41 and those tested from 100 up to the largest byte value; 99
    // lies just below that edge and is not relayed.
    EXPECT_TRUE(IsRelayed(40) && IsRelayed(41) && IsRelayed(100) && IsRelayed(255));
    EXPECT_FALSE(IsRelayed(7) || IsRelayed(26) || IsRelayed(99));
}
