/*
 * Tests the vehicle and paint catalogs as plain data, without a scene. The first tests fill small
 * catalogs by hand and look ids up in them, setting the lookups that fall back to a first entry
 * against those that answer null. Mod cars go into a run-time list shared by the whole process, so
 * the test that fills it must empty it again. The colour test runs both ways between text and
 * colour, and the last test loads the real content catalogs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/vehicles/data/PaintCatalog.h"
#include "game/vehicles/data/PaintColor.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "platform/assets/Resources.h"
#include "platform/files/Folder.h"

using namespace Bentfold::Vehicles;

namespace {

VehicleDefinition Car(std::string _id, std::string _name = "") {
    VehicleDefinition car;
    car.id = std::move(_id);
    car.displayName = std::move(_name);
    return car;
}

// Clears the shared list when the test's scope ends, so mod cars do not leak into later tests even
// if an assertion leaves early.
struct RuntimeList {
    ~RuntimeList() { VehicleCatalog::runtime().clear(); }
};

} // namespace

TEST(VehicleDataTest, GetConfigurationFallsBackToTheFirstAndIsNullWhenEmpty) {
    VehicleDefinition car = Car("van");
    EXPECT_EQ(car.GetConfiguration("any"), nullptr);
    car.configurations.push_back({"short", "Short", "templates/a", "", nullptr});
    car.configurations.push_back({"long", "Long", "templates/b", "", nullptr});
    EXPECT_EQ(car.GetConfiguration("long")->id, "long");
    EXPECT_EQ(car.GetConfiguration("Long")->id, "short"); // compared exactly
    // An empty id matches nothing and falls back like an unknown one.
    EXPECT_EQ(car.GetConfiguration("")->id, "short");
}

TEST(VehicleDataTest, FindSearchesTheStoredListThenTheModCars) {
    RuntimeList cleanup;
    VehicleCatalog catalog;
    catalog.vehicles = {Car("a", "stored a"), Car("b", "stored b")};
    VehicleCatalog::runtime().push_back(nullptr); // a gone entry is skipped
    VehicleCatalog::runtime().push_back(std::make_shared<VehicleDefinition>(Car("mod.x", "mod x")));
    // The id "b" is now in both lists; the stored car has to win.
    VehicleCatalog::runtime().push_back(std::make_shared<VehicleDefinition>(Car("b", "mod b")));
    EXPECT_EQ(catalog.Find("a")->displayName, "stored a");
    EXPECT_EQ(catalog.Find("mod.x")->displayName, "mod x");
    EXPECT_EQ(catalog.Find("b")->displayName, "stored b");
    EXPECT_EQ(catalog.Find("A"), nullptr);
    EXPECT_EQ(catalog.Find("missing"), nullptr);
    // The run-time list is one per process.
    EXPECT_EQ(VehicleCatalog().Find("mod.x")->displayName, "mod x");
}

TEST(VehicleDataTest, FindFinishFallsBackButFindExactDoesNot) {
    PaintCatalog paints;
    EXPECT_EQ(paints.FindFinish("gloss"), nullptr);
    EXPECT_EQ(paints.colorPrice, 250);
    paints.finishes.push_back({"gloss", "Gloss", "Bentfold/Lit", {}, 0, nullptr});
    paints.finishes.push_back({"matte", "Matte", "Bentfold/Lit", {{"_Smoothness", 0.2f}}, 900, nullptr});
    // The finishes are stored with a null material; this call makes it from the shader name and
    // the values, so it must come before the material checks.
    paints.MakeMaterials();
    EXPECT_EQ(paints.FindFinish("matte")->id, "matte");
    EXPECT_EQ(paints.FindFinish("removed")->id, "gloss");
    EXPECT_EQ(paints.FindExact("removed"), nullptr);
    ASSERT_NE(paints.FindExact("matte")->material, nullptr);
    EXPECT_FLOAT_EQ(paints.FindExact("matte")->material->GetFloat("_Smoothness"), 0.2f);
}

TEST(VehicleDataTest, PaintColoursParseAndWriteSixUpperCaseDigits) {
    struct Case {
        const char* text;
        std::optional<Platform::Color> color;
    };
    // Short forms double each digit: F80 becomes FF 88 00, and 88 is 136. With four digits the
    // last is alpha, so FF80 is FF FF 88 00, fully transparent.
    const Case cases[] = {
        {"#FF8000", Platform::Color{1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"#ff8000", Platform::Color{1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"#F80", Platform::Color{1.0f, 136 / 255.0f, 0.0f, 1.0f}},
        {"#00000080", Platform::Color{0.0f, 0.0f, 0.0f, 128 / 255.0f}},
        {"#", std::nullopt},
        {"FF8000", std::nullopt},
        {"#FF80", Platform::Color{1.0f, 1.0f, 136 / 255.0f, 0.0f}},
        {"#FF800", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#FF8000 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PaintColor::Parse(c.text), c.color) << c.text;
    // 0.5 x 255 = 127.5 rounds up to 128, which is 80; alpha is not written.
    EXPECT_EQ(PaintColor::ToHex({1.0f, 0.5f, 0.0f, 0.3f}), "FF8000");
    EXPECT_EQ(PaintColor::ToHex({0.0627451f, 0.7f, 2.0f, 1.0f}), "10B3FF");
    // Values outside 0..1 are clamped, and not-a-number is written as 00.
    EXPECT_EQ(PaintColor::ToHex({-1.0f, std::nanf(""), 0.999f, 1.0f}), "0000FF");
}

TEST(VehicleDataTest, TheContentCatalogsRead) {
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    std::shared_ptr<VehicleCatalog> cars = Platform::Resources::Load<VehicleCatalog>("Content/Vehicles");
    ASSERT_NE(cars, nullptr);
    const VehicleDefinition* starter = cars->Find("direda_zizi");
    ASSERT_NE(starter, nullptr);
    EXPECT_TRUE(starter->starter);
    // An unknown id would give the first configuration, so the id itself has to be compared.
    EXPECT_EQ(starter->GetConfiguration("hatchback")->id, "hatchback");
    std::shared_ptr<PaintCatalog> paints = Platform::Resources::Load<PaintCatalog>("Content/Paints");
    ASSERT_NE(paints, nullptr);
    // FindExact is used because FindFinish would hide a missing id behind the first finish.
    for (const char* id : {"gloss", "matte", "metallic", "chrome"}) {
        ASSERT_NE(paints->FindExact(id), nullptr) << id;
        EXPECT_NE(paints->FindExact(id)->material, nullptr) << id;
    }
    EXPECT_EQ(paints->Colors().size(), paints->palette.size());
}
