/*
 * Drops one catalog prop per case onto a map's floor and checks, after four simulated seconds,
 * that it fell, stopped and did not sink. The test parameter is a prop id, which Find looks up in
 * the game content to get the template and its lift. Soft bodies are judged by their nodes, rigid
 * ones by their position and centre of mass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "WorldFixture.h"
#include "platform/base/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Transform.h"

using namespace WorldTest;

namespace {

// Each prop of the catalog set down on the tarmac of "Polygon".
class PropTemplate : public WorldFixture, public testing::WithParamInterface<const char*> {
protected:
    const Bentfold::Gameplay::PropDefinition& Find() {
        content = Content();
        EXPECT_NE(content, nullptr);
        const auto& props = content->props->props;
        const auto prop = std::find_if(props.begin(), props.end(), [](const auto& _p) { return _p.id == GetParam(); });
        EXPECT_NE(prop, props.end());
        return *prop;
    }
    // Held for the whole test, because Find returns a reference into this content.
    std::shared_ptr<Bentfold::Gameplay::GameContent> content;
};

} // namespace

// The prop builds without a warning, drops the lift it is placed with and
// comes to rest standing on the floor, whole.
TEST_P(PropTemplate, InstantiatesAndComesToRestOnTheGround) {
    Build("scenes/maps/Polygon");
    const Bentfold::Gameplay::PropDefinition& prop = Find();
    // Starts after the map is built, so only lines logged from here on count as failures.
    Platform::LogCapture capture;
    // Dropped from a metre, so that a prop that cannot fall is seen.
    Platform::GameObject& root = Instantiate(prop.templateKey, {-70.0f, 1.0f + prop.placeLift, -40.0f});
    // Compared by index after the run, so both searches must give the same bodies in the same
    // order.
    std::vector<float> startHeights;
    for (Platform::RigidBody* body : root.GetComponentsInChildren<Platform::RigidBody>())
        startHeights.push_back(body->worldCenterOfMass().y);
    Seconds(4.0);
    for (const auto& line : capture.lines()) ADD_FAILURE() << line.text;

    int bodies = 0;
    for (KvSoftBody* body : root.GetComponentsInChildren<KvSoftBody>()) {
        ++bodies;
        // Stops at the first non-finite value, as a NaN would fail the comparisons below with
        // misleading messages.
        ASSERT_TRUE(AllFinite(*body));
        EXPECT_LT(Length(body->linearVelocity()), 0.1f) << body->gameObject().name;
        const auto nodes = body->nodeLocalPosition();
        for (int32_t i = 0; i < nodes.Count(); ++i)
            EXPECT_GT(body->transform().position().y + nodes[i].y, -0.05f) << "a node sank into the floor";
        EXPECT_LT(body->transform().position().y + nodes[0].y, 1.0f) << "the soft prop did not fall";
    }
    const auto rigid = root.GetComponentsInChildren<Platform::RigidBody>();
    for (std::size_t i = 0; i < rigid.size(); ++i) {
        Platform::RigidBody* body = rigid[i];
        ++bodies;
        const Platform::Vec3 at = body->transform().position();
        ASSERT_TRUE(Finite(at));
        EXPECT_GT(at.y, -0.05f) << body->gameObject().name << " sank into the floor";
        EXPECT_LT(at.y, 2.5f) << body->gameObject().name;
        // The prop starts a metre above its placed height, so 0.9 leaves 0.1 for settling: a
        // centre of mass starting at 1.7 must end below 0.8.
        EXPECT_LT(body->worldCenterOfMass().y, startHeights[i] - 0.9f) << body->gameObject().name << " did not fall";
        EXPECT_LT(Length(body->linearVelocity()), 0.1f) << body->gameObject().name << " is still moving";
    }
    // Without this a template with no bodies would skip both loops and pass.
    EXPECT_GT(bodies, 0) << "the prop has no body";
}

// A prop new to the catalog is not tested until its id is added here.
INSTANTIATE_TEST_SUITE_P(Props, PropTemplate,
                         testing::Values("ramp", "crate", "barrel", "cone", "box_wall", "hay_bale"));
