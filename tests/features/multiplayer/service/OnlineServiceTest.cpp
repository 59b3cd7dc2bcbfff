/*
 * Checks how the service keeps its server list, nickname and room settings in the save, and how it
 * cleans names, clamps sizes and describes cars. The fixture pairs a real save on disk with a
 * content folder, and plays a restart by writing the save, resetting the service and loading
 * again. The official list is merged into the saved one once per run, on first use, so a test
 * writes the resource and edits the save before it asks the service for anything. The save's dirty
 * mark tells whether a call changed stored data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "features/multiplayer/service/OnlineService.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "platform/base/Utf8.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

using namespace Bentfold;
using namespace Bentfold::Net;

namespace {

// A loaded save registered as the service, and a content folder whose "OnlineServers" the test writes.
class OnlineServiceTest : public CoreTest::Fixture {
protected:
    std::unique_ptr<SaveService> saveService;

    // The content path must point at the test folder before the service first asks for its server
    // list, and the reset drops what an earlier test left in the service.
    void SetUp() override {
        CoreTest::Fixture::SetUp();
        std::filesystem::create_directories(folder + "/content/resources");
        Platform::Folder::Content().SetPath(folder + "/content");
        OnlineService::ResetForTests();
        Open();
    }
    void TearDown() override {
        saveService.reset();
        OnlineService::ResetForTests();
        Platform::Folder::Content().SetPath("");
        CoreTest::Fixture::TearDown();
    }

    // A fresh run reading the save from disk.
    void Open() {
        // The old registration goes first, because the assignment below destroys the save it
        // points to.
        GameServices::Clear();
        saveService = std::make_unique<SaveService>(folder);
        saveService->Load();
        GameServices::Register(saveService.get());
    }
    // The order matters: the save has to reach the disk before Open replaces it, and the reset
    // makes the service treat what follows as a new run, including a new merge of the server list.
    void Restart() {
        saveService->Write();
        OnlineService::ResetForTests();
        Open();
    }
    // Call this before the first use of the server list in a run, since a later change to the
    // resource is not merged until the next run.
    void Resource(const std::string& _text) const {
        ASSERT_TRUE(Platform::Files::WriteText(folder + "/content/resources/OnlineServers.txt", _text));
    }
    // Gives direct access to the stored record, so a test can plant values that the service's own
    // setters would refuse or clean.
    OnlineSave& online() { return saveService->data().online; }
    // Marks taken by the service since the last call.
    bool TakeDirty() {
        // The mark has to be read before Write, which clears it. A second call with no change in
        // between therefore returns false.
        const bool dirty = saveService->dirty();
        saveService->Write();
        return dirty;
    }
    // Not a plain read: asking for the servers triggers the merge if it has not yet happened in
    // this run.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const OnlineService::Server& server : OnlineService::servers()) names.push_back(server.name);
        return names;
    }
};

} // namespace

TEST(OnlineServerList, KeepsEntryLinesInOrderAndFallsBackToTheLocalRelay) {
    // The text mixes both line endings, a comment, an empty line, a line holding only a tab and an
    // entry with spaces around it. The commented-out B entry must not come back as a server.
    const std::string text = "# official relays\r\n\n  A|a.example:1  \r\n\t\n#B|b:2\nC|c.example\n";
    EXPECT_EQ(OnlineService::ParseServerList(&text), (std::vector<std::string>{"A|a.example:1", "C|c.example"}));
    // A list with no entry left counts the same as no list at all: both give the single default
    // entry.
    const std::string comments = "# nothing\n\n   \n";
    EXPECT_EQ(OnlineService::ParseServerList(&comments), std::vector<std::string>{OnlineService::DefaultServer});
    EXPECT_EQ(OnlineService::ParseServerList(nullptr), std::vector<std::string>{OnlineService::DefaultServer});
}

TEST(OnlineServerList, ShippedListPutsTheLocalRelayFirstAndNoRealHost) {
    const std::optional<std::string> text =
        Platform::Files::ReadText(std::string(BENTFOLD_SOURCE_DIR) + "/content/resources/OnlineServers.txt");
    ASSERT_TRUE(text);
    const std::vector<std::string> entries = OnlineService::ParseServerList(&*text);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(OnlineService::AddressOf(entries.front()), "127.0.0.1:9060");
    for (const std::string& entry : entries) {
        // Each shipped entry must parse, because an entry that does not would be skipped without a
        // message when the list is read.
        NetSession::Endpoint endpoint;
        EXPECT_TRUE(NetSession::TryParse(OnlineService::AddressOf(entry), endpoint)) << entry;
        const bool local = endpoint.Host == "127.0.0.1";
        // The .invalid top-level domain is reserved and never resolves, so such an entry can hold
        // a place in the list without naming a real host.
        const bool placeholder = endpoint.Host.ends_with(".invalid");
        EXPECT_TRUE(local || placeholder) << entry;
    }
}

TEST(OnlineServerList, AddressOfIsTheTrimmedTextAfterTheFirstBar) {
    EXPECT_EQ(OnlineService::AddressOf(" Home | 10.0.0.2:9100 "), "10.0.0.2:9100");
    // Only the first bar separates name from address, so later bars stay in the address. Text
    // without a bar is all address.
    EXPECT_EQ(OnlineService::AddressOf("A|b|c"), "b|c");
    EXPECT_EQ(OnlineService::AddressOf("  relay.example:9000 "), "relay.example:9000");
}

TEST_F(OnlineServiceTest, MissingResourceGivesTheDefaultServer) {
    const std::vector<OnlineService::Server> servers = OnlineService::servers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, "Local");
    EXPECT_EQ(servers[0].address(), "127.0.0.1:9060");
    // Reading the list was enough to mark the save, because the merge stored the default entry in
    // it.
    EXPECT_TRUE(TakeDirty());
}

TEST_F(OnlineServiceTest, FreshListSelectsTheFirstOfficialServer) {
    Resource("Local|127.0.0.1:9060\nOfficial|relay.bentfold.invalid:9060\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Local", "Official"}));
    EXPECT_EQ(OnlineService::selectedServer(), 0);
    EXPECT_EQ(OnlineService::server().address(), "127.0.0.1:9060");
}

TEST_F(OnlineServiceTest, MergeKeepsThePlayersNameForAKnownAddress) {
    Resource("# relays\n\nOfficial|10.0.0.1:9060\n");
    online().servers = {"Mine|10.0.0.1:9060"};
    // Clears any earlier mark, so the check below sees only what the merge does. Entries are
    // matched by address, hence nothing is added and nothing is marked.
    TakeDirty();
    EXPECT_EQ(Names(), std::vector<std::string>{"Mine"});
    EXPECT_FALSE(TakeDirty());
}

TEST_F(OnlineServiceTest, MergePutsMissingOfficialServersOnTopOnceAndKeepsTheSelection) {
    Resource("One|10.0.0.1\nTwo|10.0.0.2:9061\nThree|10.0.0.3:9060\n");
    online().servers = {"Home|192.168.1.5:9060", "Three|10.0.0.3:9060", "Work|192.168.1.6:9060"};
    // Index 2 is Work. Three is already known, so the merge puts only One and Two on top, and the
    // selection has to move from 2 to 4 to stay on Work.
    online().server = 2;
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two", "Home", "Three", "Work"}));
    EXPECT_EQ(OnlineService::server().name, "Work");
    EXPECT_TRUE(TakeDirty());
    // Once per run: a removed official server does not come back until the next run.
    OnlineService::RemoveServer(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Two", "Home", "Three", "Work"}));
    // The new run merges again: Two is still saved, One is missing and returns to the top.
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two", "Home", "Three", "Work"}));
}

TEST_F(OnlineServiceTest, SavedEntriesThatDoNotParseAreSkipped) {
    Resource("Local|127.0.0.1:9060\n");
    // Ports 0 and 70000 lie outside the valid range and a blank address names no host, so those
    // three entries go. An entry without a name takes its host as the name. Text with several
    // colons is taken whole as the host, which is why Six gets the default port after its own
    // 9060. Local is already present, so the merge adds nothing.
    online().servers = {"Zero|10.0.0.9:0", "Big|10.0.0.9:70000", "10.0.0.7:9100",       "Blank|  ",
                        "|10.0.0.8",       "Six|fe80::1:9060",   "Local|127.0.0.1:9060"};
    const std::vector<OnlineService::Server> servers = OnlineService::servers();
    std::vector<std::string> got;
    for (const OnlineService::Server& server : servers) got.push_back(server.name + "=" + server.address());
    EXPECT_EQ(got, (std::vector<std::string>{"10.0.0.7=10.0.0.7:9100", "10.0.0.8=10.0.0.8:9060",
                                             "Six=fe80::1:9060:9060", "Local=127.0.0.1:9060"}));
}

TEST_F(OnlineServiceTest, AddServerCleansTheNameAddsThePortAndSelectsIt) {
    // Forces the merge, so the default entry is stored at index 0 and the server added below lands
    // at index 1.
    OnlineService::servers();
    EXPECT_FALSE(OnlineService::AddServer("Bad", "host:0"));
    EXPECT_FALSE(OnlineService::AddServer("Bad", "   "));
    EXPECT_EQ(online().servers.size(), 1u);
    TakeDirty();
    EXPECT_TRUE(OnlineService::AddServer(" My|Relay ", "192.168.0.4"));
    // The bar is dropped from the name because it separates name and address in the stored entry;
    // left in, it would move the split.
    EXPECT_EQ(online().servers.back(), "MyRelay|192.168.0.4:9060");
    EXPECT_EQ(OnlineService::selectedServer(), 1);
    EXPECT_EQ(OnlineService::server().name, "MyRelay");
    EXPECT_TRUE(TakeDirty());
    // With no name given, the host without its port becomes the name.
    EXPECT_TRUE(OnlineService::AddServer("", "relay.example:9100"));
    EXPECT_EQ(online().servers.back(), "relay.example|relay.example:9100");
}

TEST_F(OnlineServiceTest, RemoveServerKeepsTheLastOneAndClampsTheSelection) {
    OnlineService::servers();
    // The last remaining server cannot be removed, so the list never becomes empty this way.
    OnlineService::RemoveServer(0);
    EXPECT_EQ(online().servers.size(), 1u);
    OnlineService::AddServer("A", "10.0.0.1");
    OnlineService::RemoveServer(5);
    OnlineService::RemoveServer(-1);
    EXPECT_EQ(online().servers.size(), 2u);
    // A was selected when it was added at index 1. Removing it leaves one entry, and the stored
    // selection drops to 0.
    OnlineService::RemoveServer(1);
    EXPECT_EQ(online().server, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"Local"});
}

TEST_F(OnlineServiceTest, SelectionReadsClampedAndWritesAsGiven) {
    // AddServer merges the default list before it appends, so there are two servers and the valid
    // indexes are 0 and 1.
    OnlineService::AddServer("A", "10.0.0.1");
    OnlineService::setSelectedServer(9);
    // The setter stores the 9 untouched; the getter does the clamping, giving 1 here and 0 for -3.
    EXPECT_EQ(online().server, 9);
    EXPECT_EQ(OnlineService::selectedServer(), 1);
    OnlineService::setSelectedServer(-3);
    EXPECT_EQ(OnlineService::selectedServer(), 0);
    EXPECT_EQ(OnlineService::endpoints().size(), 2u);
}

TEST_F(OnlineServiceTest, FreshNicknameIsPlayerAndFourDigitsAndSurvivesARestart) {
    const std::string first = OnlineService::nickname();
    ASSERT_EQ(first.size(), 10u) << first;
    EXPECT_EQ(first.substr(0, 6), "Player");
    const int number = std::stoi(first.substr(6));
    EXPECT_GE(number, 1000);
    EXPECT_LE(number, 9999);
    EXPECT_EQ(first.find_first_not_of("0123456789", 6), std::string::npos) << first;
    // The name is drawn on first reading and stored at once, so the getter marks the save. Later
    // readings return the stored name and mark nothing.
    EXPECT_TRUE(TakeDirty());
    EXPECT_EQ(OnlineService::nickname(), first);
    EXPECT_FALSE(TakeDirty());
    Restart();
    EXPECT_EQ(OnlineService::nickname(), first);
}

TEST_F(OnlineServiceTest, NicknameSetterCleansAndRefusesWhatIsLeftEmpty) {
    OnlineService::setNickname("  <Ива_н!> ");
    EXPECT_EQ(OnlineService::nickname(), "Ива_н");
    EXPECT_TRUE(TakeDirty());
    // Nothing survives the cleaning, so the earlier name stays and the save is not marked.
    OnlineService::setNickname("!!! <> ###");
    EXPECT_EQ(OnlineService::nickname(), "Ива_н");
    EXPECT_FALSE(TakeDirty());
    Restart();
    EXPECT_EQ(OnlineService::nickname(), "Ива_н");
}

TEST(OnlineNames, CleanNameKeepsLettersDigitsAndFourMarks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The marks kept besides letters and digits are space, dot, hyphen and underscore. Outer
    // spaces are trimmed after the other characters are dropped, so "! name !" gives "name", while
    // inner spaces stay. The 20 letters of the second case are cut to 16.
    const Case cases[] = {
        {"  <Bob_99!> ", "Bob_99"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"Алексей Петров-Водкин", "Алексей Петров-В"},
        {"  a  .b  ", "a  .b"},
        {"! name !", "name"},
        {"<>!?\"'|", ""},
        {"", ""},
        {"山田 太郎", "山田 太郎"},
        {"Zoë.Ørsted", "Zoë.Ørsted"},
        {"tab\there\nline", "tabhereline"},
        // Outside the basic plane (two UTF-16 units each) and emoji are dropped.
        {"A\xF0\x9F\x98\x80"
         "B\xF0\x90\x90\x80",
         "AB"},
        // A malformed byte is no character at all.
        {"ok\xFFok", "okok"},
    };
    for (const Case& c : cases) {
        const std::string got = OnlineService::CleanName(c.in);
        EXPECT_EQ(got, c.out) << c.in;
        // The limit counts UTF-16 units and not bytes: the cut Cyrillic name has 16 units but
        // takes 30 bytes.
        EXPECT_LE(Platform::Utf8::Utf16Length(got), 16u) << c.in;
    }
}

TEST_F(OnlineServiceTest, CreateRoomSavesAsGivenAndSendsClamped) {
    struct Case {
        int given;
        int sent;
    };
    // Sizes are clamped to 2 through 8: 12 becomes 8, 1 and -5 become 2, and 5 passes unchanged.
    for (const Case c : {Case{12, 8}, Case{1, 2}, Case{-5, 2}, Case{5, 5}}) {
        const RoomSettings room = OnlineService::RoomRequest("Dunes", "desert", c.given, false);
        EXPECT_EQ(room.MaxPlayers, c.sent) << c.given;
        EXPECT_EQ(room.Name, "Dunes");
        EXPECT_EQ(room.MapId, "desert");
        EXPECT_FALSE(room.Public);
    }
}

TEST_F(OnlineServiceTest, FreshOnlineSectionHasTheRoomDefaults) {
    // Reading the settings neither merges the server list nor draws a nickname, so both are still
    // empty.
    const OnlineSave& settings = OnlineService::settings();
    EXPECT_EQ(settings.maxPlayers, 4);
    EXPECT_TRUE(settings.isPublic);
    EXPECT_TRUE(settings.servers.empty());
    EXPECT_TRUE(settings.nickname.empty());
    // Marks the save even though no value was changed.
    OnlineService::SaveSettings();
    EXPECT_TRUE(TakeDirty());
}

TEST(OnlineCar, ParseColorTakesTheFourHtmlFormsWithOpaqueAlpha) {
    struct Case {
        const char* hex;
        uint32_t value;
    };
    // The result is red, green, blue, alpha from the top byte down. Short forms double each digit,
    // so F80 becomes FF8800. FF80 is read as four digits: FF, FF, 88 and an alpha that is replaced
    // by FF. Zero means unreadable and cannot be mistaken for a colour, since parsed colours end
    // in FF.
    const Case cases[] = {
        {"FF8000", 0xFF8000FFu},
        {"ff8000", 0xFF8000FFu},
        {"F80", 0xFF8800FFu},
        {"F80C", 0xFF8800FFu},
        {"FF800010", 0xFF8000FFu},
        {"", 0u},
        {"orange", 0u},
        {"#FF8000", 0u},
        {"FF80", 0xFFFF88FFu},
        {"FF800", 0u},
        {"GG0000", 0u},
        {" FF8000", 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(OnlineService::ParseColor(c.hex), c.value) << c.hex;
}

TEST(OnlineCar, CarSpecOfTakesTuningAndPaintFromTheSaveEntry) {
    VehicleSave entry;
    entry.id = "hatch";
    // Tuning values are clamped to -1 through 127 to fit a signed byte: 300 becomes 127, and the
    // engine's -9 becomes -1.
    entry.wheelSet = 300;
    entry.engine = -9;
    entry.finish = "metallic";
    entry.primaryColor = "FF8000";
    entry.secondaryColor = "nope";
    const CarSpec car = OnlineService::CarSpecOf("hatch", "sport", &entry);
    EXPECT_EQ(car.VehicleId, "hatch");
    EXPECT_EQ(car.ConfigId, "sport");
    EXPECT_EQ(car.WheelSet, 127);
    EXPECT_EQ(car.Engine, -1);
    EXPECT_EQ(car.Finish, "metallic");
    EXPECT_EQ(car.Primary, 0xFF8000FFu);
    EXPECT_EQ(car.Secondary, 0u);
    // A null entry is allowed and gives -1 for both tuning values, no finish and zero colours.
    const CarSpec stock = OnlineService::CarSpecOf("hatch", "", nullptr);
    EXPECT_EQ(stock.WheelSet, -1);
    EXPECT_EQ(stock.Engine, -1);
    EXPECT_TRUE(stock.Finish.empty());
    EXPECT_EQ(stock.Primary, 0u);
}

TEST(OnlineCar, NoCarIsBroughtWithoutAPlayerProfile) {
    // This test does not use the fixture, so it loads no save to take a car from; the result
    // equals an empty description.
    const CarSpec car = OnlineService::SelectedCar();
    EXPECT_TRUE(car.VehicleId.empty());
    EXPECT_TRUE(car.ConfigId.empty());
    EXPECT_EQ(car.WheelSet, -1);
    EXPECT_EQ(car.Engine, -1);
}
