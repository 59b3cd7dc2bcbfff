/*
 * Checks the panels that open over a drive: props and their placement, the truss button, the cars
 * list, the pause menus of career and online modes, and the results with their ad multiplier. Each
 * test taps the real HUD in the running program and then looks at both the panel and the session
 * behind it. Small fakes take the place of the placement tool and the truss view where a test
 * needs to see the HUD's own calls, and two session modes switch features on or off. The fixture
 * runs against a content folder of its own, so its test prop never lands in the shipped content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HudDriveSupport.h"
#include "game/core/sdk/SdkBoot.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/AdRewards.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/content/PropCatalog.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/PropPlacement.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/HudPanels.h"
#include "game/ui/hud/IHudPlacement.h"
#include "game/ui/hud/IHudTruss.h"
#include "game/ui/hud/SlowMotionControl.h"
#include "game/ui/kit/UiKit.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/files/Folder.h"
#include "platform/scene/Time.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Bentfold::Gameplay::SessionState;
using Platform::Vec2;

namespace {

// Path inside the content folder without the ".json" ending; SetUp writes the file it points to.
constexpr const char* CrateTemplate = "templates/TestProps/TestCrate";

bool Shown(const Platform::Ui::Element& _e) {
    for (const Platform::Ui::Element* e = &_e; e; e = e->parent()) {
        // An element also counts as hidden once it or an ancestor has the Hidden class, whatever
        // its display value says at that moment.
        if (e->resolvedStyle().display == Platform::Ui::Display::None || e->HasClass(UiKit::Hidden)) return false;
    }
    return true;
}

// A prop placement that records what the HUD asks of it.
class FakePlacement : public IHudPlacement {
public:
    // Doubles as the state: null means that nothing is being placed, and active() is derived from
    // it.
    const Gameplay::PropDefinition* placing = nullptr;
    // The first two keep the last value the HUD sent; height goes the other way, set by a test and
    // read by the HUD through lift().
    float turn = 0.0f, raise = 0.0f, height = 0.54f;
    int confirmed = 0, cancelled = 0;
    Platform::Event<> changes;

    bool active() const override { return placing != nullptr; }
    const Gameplay::PropDefinition* prop() const override { return placing; }
    float lift() const override { return height; }
    void Begin(const Gameplay::PropDefinition* _prop) override {
        // Here and in the two methods below the state changes before the event is raised, because
        // listeners read active() and prop() when they are told.
        placing = _prop;
        changes.Raise();
    }
    void Confirm() override {
        ++confirmed;
        placing = nullptr;
        changes.Raise();
    }
    void Cancel() override {
        ++cancelled;
        placing = nullptr;
        changes.Raise();
    }
    void SetTurn(float _turn) override { turn = _turn; }
    void SetRaise(float _raise) override { raise = _raise; }
    Platform::Event<>& changed() override { return changes; }
};

// A truss view that records the grabs, drags and releases of the touch surface.
class FakeTruss : public IHudTruss {
public:
    bool shown = false;
    // Kept as received, in pixels from the bottom left, so that a test can check the HUD's
    // conversion.
    std::vector<Vec2> grabs, drags;
    int released = 0;

    bool visible() const override { return shown; }
    void Toggle() override { shown = !shown; }
    bool TryGrab(Vec2 _screen) override {
        grabs.push_back(_screen);
        // Accepts each grab, so any touch that the HUD offers to the truss becomes a drag of a
        // node instead of an orbit of the camera.
        return true;
    }
    void DragTo(Vec2 _screen) override { drags.push_back(_screen); }
    void Release() override { ++released; }
};

// A mode of the career kind: the player's car on the player's map, props allowed, no rewards.
class CareerMode : public Gameplay::ISessionMode {
public:
    const Gameplay::MapDefinition* map() const override { return nullptr; }
    const Vehicles::VehicleDefinition* vehicle() const override { return nullptr; }
    const Vehicles::VehicleConfiguration* configuration() const override { return nullptr; }
    bool allowProps() const override { return true; }
    bool freeRoamRewards() const override { return false; }
    // False tells the caller that the mode has no spawn of its own; the two output arguments stay
    // untouched.
    bool GetSpawn(Platform::Vec3&, Platform::Quat&) override { return false; }
    std::unique_ptr<ISessionMode> Retry() override { return std::make_unique<CareerMode>(); }
    void Begin(Gameplay::GameSession&) override {}
    void Tick(float) override {}
    void End() override {}
};

// An online room: no props, its pause line.
class OnlineMode : public CareerMode, public Gameplay::IOnlineSession {
public:
    bool allowProps() const override { return false; }
    std::unique_ptr<ISessionMode> Retry() override { return std::make_unique<OnlineMode>(); }
    // Returns a reference to the member, so the text lives as long as the mode does.
    const std::string& pauseInfo() const override { return m_info; }

private:
    std::string m_info = "ROOM 2/8";
};

// The HUD's panels in a drive of the program, with a content folder that holds a test prop.
class HudPanels : public HudDrive::Fixture, public ::testing::WithParamInterface<HudDrive::Size> {
protected:
    void SetUp() override {
        // The base class goes first, since the test folder used below is set up by it.
        HudDrive::Fixture::SetUp();
        namespace fs = std::filesystem;
        const fs::path root = fs::path(folder) / "content";
        fs::create_directories(root / "templates" / "TestProps");
        for (const fs::directory_entry& entry : fs::directory_iterator(BENTFOLD_CONTENT_DIR)) {
            // The templates folder is left out of the links and made as a real folder instead.
            // Linked as a whole, it would carry the crate written below into the shipped content.
            if (entry.path().filename() != "templates") fs::create_symlink(entry.path(), root / entry.path().filename());
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(BENTFOLD_CONTENT_DIR) / "templates"))
            fs::create_symlink(entry.path(), root / "templates" / entry.path().filename());
        // A template without components is enough: the tests count props and never look at their
        // shape.
        ASSERT_TRUE(Platform::Files::WriteText((root / "templates" / "TestProps" / "TestCrate.json").string(),
                                               "{\"name\": \"TestCrate\", \"components\": []}"));
        // The path has to change before Start, because the program finds its content through it
        // while starting.
        Platform::Folder::Content().SetPath(root.string());
        Start(GetParam());
        // Two props in the catalogue and a second owned car (a copy of the first) for the cars panel.
        auto& content = *GameServices::Get<Gameplay::GameContent>();
        // Copied before the list is emptied; one test needs a shipped prop back.
        shipped = content.props->props;
        content.props->props.clear();
        // Both props share one template and differ in id and name, which is all the tiles need.
        for (const char* name : {"Crate", "Ramp"}) {
            Gameplay::PropDefinition prop;
            prop.id = name;
            prop.displayName = name;
            prop.templateKey = CrateTemplate;
            content.props->props.push_back(prop);
        }
    }

    // The catalogue's own props, taken out for the two test ones.
    std::vector<Gameplay::PropDefinition> shipped;

    void TearDown() override {
        // The program goes first: its profile and session may still point at the definitions that
        // the run-time list owns. Only then is the list cleared and the content path put back.
        HudDrive::Fixture::TearDown();
        Vehicles::VehicleCatalog::runtime().clear();
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    }

    // A second car of the garage, kept in the run-time list as mod cars are.
    const Vehicles::VehicleDefinition* SecondCar(bool _mod) {
        // Needs the services, so it can be called only after Start; the tests call it before the
        // drive opens so that the session meets a garage of two cars.
        auto& profile = *GameServices::Get<Gameplay::PlayerProfile>();
        auto copy = std::make_shared<Vehicles::VehicleDefinition>(profile.allVehicles().front());
        // The copy needs an id of its own, or it could not be told apart from the car it was made
        // from.
        copy->id = "zizi_copy";
        copy->displayName = "Zizi Copy";
        copy->isMod = _mod;
        Vehicles::VehicleCatalog::runtime().push_back(copy);
        profile.Grant(copy.get());
        // The pointer stays valid until TearDown empties the run-time list, which shares ownership
        // of the car.
        return copy.get();
    }

    void OpenTray(HudScreen& _hud) {
        Tap(_hud.trayButton());
        Frames(14);
    }
};

TEST_P(HudPanels, PropsArePlacedAndCleared) {
    StartDrive();
    HudScreen& hud = *Hud();
    OpenTray(hud);
    ASSERT_TRUE(Shown(hud.propsButton()));
    Tap(hud.propsButton());
    EXPECT_TRUE(hud.panels().props().isOpen());
    ASSERT_EQ(hud.panels().propsGrid().hierarchyChildren().size(), 2u);
    Shots("hud-props");

    // Without a placement tool a tile puts its prop in front of the car.
    hud.UseTools(nullptr, nullptr);
    // Without a tool the tap itself must spawn the prop and close the panel.
    Tap(*hud.panels().propsGrid().hierarchyChildren()[0]);
    EXPECT_FALSE(hud.panels().props().isOpen());
    // The prop may take several frames to appear, so the test waits up to two seconds for it
    // rather than look at once.
    ASSERT_TRUE(RunUntil([] { return Session()->props().size() == 1; }, 120));
    // The closing panel needs these frames to fade; until then it could catch the next tap in
    // place of the button below it.
    Frames(16);
    Tap(hud.propsButton());
    Frames(16);
    Tap(*hud.panels().propsGrid().hierarchyChildren()[1]);
    ASSERT_TRUE(RunUntil([] { return Session()->props().size() == 2; }, 120));
    Frames(16);
    Tap(hud.propsButton());
    Frames(16);
    // Clearing acts at once, so no wait is needed before the list is checked, and it closes the
    // panel as well.
    Tap(*ButtonOf(hud.panels().props().window(), "props.clear"));
    EXPECT_TRUE(Session()->props().empty());
    EXPECT_FALSE(hud.panels().props().isOpen());
    Frames(16);

    // With a placement tool the tile begins placing: the placement panel replaces the top row and
    // its buttons turn and raise the prop.
    FakePlacement placement;
    // The fake lives on the test's stack, so the HUD is handed null again before the test ends.
    hud.UseTools(&placement, nullptr);
    Tap(hud.propsButton());
    Frames(16);
    Tap(*hud.panels().propsGrid().hierarchyChildren()[1]);
    // Compares addresses: the second tile has to pass on the catalogue's own second entry, not a
    // copy of it.
    ASSERT_EQ(placement.placing, &GameServices::Get<Gameplay::GameContent>()->props->props[1]);
    Frames(16); // the props panel fades out
    EXPECT_TRUE(Shown(hud.placePanel()));
    EXPECT_FALSE(Shown(hud.topLeft()));
    EXPECT_EQ(hud.placeLift().text(), Loc::Format("place.height", "0.5"));
    // Two fingers hold two buttons together, which shows that turning and raising do not cancel
    // each other. Each sends 1 while held, and turning goes back to 0 on release.
    Down(1, CentreOf(hud.hold("turnRight")));
    Down(2, CentreOf(hud.hold("propUp")));
    EXPECT_FLOAT_EQ(placement.turn, 1.0f);
    EXPECT_FLOAT_EQ(placement.raise, 1.0f);
    // The height changes without the event being raised, so the new text proves that the HUD reads
    // the lift each frame. It is shown with one decimal: 1.26 becomes 1.3, as 0.54 became 0.5.
    placement.height = 1.26f;
    Frame();
    EXPECT_EQ(hud.placeLift().text(), Loc::Format("place.height", "1.3"));
    Loc::SetLanguage(Language::Russian);
    Frame();
    EXPECT_EQ(hud.placeLift().text(), Loc::Format("place.height", "1.3")) << "written anew in the new language";
    Loc::SetLanguage(Language::English);
    Shots("hud-placing");
    Up(1, CentreOf(hud.hold("turnRight")));
    Up(2, CentreOf(hud.hold("propUp")));
    EXPECT_FLOAT_EQ(placement.turn, 0.0f);
    // The fake's Confirm empties its prop and raises the event, and that is what brings the top
    // row back.
    Tap(*ButtonOf(hud.placePanel(), "place.confirm"));
    EXPECT_EQ(placement.confirmed, 1);
    Frame();
    EXPECT_FALSE(Shown(hud.placePanel()));
    EXPECT_TRUE(Shown(hud.topLeft()));
    hud.UseTools(nullptr, nullptr);
}

// Out of the box the HUD places through the session's own tool: the ghost stands in the world with
// time stopped, and the confirm button puts the real prop where it stood.
TEST_P(HudPanels, TheSessionsPlacementPutsThePropWhereItsGhostStood) {
    // Leaves the shipped cone as the only prop, so the first tile is sure to be it. This happens
    // before the drive opens, and with it the HUD that lists the props.
    auto& content = *GameServices::Get<Gameplay::GameContent>();
    content.props->props.clear();
    for (const Gameplay::PropDefinition& prop : shipped) {
        if (prop.id == "cone") content.props->props.push_back(prop);
    }
    ASSERT_EQ(content.props->props.size(), 1u);
    StartDrive();
    HudScreen& hud = *Hud();
    OpenTray(hud);
    Tap(hud.propsButton());
    Frames(16);
    Tap(*hud.panels().propsGrid().hierarchyChildren()[0]);
    Gameplay::PropPlacement& placement = Session()->propPlacement();
    EXPECT_TRUE(placement.active());
    // The ghost is loaded after placing has begun, so it is still null at first.
    ASSERT_TRUE(RunUntil([&] { return placement.ghost() != nullptr; }, 120));
    Frames(16);
    EXPECT_TRUE(Shown(hud.placePanel()));
    // Stopped time does not stop frames: the ghost and the panel have to come up while the time
    // scale is 0, and confirming must set it back to 1.
    EXPECT_FLOAT_EQ(Platform::Time::timeScale(), 0.0f);
    // Copied before the confirmation, after which the ghost can no longer be relied on.
    const Platform::Vec3 ghost = placement.ghost()->transform().position();
    Tap(*ButtonOf(hud.placePanel(), "place.confirm"));
    EXPECT_FALSE(placement.active());
    ASSERT_TRUE(RunUntil([] { return Session()->props().size() == 1; }, 120));
    EXPECT_LT(Platform::Length(Session()->props().front()->transform().position() - ghost), 0.05f);
    EXPECT_FLOAT_EQ(Platform::Time::timeScale(), 1.0f);
    Frames(4);
    EXPECT_FALSE(Shown(hud.placePanel()));
}

TEST_P(HudPanels, TheTouchSurfaceGrabsATrussNodeUntilASecondFingerPinches) {
    // Follows one touch from grab to pinch: the first finger takes a node, its drag goes to the
    // truss and leaves the camera alone, and a second finger ends the grab and turns both into a
    // zoom.
    StartDrive();
    HudScreen& hud = *Hud();
    FakeTruss truss;
    hud.UseTools(nullptr, &truss);
    OpenTray(hud);
    ASSERT_TRUE(Shown(hud.trussButton()));
    Tap(hud.trussButton());
    EXPECT_TRUE(truss.shown);
    EXPECT_TRUE(hud.trussButton().HasClass("hud-btn--on"));

    const Vec2 at{panel().size().x * 0.5f, panel().size().y * 0.35f};
    Down(1, at);
    ASSERT_EQ(truss.grabs.size(), 1u);
    // The same conversion as the fixture's InputPoint, written out here because the HUD has to do
    // it for the truss by itself.
    const Vec2 pixel = panel().PanelToScreen(at);
    EXPECT_NEAR(truss.grabs[0].x, pixel.x, 1.0f);
    EXPECT_NEAR(truss.grabs[0].y, static_cast<float>(size.height) - pixel.y, 1.0f) << "from the bottom left";
    EXPECT_TRUE(hud.grabbing());
    const float yaw = Session()->vehicleCamera()->orbitYaw();
    Move(1, at + Vec2{60.0f, 0.0f});
    EXPECT_EQ(truss.drags.size(), 1u);
    EXPECT_FLOAT_EQ(Session()->vehicleCamera()->orbitYaw(), yaw) << "a grab does not orbit";
    // The node is let go the moment the second finger lands, before either of them moves.
    Down(2, at + Vec2{200.0f, 0.0f});
    EXPECT_EQ(truss.released, 1);
    EXPECT_FALSE(hud.grabbing());
    const float zoom = Session()->vehicleCamera()->zoom();
    // Finger 1 is at +60 and finger 2 comes in from +200 to +100, so the gap shrinks from 140 to
    // 40 units and the zoom value grows.
    Move(2, at + Vec2{60.0f + 40.0f, 0.0f});
    EXPECT_GT(Session()->vehicleCamera()->zoom(), zoom) << "fingers together zoom out";
    Up(1, at);
    Up(2, at);
    EXPECT_EQ(truss.released, 1) << "a node let go is not let go twice";
    hud.UseTools(nullptr, nullptr);

    // The bucket lever: a later press of the other button survives a release, an earlier one is
    // not restored.
    Gameplay::DriverInput& input = Session()->driver()->touch;
    HoldButton& up = hud.hold("bucketUp");
    HoldButton& down = hud.hold("bucketDown");
    // The buttons are set directly, without fingers, to control the exact order. Up gives 1, down
    // then takes over with -1, and releasing up leaves that alone because the lever no longer
    // belongs to it.
    up.Set(true);
    EXPECT_FLOAT_EQ(input.bucket, 1.0f);
    down.Set(true);
    up.Set(false);
    EXPECT_FLOAT_EQ(input.bucket, -1.0f);
    down.Set(false);
    EXPECT_FLOAT_EQ(input.bucket, 0.0f);
    // The other order: down gives -1, up takes over with 1, and releasing up falls to 0 although
    // down is still held.
    down.Set(true);
    up.Set(true);
    up.Set(false);
    EXPECT_FLOAT_EQ(input.bucket, 0.0f) << "down is still held but not restored";
    down.Set(false);
}

TEST_P(HudPanels, ACareerDriveOffersRestartAndQuitAndNoSandboxTools) {
    // This mode allows props but gives no free-roam rewards and is not online; the buttons
    // expected below follow from that.
    StartDrive(std::make_unique<CareerMode>());
    HudScreen& hud = *Hud();
    ASSERT_FALSE(Session()->online());
    EXPECT_FALSE(Shown(hud.carsButton()));
    EXPECT_FALSE(Shown(hud.slowMotion()));
    EXPECT_FALSE(Shown(hud.freeButton()));
    EXPECT_TRUE(Shown(hud.propsButton())) << "the mode allows props";
    Tap(*hud.topLeft().hierarchyChildren().front());
    EXPECT_EQ(Session()->state(), SessionState::Paused);
    Platform::Ui::Element& menu = hud.panels().pause().window();
    // ButtonOf returns null for a button that is not in the menu, so the same lookup proves both
    // presence and absence.
    EXPECT_NE(ButtonOf(menu, "pause.restart"), nullptr);
    EXPECT_NE(ButtonOf(menu, "pause.quit"), nullptr);
    EXPECT_EQ(ButtonOf(menu, "pause.finish"), nullptr);
    EXPECT_TRUE(menu.Query("pause__info").empty());
    Shots("hud-pause-career");
}

TEST_P(HudPanels, CarsAreParkedSwappedAndReplaced) {
    // An ordinary car, not a mod, added before the drive so that the panel has two owned cars to
    // list.
    const Vehicles::VehicleDefinition* copy = SecondCar(false);
    StartDrive();
    HudScreen& hud = *Hud();
    UI::HudPanels& panels = hud.panels();
    const Vehicles::VehicleDefinition* first = Session()->vehicleDefinition();
    Tap(hud.carsButton());
    EXPECT_TRUE(panels.cars().isOpen());
    // The count is the driven car plus the parked ones, out of six.
    EXPECT_EQ(panels.carsCount().text(), "1/6");
    ASSERT_EQ(panels.carsOnMap().hierarchyChildren().size(), 1u);
    EXPECT_FALSE(panels.carsOnMap().Query("btn--danger").front()->enabledSelf()) << "nothing parked to switch to";
    ASSERT_EQ(panels.carsOwned().hierarchyChildren().size(), 2u);
    // Used only until the panel closes; later steps look the cards up again, since the lists
    // change with the cars on the map.
    Platform::Ui::Element& mine = *panels.carsOwned().hierarchyChildren()[0];
    EXPECT_FALSE(ButtonOf(mine, "cars.replace")->enabledSelf()) << "the car being driven";
    // Each card shows the catalogue's picture of its car, found in the content.
    const std::vector<Platform::Ui::Element*> pictures = panels.carsOwned().Query("car-pick__image");
    ASSERT_FALSE(pictures.empty());
    ASSERT_TRUE(pictures[0]->style().backgroundImage.has_value());
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures[0]->style().backgroundImage->path))
        << pictures[0]->style().backgroundImage->path;
    EXPECT_TRUE(ButtonOf(*panels.carsOwned().hierarchyChildren()[1], "cars.replace")->enabledSelf());

    // Park one from the panel: it closes, and the lists count it.
    Tap(*ButtonOf(mine, "cars.spawn"));
    EXPECT_FALSE(panels.cars().isOpen());
    // Waits for the session to stop being busy as well, so that the next request is not made in
    // the middle of a spawn.
    ASSERT_TRUE(RunUntil([] { return Session()->parked().size() == 1 && !Session()->busy(); }, 300));
    Frames(16);
    Tap(hud.carsButton());
    Frames(16);
    EXPECT_EQ(panels.carsCount().text(), "2/6");
    ASSERT_EQ(panels.carsOnMap().hierarchyChildren().size(), 2u);
    EXPECT_TRUE(panels.carsOnMap().hierarchyChildren()[0]->HasClass("car-slot--current"));
    EXPECT_TRUE(panels.carsOnMap().Query("btn--danger").front()->enabledSelf());
    Shots("hud-cars");

    // Swap: the parked car is driven, the other one parked in its place.
    Vehicles::VehicleController* parked = Session()->parked()[0].vehicle.get();
    Vehicles::VehicleController* driven = Session()->vehicle();
    Tap(*panels.carsOnMap().hierarchyChildren()[1]->Query("btn--primary").front());
    EXPECT_FALSE(panels.cars().isOpen());
    Frames(4);
    EXPECT_EQ(Session()->vehicle(), parked);
    ASSERT_EQ(Session()->parked().size(), 1u);
    EXPECT_EQ(Session()->parked()[0].vehicle.get(), driven);
    Frames(16);

    // Four more: at five parked every spawn button is off and the count is full.
    for (int i = 0; i < 4; ++i) {
        // One car is parked already, so the passes wait for 2, 3, 4 and 5. Each request has to be
        // accepted, which is why the loop lets the previous spawn finish first.
        ASSERT_TRUE(Session()->SpawnParked(first));
        ASSERT_TRUE(RunUntil([i] { return Session()->parked().size() == std::size_t(i) + 2 && !Session()->busy(); },
                             300));
    }
    Tap(hud.carsButton());
    Frames(16);
    EXPECT_EQ(panels.carsCount().text(), "6/6");
    for (Platform::Ui::Element* card : panels.carsOwned().Query("car-pick"))
        EXPECT_FALSE(ButtonOf(*card, "cars.spawn")->enabledSelf());
    // The session refuses a seventh car by itself, whatever the buttons of the panel allow.
    EXPECT_FALSE(Session()->SpawnParked(first));

    // Replace: the driven car becomes the other owned car; the parked ones stay.
    Tap(*ButtonOf(*panels.carsOwned().hierarchyChildren()[1], "cars.replace"));
    EXPECT_FALSE(panels.cars().isOpen());
    ASSERT_TRUE(RunUntil([copy] { return Session()->vehicleDefinition() == copy && !Session()->busy(); }, 300));
    EXPECT_EQ(Session()->parked().size(), 5u);
    Frames(16);
    Tap(hud.carsButton());
    Frames(4);
    EXPECT_EQ(panels.carsCount().text(), "6/6");
    // The disabled button follows the driven car: it was on the first card and is now on the
    // second.
    EXPECT_FALSE(ButtonOf(*panels.carsOwned().hierarchyChildren()[1], "cars.replace")->enabledSelf());
    EXPECT_TRUE(ButtonOf(*panels.carsOwned().hierarchyChildren()[0], "cars.replace")->enabledSelf());
}

TEST_P(HudPanels, OnlineAModCarIsNeitherListedNorTaken) {
    // Owned like any other car but marked as a mod, so that mark is the one reason for it to be
    // missing from the list.
    const Vehicles::VehicleDefinition* mod = SecondCar(true);
    StartDrive(std::make_unique<OnlineMode>());
    HudScreen& hud = *Hud();
    EXPECT_TRUE(Shown(hud.carsButton()));
    EXPECT_FALSE(Shown(hud.slowMotion()));
    EXPECT_FALSE(Shown(hud.freeButton()));
    EXPECT_FALSE(Shown(hud.trussButton()));
    EXPECT_FALSE(Shown(hud.propsButton()));
    Tap(hud.carsButton());
    Frames(16);
    EXPECT_FALSE(Shown(hud.panels().carsOnMap()));
    ASSERT_EQ(hud.panels().carsOwned().hierarchyChildren().size(), 1u) << "the mod car stays off the list";
    EXPECT_EQ(hud.panels().carsOwned().Query("car-pick__name").size(), 1u);
    EXPECT_TRUE(hud.panels().carsOwned().Query("btn--small").empty()) << "no parking online";
    Shots("hud-cars-online");
    hud.panels().cars().Close();
    Frames(16);

    const Vehicles::VehicleDefinition* driving = Session()->vehicleDefinition();
    // Goes past the panel and asks the session directly, since leaving the car off the list alone
    // would not stop such a call. The half second that follows gives a wrong swap time to show.
    Session()->Replace(mod);
    Frames(30);
    EXPECT_EQ(Session()->vehicleDefinition(), driving) << "a mod car never goes online";

    Tap(*hud.topLeft().hierarchyChildren().front());
    EXPECT_EQ(Session()->state(), SessionState::Paused);
    const std::vector<Platform::Ui::Element*> info = hud.panels().pause().window().Query("pause__info");
    ASSERT_EQ(info.size(), 1u);
    // The pause line is the mode's own text, shown without any change.
    EXPECT_EQ(static_cast<Platform::Ui::Label*>(info[0])->text(), "ROOM 2/8");
    EXPECT_NE(ButtonOf(hud.panels().pause().window(), "net.leave"), nullptr);
    EXPECT_EQ(ButtonOf(hud.panels().pause().window(), "pause.finish"), nullptr);
    Shots("hud-pause-online");
}

// The run's multiplier through the stand-in ad provider: watched to the end it pays the run's
// total again x (times - 1) as RunAd, held to the wallet's limit (twice what the run paid, once a
// run); closed early or failing, nothing.
TEST_P(HudPanels, TheResultsMultiplierPaysThroughTheRunAdLimit) {
    struct Case {
        Sdk::StandInAds::Outcome outcome;
        int inflate; // the shown total x this
        bool pays;
    };
    // The order matters. The two unpaid outcomes come first and must leave the limit whole, the
    // third uses it up, and the fourth meets an empty limit.
    const Case cases[] = {
        {Sdk::StandInAds::Outcome::ClosedEarly, 1, false},
        {Sdk::StandInAds::Outcome::Failed, 1, false},
        {Sdk::StandInAds::Outcome::Earned, 1, true},
        {Sdk::StandInAds::Outcome::Earned, 10, true}, // the run's limit is used up
    };
    StartDrive();
    HudScreen& hud = *Hud();
    const Vec2 gas = CentreOf(hud.hold("gas"));
    Down(1, gas);
    // Five seconds of gas, enough for the run to earn coins; with a total of 0 there would be no
    // ad to offer.
    Frames(300);
    Up(1, gas);
    Session()->Finish();
    Frame();
    const int total = Session()->lastResult().total;
    ASSERT_GT(total, 0);
    ASSERT_TRUE(hud.panels().results().isOpen());
    Wallet& wallet = *GameServices::Get<Wallet>();
    std::vector<std::pair<std::string, std::string>> tracked;
    // Records every tracked event of the game, so the checks below also notice one too many.
    const auto token = GameEvents::tracked.Add(
        [&tracked](const std::string& _name, const std::string& _json) { tracked.emplace_back(_name, _json); });

    // The ad's extra is held to twice what the run itself paid, once.
    std::int64_t limit = Wallet::MaxAdExtra * total;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        // A copy with another total: the panel shows the inflated figure, while the session's
        // record of the run, on which the limit rests, stays as it was.
        Gameplay::RunResult result = Session()->lastResult();
        result.total = total * c.inflate;
        hud.panels().ShowResults(result);
        EXPECT_EQ(hud.panels().resultTotal().text(), "+0");
        // Steps of 25 ms of at least one coin each, at most 40 and a few of them; a step runs at
        // most once a frame.
        const int steps = (result.total + std::max(1, result.total / 40) - 1) / std::max(1, result.total / 40);
        const std::string full = "+" + UiKit::FormatCoins(result.total);
        // A total of 50 counts in ones, 50 steps and at most 104 frames. A total of 500 counts in
        // twelves, 42 steps and at most 88 frames.
        EXPECT_TRUE(RunUntil([&] { return hud.panels().resultTotal().text() == full; }, steps * 2 + 4))
            << hud.panels().resultTotal().text() << " after " << steps << " steps";
        // Read before the tap, because a paid ad uses up the day's first multiplier and later
        // calls return 2.
        const int times = AdRewards::multiplier();
        std::vector<Platform::Ui::Element*> ads = hud.panels().resultAd().Query("btn");
        ASSERT_EQ(ads.size(), 1u);
        EXPECT_TRUE(Shown(hud.panels().resultAd()));
        Sdk::SdkBoot::ads().outcome = c.outcome;
        Sdk::SdkBoot::ads().rewardedReady = true;
        Frames(40); // the button polls the provider
        // Taken after the count and the polling, right before the tap, so that only the ad can
        // change the wallet and the events.
        const std::int64_t before = wallet.coins();
        tracked.clear();
        ASSERT_TRUE(ads[0]->enabledSelf()) << "an ad is ready";
        Tap(*ads[0]);
        Frames(4);
        // With a total of 50 and a multiplier of 3 the extra is 100, just what a limit of twice
        // the run lets through. The inflated case asks for 500 at a multiplier of 2 and gets
        // nothing, as the limit is 0 by then.
        const std::int64_t extra = static_cast<std::int64_t>(result.total) * (times - 1);
        if (c.pays) {
            EXPECT_EQ(wallet.coins() - before, std::min(extra, limit));
            limit = 0;
            ASSERT_EQ(tracked.size(), 1u);
            EXPECT_EQ(tracked[0].first, "ad_x_run");
            // The event and the shown total carry the full extra even when the wallet pays less of
            // it.
            EXPECT_EQ(tracked[0].second, GameEvents::Params({"x", times, "coins", extra}));
            EXPECT_EQ(hud.panels().resultTotal().text(),
                      "+" + UiKit::FormatCoins(static_cast<std::int64_t>(result.total) * times));
            EXPECT_FALSE(Shown(hud.panels().resultAd()));
            EXPECT_EQ(AdRewards::multiplier(), 2) << "the day's first multiplier is used";
        } else {
            EXPECT_EQ(wallet.coins(), before);
            EXPECT_TRUE(tracked.empty());
            EXPECT_TRUE(Shown(hud.panels().resultAd())) << "the button stays for another try";
        }
    }
    // A result without coins shows +0 and offers no ad.
    Gameplay::RunResult nothing;
    // A default result has a total of 0, so nothing is counted up and there is nothing to
    // multiply.
    hud.panels().ShowResults(nothing);
    Frames(10);
    EXPECT_EQ(hud.panels().resultTotal().text(), "+0");
    EXPECT_FALSE(Shown(hud.panels().resultAd()));
    // The handler refers to the local list of events, so it must not outlive this test.
    GameEvents::tracked.Remove(token);
}

// Runs each test of the fixture at both screen sizes, since the shots also check that the layout
// fits.
INSTANTIATE_TEST_SUITE_P(Screens, HudPanels,
                         ::testing::Values(HudDrive::Size{2400, 1080}, HudDrive::Size{1280, 720}),
                         [](const ::testing::TestParamInfo<HudDrive::Size>& _info) {
                             return HudDrive::SizeName(_info.param);
                         });

} // namespace
