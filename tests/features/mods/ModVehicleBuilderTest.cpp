/*
 * Builds cars from the generated mod and inspects the finished object tree: soft bodies and
 * joints, wheels, lamps, sounds, cameras, paint and damage. A test first edits the mod's files,
 * then makes a builder, which takes its config at that moment, and then runs the build, which
 * loads the models, trusses, pictures and sounds. What goes wrong is collected as text in the
 * builder's problems, and many missing pieces are filled from the shared ModKit. A missing body
 * truss is different: it ends the build without a car.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ModCarFixture.h"
#include "features/mods/scan/ModScan.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/WheelSkid.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "game/vehicles/cockpit/SteeringWheelVisual.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "runtime/assets/KvTrussText.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvSoftBody.h"

using namespace Bentfold::Mods;
using Bentfold::Vehicles::VehicleController;
namespace fs = std::filesystem;

namespace {

// Looks at direct children only, and the first of several equal names wins. Deeper objects are
// reached by nesting calls, and lamps that share a name by their index.
Platform::GameObject* Child(const Platform::GameObject& _parent, const std::string& _name) {
    for (Platform::GameObject* child : _parent.children())
        if (child->name == _name) return child;
    return nullptr;
}

// Keeps the children's order and repeated names, so a comparison with the result also fixes the
// order in which the builder creates them.
std::vector<std::string> Names(const Platform::GameObject& _parent) {
    std::vector<std::string> names;
    for (const Platform::GameObject* child : _parent.children()) names.push_back(child->name);
    return names;
}

// Matches part of a line, so an expected text may leave out the mod's name in front or the numbers
// behind it.
bool Mentions(const std::vector<std::string>& _lines, const std::string& _text) {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const std::string& _line) { return _line.find(_text) != std::string::npos; });
}

} // namespace

class ModVehicleBuilderTest : public ModCarFixture {};

TEST_F(ModVehicleBuilderTest, TheGeneratedModBuildsTheWholeCarTree) {
    auto builder = Builder();
    ASSERT_TRUE(builder);
    // The spawn point differs on all three axes, so swapped axes or a local position taken for a
    // world one would show in the checks below.
    Platform::GameObject* root = BuildHeld(*builder, {1.0f, 2.0f, 3.0f});
    ASSERT_NE(root, nullptr);
    // The message is evaluated only when the check fails, and then the list has a first line; on
    // success front() is not called on the empty list.
    EXPECT_TRUE(builder->problems().empty()) << builder->problems().front();
    EXPECT_EQ(root->name, "Direda Zizi Mod");
    EXPECT_EQ(root->parent()->name, "Holder");
    EXPECT_EQ(root->transform().position(), (Platform::Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"Wheels", "Effects", "Lights", "ChasePivot", "CockpitAnchor"}));

    // The body: its truss scaled to the car's mass, a box around its mesh.
    auto* body = root->GetComponent<KvSoftBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->truss());
    EXPECT_EQ(body->truss()->name, "Mod_Body_Truss");
    float nodeMass = 0.0f;
    // The scale is the configured mass divided by the sum of the node masses, so the scaled nodes
    // together weigh the 986 of the config, whatever the truss file adds up to.
    for (const float mass : body->truss()->nodeMass) nodeMass += mass;
    EXPECT_FLOAT_EQ(body->massScale(), builder->config().mass / nodeMass);
    EXPECT_FLOAT_EQ(builder->config().mass, 986.0f);
    ASSERT_NE(root->GetComponent<Platform::BoxCollider>(), nullptr);
    const auto* bodyRenderer = root->GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(bodyRenderer, nullptr);
    ASSERT_EQ(bodyRenderer->sharedMaterials.size(), 5u);
    EXPECT_EQ(bodyRenderer->sharedMaterials[0]->name, "Paint");
    EXPECT_EQ(bodyRenderer->sharedMaterials[2], ModKit::instance()->glass) << "the window slot takes the kit's glass";

    // Two wheel sets, only the first active; every wheel a gas-filled soft
    // body on a motorised joint locked onto the body.
    Platform::GameObject* wheels = Child(*root, "Wheels");
    ASSERT_NE(wheels, nullptr);
    EXPECT_EQ(Names(*wheels), (std::vector<std::string>{"Road", "Rough"}));
    EXPECT_TRUE(Child(*wheels, "Road")->activeSelf());
    EXPECT_FALSE(Child(*wheels, "Rough")->activeSelf());
    for (const char* set : {"Road", "Rough"}) {
        Platform::GameObject* setObject = Child(*wheels, set);
        EXPECT_EQ(Names(*setObject), (std::vector<std::string>{"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"}));
        for (Platform::GameObject* wheel : setObject->children()) {
            auto* soft = wheel->GetComponent<KvSoftBody>();
            auto* joint = wheel->GetComponent<KvConstraint>();
            ASSERT_TRUE(soft && joint) << wheel->name;
            // The wheels of both sets name the same truss, although only one set is active at a
            // time.
            EXPECT_EQ(soft->truss()->name, "Mod_Wheel_Main_Truss");
            EXPECT_TRUE(joint->enableMotor());
            EXPECT_EQ(joint->motorAxis(), "Axis");
            EXPECT_EQ(joint->baseBody(), body);
            ASSERT_EQ(joint->snaps().size(), 2u);
            EXPECT_EQ(joint->snaps()[0].node, "Snap_Inner");
            // "Wheel_FL" without its first six characters is "FL", so this snap looks for the
            // feature "FL_Inner" on the body. A renamed wheel object would therefore no longer
            // match its mounting point.
            EXPECT_EQ(joint->snaps()[0].featureB, wheel->name.substr(6) + "_Inner");
            EXPECT_EQ(joint->snaps()[0].type, KvConstraint::SnapType::Node);
            EXPECT_NE(wheel->GetComponent<Bentfold::Vehicles::WheelSkid>(), nullptr);
            EXPECT_NE(wheel->GetComponent<Platform::AudioSource>(), nullptr);
            EXPECT_NE(wheel->GetComponent<Platform::MeshFilter>(), nullptr);
            Platform::GameObject* smoke = Child(*wheel, "WheelSmoke");
            ASSERT_NE(smoke, nullptr) << "the kit's tyre smoke under every wheel";
            EXPECT_NE(smoke->GetComponent<Platform::ParticleSystem>(), nullptr);
        }
    }
    // The wheels hang where the first car's do, through the half-turned frame.
    const Platform::Vec3 frontLeft = Child(*Child(*wheels, "Road"), "Wheel_FL")->transform().position();
    // World positions, spawn point included: 1.0 - 0.73 = 0.27 across and 3.0 + 1.225 = 4.225
    // along the car.
    EXPECT_NEAR(frontLeft.x, 1.0f - 0.73f, 1e-4f);
    EXPECT_NEAR(frontLeft.z, 3.0f + 1.225f, 1e-4f);

    // Lamps: the groups, a lamp per point lamp, one material per colour.
    Platform::GameObject* lights = Child(*root, "Lights");
    EXPECT_EQ(Names(*lights), (std::vector<std::string>{"Lights", "Lights Brake", "LightsTurnLeft", "LightsTurnRight",
                                                        "FlashingLights"}));
    EXPECT_EQ(Names(*Child(*lights, "Lights")), (std::vector<std::string>{"Front", "Back"}));
    // Two point lamps and the kit's headlight beam in the lamp's colour.
    Platform::GameObject* front = Child(*Child(*lights, "Lights"), "Front");
    EXPECT_EQ(Names(*front), (std::vector<std::string>{"Lamp", "Lamp", "Headlight"}));
    const auto* beam = Child(*front, "Headlight")->GetComponent<Platform::Light>();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->type, Platform::LightType::Spot);
    EXPECT_FLOAT_EQ(beam->color.g, 0.95f);
    // This lamp has size 1, so the value is the kit's own range; the edge-case test enlarges the
    // lamp and expects a multiple of it.
    EXPECT_FLOAT_EQ(beam->range, 20.0f);
    EXPECT_EQ(Child(*front, "Headlight")->transform().localPosition, (Platform::Vec3{0.0f, 0.56f, 1.955f}));
    Platform::GameObject* brake = Child(*lights, "Lights Brake");
    ASSERT_EQ(brake->children().size(), 2u);
    const auto* left = brake->children()[0]->GetComponent<Platform::MeshRenderer>();
    const auto* right = brake->children()[1]->GetComponent<Platform::MeshRenderer>();
    // The pointers are compared, not the colours: lamps of one colour share one material object,
    // so a change to it shows on both lamps.
    EXPECT_EQ(left->sharedMaterial(), right->sharedMaterial());
    EXPECT_EQ(left->sharedMaterial()->name, "Lamp FF0000");
    EXPECT_EQ(left->shadowCastingMode, Platform::ShadowCastingMode::Off);
    EXPECT_EQ(brake->children()[0]->transform().localScale, (Platform::Vec3{0.12f, 1.0f, 0.03f}));
    EXPECT_EQ(Names(*Child(*lights, "FlashingLights")), (std::vector<std::string>{"Left", "Right"}));

    // The controller, engines and gears as configured.
    auto* controller = root->GetComponent<VehicleController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->drivetrain().gears, (std::vector<float>{6.6f, 4.0f, 2.8f, 2.1f, 1.6f}));
    EXPECT_FLOAT_EQ(controller->drivetrain().enginePower, 80.0f);
    EXPECT_EQ(controller->drivetrain().wheelDrive, VehicleController::WheelDrive::AWD);
    EXPECT_FLOAT_EQ(controller->steeringSettings().baseLength, 100.0f);
    EXPECT_FLOAT_EQ(controller->steeringSettings().angle, 0.52f);
    // Two engines with their own sounds or the kit's, picked through the
    // tuning; the car starts with the first one's sounds and the mod's gear pitch.
    auto* tuning = root->GetComponent<Bentfold::Vehicles::VehicleTuning>();
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->wheelSetCount(), 2);
    EXPECT_EQ(tuning->GetWheelSetName(1), "Rough");
    // Asserted and not just expected, because value() below throws for an engine that is not
    // there.
    ASSERT_EQ(tuning->engineCount(), 2);
    const Bentfold::Vehicles::EngineOption petrol = tuning->GetEngine(0).value();
    const Bentfold::Vehicles::EngineOption v8 = tuning->GetEngine(1).value();
    EXPECT_EQ(petrol.displayName, "Petrol");
    EXPECT_EQ(petrol.loop, builder->ClipAt("Engine_Petrol", "Engine_Idle.wav"));
    // Needed beside the comparison above, which two null clips would pass as well.
    EXPECT_NE(petrol.loop, nullptr);
    EXPECT_EQ(v8.displayName, "V8");
    EXPECT_FLOAT_EQ(v8.power, 140.0f);
    EXPECT_EQ(v8.loop, ModKit::instance()->engineLoop) << "an engine without sounds takes the kit's";
    auto* audio = root->GetComponent<Bentfold::Vehicles::VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->engineLoop(), petrol.loop);
    EXPECT_EQ(audio->startClip(), petrol.start);
    // The engine's source sits on the root itself, while effects and impacts share the one on the
    // "Effects" child, so an engine loop and a crash sound do not compete for one source.
    EXPECT_EQ(audio->engineSource(), root->GetComponent<Platform::AudioSource>());
    EXPECT_EQ(audio->effectsSource(), Child(*root, "Effects")->GetComponent<Platform::AudioSource>());
    EXPECT_EQ(audio->impactSource(), audio->effectsSource());
    EXPECT_EQ(audio->gearPitch(), (std::vector<float>{40.0f, 65.0f, 90.0f, 120.0f, 150.0f}));

    // The camera anchors, the beacons with their looping siren.
    auto* anchors = root->GetComponent<Bentfold::Vehicles::VehicleCameraAnchors>();
    ASSERT_NE(anchors, nullptr);
    // The mod's distance of 5 arrives here as 3.0, and a distance of 3 in the edge-case test as
    // 2.5, so the config value is not passed through unchanged.
    EXPECT_FLOAT_EQ(anchors->chaseDistance(), 3.0f);
    EXPECT_EQ(&anchors->chasePivot(), &Child(*root, "ChasePivot")->transform());
    ASSERT_NE(anchors->cockpit(), nullptr);
    EXPECT_EQ(anchors->cockpit(), &Child(*root, "CockpitAnchor")->transform());
    EXPECT_NEAR(anchors->cockpit()->localPosition.y, 1.45f - 0.45f, 1e-4f);
    auto* lamps = root->GetComponent<Bentfold::Vehicles::VehicleLights>();
    ASSERT_NE(lamps, nullptr);
    EXPECT_TRUE(lamps->hasBeacons());
    const auto* siren = Child(*lights, "FlashingLights")->GetComponent<Platform::AudioSource>();
    ASSERT_NE(siren, nullptr);
    EXPECT_TRUE(siren->loop());
    EXPECT_EQ(siren->clip(), builder->ClipAt("Siren", "Siren.wav"));

    // Paint and the one window that cracks with the mod's own texture.
    EXPECT_NE(root->GetComponent<Bentfold::Vehicles::VehiclePaint>(), nullptr);
    auto* damage = root->GetComponent<Bentfold::Vehicles::VehicleDamage>();
    ASSERT_NE(damage, nullptr);
    ASSERT_EQ(damage->glass().size(), 1u);
    EXPECT_EQ(damage->engineSmoke().get(),
              Child(*Child(*root, "Effects"), "EngineSmoke")->GetComponent<Platform::ParticleSystem>());
    // Without this check the comparison above would also hold if neither side had a particle
    // system.
    EXPECT_NE(damage->engineSmoke(), nullptr);
    const Platform::Vec3 smokeAt = Child(*Child(*root, "Effects"), "EngineSmoke")->transform().localPosition;
    // The config writes 0.65999997 and 1.5250001, so the place is compared with a tolerance.
    EXPECT_NEAR(smokeAt.y, 0.66f, 1e-5f);
    EXPECT_NEAR(smokeAt.z, 1.525f, 1e-5f);
    // The config names slot 2 as the body's one window, the same slot that got the kit's glass
    // above.
    EXPECT_EQ(damage->glass()[0].materialIndices, std::vector<int>{2});
    EXPECT_EQ(damage->glass()[0].cracked->name, "GlassCracked.png");
    EXPECT_EQ(damage->glass()[0].shattered->name, "GlassShattered.png");
}

TEST_F(ModVehicleBuilderTest, ASecondSpawnReadsNothingFromTheModFolder) {
    auto builder = Builder();
    ASSERT_TRUE(BuildHeld(*builder, {0.0f, 0.0f, 0.0f}));
    const int read = builder->filesRead();
    // Guards the equality further down, which a counter that stood still would satisfy too.
    EXPECT_GT(read, 8);
    // With the folder gone, a second car can come only from what the builder kept in memory. The
    // unchanged count adds that it did not even try to read again.
    fs::remove_all(folder);
    Platform::GameObject* second = BuildHeld(*builder, {5.0f, 0.0f, 0.0f});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(builder->filesRead(), read);
    EXPECT_NE(second->GetComponent<Platform::MeshRenderer>(), nullptr);
}

// Broken and hostile mods: each gives report lines and, where the body
// survives, a car; nothing crashes and nothing outside the mod is read.
TEST_F(ModVehicleBuilderTest, BrokenAndHostileFilesGiveReportLines) {
    // Changes the first occurrence only. The assertion stops a case whose text is no longer in the
    // generated mod, which would otherwise run on an unchanged file. It ends this lambda and not
    // the test, and it needs the lambda to return nothing.
    const auto replace = [](const fs::path& _file, const std::string& _from, const std::string& _to) {
        std::string text = Platform::Files::ReadText(_file.string()).value();
        const std::size_t at = text.find(_from);
        ASSERT_NE(at, std::string::npos) << _from;
        text.replace(at, _from.size(), _to);
        ASSERT_TRUE(Platform::Files::WriteText(_file.string(), text));
    };
    // built tells whether a car is expected despite the damage. line is a part of one expected
    // problem, and an empty one leaves the problems unchecked.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> mutate;
        bool built;
        std::string line;
    };
    // resize_file only pads the real files, to 17 MiB for a model and 9 MiB for a truss, and the
    // expected lines name the size as the reason. The same oversize costs a wheel its truss but
    // the body the whole car.
    const std::vector<Case> cases = {
        {"oversize model", [](const fs::path& _mod) { fs::resize_file(_mod / "Models/modBody.obj", 17u << 20); }, true,
         "modBody.obj: the file is larger than"},
        {"oversize wheel truss",
         [](const fs::path& _mod) { fs::resize_file(_mod / "Lattix/Mod_Wheel_Main_Truss.txt", 9u << 20); }, true,
         "Mod_Wheel_Main_Truss.txt: the file is larger than"},
        {"oversize body truss",
         [](const fs::path& _mod) { fs::resize_file(_mod / "Lattix/Mod_Body_Truss.txt", 9u << 20); }, false,
         "Direda Zizi Mod: no body truss"},
        {"truss index out of range",
         [&](const fs::path& _mod) {
             // Points a link at node 99999, far beyond the nodes of the wheel truss. The file is
             // reported and the car is still built.
             replace(_mod / "Lattix/Mod_Wheel_Main_Truss.txt", "\"linkNodes\": [0, 1,", "\"linkNodes\": [0, 99999,");
         },
         true, "Mod_Wheel_Main_Truss.txt: "},
        {"missing body truss", [](const fs::path& _mod) { fs::remove(_mod / "Lattix/Mod_Body_Truss.txt"); }, false,
         "missing truss"},
        {"model name climbing out",
         [&](const fs::path& _mod) {
             // The file name is put together first, as "modWheel_" plus the configured name, and
             // the whole of it is checked. That is why the report line shows the prefix in front
             // of the climbing path.
             replace(_mod / "config.xml", "model_name=\"Main\"", "model_name=\"/../../../../secret\"");
         },
         true, "the model name modWheel_/../../../../secret is not a plain file name"},
        {"truss name with a separator",
         [&](const fs::path& _mod) { replace(_mod / "config.xml", "truss_name=\"Main\"", "truss_name=\"a/b\""); }, true,
         "the truss name Mod_Wheel_a/b_Truss is not a plain file name"},
        {"engine name climbing out",
         [&](const fs::path& _mod) { replace(_mod / "config.xml", "name=\"V8\"", "name=\"/../..\""); }, true,
         "is not a plain file name"},
        {"undecodable texture",
         [](const fs::path& _mod) {
             ASSERT_TRUE(Platform::Files::WriteText((_mod / "Models/GlassCracked.png").string(), "not a picture"));
         },
         true, "GlassCracked.png: the file is not a PNG picture"},
        {"texture of a huge stated size",
         [](const fs::path& _mod) {
             // In a PNG the 8-byte signature, a 4-byte length and the 4-byte chunk type come
             // before the width and height, which therefore start at byte 16 as two big-endian
             // numbers. 0x7530 is 30000. The pixel data stays small, so the refusal has to come
             // from the stated size.
             std::string png = Platform::Files::ReadText((_mod / "Models/GlassShattered.png").string()).value();
             png.replace(16, 8, std::string("\x00\x00\x75\x30\x00\x00\x75\x30", 8)); // 30,000 x 30,000
             ASSERT_TRUE(Platform::Files::WriteText((_mod / "Models/GlassShattered.png").string(), png));
         },
         true, "GlassShattered.png: the picture is 30000 x 30000 pixels"},
        {"model that is no OBJ",
         [](const fs::path& _mod) {
             // The model has two vertices and its face asks for a seventh.
             ASSERT_TRUE(Platform::Files::WriteText((_mod / "Models/modWheel_Main.obj").string(),
                                                    "v 0 0 0\nv 1 0 0\nf 1 2 7\n"));
         },
         true, "modWheel_Main.obj: a face uses a vertex that does not exist"},
        {"material library outside the folder",
         [&](const fs::path& _mod) {
             replace(_mod / "Models/modBody.obj", "mtllib modBody.mtl", "mtllib ../config.xml");
         },
         true, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh copy for each case, so that the damage of one does not carry over into the next.
        fs::remove_all(folder);
        fs::copy(GeneratedMod, folder, fs::copy_options::recursive);
        // Comes before the builder is made, since a builder made earlier would hold the config
        // from before the change.
        test.mutate(folder);
        auto builder = Builder();
        ASSERT_TRUE(builder);
        // Has to exist while the build runs, as the line checked below is logged during it.
        Platform::LogCapture log;
        Platform::GameObject* root = BuildHeld(*builder, {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(root != nullptr, test.built);
        if (!test.line.empty()) {
            EXPECT_TRUE(Mentions(builder->problems(), test.line))
                << (builder->problems().empty() ? "(no lines)" : builder->problems().front());
        }
        if (!test.built) {
            // A failed build is logged as well as listed in the problems, so the reason can be
            // found without asking the builder.
            EXPECT_TRUE(log.Contains("[Mods] Direda Zizi Mod: no body truss"));
        }
        if (root) {
            // The car hangs below the holder that the build was given, so destroying the holder
            // removes both before the next case.
            Platform::Object::DestroyImmediate(root->parent());
        }
        EXPECT_TRUE(Outside().empty());
    }
}

// What a player does: the archive dropped into the mods folder is unpacked,
// found and built.
TEST_F(ModVehicleBuilderTest, TheGeneratedArchiveInstallsAsOneCarThatBuilds) {
    // Removes the fixture's unpacked mod, so that the one car found below can come only from the
    // archive.
    fs::remove_all(folder);
    fs::copy_file(BENTFOLD_MOD_FIXTURES "/generated/direda_zizi_hatchback.zip", mods / "direda_zizi_hatchback.zip");
    const ModScan::Result scan = ModScan::Run(mods.string());
    EXPECT_TRUE(scan.report.empty()) << scan.report.front();
    ASSERT_EQ(scan.cars.size(), 1u);
    // The id is "mod." followed by the archive's name without its extension, and not the display
    // name from the config.
    EXPECT_EQ(scan.cars[0].id, "mod.direda_zizi_hatchback");
    EXPECT_EQ(scan.cars[0].config.name, "Direda Zizi Mod");
    // Made straight from the scanned config, without the fixture's helper, so the scan's result is
    // shown to be enough for a build.
    ModVehicleBuilder builder(scan.cars[0].config);
    EXPECT_NE(BuildHeld(builder, {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_TRUE(builder.problems().empty());
}

// The config's edge cases: parts of every kind, no engines or gears, a close
// chase camera, lamps of groups that do not exist, window slots out of range
// and a damage texture named "null".
TEST_F(ModVehicleBuilderTest, PartsDefaultsAndOutOfRangeSlots) {
    const fs::path config = folder / "config.xml";
    std::string text = Platform::Files::ReadText(config.string()).value();
    // Edits the text in memory, one change on top of the other. The file is written once at the
    // end, and that has to happen before the builder is made.
    const auto replace = [&](const std::string& _from, const std::string& _to) {
        const std::size_t at = text.find(_from);
        ASSERT_NE(at, std::string::npos) << _from;
        text.replace(at, _from.size(), _to);
    };
    // Adds one part of each kind that matters here, and a steering wheel place with one infinite
    // coordinate, which is expected to read as 0 further down.
    replace("<carMass>986</carMass>",
            "<carMass>986</carMass>\n<parts parts_count=\"3\"><part_1 name=\"Spoiler\" type=\"BodyPart\"/>"
            "<part_2 name=\"Decor\" type=\"Trim\"/><part_3 name=\"Wheel\" type=\"SteeringWheel\"/></parts>\n"
            "<steeringWheel position_x=\"0.3\" position_y=\"1\" position_z=\"Infinity\" rotation_x=\"20\"/>");
    // The tag is spelled as it stands in the config, as the text would not be found otherwise. The
    // cockpit wheel is joined to the spoiler and not to the body, which makes one part the base of
    // another.
    replace("<contraints>", "<contraints><contraint_Wheel baseBody=\"Spoiler\" snaps_count=\"1\"><snap_1 node=\"Hub\" "
                            "featureB=\"Mount\" snapType=\"Edge\" strength=\"infinity\"/></contraint_Wheel>");
    // Only the counts change; the engine and gear entries stay in the file. The defaults expected
    // below show that the counts decide what is read.
    replace("engines_count=\"2\"", "engines_count=\"0\"");
    replace("gears_count=\"5\"", "gears_count=\"0\"");
    replace("distance=\"5\"", "distance=\"3\"");
    replace("allow_flashing_lights=\"true\"", "allow_flashing_lights=\"True\"");
    // Of the three slots named, -1 and 99 lie outside the body's five materials and 2 lies inside.
    replace("<windowMaterials>\n    <part_Body materials_count=\"1\" material_number_1=\"2\"/>",
            "<windowMaterials>\n    <part_Body materials_count=\"3\" material_number_1=\"-1\" material_number_2=\"2\" "
            "material_number_3=\"99\"/>");
    replace("broken_glass_texture_name=\"GlassCracked.png\"", "broken_glass_texture_name=\"null\"");
    // The kit's range of 20 times this size gives the 50 expected below.
    replace("type=\"frontLightBeam\" size=\"1\"", "type=\"frontLightBeam\" size=\"2.5\"");
    // Renaming the element hides it from the reader, so the config gives no place for the engine
    // smoke.
    replace("<engineSmoke position_x=\"0\" position_y=\"0.65999997\" position_z=\"1.5250001\"", "<noSmoke");
    ASSERT_TRUE(Platform::Files::WriteText(config.string(), text));
    // Both parts get a model by copying the wheel's, under the name "mod" plus the part's name.
    // Only the spoiler gets a truss as well, so the cockpit wheel has to be built without one.
    fs::copy_file(folder / "Models/modWheel_Main.obj", folder / "Models/modSpoiler.obj");
    fs::copy_file(folder / "Models/modWheel_Main.obj", folder / "Models/modWheel.obj");
    fs::copy_file(folder / "Lattix/Mod_Wheel_Main_Truss.txt", folder / "Lattix/Mod_Spoiler_Truss.txt");

    auto builder = Builder();
    ASSERT_TRUE(builder);
    Platform::GameObject* root = BuildHeld(*builder, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(root, nullptr);
    const ModKit& kit = *ModKit::instance();

    // The body part on its joint to the body; the cockpit wheel on its joint to
    // the part, its model below "Steering"; the third kind of part is nothing.
    Platform::GameObject* spoiler = Child(*root, "Spoiler");
    Platform::GameObject* wheel = Child(*root, "Wheel");
    ASSERT_TRUE(spoiler && wheel);
    EXPECT_EQ(Child(*root, "Decor"), nullptr);
    // An unknown kind of part is passed over before its files are looked for, so its missing model
    // brings no report line.
    EXPECT_FALSE(Mentions(builder->problems(), "modDecor"));
    EXPECT_NE(spoiler->GetComponent<Platform::MeshRenderer>(), nullptr);
    EXPECT_EQ(spoiler->GetComponent<KvConstraint>()->baseBody(), root->GetComponent<KvSoftBody>());
    auto* wheelJoint = wheel->GetComponent<KvConstraint>();
    EXPECT_EQ(wheelJoint->baseBody(), spoiler->GetComponent<KvSoftBody>());
    ASSERT_EQ(wheelJoint->snaps().size(), 1u);
    EXPECT_EQ(wheelJoint->snaps()[0].type, KvConstraint::SnapType::Edge);
    // An infinite strength is kept, unlike the infinite offset of the steering wheel, which
    // becomes 0.
    EXPECT_TRUE(std::isinf(wheelJoint->snaps()[0].strength));
    // The wheels of the car have a motor on their joints; a part on the same kind of joint has
    // none.
    EXPECT_FALSE(wheelJoint->enableMotor());
    EXPECT_TRUE(Mentions(builder->problems(), "missing truss")) << "the cockpit wheel has no truss of its own";
    Platform::GameObject* steering = Child(*wheel, "Steering");
    ASSERT_NE(steering, nullptr);
    EXPECT_EQ(steering->transform().localPosition, (Platform::Vec3{0.3f, 1.0f, 0.0f})) << "an infinite offset reads 0";
    EXPECT_NE(Child(*steering, "model")->GetComponent<Platform::MeshRenderer>(), nullptr);
    auto* visual = steering->GetComponent<Bentfold::Vehicles::SteeringWheelVisual>();
    EXPECT_NE(visual, nullptr) << "the cockpit wheel turns with the steering";

    // Defaults without engines and gears.
    auto* controller = root->GetComponent<VehicleController>();
    // The default power, in place of the 80 that the unchanged mod gives.
    EXPECT_FLOAT_EQ(controller->drivetrain().enginePower, 120.0f);
    EXPECT_EQ(controller->drivetrain().gears, (std::vector<float>{3.5f, 2.4f, 1.8f, 1.4f, 1.1f}));
    // The tuning component is still there without engines and simply offers none.
    EXPECT_EQ(root->GetComponent<Bentfold::Vehicles::VehicleTuning>()->engineCount(), 0);
    const auto* audio = root->GetComponent<Bentfold::Vehicles::VehicleAudio>();
    EXPECT_EQ(audio->engineLoop(), kit.engineLoop);
    EXPECT_EQ(audio->stopClip(), kit.engineStop);
    EXPECT_EQ(audio->gearPitch(), (std::vector<float>{40.0f, 60.0f, 80.0f, 100.0f, 120.0f}));
    EXPECT_FLOAT_EQ(root->GetComponent<Bentfold::Vehicles::VehicleCameraAnchors>()->chaseDistance(), 2.5f);

    // "True" is no flag: no beacons, so their lamps and the siren are skipped.
    Platform::GameObject* lights = Child(*root, "Lights");
    EXPECT_EQ(Child(*lights, "FlashingLights"), nullptr);
    EXPECT_FALSE(root->GetComponent<Bentfold::Vehicles::VehicleLights>()->hasBeacons());
    // The beam reaches the kit's range times the lamp's size; without its own place the
    // engine smoke sits at the default one.
    EXPECT_FLOAT_EQ(
        Child(*Child(*Child(*lights, "Lights"), "Front"), "Headlight")->GetComponent<Platform::Light>()->range, 50.0f);
    EXPECT_EQ(Child(*Child(*root, "Effects"), "EngineSmoke")->transform().localPosition,
              (Platform::Vec3{0.0f, 0.95f, 1.55f}));

    // Window slots outside the material array are ignored; "null" keeps the kit's cracked glass.
    const auto* body = root->GetComponent<Platform::MeshRenderer>();
    // Still five: an index beyond the end is dropped and does not make the array grow.
    EXPECT_EQ(body->sharedMaterials.size(), 5u);
    EXPECT_EQ(body->sharedMaterials[2], kit.glass);
    auto* damage = root->GetComponent<Bentfold::Vehicles::VehicleDamage>();
    ASSERT_EQ(damage->glass().size(), 1u);
    // The two pictures fall back separately, so the mod's own shattered glass stays in use beside
    // the kit's cracked one.
    EXPECT_EQ(damage->glass()[0].cracked, kit.glassCracked);
    EXPECT_EQ(damage->glass()[0].shattered->name, "GlassShattered.png");
}

// A rescan replaces the catalogue's cars, and with them their builders, while
// a spawn may still be loading sounds.
TEST_F(ModVehicleBuilderTest, ABuilderDroppedDuringItsBuildFinishesTheBuild) {
    auto builder = Builder();
    Platform::GameObject& holder = Platform::GameObject::Create("Holder");
    holder.SetActive(false);
    Platform::GameObject& host = Platform::GameObject::Create("Host");
    Platform::GameObject* root = nullptr;
    bool done = false;
    // The callback writes to locals by reference, so root and done must outlive the routine's last
    // frame, which the loop below waits for.
    host.AddComponent<RoutineHost>().StartRoutine(builder->Build(
        holder.transform(), {0.0f, 0.0f, 0.0f}, Platform::Quat::Identity(), [&](Platform::GameObject* _root) {
            root = _root;
            done = true;
        }));
    // Drops the test's hold on the builder before the loop runs its frames, so the routine itself
    // has to keep alive what the rest of the build needs.
    builder.reset();
    // The limit of 100 frames turns a build that does not finish into a failed check instead of a
    // test that hangs.
    for (int frame = 0; frame < 100 && !done; ++frame) runner->RunFrame();
    EXPECT_TRUE(done);
    EXPECT_NE(root, nullptr);
}

// A config of a few megabytes may list thousands of wheels and lamps; a car
// uses a bounded number of each.
TEST_F(ModVehicleBuilderTest, ACarUsesAtMostTheCappedNumberOfWheelsAndLamps) {
    const fs::path config = folder / "config.xml";
    std::string text = Platform::Files::ReadText(config.string()).value();
    std::string wheels = "<wheels_1 name=\"Road\">";
    // The forty wheels go in front of the four that the set already has, which makes the 44 of the
    // report line.
    for (int i = 0; i < 40; ++i) wheels += "<Wheel_" + std::to_string(i) + " truss_name=\"Main\" model_name=\"Main\"/>";
    std::string lamps = "<lights lights_count=\"500\">";
    // All of one type, so that they end up in a single group, whose children can be counted
    // against the cap.
    for (int i = 1; i <= 500; ++i) lamps += "<light_" + std::to_string(i) + " type=\"brakeLight\"/>";
    text.replace(text.find("<wheels_1 name=\"Road\">"), std::string("<wheels_1 name=\"Road\">").size(), wheels);
    // The old lamp list is renamed and not cut out, which leaves the new one as the list called
    // "lights". The search for the closing tag then finds the old list's end, as the new list is
    // put in behind it.
    text.replace(text.find("<lights "), std::string("<lights ").size(), "<old_lights ");
    text.replace(text.find("</lights>"), std::string("</lights>").size(), "</old_lights>" + lamps + "</lights>");
    ASSERT_TRUE(Platform::Files::WriteText(config.string(), text));
    auto builder = Builder();
    ASSERT_TRUE(builder);
    // The caps already hold in the config before a build has run, and the report lines are there
    // by then too, so the build works on the shortened lists.
    EXPECT_EQ(builder->config().wheelSets[0].wheels.size(), ModVehicleBuilder::MaxWheels);
    EXPECT_EQ(builder->config().lamps.size(), ModVehicleBuilder::MaxLamps);
    EXPECT_TRUE(Mentions(builder->problems(), "Direda Zizi Mod: 44 wheels in Road; the first 16 are used"));
    EXPECT_TRUE(Mentions(builder->problems(), "Direda Zizi Mod: 500 lamps; the first 128 are used"));
    Platform::GameObject* root = BuildHeld(*builder, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(root, nullptr);
    // Counts the objects made, so that a build working from another list than the capped one would
    // show.
    EXPECT_EQ(Child(*Child(*root, "Wheels"), "Road")->children().size(), ModVehicleBuilder::MaxWheels);
    EXPECT_EQ(Child(*Child(*root, "Lights"), "Lights Brake")->children().size(), ModVehicleBuilder::MaxLamps);
}
