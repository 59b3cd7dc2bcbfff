/*
 * Checks how VehiclePaint puts a finish and two colours onto chosen material slots of a car's
 * renderers. The fixture fills the renderers with one shared glass material and calls Setup with
 * the slots and the car's own paint. Each test then calls Apply or runs a frame, and reads the
 * result back from the renderers' sharedMaterials. Pointer comparisons tell a slot left alone from
 * one given a copy, and a reused copy from a new one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/vehicles/paint/VehiclePaint.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

using namespace Bentfold::Vehicles;
using Platform::Color;
using Platform::Material;

namespace {

// Cull starts at 2 so that a two-sided copy, which must read 0, can be told from a one-sided copy
// and from the finish itself.
std::shared_ptr<Material> Finish(const char* _shader, const char* _name, float _smoothness) {
    auto material = std::make_shared<Material>(Platform::Shader::Find(_shader), _name);
    material->SetFloat("_Smoothness", _smoothness);
    material->SetFloat("_Cull", 2.0f);
    return material;
}

// A car with a body of three material slots and a two-sided interior of two.
class VehiclePaintTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the runner exists before any object
    // below is created and is destroyed after the other members.
    Platform::HeadlessRunner runner;
    std::shared_ptr<Material> glass = std::make_shared<Material>(nullptr, "glass");
    Platform::GameObject& car = Platform::GameObject::Create("Car");
    Platform::MeshRenderer& body = car.AddComponent<Platform::MeshRenderer>();
    Platform::MeshRenderer& interior = Platform::GameObject::Create("Interior").AddComponent<Platform::MeshRenderer>();
    VehiclePaint* paint = nullptr;
    std::shared_ptr<Material> gloss = Finish("Bentfold/Lit", "gloss", 0.8f);
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};

    void SetUp() override {
        body.sharedMaterials = {glass, glass, glass};
        interior.sharedMaterials = {glass, glass};
        paint = &car.AddComponent<VehiclePaint>();
        // The first index list takes the main colour and the second list the other one. The body
        // has slots 0 to 2, so index 7 names no slot and must be passed over, while slot 1 is in
        // neither list and stays glass.
        PaintSlot outer{&body, {0, 7}, {2}, false};
        PaintSlot inner{&interior, {1}, {}, true};
        paint->Setup({outer, inner}, PaintSpec{gloss, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}});
    }
};

} // namespace

TEST_F(VehiclePaintTest, SlotsTakePrivateCopiesAndIndicesOutsideTheListAreSkipped) {
    // A null finish falls back to the one given to Setup, while the colours still come from this
    // call: slot 0 turns red, not the grey of the car's own paint.
    paint->Apply(PaintSpec{nullptr, red, blue}); // the car's own finish
    const auto& materials = body.sharedMaterials;
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[1], glass);
    EXPECT_NE(materials[0], gloss);
    EXPECT_EQ(materials[0]->name, "gloss (paint)");
    EXPECT_EQ(materials[0]->GetColor(VehiclePaint::BaseColor()), red);
    EXPECT_EQ(materials[2]->GetColor(VehiclePaint::BaseColor()), blue);
    EXPECT_FLOAT_EQ(materials[0]->GetFloat("_Smoothness"), 0.8f);
    EXPECT_FLOAT_EQ(materials[0]->GetFloat(VehiclePaint::Cull()), 2.0f);
    ASSERT_EQ(interior.sharedMaterials.size(), 2u);
    EXPECT_EQ(interior.sharedMaterials[0], glass);
    EXPECT_EQ(interior.sharedMaterials[1]->name, "gloss (paint, 2-sided)");
    EXPECT_FLOAT_EQ(interior.sharedMaterials[1]->GetFloat(VehiclePaint::Cull()), 0.0f);
    EXPECT_EQ(interior.sharedMaterials[1]->GetColor(VehiclePaint::BaseColor()), red);
    // The finish itself is untouched.
    EXPECT_FLOAT_EQ(gloss->GetFloat(VehiclePaint::Cull()), 2.0f);
    // The current paint reports the finish that was really used, not the null that was passed in.
    EXPECT_EQ(paint->current().finish, gloss);
}

TEST_F(VehiclePaintTest, AFinishOfTheSameShaderReusesTheCopiesAnotherReplacesThem) {
    paint->Apply(PaintSpec{gloss, red, blue});
    // Holding a shared pointer keeps the first copy alive, so a later material cannot land on the
    // same address and make the comparisons below misleading.
    const std::shared_ptr<Material> first = body.sharedMaterials[0];
    paint->Apply(PaintSpec{Finish("Bentfold/Lit", "matte", 0.1f), blue, red});
    EXPECT_EQ(body.sharedMaterials[0], first);
    EXPECT_FLOAT_EQ(first->GetFloat("_Smoothness"), 0.1f);
    EXPECT_EQ(first->GetColor(VehiclePaint::BaseColor()), blue);
    // A copy is tied to its shader, so moving from Lit to Unlit needs a new material, whereas
    // gloss to matte only rewrote the values of the old one.
    paint->Apply(PaintSpec{Finish("Bentfold/Unlit", "flat", 0.0f), blue, red});
    EXPECT_NE(body.sharedMaterials[0], first);
    EXPECT_EQ(body.sharedMaterials[0]->name, "flat (paint)");
    EXPECT_EQ(body.sharedMaterials[0]->shader()->name(), "Bentfold/Unlit");
}

TEST_F(VehiclePaintTest, NoFinishAnywhereChangesNothingAndTheFirstFrameKeepsAPaintAlreadyApplied) {
    // This second Setup must also drop the gloss given in the fixture, or the null finish in Apply
    // would still find something to fall back on.
    paint->Setup({PaintSlot{&body, {0}, {}, false}}, PaintSpec{nullptr, red, blue});
    paint->Apply(PaintSpec{nullptr, red, blue});
    EXPECT_EQ(paint->current().finish, nullptr);
    EXPECT_EQ(body.sharedMaterials[0], glass);
    runner.RunFrame(); // Start: still nothing to apply
    EXPECT_EQ(body.sharedMaterials[0], glass);

    VehiclePaint& other = Platform::GameObject::Create("Other").AddComponent<VehiclePaint>();
    other.Setup({PaintSlot{&body, {0}, {}, false}}, PaintSpec{gloss, red, blue});
    // Applied before the component's first frame. Its own paint is red, so blue surviving the
    // frame shows that Start did not paint over it.
    other.Apply(PaintSpec{gloss, blue, blue});
    runner.RunFrame();
    EXPECT_EQ(body.sharedMaterials[0]->GetColor(VehiclePaint::BaseColor()), blue);

    VehiclePaint& fresh = Platform::GameObject::Create("Fresh").AddComponent<VehiclePaint>();
    fresh.Setup({PaintSlot{&interior, {0}, {}, false}}, PaintSpec{gloss, red, blue});
    runner.RunFrame(); // Start applies the car's own paint
    EXPECT_EQ(interior.sharedMaterials[0]->GetColor(VehiclePaint::BaseColor()), red);
}
