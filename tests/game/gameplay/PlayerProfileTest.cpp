/*
 * Exercises the player profile against a small hand-made catalogue: what a first start gives, how
 * selections fall back, and how cars, engines, wheels and paint are paid for. The fixture keeps
 * the content for the whole test, while Start() rebuilds the save, the wallet and the profile from
 * the file on disk, so edits to the save data must be written before Start() to be seen. Game
 * events and the profile's own change event go into one list of strings, which lets tests check
 * both what was announced and in which order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/profile/PlayerProfile.h"

using namespace Bentfold;
using namespace Bentfold::Gameplay;
using Bentfold::Vehicles::PaintFinish;
using Bentfold::Vehicles::PaintSpec;
using Bentfold::Vehicles::VehicleDefinition;

namespace {

MapDefinition Map(std::string _id) {
    MapDefinition map;
    map.id = std::move(_id);
    return map;
}

// Each configuration id is used for the first two fields and for the template key, so "short"
// becomes "short", "short" and "templates/short".
VehicleDefinition Car(std::string _id, int _price, bool _starter, std::vector<std::string> _configurations) {
    VehicleDefinition car;
    car.id = std::move(_id);
    car.price = _price;
    car.starter = _starter;
    for (std::string& id : _configurations) car.configurations.push_back({id, id, "templates/" + id, "", nullptr});
    return car;
}

// Two starter cars (the default one lists "hatchback" second), a car for
// sale, a reward-only car, two maps and two finishes.
std::shared_ptr<GameContent> Content() {
    auto content = std::make_shared<GameContent>();
    content->vehicles->vehicles = {Car("pickup", 0, true, {"short"}),
                                   Car("direda_zizi", 0, true, {"sedan", "hatchback"}),
                                   Car("coupe", 3000, false, {"street", "race"}), Car("trophy", 100, false, {"gold"})};
    // Priced at 100 yet not for sale: with 5000 coins in the wallet, a refusal to sell it cannot
    // come from a lack of money.
    content->vehicles->vehicles[3].rewardOnly = true;
    content->maps->maps = {Map("Desert"), Map("Polygon")};
    content->paints->finishes = {{"gloss", "Gloss", "Bentfold/Lit", {}, 0, nullptr},
                                 {"chrome", "Chrome", "Bentfold/Lit", {}, 2000, nullptr}};
    // The finishes above are entered with a null last field. The paint test later compares a car's
    // finish with chrome->material, so the materials have to be made before a profile uses the
    // content.
    content->paints->MakeMaterials();
    return content;
}

class PlayerProfileTest : public GameplayTest::Fixture {
protected:
    // Shared with every profile that Start() makes, so a test can change the catalogue between two
    // starts and the next profile sees the change.
    std::shared_ptr<GameContent> content = Content();
    // The wallet is built on the save, and the profile on both, so they are released in the
    // opposite order to this one.
    std::unique_ptr<SaveService> save;
    std::unique_ptr<Wallet> wallet;
    std::unique_ptr<PlayerProfile> profile;
    std::vector<std::string> events;
    std::vector<Platform::Event<const std::string&>::Token> tokens;

    void SetUp() override {
        Fixture::SetUp();
        // The order matters: TearDown() removes the tokens by index, 0 for purchases, 1 for paint
        // and 2 for tuning.
        tokens = {
            GameEvents::vehiclePurchased.Add([this](const std::string& _id) { events.push_back("bought " + _id); }),
            GameEvents::vehiclePainted.Add([this](const std::string& _id) { events.push_back("painted " + _id); }),
            GameEvents::vehicleTuned.Add([this](const std::string& _id) { events.push_back("tuned " + _id); })};
    }

    void TearDown() override {
        // The events are static and outlast the fixture, while the handlers capture this. A
        // handler left behind would write into a destroyed list when a later test raises the
        // event.
        GameEvents::vehiclePurchased.Remove(tokens[0]);
        GameEvents::vehiclePainted.Remove(tokens[1]);
        GameEvents::vehicleTuned.Remove(tokens[2]);
        profile.reset();
        wallet.reset();
        save.reset();
        Fixture::TearDown();
    }

    // A new app start over the save on disk.
    void Start() {
        // The old profile and wallet go before the save they refer to is replaced; make_unique
        // below destroys the previous SaveService on assignment.
        profile.reset();
        wallet.reset();
        save = std::make_unique<SaveService>(folder);
        save->Load();
        wallet = std::make_unique<Wallet>(*save);
        profile = std::make_unique<PlayerProfile>(*save, *wallet, content);
        // Added once the profile exists, so a change raised inside its constructor is not
        // recorded.
        profile->changed.Add([this] { events.push_back("changed"); });
    }

    const VehicleDefinition* Vehicle(const std::string& _id) { return content->vehicles->Find(_id); }
};

} // namespace

TEST_F(PlayerProfileTest, TheFirstStartGivesTheDefaultsOnce) {
    Start();
    ASSERT_EQ(profile->data().vehicles.size(), 2u);
    EXPECT_EQ(profile->data().vehicles[0].id, "pickup");
    EXPECT_EQ(profile->data().vehicles[1].id, "direda_zizi");
    EXPECT_EQ(profile->selectedVehicle()->id, "direda_zizi");
    // The default configuration is not simply the first in the list: "sedan" comes before
    // "hatchback" in the catalogue.
    EXPECT_EQ(profile->selectedConfiguration()->id, "hatchback");
    EXPECT_EQ(profile->selectedMap()->id, "Polygon");
    EXPECT_EQ(wallet->coins(), 5000);
    EXPECT_TRUE(save->dirty());
    // Puts the starting state on disk. Without it the second Start() would load no save and count
    // as a first start again.
    save->Write();

    Start(); // a second start pays nothing again
    EXPECT_EQ(wallet->coins(), 5000);
    EXPECT_EQ(profile->data().vehicles.size(), 2u);
    EXPECT_EQ(profile->selectedConfiguration()->id, "hatchback");
    EXPECT_TRUE(save->dirty());
}

TEST_F(PlayerProfileTest, ANewStarterCarArrivesWithoutCoinsAndSelectionsFallBack) {
    Start();
    save->data().vehicles.erase(save->data().vehicles.begin()); // the pickup came in a later version
    // Neither "sold" nor "Removed" exists in the catalogue, so both selections have to be replaced
    // on loading.
    save->data().selectedVehicle = "sold";
    save->data().selectedMap = "Removed";
    save->Write();
    Start();
    EXPECT_EQ(wallet->coins(), 5000);
    ASSERT_EQ(profile->data().vehicles.size(), 2u);
    // The missing starter is appended, not put back in its old place, so the pickup moves from
    // index 0 to index 1 and the other car becomes the first one owned.
    EXPECT_EQ(profile->data().vehicles[1].id, "pickup");
    EXPECT_EQ(profile->selectedVehicle()->id, "direda_zizi"); // the first owned car
    EXPECT_EQ(profile->selectedMap()->id, "Polygon");

    content->maps->maps = {Map("Desert")};
    // With no vehicles in the catalogue there are no starters to give, so the list of owned cars
    // stays empty and nothing can be selected. The coins are still paid: the 5000 kept in the save
    // plus 5000 for a new one make 10000.
    content->vehicles->vehicles.clear();
    save->data().vehicles.clear();
    save->data().selectedMap = "Polygon";
    save->Write();
    Start(); // no car at all, and no "Polygon"
    EXPECT_EQ(profile->data().selectedVehicle, "");
    EXPECT_EQ(profile->data().selectedMap, "Desert");
    EXPECT_EQ(wallet->coins(), 10000); // a save without cars counts as new
}

TEST_F(PlayerProfileTest, BuyingChecksOwnershipRewardsCoinsAndTheLedger) {
    Start();
    events.clear();
    // None of the three refusals may touch the coins or raise an event, which the checks after
    // them confirm.
    EXPECT_EQ(profile->Buy(nullptr), PurchaseResult::Invalid);
    EXPECT_EQ(profile->Buy(Vehicle("pickup")), PurchaseResult::AlreadyOwned);
    EXPECT_EQ(profile->Buy(Vehicle("trophy")), PurchaseResult::Invalid);
    EXPECT_EQ(wallet->coins(), 5000);
    EXPECT_TRUE(events.empty());

    // Saving first ties the dirty check further down to the purchase itself.
    save->Write();
    EXPECT_EQ(profile->Buy(Vehicle("coupe")), PurchaseResult::Ok);
    EXPECT_EQ(wallet->coins(), 2000);
    // Buying also selects the car and gives it the first configuration in its list, "street". The
    // price of 3000 leaves 2000 of the 5000 coins.
    EXPECT_EQ(profile->selectedVehicle()->id, "coupe");
    EXPECT_EQ(profile->GetSave(Vehicle("coupe"))->configuration, "street");
    EXPECT_TRUE(save->dirty());
    // The profile's change is announced before the global purchase event.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "bought coupe"}));

    profile->Grant(Vehicle("trophy"));
    // Ownership is decided before the reward rule: the same car gave Invalid while it was not
    // owned.
    EXPECT_EQ(profile->Buy(Vehicle("trophy")), PurchaseResult::AlreadyOwned);

    // Costs 2500 against the 2000 coins left. Vehicle() looks the car up by id for each call, so
    // no pointer taken before the catalogue grew is used after it.
    content->vehicles->vehicles.push_back(Car("truck", 2500, false, {"cab"}));
    EXPECT_EQ(profile->Buy(Vehicle("truck")), PurchaseResult::NotEnoughCoins);
    content->vehicles->vehicles.back().price = 1000;
    // At 1000 the truck would be affordable, so this refusal comes from the ledger alone. The
    // result is the same NotEnoughCoins, the car is not handed over and the balance drops to 0.
    save->data().ledger.granted += 50000; // an edited ledger: the wallet refuses and resets
    EXPECT_EQ(profile->Buy(Vehicle("truck")), PurchaseResult::NotEnoughCoins);
    EXPECT_FALSE(profile->Owns(Vehicle("truck")));
    EXPECT_EQ(wallet->coins(), 0);
}

TEST_F(PlayerProfileTest, TuningIsBoughtPerConfiguration) {
    Start();
    wallet->Grant(20000); // 25000
    const VehicleDefinition* car = Vehicle("direda_zizi");
    // The last argument is the index of the stock part. Here it equals the engine asked for, so
    // nothing is charged.
    EXPECT_EQ(profile->SetEngine(car, 1, 1), PurchaseResult::Ok); // the stock engine is free
    EXPECT_EQ(wallet->coins(), 25000);
    // Engine 2 is not the stock one and costs 8000, from 25000 down to 17000.
    EXPECT_EQ(profile->SetEngine(car, 2, 1), PurchaseResult::Ok);
    EXPECT_EQ(wallet->coins(), 17000);
    // A stock index of -1 matches no set, so even wheel set 0 has to be paid for: 4000, from 17000
    // down to 13000.
    EXPECT_EQ(profile->SetWheels(car, 0, -1), PurchaseResult::Ok);
    EXPECT_EQ(wallet->coins(), 13000);
    // Ownership is stored as "configuration:index", which is why the same engine has to be bought
    // again for another configuration.
    EXPECT_EQ(profile->GetSave(car)->ownedEngines, (std::vector<std::string>{"hatchback:2"}));
    EXPECT_EQ(profile->GetSave(car)->ownedWheelSets, (std::vector<std::string>{"hatchback:0"}));

    profile->SelectConfiguration(car, "sedan");
    // Changing the configuration takes the fitted parts off; -1 means none chosen. What was bought
    // stays in the owned lists, as the return to the hatchback shows.
    EXPECT_EQ(profile->GetSave(car)->engine, -1);
    EXPECT_EQ(profile->GetSave(car)->wheelSet, -1);
    EXPECT_FALSE(profile->OwnsEngine(car, 2, 1));
    EXPECT_EQ(profile->SetEngine(car, 2, 1), PurchaseResult::Ok); // bought again for the sedan
    EXPECT_EQ(wallet->coins(), 5000);
    profile->SelectConfiguration(car, "hatchback");
    events.clear();
    EXPECT_EQ(profile->SetEngine(car, 2, 1), PurchaseResult::Ok); // still owned: free, still an event
    EXPECT_EQ(wallet->coins(), 5000);
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "tuned direda_zizi"}));
    EXPECT_EQ(profile->SetWheels(car, 3, -1), PurchaseResult::Ok);
    EXPECT_EQ(profile->SetEngine(car, 3, 1), PurchaseResult::NotEnoughCoins);
    // A refused purchase leaves the engine fitted before it in place.
    EXPECT_EQ(profile->GetSave(car)->engine, 2);
    EXPECT_EQ(profile->SetEngine(Vehicle("coupe"), 1, 0), PurchaseResult::Invalid);
    // The coupe is not owned, so it cannot be tuned. The ownership query still says yes for index
    // 0, because that is the stock set passed with it.
    EXPECT_FALSE(profile->OwnsWheels(Vehicle("coupe"), 1, 0));
    EXPECT_TRUE(profile->OwnsWheels(Vehicle("coupe"), 0, 0));
}

TEST_F(PlayerProfileTest, PaintIsBoughtOnceAndReadBackExactly) {
    Start();
    const VehicleDefinition* car = Vehicle("pickup");
    const PaintFinish* gloss = content->paints->FindExact("gloss");
    const PaintFinish* chrome = content->paints->FindExact("chrome");
    EXPECT_TRUE(profile->OwnsFinish(Vehicle("coupe"), gloss)); // free finishes belong to everyone
    EXPECT_FALSE(profile->OwnsFinish(car, chrome));
    EXPECT_EQ(profile->SetPaint(Vehicle("coupe"), gloss, {}, {}, false), PurchaseResult::Invalid);
    EXPECT_EQ(profile->SetPaint(car, nullptr, {}, {}, false), PurchaseResult::Invalid);

    // The last argument waives the price. The chrome finish is applied without being added to the
    // owned finishes, so the next paid call still charges for it.
    EXPECT_EQ(profile->SetPaint(car, chrome, {0.5f, 0.25f, 1.0f, 0.5f}, {0, 0, 0, 1}, true), PurchaseResult::Ok);
    EXPECT_EQ(wallet->coins(), 5000); // free: not bought
    EXPECT_TRUE(profile->GetSave(car)->ownedFinishes.empty());
    // Colours are stored as six hex digits, each channel rounded to a byte and alpha dropped: 0.5
    // gives 128 or 80, 0.25 gives 64 or 40, and 1.0 gives FF.
    EXPECT_EQ(profile->GetSave(car)->primaryColor, "8040FF");
    EXPECT_EQ(profile->GetSave(car)->secondaryColor, "000000");

    EXPECT_EQ(profile->SetPaint(car, chrome, {1, 0, 0, 1}, {0, 0, 1, 1}, false), PurchaseResult::Ok);
    EXPECT_EQ(wallet->coins(), 3000);
    // Only the colour differs and chrome is now owned, so the balance stays at 3000.
    EXPECT_EQ(profile->SetPaint(car, chrome, {1, 1, 0, 1}, {0, 0, 1, 1}, false), PurchaseResult::Ok);
    EXPECT_EQ(wallet->coins(), 3000);
    EXPECT_EQ(profile->GetSave(car)->ownedFinishes, (std::vector<std::string>{"chrome"}));

    PaintSpec ownPaint;
    // A material with no shader is enough here, since the checks compare only which material
    // object the paint points to.
    ownPaint.finish = std::make_shared<Platform::Material>(nullptr, "own");
    ownPaint.primary = {0.1f, 0.1f, 0.1f, 1.0f};
    PaintSpec painted = profile->GetPaint(car, ownPaint);
    EXPECT_EQ(painted.finish, chrome->material);
    EXPECT_EQ(painted.primary, (Platform::Color{1, 1, 0, 1}));
    EXPECT_EQ(painted.secondary, (Platform::Color{0, 0, 1, 1}));

    // A finish the catalogue no longer has keeps the car's own, not the catalogue's first.
    profile->GetSave(car)->finish = "pearl";
    // Each part of the paint falls back by itself: the unknown finish gives the car's own finish,
    // and text that is no colour gives the car's own primary colour.
    profile->GetSave(car)->primaryColor = "nonsense";
    painted = profile->GetPaint(car, ownPaint);
    EXPECT_EQ(painted.finish, ownPaint.finish);
    EXPECT_EQ(painted.primary, ownPaint.primary);
    // A car not owned wears its own paint.
    EXPECT_EQ(profile->GetPaint(Vehicle("coupe"), ownPaint).finish, ownPaint.finish);
}

TEST_F(PlayerProfileTest, SelectionsChangeOnlyWhatTheyMayChange) {
    Start();
    events.clear();
    // A null map and the map already selected are both ignored without an event.
    profile->SelectMap(nullptr);
    profile->SelectMap(content->maps->Find("Polygon"));
    EXPECT_TRUE(events.empty());
    profile->SelectMap(content->maps->Find("Desert"));
    EXPECT_EQ(profile->selectedMap()->id, "Desert");
    EXPECT_FALSE(profile->SelectVehicle(Vehicle("coupe")));
    // The result says whether the car is selected afterwards, not whether anything changed.
    EXPECT_TRUE(profile->SelectVehicle(Vehicle("direda_zizi"))); // already selected: no change
    EXPECT_TRUE(profile->SelectVehicle(Vehicle("pickup")));
    profile->SelectConfiguration(Vehicle("coupe"), "race"); // not owned
    profile->SelectConfiguration(Vehicle("pickup"), "short"); // the same
    // Only two calls changed something: the map to "Desert" and the car to the pickup.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "changed"}));
    EXPECT_FALSE(profile->Grant(nullptr));
    // Grant() reports whether the car was newly given, so a null car and one already owned both
    // return false.
    EXPECT_FALSE(profile->Grant(Vehicle("pickup")));
    EXPECT_TRUE(profile->Grant(Vehicle("coupe")));
    EXPECT_EQ(profile->allVehicles().size(), 4u);
}
