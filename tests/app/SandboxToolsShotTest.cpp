/*
 * Boots the whole program offscreen, waits for the garage, loads a drive and waits until the
 * session is driving. It then finds a node at the bonnet's front, drags it with the truss tools
 * and checks that links keep plastic deformation after the release. Last it moves the camera,
 * turns the tools on again and counts wire-coloured pixels in the picture read back. The steps
 * build on each other, so a fatal assertion ends the test at the first one that fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "GameplayTestSupport.h"
#include "LeakSuppressions.h"
#include "app/program/Program.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/session/GameSession.h"
#include "game/gameplay/tools/TrussTools.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvSoftBody.h"

namespace {

struct Size {
    int width;
    int height;
};

using Bentfold::Gameplay::GameSession;

// The program driven offscreen into a drive, where the player's car is dented and
// the truss tools draw it.
class SandboxToolsShotTest : public GameplayTest::Fixture, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value already in the environment, so a run can choose
        // another version from outside.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        Fixture::SetUp();
    }

    // Tests the condition before each frame, so one that already holds costs no frame, and once
    // more after the last frame. The result is false when the program stops running or the frames
    // are used up. The condition is a plain function pointer, so the lambdas passed in cannot
    // capture anything and must read global state.
    static bool RunUntil(Program& _program, bool (*_done)(), int _frames) {
        for (int frame = 0; frame < _frames; ++frame) {
            if (_done()) return true;
            if (!_program.RunFrame()) return false;
        }
        return _done();
    }

    static void Write(const Platform::Image& _shot, const std::string& _name, Size _size) {
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(_shot.WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + _name + "-" +
                                   std::to_string(_size.width) + "x" + std::to_string(_size.height) + ".png"));
    }
};

} // namespace

TEST_P(SandboxToolsShotTest, TheWireFrameIsDrawnOverADentedCar) {
    const Size size = GetParam();
    Program program;
    ASSERT_TRUE(program.Start({true, true, size.width, size.height}));
    RenderTest::KeepDriverLoaded();
    ASSERT_TRUE(RunUntil(
        program, [] { return Platform::Scenes::activeScene().name() == "Garage"; }, 400));
    for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(program.RunFrame());
    Bentfold::GameServices::Get<Bentfold::SceneFlow>()->LoadGameplay();
    ASSERT_TRUE(RunUntil(
        program,
        [] { return GameSession::current() && GameSession::current()->state() == Bentfold::Gameplay::SessionState::Driving; },
        1200));
    GameSession& session = *GameSession::current();
    ASSERT_NE(session.vehicle(), nullptr);
    for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(program.RunFrame());

    // The truss tools pull the bonnet's front down by hand until the body (the soft body
    // with the most nodes; the wheels are soft bodies of their own) stays dented.
    KvSoftBody* largest = nullptr;
    // The strict comparison keeps the first body found when two have equally many nodes.
    for (KvSoftBody* body : session.vehicle()->gameObject().GetComponentsInChildren<KvSoftBody>()) {
        if (!largest || body->nodeCount() > largest->nodeCount()) largest = body;
    }
    ASSERT_NE(largest, nullptr);
    KvSoftBody& body = *largest;
    const Platform::Transform& car = session.vehicle()->transform();
    int32_t bonnet = 0;
    float best = -1.0f;
    for (int32_t node = 0; node < body.nodeCount(); ++node) {
        // Undoing the car's rotation gives the node's place along the car's own axes, whichever
        // way it is parked. The score favours high, forward and central nodes: local (0, 1, 2)
        // gets 3, while (0.5, 1, 2) gets 2.5.
        const Platform::Vec3 local = Platform::Inverse(car.rotation()) * (body.nodePosition()[node] - car.position());
        const float score = local.y + local.z - std::abs(local.x);
        if (score > best) {
            best = score;
            bonnet = node;
        }
    }
    session.SetCameraFree(true);
    Platform::Camera& camera = *Platform::Camera::main();
    // The offset is turned with the car, which puts the camera three units above and three ahead
    // of the node, looking back down at it.
    const Platform::Vec3 above = body.nodePosition()[bonnet] + car.rotation() * Platform::Vec3{0.0f, 3.0f, 3.0f};
    camera.transform().SetPositionAndRotation(above, Platform::Quat::LookRotation(body.nodePosition()[bonnet] - above));
    session.vehicleCamera()->SetFreeMode(true);
    Bentfold::Gameplay::TrussTools& tools = session.trussTools();
    tools.Toggle();
    ASSERT_TRUE(program.RunFrame());
    // Projected only after the frame above, so the grab point matches where the node and camera
    // are now.
    const Platform::Vec3 grab = camera.WorldToScreenPoint(body.nodePosition()[bonnet]);
    ASSERT_TRUE(tools.TryGrab({grab.x, grab.y}));
    tools.strength = 8.0f;
    // The drag is a quarter of the picture's height, so both screen sizes pull over the same share
    // of the view: 270 pixels at 1080, 180 at 720.
    tools.DragTo({grab.x, grab.y - 0.25f * static_cast<float>(size.height)});
    for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(program.RunFrame());
    // The car had fallen asleep at rest: the grab holds on and the pull wakes it.
    EXPECT_TRUE(tools.dragging());
    tools.Release();
    tools.Toggle();
    for (int frame = 0; frame < 90; ++frame) ASSERT_TRUE(program.RunFrame());
    float plastic = 0.0f;
    const auto plastics = body.linkPlastic();
    // Absolute values keep stretched and shortened links from cancelling each other out in the
    // sum.
    for (int32_t link = 0; link < body.linkCount(); ++link) plastic += std::abs(plastics[link]);
    EXPECT_GT(plastic, 0.0f);

    // Seen from the side and above, with the wire frame on.
    Platform::Transform& eye = camera.transform();
    const Platform::Vec3 at = car.position() + Platform::Vec3{0.0f, 0.6f, 0.0f};
    const Platform::Vec3 from = at + car.rotation() * Platform::Vec3{3.6f, 1.8f, 2.6f};
    eye.SetPositionAndRotation(from, Platform::Quat::LookRotation(at - from));
    session.vehicleCamera()->SetFreeMode(true);
    // The tools were switched on for the grab and off after it, so this third toggle shows the
    // wire frame again.
    session.trussTools().Toggle();
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(program.RunFrame());

    std::optional<Platform::Image> shot = program.renderer()->ReadPixels();
    ASSERT_TRUE(shot.has_value());
    // The car's links in their light blue are all over it (the body hides those behind it); lines are
    // a pixel wide, so their cover grows with the picture's side, not its area.
    int lines = 0;
    // Every second pixel in both directions is sampled. The bound below is half the sum of the
    // sampled width and height: 870 hits for 2400x1080, 500 for 1280x720.
    for (int y = 0; y < size.height; y += 2) {
        for (int x = 0; x < size.width; x += 2) {
            const Platform::Image::Pixel pixel = shot->GetPixel(x, y);
            if (pixel.b > 170 && pixel.g > 120 && pixel.r < 140 && pixel.b > pixel.r + 60) ++lines;
        }
    }
    EXPECT_GT(lines, (size.width / 2 + size.height / 2) / 2);
    Write(*shot, "truss-tools", size);
    program.Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, SandboxToolsShotTest, ::testing::Values(Size{2400, 1080}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& _info) {
                             // Gives each case a readable suffix such as 2400x1080; the names must
                             // be unique and may hold no spaces or punctuation.
                             return std::to_string(_info.param.width) + "x" + std::to_string(_info.param.height);
                         });
