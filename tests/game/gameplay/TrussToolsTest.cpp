/*
 * Checks the tools that draw the soft bodies as a wire frame and let a touch pull on their nodes.
 * Three cars stand on the test ground so that one lies beyond the drawing range, and the camera is
 * placed by hand so that screen positions can be worked out from node positions. The mesh is
 * compared with counts taken from the bodies, and a grab is followed from the touch through the
 * drag to the release.
 */
#include <gtest/gtest.h>

#include "SessionRig.h"
#include "platform/assets/Resources.h"
#include "platform/base/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"
#include "runtime/components/KvSoftBody.h"

using namespace SessionRig;
using Platform::Vec2;
using Platform::Vec3;

namespace {

// A drive on the test ground with a second car near the player's and a third 100 m away,
// seen from a free camera that stays where it is put.
class TrussToolsTest : public GameSessionTest {
protected:
    // Set by the spawn callbacks, so both are null until the cars have arrived.
    Vehicles::VehicleController* near = nullptr;
    Vehicles::VehicleController* far = nullptr;

    void Drive() {
        Boot();
        // Needs the services that Boot() brings up, and has to come before StartDrive() to decide
        // where the drive takes place.
        SelectMap("ground", "scenes/TestGround");
        StartDrive();
        const Vec3 car = Session()->vehicle()->transform().position();
        const Vehicles::VehicleDefinition* zizi = Session()->vehicleDefinition();
        Session()->SpawnExtraVehicle(zizi, nullptr, car + Vec3{6.0f, 0.3f, 0.0f}, Platform::Quat::Identity(),
                                     [this](Vehicles::VehicleController* _car) { near = _car; });
        // 100 m away, outside the 90 m within which bodies are drawn.
        Session()->SpawnExtraVehicle(zizi, nullptr, car + Vec3{0.0f, 0.3f, 100.0f}, Platform::Quat::Identity(),
                                     [this](Vehicles::VehicleController* _car) { far = _car; });
        ASSERT_TRUE(RunUntil([this] { return near && far; }, 100));
        // The extra cars start 0.3 m higher than the player's; a second gives them time to settle
        // before positions are measured.
        Seconds(1.0);
        Session()->SetCameraFree(true);
        Look(car + Vec3{3.0f, 3.0f, -7.0f}, car + Vec3{3.0f, 0.5f, 0.0f});
    }

    static TrussTools& Tools() { return Session()->trussTools(); }
    static Platform::Camera& Eye() { return *Platform::Camera::main(); }

    static void Look(Vec3 _position, Vec3 _target) {
        Eye().transform().SetPositionAndRotation(_position, Platform::Quat::LookRotation(_target - _position));
        Session()->vehicleCamera()->SetFreeMode(true);
    }

    // A car can consist of several soft bodies, so a grab may take hold of another one than the
    // first.
    static std::vector<KvSoftBody*> Bodies(Vehicles::VehicleController* _car) {
        return _car->gameObject().GetComponentsInChildren<KvSoftBody>();
    }

    // Drops the depth, so a point behind the camera also gets a screen position. Tests that care
    // read z themselves.
    static Vec2 OnScreen(Vec3 _world) {
        const Vec3 screen = Eye().WorldToScreenPoint(_world);
        return {screen.x, screen.y};
    }

    static Vec3 Node(KvSoftBody& _body, int32_t _node) { return _body.nodePosition()[_node]; }
};

} // namespace

TEST(TrussToolsGain, ThePullFollowsTheBodysMass) {
    // The gain grows more slowly than the mass: 0.8 per unit of mass at 20, 0.5 at 60 and about
    // 0.07 at 1400.
    EXPECT_FLOAT_EQ(TrussTools::PullGain(20.0f), 16.0f);
    EXPECT_FLOAT_EQ(TrussTools::PullGain(60.0f), 30.0f);
    EXPECT_FLOAT_EQ(TrussTools::PullGain(1400.0f), 100.0f);
}

TEST_F(TrussToolsTest, TheWireFrameCoversTheSoftBodiesInRange) {
    Platform::LogCapture capture;
    Drive();
    EXPECT_FALSE(Tools().TryGrab({640.0f, 360.0f})); // hidden: nothing to grab
    Tools().Toggle();
    runner->RunFrame();

    // Every soft body of the three cars was found.
    size_t cars = 0;
    for (Vehicles::VehicleController* car : {Session()->vehicle(), near, far}) cars += Bodies(car).size();
    ASSERT_GT(cars, 0u);
    // The far car is counted here although it is left out of the mesh below, so finding a body and
    // drawing it are separate matters.
    EXPECT_EQ(Tools().bodies().size(), cars);

    // The line mesh: for each body within 90 m one vertex per node, its links, and a cross per node.
    size_t vertices = 0;
    size_t indices = 0;
    for (Vehicles::VehicleController* car : {Session()->vehicle(), near}) {
        for (KvSoftBody* body : Bodies(car)) {
            const size_t nodes = static_cast<size_t>(body->nodeCount());
            // Links share one vertex per node, while each cross has six of its own, two for each
            // of its three lines. A body with 100 nodes and 300 links adds 700 vertices and 600 +
            // 600 = 1200 indices.
            vertices += nodes + 6 * nodes;
            indices += body->truss()->linkNodes.size() / 2 * 2 + 6 * nodes;
        }
    }
    ASSERT_NE(Tools().mesh(), nullptr);
    const Platform::Mesh& mesh = *Tools().mesh();
    EXPECT_EQ(static_cast<size_t>(mesh.vertexCount()), vertices);
    EXPECT_EQ(mesh.GetIndices(0).size(), indices);
    EXPECT_EQ(mesh.indexFormat(), Platform::IndexFormat::UInt32);
    EXPECT_EQ(mesh.GetTopology(0), Platform::MeshTopology::Lines);
    EXPECT_TRUE(mesh.isDynamic());
    // The bounds are centred on the camera and reach 112.5 m each way, a quarter more than the 90
    // m drawing range, so they enclose the drawn bodies wherever the camera looks.
    EXPECT_LT(Platform::Length(mesh.bounds().center - Eye().transform().position()), 1e-4f);
    EXPECT_FLOAT_EQ(mesh.bounds().extents.x, 112.5f);
    const std::vector<Platform::Color> colors = mesh.GetColors();
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.front(), TrussTools::VehicleLink);

    // Drawn with the line material, casting no shadow; switched off, nothing shows.
    ASSERT_NE(Tools().view(), nullptr);
    EXPECT_EQ(Tools().view()->name, "TrussView");
    auto* renderer = Tools().view()->GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->shader()->name(), "Bentfold/VertexColorTransparent");
    EXPECT_EQ(renderer->shadowCastingMode, Platform::ShadowCastingMode::Off);
    Tools().Toggle();
    // Switching off deactivates the view object; it is not destroyed.
    EXPECT_FALSE(Tools().view()->activeSelf());
    EXPECT_EQ(Errors(capture), "");
}

TEST_F(TrussToolsTest, ATouchGrabsTheNearestNodePullsItAndLettingGoStops) {
    Drive();
    Tools().Toggle();
    runner->RunFrame();
    KvSoftBody& body = *Bodies(Session()->vehicle()).front();

    // The node drawn highest on the screen; 50 px above it nothing is near enough.
    int32_t top = 0;
    for (int32_t node = 0; node < body.nodeCount(); ++node) {
        // Screen y grows upwards, so the largest y is the highest node. No node of this body can
        // then be closer than 50 px to the first touch.
        if (OnScreen(Node(body, node)).y > OnScreen(Node(body, top)).y) top = node;
    }
    const Vec2 above = OnScreen(Node(body, top)) + Vec2{0.0f, 50.0f};
    EXPECT_FALSE(Tools().TryGrab(above));
    EXPECT_FALSE(Tools().dragging());

    // A touch 10 px beside it grabs a node that close or closer.
    const Vec2 touch = OnScreen(Node(body, top)) + Vec2{10.0f, 0.0f};
    ASSERT_TRUE(Tools().TryGrab(touch));
    ASSERT_TRUE(Tools().dragging());
    // Another node, or one of another body, may be closer to the touch than the chosen one, so the
    // test goes on with whatever was grabbed.
    KvSoftBody& grabbed = *Tools().grabbedBody();
    const int32_t node = Tools().grabbedNode();
    EXPECT_LE(Platform::Length(OnScreen(Node(grabbed, node)) - touch), 10.0f + 1e-3f);
    // The pull depends on the mass of the whole body, not of the node: all node masses added up,
    // times the body's scale.
    float mass = 0.0f;
    for (float nodeMass : grabbed.truss()->nodeMass) mass += nodeMass;
    EXPECT_FLOAT_EQ(Tools().grabPower(), TrussTools::PullGain(mass * grabbed.massScale()));

    // Dragged 150 px up: the node follows the finger.
    const float depth = Eye().WorldToScreenPoint(Node(grabbed, node)).z;
    const Vec2 pointer = touch + Vec2{0.0f, 150.0f};
    const Vec3 goal = Eye().ScreenToWorldPoint({pointer.x, pointer.y, depth});
    const float start = Platform::Length(goal - Node(grabbed, node));
    // One call is enough: the pull goes on every frame until Release(). After 1.5 seconds less
    // than 45 percent of the starting distance may remain.
    Tools().DragTo(pointer);
    Seconds(1.5);
    const float pulled = Platform::Length(goal - Node(grabbed, node));
    EXPECT_LT(pulled, 0.45f * start);
    const float height = Node(grabbed, node).y;

    // Let go: it falls back.
    Tools().Release();
    EXPECT_FALSE(Tools().dragging());
    Seconds(1.5);
    EXPECT_LT(Node(grabbed, node).y, height - 0.3f);
    // Being at least 0.5 m further from the goal again shows that no pull is left after the
    // release.
    EXPECT_GT(Platform::Length(goal - Node(grabbed, node)), pulled + 0.5f);
}

TEST_F(TrussToolsTest, ABodyBeyondTheDrawingRangeCanStillBeGrabbed) {
    Drive();
    Tools().Toggle();
    const Vec3 target = far->transform().position();
    // About 95 m from the car, past the 90 m drawing range, so nothing of it is drawn while its
    // nodes can still be taken.
    Look(target + Vec3{0.0f, 4.0f, -95.0f}, target + Vec3{0.0f, 0.5f, 0.0f});
    runner->RunFrames(2);
    KvSoftBody& body = *Bodies(far).front();
    const Vec2 touch = OnScreen(Node(body, 0));
    ASSERT_TRUE(Tools().TryGrab(touch));
    // Compares the car and not the body, since the nearest node may belong to another body of the
    // same car.
    EXPECT_EQ(Tools().grabbedBody()->gameObject().GetComponentInParent<Vehicles::VehicleController>(), far);
    // Nodes behind the camera are never grabbed, however close on screen.
    Look(target + Vec3{0.0f, 0.5f, 6.0f}, target + Vec3{0.0f, 0.5f, 20.0f});
    runner->RunFrames(2);
    const Vec3 behind = Eye().WorldToScreenPoint(Node(body, 0));
    // Makes sure the case is the intended one: a negative depth means the node is behind the
    // camera, even though its x and y are exactly where the touch lands.
    ASSERT_LT(behind.z, 0.0f);
    EXPECT_FALSE(Tools().TryGrab({behind.x, behind.y}));
}
