#include <gtest/gtest.h>

#include <climits>

#include "platform/json/Json.h"
#include "platform/files/Folder.h"
#include "platform/ui/scene/SpriteAtlas.h"

using Platform::Ui::SpriteAtlas;

// Atlas files are content: a sprite outside its picture, an empty one or a picture path that climbs
// out of the resources gives no sprite rather than a region the renderer would read past.
TEST(SpriteAtlas, SpritesBecomeRegionsOfThePictureAndBadOnesNothing) {
    Platform::Folder::Content().SetPath("/content");
    auto atlas = Platform::Json::Read<SpriteAtlas>(
        R"({"texture": "UI/Icons.png", "width": 256, "height": 128,
            "sprites": [{"name": "icon_car", "x": 128, "y": 0, "width": 128, "height": 128}]})",
        "atlas");
    ASSERT_TRUE(atlas.has_value());
    ASSERT_EQ(atlas->sprites.size(), 1u);
    const Platform::Ui::ImageSource car = atlas->SourceOf(atlas->sprites[0]);
    EXPECT_EQ(car.path, "/content/resources/UI/Icons.png");
    EXPECT_EQ(car.width, 256.0f);
    EXPECT_EQ(car.region, (Platform::Ui::Rect{128.0f, 0.0f, 128.0f, 128.0f}));

    const SpriteAtlas::Sprite bad[] = {{"past the edge", 200, 0, 128, 128},
                                       {"empty", 0, 0, 0, 10},
                                       {"negative", -1, 0, 8, 8},
                                       {"huge", INT_MAX, 0, INT_MAX, 8}};
    for (const SpriteAtlas::Sprite& sprite : bad) EXPECT_TRUE(atlas->SourceOf(sprite).empty()) << sprite.name;
    SpriteAtlas climbing = *atlas;
    climbing.texture = "../../etc/passwd.png";
    EXPECT_TRUE(climbing.SourceOf(atlas->sprites[0]).empty());
    Platform::Folder::Content().SetPath("");
}
