#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "features/mods/config/ModConfig.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"

using Bentfold::Mods::ModConfig;
using Platform::Color;
using Platform::Vec3;

namespace {

const std::string Fixtures = std::string(BENTFOLD_MOD_FIXTURES) + "/configs/";
constexpr float Infinity = std::numeric_limits<float>::infinity();

// A failed load is recorded with EXPECT, which does not stop the test, and value_or then hands
// back a default ModConfig. The caller goes on comparing fields instead of dereferencing an empty
// optional, and the fixture's name in the message tells which load failed.
ModConfig LoadFixture(const std::string& _name) {
    std::optional<ModConfig> config = ModConfig::Load(Fixtures + _name);
    EXPECT_TRUE(config.has_value()) << _name;
    return config.value_or(ModConfig());
}

} // namespace

TEST(ModConfigNumbers, FloatTexts) {
    struct Case {
        // No value stands for an element that is absent, which is a different input from an
        // element with empty text.
        std::optional<std::string> text;
        float expected;
    };
    // The fallback 7 is the correct reading of no text in the table, so a 7 in the result can only
    // mean that the text was refused. A single comma counts as the decimal point, so "1,5e3" is
    // 1.5e3 = 1500, but "1.000,5" holds both separators and is refused. Too large a number is not
    // refused: 1e39 lies above the largest float, about 3.4e38, and becomes Infinity, while 1e-50
    // sinks to 0. The word Infinity is accepted in any case shown, "inf" and "nan" are not. The
    // last row ends in a UTF-8 no-break space, which is trimmed like ordinary blanks.
    const Case cases[] = {
        {std::nullopt, 7.0f},
        {"", 7.0f},
        {" \t\n", 7.0f},
        {"1.5", 1.5f},
        {"1,5", 1.5f},
        {" -2.25 ", -2.25f},
        {"+3", 3.0f},
        {"1,5e3", 1500.0f},
        {"2E-1", 0.2f},
        {".5", 0.5f},
        {"1.", 1.0f},
        {"1.000,5", 7.0f},
        {"1 000", 7.0f},
        {"heavy", 7.0f},
        {"nan", 7.0f},
        {"NaN", 7.0f},
        {"inf", 7.0f},
        {"0x10", 7.0f},
        {"1e", 7.0f},
        {"--1", 7.0f},
        {"+-1", 7.0f},
        {"1-", 7.0f},
        {"Infinity", Infinity},
        {"infinity", Infinity},
        {" -INFINITY ", -Infinity},
        {"1e39", Infinity},
        {"-1e39", -Infinity},
        {"1e-50", 0.0f},
        {"1e400", Infinity},
        {"5\xC2\xA0", 5.0f},
    };
    for (const Case& c : cases) {
        // Plain equality works for the infinite rows, since infinity equals itself, and a NaN
        // slipping through would fail the row because NaN equals nothing.
        EXPECT_EQ(ModConfig::F(c.text, 7.0f), c.expected) << (c.text ? *c.text : "(none)");
    }
}

TEST(ModConfigNumbers, IntegerTexts) {
    struct Case {
        std::optional<std::string> text;
        int expected;
    };
    // Integers are stricter than floats: "3.0", "1,5" and "1e3" are numbers to F but give the
    // fallback -1 here. 2147483647 is the largest int and still accepted; 2147483648 is one more
    // and yields the fallback rather than wrapping to a negative number. Trailing letters spoil
    // the whole text, so "12abc" does not become 12.
    const Case cases[] = {
        {std::nullopt, -1}, {"", -1},     {"12", 12},    {" 12 ", 12}, {"+4", 4},
        {"-4", -4},         {"3.0", -1},  {"1,5", -1},   {"1e3", -1},  {"2147483647", 2147483647},
        {"2147483648", -1}, {"0x10", -1}, {"12abc", -1}, {"--2", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModConfig::I(c.text, -1), c.expected) << (c.text ? *c.text : "(none)");
    }
}

// The fixture supplies no values, so each expectation is a default. The name is the exception,
// being taken from the last part of the folder path so that a mod can always be shown under some
// name.
TEST(ModConfig, EmptyParametersGiveDefaultsNamedAfterFolder) {
    const ModConfig config = LoadFixture("Empty");
    EXPECT_EQ(config.folder, Fixtures + "Empty");
    EXPECT_EQ(config.name, "Empty");
    EXPECT_EQ(config.author, "");
    EXPECT_EQ(config.version, "");
    EXPECT_EQ(config.optimization, "");
    EXPECT_EQ(config.bodyType, "");
    // An absent type means a car. An element that is present but empty stays empty instead, as
    // TextsGatherNestedTextAndCData shows.
    EXPECT_EQ(config.modType, "Car");
    EXPECT_FALSE(config.isMap());
    EXPECT_EQ(config.mass, 1200.0f);
    EXPECT_TRUE(config.parts.empty());
    EXPECT_TRUE(config.wheelSets.empty());
    EXPECT_TRUE(config.engines.empty());
    EXPECT_TRUE(config.gears.empty());
    EXPECT_TRUE(config.gearMaxSpeed.empty());
    EXPECT_EQ(config.diffGear, 4.5f);
    EXPECT_EQ(config.minRpm, 5000.0f);
    EXPECT_EQ(config.maxRpm, 8000.0f);
    EXPECT_EQ(config.targetRpm, 15000.0f);
    EXPECT_EQ(config.color1, Color::White());
    EXPECT_EQ(config.color2, (Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(config.lightsForce, 100.0f);
    EXPECT_EQ(config.weakForce, 300.0f);
    EXPECT_EQ(config.mediumForce, 1000.0f);
    EXPECT_EQ(config.strongForce, 2200.0f);
    // The four lists share one expectation, so a failure says that one of them is filled but not
    // which.
    EXPECT_TRUE(config.paint1.empty() && config.paint2.empty() && config.windows.empty() && config.chrome.empty());
    EXPECT_TRUE(config.brokenGlass.empty());
    EXPECT_EQ(config.cameraDistance, 5.0f);
    EXPECT_TRUE(config.cockpitCameras.empty());
    EXPECT_FALSE(config.hasSteeringWheel);
    // Smoke is optional rather than a zero vector, because a zero position would be a legitimate
    // place for it.
    EXPECT_FALSE(config.engineSmoke.has_value());
    EXPECT_TRUE(config.exhausts.empty());
    EXPECT_FALSE(config.flashingLights);
    EXPECT_TRUE(config.lamps.empty());
    EXPECT_TRUE(config.joints.empty());
    // The three subfolder paths are built from the config's own folder, so they follow it wherever
    // the mod was loaded from.
    EXPECT_EQ(config.modelsFolder(), Fixtures + "Empty/Models");
    EXPECT_EQ(config.trussFolder(), Fixtures + "Empty/Lattix");
    EXPECT_EQ(config.soundsFolder(), Fixtures + "Empty/Sounds");
}

TEST(ModConfig, MapReturnsAtOnceAndLowerCaseMapIsACar) {
    // For a map the name is still read, but the mass stays at the default 1200 and no wheel sets
    // are filled in.
    const ModConfig map = LoadFixture("MapMod");
    EXPECT_TRUE(map.isMap());
    EXPECT_EQ(map.name, "Harbour");
    EXPECT_EQ(map.mass, 1200.0f);
    EXPECT_TRUE(map.wheelSets.empty());

    // The type is compared with its exact case. "map" is kept as written, does not count as a map,
    // and the rest of the file is read as for a car, which the mass of 1500 shows.
    const ModConfig car = LoadFixture("LowerMap");
    EXPECT_FALSE(car.isMap());
    EXPECT_EQ(car.modType, "map");
    EXPECT_EQ(car.mass, 1500.0f);
}

TEST(ModConfig, EveryKeyIsRead) {
    const ModConfig c = LoadFixture("Full");
    EXPECT_EQ(c.name, "Test Coupe");
    EXPECT_EQ(c.author, "Bentfold");
    EXPECT_EQ(c.version, "1.2");
    EXPECT_EQ(c.optimization, "high");
    EXPECT_EQ(c.bodyType, "Coupe");
    EXPECT_EQ(c.mass, 1500.0f);

    // Sizes are checked with ASSERT before elements are used: it ends the test at once, where
    // EXPECT would let the next lines index past the end of a short vector.
    ASSERT_EQ(c.parts.size(), 2u);
    EXPECT_EQ(c.parts[0].name, "Hood");
    EXPECT_EQ(c.parts[0].type, "BodyPart");
    EXPECT_EQ(c.parts[1].type, "SteeringWheel");

    ASSERT_EQ(c.wheelSets.size(), 2u);
    EXPECT_EQ(c.wheelSets[0].name, "Street");
    ASSERT_EQ(c.wheelSets[0].wheels.size(), 2u);
    const ModConfig::Wheel& fl = c.wheelSets[0].wheels[0];
    EXPECT_EQ(fl.part, "wheel_FL");
    EXPECT_EQ(fl.truss, "Street");
    EXPECT_EQ(fl.model, "Rim");
    EXPECT_EQ(fl.staticFriction, 2.5f);
    EXPECT_EQ(fl.slidingFriction, 1.75f);
    EXPECT_EQ(fl.position, (Vec3{0.8f, -0.3f, 1.4f}));
    EXPECT_EQ(fl.rotation, (Vec3{0.0f, 180.0f, 0.0f}));
    // The second wheel differs from the first in friction and position, so a reader that carried
    // values over from the previous wheel would be caught here.
    const ModConfig::Wheel& fr = c.wheelSets[0].wheels[1];
    EXPECT_EQ(fr.staticFriction, 2.0f);
    EXPECT_EQ(fr.slidingFriction, 1.5f);
    EXPECT_EQ(fr.position, (Vec3{0.0f, 0.0f, 0.0f}));
    // A set without wheels stays in the list, so the position of later sets does not depend on
    // whether earlier ones have content.
    EXPECT_EQ(c.wheelSets[1].name, "Wheels2");
    EXPECT_TRUE(c.wheelSets[1].wheels.empty());

    ASSERT_EQ(c.engines.size(), 2u);
    EXPECT_EQ(c.engines[0].name, "V8");
    EXPECT_EQ(c.engines[0].power, 320.0f);
    EXPECT_EQ(c.engines[1].name, "Engine 2");
    EXPECT_EQ(c.engines[1].power, 100.0f);

    EXPECT_EQ(c.diffGear, 3.9f);
    EXPECT_EQ(c.minRpm, 3000.0f);
    EXPECT_EQ(c.maxRpm, 6500.0f);
    EXPECT_EQ(c.targetRpm, 7000.0f);
    // Gear ratios and top speeds are parallel lists: entry 0 of both belongs to the same gear. The
    // fuzz test for the config reader asserts that their lengths stay equal.
    EXPECT_EQ(c.gears, (std::vector<float>{3.2f, 2.1f, 1.0f}));
    EXPECT_EQ(c.gearMaxSpeed, (std::vector<float>{60.0f, 100.0f, 150.0f}));

    // The expected channel is written as 128 / 255, about 0.502, so that it comes from the same
    // division as a byte-valued channel and needs no rounded decimal.
    EXPECT_EQ(c.color1, (Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(c.color2, (Color{0.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(c.lightsForce, 50.0f);
    EXPECT_EQ(c.weakForce, 250.0f);
    EXPECT_EQ(c.mediumForce, 900.0f);
    EXPECT_EQ(c.strongForce, 2000.0f);

    // Indices picks the material numbers of one part out of a paint list. The order is kept, as
    // chrome gives 4 before 0, and a part without an entry gives an empty list, so callers need
    // not test for the part first.
    EXPECT_EQ(ModConfig::Indices(c.paint1, "part_Body"), (std::vector<int>{0, 3}));
    EXPECT_EQ(ModConfig::Indices(c.paint2, "part_Hood"), (std::vector<int>{1}));
    EXPECT_EQ(ModConfig::Indices(c.windows, "part_Body"), (std::vector<int>{2}));
    EXPECT_EQ(ModConfig::Indices(c.chrome, "part_Body"), (std::vector<int>{4, 0}));
    EXPECT_TRUE(ModConfig::Indices(c.chrome, "part_Hood").empty());

    // The key is checked before at() is used, because at() throws on a missing key and would end
    // the test with an exception instead of a readable failure.
    ASSERT_EQ(c.brokenGlass.count("part_Body"), 1u);
    ASSERT_EQ(c.brokenGlass.at("part_Body").size(), 1u);
    const ModConfig::BrokenGlass& glass = c.brokenGlass.at("part_Body")[0];
    EXPECT_EQ(glass.material, 2);
    EXPECT_EQ(glass.cracked, "cracked.png");
    // The word null arrives as ordinary text. Code that uses this field has to compare against it,
    // as it is not turned into an empty string.
    EXPECT_EQ(glass.shattered, "null");

    EXPECT_EQ(c.cameraDistance, 3.0f);
    EXPECT_EQ(c.cockpitCameras, (std::vector<Vec3>{{0.3f, 1.1f, -0.2f}}));
    EXPECT_TRUE(c.hasSteeringWheel);
    EXPECT_EQ(c.steeringWheelPosition, (Vec3{0.35f, 0.9f, 0.4f}));
    EXPECT_EQ(c.steeringWheelRotation, (Vec3{-20.0f, 0.0f, 0.0f}));
    // The optional has to be known to hold a value before the next line dereferences it.
    ASSERT_TRUE(c.engineSmoke.has_value());
    EXPECT_EQ(*c.engineSmoke, (Vec3{0.0f, 0.8f, 1.6f}));
    ASSERT_EQ(c.exhausts.size(), 1u);
    // An exhaust is a pair of position first and rotation second; both are Vec3, so the compiler
    // would not notice them being swapped.
    EXPECT_EQ(c.exhausts[0].first, (Vec3{0.4f, 0.0f, -2.1f}));
    EXPECT_EQ(c.exhausts[0].second, (Vec3{0.0f, 180.0f, 0.0f}));

    EXPECT_TRUE(c.flashingLights);
    ASSERT_EQ(c.lamps.size(), 2u);
    EXPECT_EQ(c.lamps[0].type, "headlight");
    EXPECT_EQ(c.lamps[0].size, 1.5f);
    EXPECT_EQ(c.lamps[0].sizeX, 0.1f);
    EXPECT_EQ(c.lamps[0].sizeZ, 0.05f);
    EXPECT_EQ(c.lamps[0].color, (Color{1.0f, 0.9f, 0.7f, 1.0f}));
    EXPECT_EQ(c.lamps[0].position, (Vec3{0.6f, 0.5f, 2.0f}));
    EXPECT_EQ(c.lamps[0].rotation, (Vec3{0.0f, 5.0f, 0.0f}));
    // The second lamp carries the values 1, 0.02, 0.02 and white, none of them shared with the
    // first lamp.
    EXPECT_EQ(c.lamps[1].size, 1.0f);
    EXPECT_EQ(c.lamps[1].sizeX, 0.02f);
    EXPECT_EQ(c.lamps[1].sizeZ, 0.02f);
    EXPECT_EQ(c.lamps[1].color, Color::White());

    ASSERT_EQ(c.joints.size(), 1u);
    ASSERT_EQ(c.joints.count("Hood"), 1u);
    const ModConfig::Joint& hood = c.joints.at("Hood");
    EXPECT_EQ(hood.baseBody, "Body");
    ASSERT_EQ(hood.snaps.size(), 2u);
    EXPECT_EQ(hood.snaps[0].node, "12");
    EXPECT_EQ(hood.snaps[0].featureB, "3");
    EXPECT_EQ(hood.snaps[0].type, "Edge");
    EXPECT_EQ(hood.snaps[0].minLimit, -10.0f);
    EXPECT_EQ(hood.snaps[0].maxLimit, 45.0f);
    // A strength can be infinite, unlike a mass, for which infinity is replaced by the default.
    EXPECT_EQ(hood.snaps[0].strength, Infinity);
    EXPECT_TRUE(hood.snaps[0].master);
    EXPECT_EQ(hood.snaps[1].type, "Node");
    EXPECT_EQ(hood.snaps[1].strength, 5000.0f);
    EXPECT_FALSE(hood.snaps[1].master);
    // The second feature is optional, so a missing one can be told from one given as an empty
    // text.
    EXPECT_FALSE(hood.snaps[1].featureB.has_value());
}

// Entries that a counted list announces but does not contain are left out, and the ones found move
// up. The vectors are therefore dense, and an index into them is not the number used in the file.
TEST(ModConfig, CountedListsSkipGapsAndIgnoreHugeCounts) {
    const ModConfig c = LoadFixture("Sparse");
    EXPECT_EQ(c.mass, 1200.0f);
    ASSERT_EQ(c.parts.size(), 2u);
    EXPECT_EQ(c.parts[0].name, "Second");
    EXPECT_EQ(c.parts[1].name, "Seventh");
    EXPECT_FALSE(c.parts[0].type.has_value());

    ASSERT_EQ(c.wheelSets.size(), 1u);
    EXPECT_EQ(c.wheelSets[0].name, "Wheels2");

    ASSERT_EQ(c.engines.size(), 3u);
    EXPECT_EQ(c.engines[0].name, "Engine 1");
    EXPECT_EQ(c.engines[1].name, "Engine 2");
    // The third engine in the list is called Engine 4: the number in a generated name does not
    // have to match the place in the vector.
    EXPECT_EQ(c.engines[2].name, "Engine 4");

    EXPECT_TRUE(c.gears.empty()); // "3.0" is no count
    EXPECT_EQ(c.color1, Color::White());
    EXPECT_EQ(ModConfig::Indices(c.windows, "part_Body"), (std::vector<int>{5, 7}));
    EXPECT_FALSE(c.flashingLights);
    EXPECT_TRUE(c.lamps.empty());

    ASSERT_EQ(c.joints.count("Door"), 1u);
    const ModConfig::Joint& door = c.joints.at("Door");
    // A joint without a base body is kept along with its snaps, so users of joints have to handle
    // the missing value.
    EXPECT_FALSE(door.baseBody.has_value());
    ASSERT_EQ(door.snaps.size(), 1u);
    EXPECT_EQ(door.snaps[0].type, "Node");
    // This snap has the type Node, no strength limit and both angle limits at 0.
    EXPECT_EQ(door.snaps[0].strength, Infinity);
    EXPECT_EQ(door.snaps[0].minLimit, 0.0f);
    EXPECT_EQ(door.snaps[0].maxLimit, 0.0f);
}

// Mass has a rule beyond being a number: it must be finite and greater than 0. F reads all five
// texts successfully, and 1e39 even becomes Infinity, so the 1200 can only come from a second
// check after parsing.
TEST(ModConfig, MassThatIsNoUsableMassGivesTheDefault) {
    const std::string folder = ::testing::TempDir() + "mods-mass";
    std::filesystem::create_directories(folder);
    for (const char* text : {"0", "-5", "Infinity", "1e39", "-Infinity"}) {
        Platform::Files::WriteText(folder + "/config.xml",
                                   std::string("<parameters><carMass>") + text + "</carMass></parameters>");
        const std::optional<ModConfig> config = ModConfig::Load(folder);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->mass, 1200.0f) << text;
    }
    std::filesystem::remove_all(folder);
}

// Three failures give the same empty result but differ in the log. The first two stay silent, and
// only the third one leaves a warning.
TEST(ModConfig, UnreadableFilesGiveNone) {
    Platform::LogCapture log;
    EXPECT_FALSE(ModConfig::Load(Fixtures + "Missing").has_value());
    EXPECT_EQ(log.lines().size(), 0u);

    EXPECT_FALSE(ModConfig::Load(Fixtures + "NoRoot").has_value());
    EXPECT_EQ(log.lines().size(), 0u);

    // Nothing was logged by the two loads before, so the first captured line belongs to this one.
    EXPECT_FALSE(ModConfig::Load(Fixtures + "Broken").has_value());
    ASSERT_EQ(log.Count(Platform::LogLevel::Warning), 1);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. The parser's own wording after the path is left open.
    EXPECT_EQ(log.lines()[0].text.rfind("[Mods] " + Fixtures + "Broken/config.xml: ", 0), 0u) << log.lines()[0].text;
}

TEST(ModConfig, OversizedFileIsRefusedUnread) {
    const std::string folder = ::testing::TempDir() + "mods-oversized";
    std::filesystem::create_directories(folder);
    // The filler goes into an XML comment, which keeps the document well formed. Its size is then
    // the only reason to refuse it: the filler alone reaches the cap and the tags around it push
    // the file over.
    std::string text = "<parameters><modName>Big</modName><!--";
    text.append(size_t(ModConfig::MaxFileBytes), 'x');
    text += "--></parameters>";
    Platform::Files::WriteText(folder + "/config.xml", text);
    Platform::LogCapture log;
    EXPECT_FALSE(ModConfig::Load(folder).has_value());
    EXPECT_TRUE(log.Contains("config.xml: the file is larger than"));
    std::filesystem::remove_all(folder);
}

TEST(ModConfig, TextsGatherNestedTextAndCData) {
    const std::string folder = ::testing::TempDir() + "mods-texts";
    std::filesystem::create_directories(folder);
    // The name is joined from " My ", "nested ", "bold", " Car " and the CDATA text, and only the
    // outer blanks are trimmed. CDATA keeps its angle brackets as characters, so <X> ends up in
    // the name instead of being taken for an element.
    Platform::Files::WriteText(folder + "/config.xml",
                               "<parameters><modName> My <i>nested <b>bold</b></i> Car <![CDATA[<X>]]> </modName>"
                               "<author/><modType></modType></parameters>");
    const std::optional<ModConfig> config = ModConfig::Load(folder);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->name, "My nested bold Car <X>");
    EXPECT_EQ(config->author, "");
    EXPECT_EQ(config->modType, ""); // an empty element is no "Car", and no map either
    EXPECT_FALSE(config->isMap());
    std::filesystem::remove_all(folder);
}
