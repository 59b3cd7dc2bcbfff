/*
 * Spawns cars through the vehicle factory in a headless scene and checks where they stand, how
 * they are tuned and painted, and what a failure leaves behind. SetUp writes a box-shaped car
 * template into the test's own content folder, registers the component types it names and fills a
 * catalog with that car and one built in code. The Spawn helper starts the factory's routine on a
 * host component and steps frames until the callback answers. A static list records where cars
 * woke; it outlives each test, so SetUp clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/gameplay/factory/AssetInstance.h"
#include "game/gameplay/factory/VehicleFactory.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/data/PaintColor.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/SettingsReader.h"

using namespace Bentfold;
using namespace Bentfold::Gameplay;
using Bentfold::Vehicles::VehicleConfiguration;
using Bentfold::Vehicles::VehicleController;
using Bentfold::Vehicles::VehicleDefinition;
using Platform::GameObject;
using Platform::Vec3;

namespace {

// A unit cube mesh on its object, which its scale sizes: templates cannot name meshes themselves.
class TestCube : public Platform::Component {
protected:
    // The mesh is added while the settings are read, not in Awake, because the factory measures
    // the car before its components wake.
    void ReadSettings(const Platform::SettingsReader&) override {
        gameObject().AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Cube(1.0f));
    }
};

// A car whose body is a 4 x 1 x 2 m box around its origin (its lowest point 0.5 m
// below it), with a road wheel set reaching 0.6 m below and an offroad set 0.9 m
// below (inactive, as the sets not chosen are stored), and two engines; stock is
// the road set and the first engine.
constexpr const char* BoxCar = R"({"name": "BoxCar", "components": [
    {"type": "VehicleController", "m_isProp": true}, {"type": "AwakeProbe"},
    {"type": "VehicleTuning", "m_wheelSets": ["Road", "Offroad"], "m_wheelSetNames": ["Road", "Offroad"],
     "m_engines": [{"displayName": "Small", "power": 60}, {"displayName": "Big", "power": 150}]}],
  "children": [
    {"name": "Body", "scale": [4, 1, 2], "components": [{"type": "TestCube"}]},
    {"name": "Road", "position": [0, -0.5, 0], "scale": [0.2, 0.2, 0.2], "components": [{"type": "TestCube"}]},
    {"name": "Offroad", "active": false, "position": [0, -0.8, 0], "scale": [0.2, 0.2, 0.2], "components": [{"type": "TestCube"}]}]})";

// Builds a mod car in code over two frames: a 2 m cube with a painted body, or nothing.
class CodeBuiltCar : public Vehicles::IRuntimeVehicleSource {
public:
    // Read after the first frame of a build, so a test can set it at any time before that; the
    // source then answers null.
    bool fails = false;
    // Shared by the renderer and the paint spec of each built car, so a test can tell the car's
    // own paint by comparing pointers.
    std::shared_ptr<Platform::Material> ownFinish =
        std::make_shared<Platform::Material>(Platform::Shader::Find("Bentfold/Lit"), "own");

    // Answers through _done once on either path. _parent is held by reference across frames, so it
    // must live until the answer.
    Platform::Routine Build(Platform::Transform& _parent, Vec3 _position, Platform::Quat _rotation,
                            std::function<void(GameObject*)> _done) override {
        // A routine runs at once up to its first wait, so without this one a failure would be
        // answered before StartRoutine returns.
        co_await Platform::NextFrame{};
        if (fails) {
            _done(nullptr);
            co_return;
        }
        GameObject& car = GameObject::Create("Built");
        car.SetParent(&_parent.gameObject(), false);
        // Set after parenting and in world space, so the parent's own place does not shift the
        // car.
        car.transform().setPosition(_position);
        car.transform().setRotation(_rotation);
        // The unit cube becomes 2 m wide, so the car's lowest point is 1 m below its origin.
        car.transform().localScale = {2.0f, 2.0f, 2.0f};
        car.AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Cube(1.0f));
        auto& renderer = car.AddComponent<Platform::MeshRenderer>();
        renderer.sharedMaterials = {ownFinish};
        car.AddComponent<VehicleController>().Configure(nullptr, nullptr, true);
        car.AddComponent<Vehicles::VehiclePaint>().Setup({Vehicles::PaintSlot{&renderer, {0}, {}, false}},
                                                         Vehicles::PaintSpec{ownFinish, {1, 1, 1, 1}, {0, 0, 0, 1}});
        // The car now exists for a frame before it is handed over, so the factory has to wait for
        // _done.
        co_await Platform::NextFrame{};
        _done(&car);
    }
};

// Where the car was when its components woke: they must not start before it is set down.
class AwakeProbe : public Platform::Component {
public:
    // Static, because the template creates the probes and a test has no hold on them beforehand.
    static inline std::vector<Vec3> s_woke;

protected:
    // Each wake adds an entry, so the list shows how often as well as where.
    void Awake() override { s_woke.push_back(transform().position()); }
};

// Has no behaviour of its own: it gives the tests a component, apart from any car, to start
// routines on.
class Host : public Platform::Component {};

class VehicleFactoryTest : public GameplayTest::Fixture {
protected:
    std::unique_ptr<Platform::HeadlessRunner> runner;
    std::shared_ptr<GameContent> content = std::make_shared<GameContent>();
    // The same instance goes into the mod car's configuration, so setting its fails flag from a
    // test changes the next build.
    std::shared_ptr<CodeBuiltCar> source = std::make_shared<CodeBuiltCar>();
    std::unique_ptr<SaveService> save;
    std::unique_ptr<Wallet> wallet;
    std::unique_ptr<PlayerProfile> profile;
    Host* host = nullptr;

    void SetUp() override {
        Fixture::SetUp();
        // Template keys are looked up below this folder, without the extension:
        // "templates/Test/BoxCar" is the file written here.
        Platform::Folder::Content().SetPath(folder + "/content");
        Platform::Files::CreateFolder(folder + "/content/templates/Test");
        ASSERT_TRUE(Platform::Files::WriteText(folder + "/content/templates/Test/BoxCar.json", BoxCar));
        // Templates name their components by text, so every type in BoxCar must be registered
        // before the first spawn.
        Vehicles::VehicleComponentTypes::Register();
        GameplayComponentTypes::Register();
        Platform::ComponentRegistry::Register<TestCube>("TestCube");
        Platform::ComponentRegistry::Register<AwakeProbe>("AwakeProbe");
        AwakeProbe::s_woke.clear();
        runner = std::make_unique<Platform::HeadlessRunner>(0.02);

        VehicleDefinition box;
        box.id = "box";
        box.starter = true;
        // One configuration that loads, one whose template has no file, and one with neither a
        // template nor a source: the last two drive separate failures.
        box.configurations = {{"test", "Test", "templates/Test/BoxCar", "", nullptr},
                              {"missing", "Missing", "templates/Test/Missing", "", nullptr},
                              {"none", "None", "", "", nullptr}};
        VehicleDefinition mod;
        mod.id = "mod.cube";
        mod.starter = true;
        // The template path is empty here; the source in the last field is what makes this a car
        // built in code.
        mod.configurations = {{"code", "Code", "", "", source}};
        content->vehicles->vehicles = {box, mod};
        content->paints->finishes = {{"gloss", "Gloss", "Bentfold/Lit", {{"_Smoothness", 0.8f}}, 0, nullptr},
                                     {"chrome", "Chrome", "Bentfold/Lit", {{"_Metallic", 1.0f}}, 0, nullptr}};
        // Must follow the finishes, whose materials are null until now; the paint test compares
        // against these materials.
        content->paints->MakeMaterials();
        save = std::make_unique<SaveService>(folder);
        save->Load();
        // The profile is built from the save and the wallet, and the wallet from the save, so this
        // order is fixed.
        wallet = std::make_unique<Wallet>(*save);
        profile = std::make_unique<PlayerProfile>(*save, *wallet, content);
        host = &GameObject::Create("Host").AddComponent<Host>();
    }

    void TearDown() override {
        // The runner goes first, so no frame can run while the services are being taken down;
        // these then go in the reverse of the order they were made.
        runner.reset();
        profile.reset();
        wallet.reset();
        save.reset();
        Fixture::TearDown();
    }

    // The id must be one that SetUp stored, since the result is dereferenced without a check.
    const VehicleDefinition& Vehicle(const std::string& _id) { return *content->vehicles->Find(_id); }

    // Spawns and steps frames until the factory answers; the car's object, or null.
    GameObject* Spawn(const std::string& _vehicle, const std::string& _configuration, Vec3 _position,
                      const VehicleSave* _save = nullptr, PlayerProfile* _profile = nullptr,
                      Platform::Quat _rotation = Platform::Quat::Identity()) {
        const VehicleDefinition& vehicle = Vehicle(_vehicle);
        const VehicleConfiguration* configuration = vehicle.GetConfiguration(_configuration);
        // Kept apart from the car, because null is a valid answer: it means the spawn failed.
        bool answered = false;
        Platform::Ptr<VehicleController> controller;
        // The callback writes to this function's locals by reference, so the answer has to arrive
        // before the function returns.
        host->StartRoutine(VehicleFactory::Spawn({&vehicle, configuration, _save, _position, _rotation}, _profile,
                                                 [&](VehicleController* _car) {
                                                     answered = true;
                                                     controller = _car;
                                                 }));
        // The limit of ten frames turns a factory that does not answer into a failed expectation
        // instead of an endless loop. The car built in code needs two waits, well within it.
        for (int frame = 0; frame < 10 && !answered; ++frame) runner->RunFrame();
        EXPECT_TRUE(answered);
        runner->RunFrame(); // the holder goes at the end of the frame
        return controller ? &controller->gameObject() : nullptr;
    }

    // The box is centred on its object, so a floor 1 m thick placed at y = -0.5 has its top at 0.
    static Platform::BoxCollider& Box(const std::string& _name, Vec3 _position, Vec3 _size,
                                      Platform::Quat _rotation = Platform::Quat::Identity()) {
        GameObject& object = GameObject::Create(_name);
        object.transform().localPosition = _position;
        object.transform().localRotation = _rotation;
        Platform::BoxCollider& box = object.AddComponent<Platform::BoxCollider>();
        box.setSize(_size);
        return box;
    }

    // The holder is a root object that exists only during a spawn; a count of zero afterwards
    // shows it was cleaned up.
    static int Holders() {
        int count = 0;
        for (GameObject* root : Platform::Scenes::activeScene().rootObjects()) {
            if (root->name == VehicleFactory::HolderName) ++count;
        }
        return count;
    }
};

} // namespace

TEST_F(VehicleFactoryTest, EachCarEndsUpJustAboveTheGroundItSpawnsOver) {
    // A flat floor, a slope rising 0.2 m per metre along +x, and a crate (a rigid body) on
    // the floor under the middle probe of the third spot, which is no ground.
    Box("Floor", {0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f});
    const float angle = std::atan(0.2f);
    Box("Slope", {40.0f, 0.0f, 0.0f}, {20.0f, 1.0f, 20.0f},
        Platform::Quat::Euler(0.0f, 0.0f, angle * 180.0f / std::numbers::pi_v<float>));
    // The crate's top is at 1 m. Were it taken for ground, the car would end up at 1.72 m instead
    // of 0.72 m.
    Box("Crate", {-40.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f})
        .gameObject()
        .AddComponent<Platform::RigidBody>()
        .setIsKinematic(true);
    runner->RunFrame();
    // The slope's top at x: 0.5 / cos + (x - 40) tan; the car's front corners reach 2 m ahead.
    const float slopeTop = 0.5f / std::cos(angle) + 2.0f * std::tan(angle);

    // groundHeight is the highest ground under the car, not the ground under its origin. On the
    // slope that is 0.51 + 2 x 0.2 = 0.91 m, which puts the origin at 0.91 + 0.12 + 0.6 = 1.63 m.
    struct Case {
        const char* ground;
        Vec3 spawn;
        float groundHeight;
    };
    // The buried car starts 0.3 m below the floor's top, so looking only downwards from the spawn
    // point would miss the floor. The cars stay in the scene, hence spots far enough apart that
    // they do not meet.
    for (const Case& c : {Case{"flat", {0.0f, 3.0f, 0.0f}, 0.0f}, Case{"buried", {10.0f, -0.3f, 10.0f}, 0.0f},
                          Case{"slope", {40.0f, 2.5f, 0.0f}, slopeTop}, Case{"crate", {-40.0f, 2.0f, 0.0f}, 0.0f}}) {
        SCOPED_TRACE(c.ground);
        GameObject* car = Spawn("box", "test", c.spawn);
        ASSERT_NE(car, nullptr);
        // The stock road set reaches 0.6 m below the origin.
        EXPECT_NEAR(car->transform().position().y - 0.6f, c.groundHeight + 0.12f, 1e-4f);
        // Only the height may change; the car must not slide sideways to find its ground.
        EXPECT_FLOAT_EQ(car->transform().position().x, c.spawn.x);
        EXPECT_FLOAT_EQ(car->transform().position().z, c.spawn.z);
    }
}

TEST_F(VehicleFactoryTest, TheSavedTuningIsAppliedBeforeTheCarIsSetDownAndComesAlive) {
    Box("Floor", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f});
    runner->RunFrame();
    VehicleSave tuned = PlayerProfile::NewSave(Vehicle("box"));
    // Index 1 is the Offroad set, which the template stores inactive, and below it the 150 engine;
    // both differ from stock.
    tuned.wheelSet = 1;
    tuned.engine = 1;
    GameObject* car =
        Spawn("box", "test", {0.0f, 2.0f, 0.0f}, &tuned, nullptr, Platform::Quat::Euler(0.0f, 90.0f, 0.0f));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, "box_test");
    // No parent, active and no holder left: the car has been moved out of its temporary parent to
    // the root of the scene.
    EXPECT_EQ(car->parent(), nullptr);
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_EQ(Holders(), 0);
    const auto* tuning = car->GetComponent<Vehicles::VehicleTuning>();
    EXPECT_EQ(tuning->wheelSet(), 1);
    EXPECT_EQ(tuning->engine(), 1);
    // Child 0 is the body and child 1 the road set, which choosing the offroad set must switch
    // off.
    EXPECT_FALSE(car->children()[1]->activeSelf());
    EXPECT_FLOAT_EQ(car->GetComponent<VehicleController>()->drivetrain().enginePower, 150.0f);
    // Only the offroad set counted: it reaches 0.9 m below the origin.
    EXPECT_NEAR(car->transform().position().y - 0.9f, 0.12f, 1e-4f);
    // Its components woke once, where it was set down.
    ASSERT_EQ(AwakeProbe::s_woke.size(), 1u);
    // The car was asked for at y = 2 but stands at 0.9 + 0.12 = 1.02, so waking before it was set
    // down would show here.
    EXPECT_EQ(AwakeProbe::s_woke[0], car->transform().position());
    // The template does not list this component, so it must have been added on the way.
    EXPECT_NE(car->GetComponent<Vehicles::VehicleTelemetry>(), nullptr);

    // Without the player's record the car keeps its template's tuning.
    GameObject* stock = Spawn("box", "test", {8.0f, 2.0f, 0.0f});
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->GetComponent<Vehicles::VehicleTuning>()->wheelSet(), 0);
    EXPECT_FLOAT_EQ(stock->GetComponent<VehicleController>()->drivetrain().enginePower, 60.0f);
    // Measuring the inactive offroad set too would put the origin at 1.02 m instead of 0.72 m.
    EXPECT_NEAR(stock->transform().position().y - 0.6f, 0.12f, 1e-4f);
}

TEST_F(VehicleFactoryTest, TheTemplateStaysLoadedExactlyAsLongAsACarMadeFromItExists) {
    GameObject* car = Spawn("box", "test", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    // A copy that outlives the car. It must not keep the template loaded by itself, or the last
    // check would fail.
    const Platform::AssetHandle<Platform::ObjectTemplate> handle = car->GetComponent<AssetInstance>()->handle();
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.key(), "templates/Test/BoxCar");
    // Destroy takes effect at the end of a frame, so one has to run before the handle is checked.
    Platform::Object::Destroy(car);
    runner->RunFrame();
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(VehicleFactoryTest, AModCarIsBuiltByItsSourceAndPaintedFromTheProfile) {
    Box("Floor", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f});
    runner->RunFrame();
    const VehicleDefinition& mod = Vehicle("mod.cube");
    const Platform::Color red = *Vehicles::PaintColor::Parse("#B3262E");
    // Asserted, because the saved record used below only carries the chrome and the red if this
    // succeeds.
    ASSERT_EQ(profile->SetPaint(&mod, content->paints->FindExact("chrome"), red, {0, 0, 0, 1}, true),
              PurchaseResult::Ok);

    GameObject* painted = Spawn("mod.cube", "code", {0.0f, 3.0f, 0.0f}, profile->GetSave(&mod), profile.get());
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->name, "mod.cube_code");
    EXPECT_EQ(Holders(), 0);
    // The cube reaches 1 m below its origin, so the origin ends up at 1.12 m.
    EXPECT_NEAR(painted->transform().position().y - 1.0f, 0.12f, 1e-4f);
    const auto* paint = painted->GetComponent<Vehicles::VehiclePaint>();
    EXPECT_EQ(paint->current().finish, content->paints->FindExact("chrome")->material);
    // The finish above is compared by pointer, but what the renderer wears is checked by its
    // values: the red from the profile and the metallic value that chrome sets.
    const auto& material = painted->GetComponent<Platform::MeshRenderer>()->sharedMaterials[0];
    EXPECT_EQ(material->GetColor(Vehicles::VehiclePaint::BaseColor()), red);
    EXPECT_FLOAT_EQ(material->GetFloat("_Metallic"), 1.0f);

    // Without a profile (a remote copy) it wears its own paint.
    GameObject* own = Spawn("mod.cube", "code", {6.0f, 3.0f, 0.0f}, profile->GetSave(&mod));
    ASSERT_NE(own, nullptr);
    runner->RunFrame();
    EXPECT_EQ(own->GetComponent<Vehicles::VehiclePaint>()->current().finish, source->ownFinish);
}

TEST_F(VehicleFactoryTest, EveryFailureLogsOneErrorAndAnswersNone) {
    // Affects only the mod car; the two box cases fail before any source is asked.
    source->fails = true;
    struct Case {
        const char* vehicle;
        const char* configuration;
        const char* error;
    };
    for (const Case& c : {Case{"box", "missing", "[VehicleFactory] box/missing: load failed"},
                          Case{"box", "none", "[VehicleFactory] box: no prefab"},
                          Case{"mod.cube", "code", "[VehicleFactory] mod.cube: the mod car could not be built"}}) {
        SCOPED_TRACE(c.configuration);
        // A new capture for each case, so that an error from one spawn is not counted for the
        // next.
        Platform::LogCapture capture;
        EXPECT_EQ(Spawn(c.vehicle, c.configuration, {0.0f, 0.0f, 0.0f}), nullptr);
        int factoryErrors = 0; // the asset registry names a missing key in its own line
        for (const auto& line : capture.lines()) {
            if (line.level == Platform::LogLevel::Error && line.text.starts_with("[VehicleFactory] ")) ++factoryErrors;
        }
        EXPECT_EQ(factoryErrors, 1);
        EXPECT_TRUE(capture.Contains(c.error));
        // A failed spawn has to remove its holder as well.
        EXPECT_EQ(Holders(), 0);
    }

    // No configuration, no car at all.
    Platform::LogCapture capture;
    bool answered = false;
    // The request is empty, so both the vehicle and the configuration are null. No frame is run:
    // the answer must come before StartRoutine returns.
    host->StartRoutine(VehicleFactory::Spawn({}, profile.get(), [&](VehicleController* _car) {
        answered = true;
        EXPECT_EQ(_car, nullptr);
    }));
    EXPECT_TRUE(answered);
    // With no vehicle there is no id to print, which leaves the gap before the colon.
    EXPECT_TRUE(capture.Contains("[VehicleFactory] : no prefab"));
}
