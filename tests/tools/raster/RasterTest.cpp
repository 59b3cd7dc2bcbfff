#include <gtest/gtest.h>

#include "tools/raster/Raster.h"

// The software pictures: the sky where nothing is drawn, the nearer of two
// triangles in front, and a clear background for icons.
TEST(Raster, DrawsTheNearerTriangleOverTheSky) {
    Raster::Look look;
    look.sky = {0.0f, 0.0f, 1.0f, 1.0f};
    look.horizon = {0.0f, 0.0f, 1.0f, 1.0f};
    Raster raster(32, 32, look);
    raster.LookAt({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, 60.0f);
    raster.Triangle({-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
    raster.Triangle({-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    raster.Triangle({-1.0f, -1.0f, 2.0f}, {1.0f, -1.0f, 2.0f}, {0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
    const Platform::Image image = raster.Picture();
    const auto middle = image.GetPixel(16, 17), corner = image.GetPixel(0, 0);
    EXPECT_GT(middle.r, 100);
    EXPECT_EQ(middle.g, 0);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);

    look.clear = true;
    Raster icon(16, 16, look);
    EXPECT_EQ(icon.Picture().GetPixel(3, 3).a, 0);
}

// Framing puts the box's centre in the middle of the picture and keeps the whole box inside.
TEST(Raster, FrameFitsTheBoxInTheView) {
    Raster::Look look;
    look.clear = true;
    Raster raster(64, 64, look);
    raster.Frame({-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}, {-1.0f, 0.5f, 1.0f}, 30.0f);
    const Platform::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    // A small square at the centre of the box, facing the eye.
    raster.Triangle({-0.1f, 0.4f, 0.0f}, {0.1f, 0.4f, 0.0f}, {0.0f, 0.6f, 0.0f}, red);
    const Platform::Image image = raster.Picture();
    EXPECT_GT(image.GetPixel(32, 32).a, 0);
    // The box's far corners stay inside: nothing of a triangle over the whole box reaches the border.
    Raster whole(64, 64, look);
    whole.Frame({-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}, {-1.0f, 0.5f, 1.0f}, 30.0f);
    whole.Triangle({-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}, {1.0f, 0.0f, 2.0f}, red);
    whole.Triangle({-1.0f, 0.0f, -2.0f}, {-1.0f, 1.0f, -2.0f}, {1.0f, 1.0f, 2.0f}, red);
    const Platform::Image all = whole.Picture();
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(all.GetPixel(i, 0).a, 0);
        EXPECT_EQ(all.GetPixel(i, 63).a, 0);
        EXPECT_EQ(all.GetPixel(0, i).a, 0);
        EXPECT_EQ(all.GetPixel(63, i).a, 0);
    }
}
