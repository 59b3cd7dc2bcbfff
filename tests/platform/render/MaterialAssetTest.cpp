/*
 * Turns JSON texts into material assets and checks what comes out. A good text gives its name,
 * shader, colour and float property back; a text that is no material gives null and logs errors.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetSource.h"
#include "platform/base/Log.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/Shader.h"

using namespace Platform;

TEST(MaterialAssetTest, AStoredMaterialReadsItsShaderColourAndProperties) {
    const AssetSource source{"resources/Ghost", "resources/Ghost.json",
                             R"({"name": "Ghost", "shader": "Bentfold/Ghost", "color": [0.1, 0.2, 0.3, 0.4],
                                 "properties": {"_Cull": 0}})"};
    std::shared_ptr<MaterialAsset> asset = MaterialAsset::FromSource(source);
    ASSERT_NE(asset, nullptr);
    const Material& material = *asset->material();
    EXPECT_EQ(material.name, "Ghost");
    EXPECT_EQ(material.shader()->name(), "Bentfold/Ghost");
    EXPECT_EQ(material.color(), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(material.GetFloat("_Cull"), 0.0f);
}

TEST(MaterialAssetTest, TextThatIsNoMaterialGivesNone) {
    LogCapture capture;
    EXPECT_EQ(MaterialAsset::FromSource({"resources/Bad", "resources/Bad.json", "[1, 2"}), nullptr);
    // This text parses as JSON, unlike the one above, but its colour is a string; together the two
    // must log at least two errors.
    EXPECT_EQ(MaterialAsset::FromSource({"resources/Bad", "resources/Bad.json", R"({"color": "red"})"}), nullptr);
    EXPECT_GE(capture.Count(LogLevel::Error), 2);
}
