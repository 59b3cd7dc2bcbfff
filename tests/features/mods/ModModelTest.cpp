/*
 * Writes small OBJ and MTL files and checks the mesh and materials that ModModel::Read makes of
 * them. One test follows a full model through grouping by material, texture lookup and the choice
 * of object; the other collects inputs that must give no mesh and one fixed sentence. Submesh
 * number i is drawn with material number i, so the order of both lists is part of what is tested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ModTestFolder.h"
#include "features/mods/assets/ModModel.h"
#include "platform/base/Log.h"
#include "platform/render/Image.h"

using namespace Bentfold::Mods;
namespace fs = std::filesystem;

class ModModelTest : public ModTestFolder {
protected:
    fs::path models;
    void SetUp() override {
        // The base class has to run first, since the path below is built from its mods folder.
        ModTestFolder::SetUp();
        models = mods / "Car" / "Models";
        fs::create_directories(models);
    }
};

TEST_F(ModModelTest, TheFirstObjectWithItsMaterialsInTheOrderTheFacesUseThem) {
    // The picture is 4 by 2, so the width checked below can tell it from a default texture of
    // another size.
    ASSERT_TRUE(Platform::Image(4, 2, {10, 20, 30, 255}).WritePng((models / "paint.png").string()));
    // Glass is defined before Paint here, while the faces use Paint first. The expected order can
    // therefore only come from the faces.
    Write(models / "car.mtl", "newmtl Glass\nKd 0.2 0.3 0.4\nd 0.5\nnewmtl Paint\nKd 1 0 0\nmap_Kd paint.png\n"
                              "newmtl Escape\nmap_Kd ../../secret.png\n");
    Write(models / "car.obj", "mtllib car.mtl\no Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                              "usemtl Paint\nf 1 2 3\nusemtl Glass\nf 2 4 3\nusemtl Paint\nf 3 2 1\n"
                              "usemtl Escape\nf 1 3 2\nusemtl Missing\nf 1 2 4\n"
                              "o Second\nv 5 5 5\nv 6 5 5\nv 5 6 5\nf 5 6 7\n");
    Platform::LogCapture log;
    const ModModel::Result model = ModModel::Read((models / "car.obj").string(), nullptr);
    ASSERT_TRUE(model.mesh) << model.problem;
    // Paint, Glass, Escape, then the default slot of the unknown material.
    ASSERT_EQ(model.mesh->subMeshCount(), 4);
    ASSERT_EQ(model.materials.size(), 4u);
    EXPECT_EQ(model.materials[0]->name, "Paint");
    EXPECT_EQ(model.materials[1]->name, "Glass");
    // Paint is used by two separate triangles, and both go into submesh 0: 2 times 3 makes 6
    // indices. The unknown material has one triangle and 3.
    EXPECT_EQ(model.mesh->GetIndices(0).size(), 6u);
    EXPECT_EQ(model.mesh->GetIndices(3).size(), 3u);
    // The dissolve value d 0.5 becomes the alpha of the colour.
    EXPECT_EQ(model.materials[1]->color(), (Platform::Color{0.2f, 0.3f, 0.4f, 0.5f}));
    ASSERT_NE(model.materials[0]->mainTexture(), nullptr);
    EXPECT_EQ(model.materials[0]->mainTexture()->width(), 4);
    EXPECT_EQ(model.materials[3]->color(), Platform::Color::White());
    EXPECT_TRUE(log.Contains("texture ../../secret.png: not a plain file name in the model's folder"));
    // The second object is not part of the model.
    EXPECT_EQ(model.mesh->vertexCount(), 15);
    // The second object reaches x = 6, the first only x = 1, so any part of it in the mesh would
    // show in the bounds.
    EXPECT_LT(model.mesh->bounds().max().x, 1.01f);
}

TEST_F(ModModelTest, FilesThatAreNoModelGiveOneSentence) {
    // A face naming vertex 9 of 3 must be refused before it becomes an index, and 1e39 is too
    // large for a float, so it counts as not finite.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", "it holds no mesh"},
        {"v 0 0 0\nv 1 0 0\n", "it holds no mesh"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "a face uses a vertex that does not exist"},
        {"v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", "a vertex is not a finite position"},
    };
    Platform::LogCapture quiet;
    for (const auto& test : cases) {
        Write(models / "bad.obj", test.text);
        const ModModel::Result model = ModModel::Read((models / "bad.obj").string(), nullptr);
        EXPECT_FALSE(model.mesh) << test.text;
        EXPECT_EQ(model.problem, test.problem) << test.text;
    }
    EXPECT_EQ(ModModel::Read((models / "absent.obj").string(), nullptr).problem, "the file is missing");
    Write(models / "big.obj", "");
    // Growing the file sets its length without writing 16 MiB of content. The cap is 16777216
    // bytes, so one more is the first size refused.
    fs::resize_file(models / "big.obj", ModModel::MaxBytes + 1);
    EXPECT_EQ(ModModel::Read((models / "big.obj").string(), nullptr).problem, "the file is larger than 16777216 bytes");
}
