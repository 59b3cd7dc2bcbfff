/*
 * Renders each listed map with the OpenGL ES renderer and writes two PNG pictures per case. The
 * fixture opens an offscreen window and makes a renderer on it, then the test body builds the
 * scene, sets out the props and runs the world headless. The renderer is attached only after that
 * run. Each view then goes through Take, which moves the camera, renders once, reads the pixels
 * back, checks them and saves the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "LeakSuppressions.h"
#include "WorldFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Rendering.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Transform.h"

using namespace WorldTest;

namespace {

struct Shot {
    const char* map;
    int width, height;
};

// Each map drawn offscreen by the game's renderer from behind the spawn point,
// as the driver first sees it, and from high above.
class MapScreenshot : public WorldFixture, public testing::WithParamInterface<Shot> {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value already set in the environment. Mesa reads the
        // variable when a context is made, so this has to come before the window.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        window = Platform::Window::Create({"maps", GetParam().width, GetParam().height, true, false});
        ASSERT_NE(window, nullptr) << "no offscreen window with an OpenGL ES 3.0 context";
        RenderTest::KeepDriverLoaded();
        renderer = Platform::GlRenderer::Create(*window);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        // Detached first, so that the rendering code is not left holding a destroyed renderer; the
        // renderer then goes before the window it was created on. This also runs when SetUp
        // stopped early, with either pointer still null.
        Platform::Rendering::Detach();
        renderer.reset();
        window.reset();
    }

    // A failed ASSERT here leaves only this method, so the test body still goes on to the next
    // view.
    void Take(Platform::Camera& _camera, Platform::Vec3 _eye, Platform::Vec3 _target, const std::string& _view) {
        _camera.transform().setPosition(_eye);
        _camera.transform().LookAt(_target);
        Platform::Rendering::RenderNow();
        std::optional<Platform::Image> image = renderer->ReadPixels();
        ASSERT_TRUE(image.has_value());
        const Shot shot = GetParam();
        ASSERT_EQ(image->width(), shot.width);
        // Sky above, the map below: not one flat colour.
        const auto top = image->GetPixel(shot.width / 2, shot.height / 20);
        // At 1080 rows the two samples lie in rows 54 and 864 of the middle column.
        const auto low = image->GetPixel(shot.width / 2, shot.height * 4 / 5);
        // The blue term catches colours of equal brightness: (100,100,100) and (60,100,140) both
        // sum to 300, yet differ by 40 in blue and pass. One flat colour gives 0 and fails.
        EXPECT_GT(std::abs((top.r + top.g + top.b) - (low.r + low.g + low.b)) + std::abs(top.b - low.b), 20) << _view;
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + shot.map + "-" + _view + "-" +
                                    std::to_string(shot.width) + "x" + std::to_string(shot.height) + ".png"));
    }

    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<Platform::GlRenderer> renderer;
};

} // namespace

TEST_P(MapScreenshot, FromTheSpawnPointAndFromAbove) {
    Build(std::string("scenes/maps/") + GetParam().map);
    const auto spawns = RootsNamed("SpawnPoint");
    // Also stops the test when the map did not load, since a failed ASSERT in Build returns only
    // from Build.
    ASSERT_FALSE(spawns.empty());
    const Platform::Vec3 at = spawns.back()->transform().position();
    const Platform::Vec3 ahead = spawns.back()->transform().forward();
    // Every prop of the catalog in a row ahead, as a player would set them out.
    const auto content = Content();
    ASSERT_NE(content, nullptr);
    const Platform::Vec3 right = spawns.back()->transform().right();
    const auto& props = content->props->props;
    for (std::size_t i = 0; i < props.size(); ++i) {
        // Centres the row on the spawn's forward line, 3.2 apart. Six props run from (0 - 2.5) *
        // 3.2 = -8 to +8, and a single one stands at 0.
        const float across = (static_cast<float>(i) - 0.5f * static_cast<float>(props.size() - 1)) * 3.2f;
        Instantiate(props[i].templateKey, at + ahead * 14.0f + right * across + Platform::Vec3{0.0f, 0.3f, 0.0f},
                    spawns.back()->transform().rotation());
    }
    Platform::GameObject& eye = Platform::GameObject::Create("Eye");
    Platform::Camera& camera = eye.AddComponent<Platform::Camera>();
    camera.fieldOfView = 55.0f;
    // A second of the world first (the logs swing, props settle), drawn only for the pictures.
    Seconds(1.0);
    Platform::Rendering::Attach(*renderer);
    Take(camera, at - ahead * 9.0f + Platform::Vec3{0.0f, 3.2f, 0.0f},
         at + ahead * 12.0f + Platform::Vec3{0.0f, 1.0f, 0.0f}, "spawn");
    // The sideways 30 and the height 45 are along world axes, whatever way the spawn point faces.
    Take(camera, at - ahead * 40.0f + Platform::Vec3{-30.0f, 45.0f, 0.0f}, at + ahead * 60.0f, "above");
}

INSTANTIATE_TEST_SUITE_P(Maps, MapScreenshot,
                         testing::Values(Shot{"Polygon", 2400, 1080}, Shot{"Polygon", 1280, 720},
                                         Shot{"Downtown", 2400, 1080}, Shot{"Downtown", 1280, 720},
                                         Shot{"Quarry", 2400, 1080}, Shot{"Quarry", 1280, 720}),
                         [](const testing::TestParamInfo<Shot>& _info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // such as "Polygon_2400x1080".
                             return std::string(_info.param.map) + "_" + std::to_string(_info.param.width) + "x" +
                                    std::to_string(_info.param.height);
                         });
