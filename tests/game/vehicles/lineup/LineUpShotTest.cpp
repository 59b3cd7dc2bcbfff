#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "../LineUpScene.h"
#include "LeakSuppressions.h"
#include "platform/files/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Rendering.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

// Drawn in a process of its own: the GL driver's leak rules would hide the audio
// device's allocations from the vehicle tests.
namespace VehicleTest {

// The line-up side by side on the test ground, offscreen, at a phone's wide
// screen and at 1280 x 720, written to the build tree for a person to look at.
TEST(LineUpShot, TheCarsStandSideBySide) {
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
    for (const auto& [width, height] : {std::pair{2400, 1080}, std::pair{1280, 720}}) {
        Platform::RenderSettings::Reset();
        auto window = Platform::Window::Create({"line-up", width, height, true, false});
        ASSERT_NE(window, nullptr) << "no offscreen window with an OpenGL ES 3.0 context";
        RenderTest::KeepDriverLoaded();
        auto renderer = Platform::GlRenderer::Create(*window);
        ASSERT_NE(renderer, nullptr);
        Platform::Rendering::Attach(*renderer);
        {
            auto runner = std::make_unique<Platform::HeadlessRunner>(LineUpScene::Step);
            LineUpScene scene;
            float x = -3.2f * static_cast<float>(std::size(LineUp) - 1) / 2.0f;
            for (const char* car : LineUp) {
                ASSERT_NE(scene.Spawn(car, {x, 0.05f, -260.0f}), nullptr);
                x += 3.2f;
            }
            Platform::GameObject& sun = Platform::GameObject::Create("Sun");
            sun.transform().localRotation = Platform::Quat::LookRotation({-0.4f, -1.0f, 0.6f});
            Platform::Light& light = sun.AddComponent<Platform::Light>();
            light.type = Platform::LightType::Directional;
            Platform::GameObject& eye = Platform::GameObject::Create("Camera");
            eye.transform().localPosition = {-4.0f, 6.5f, -243.0f};
            eye.transform().LookAt({0.0f, 0.6f, -260.0f});
            eye.AddComponent<Platform::Camera>().fieldOfView = 45.0f;
            runner->RunFrames(100); // the cars settle on their tyres
            std::optional<Platform::Image> image = renderer->ReadPixels();
            ASSERT_TRUE(image.has_value());
            Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
            const std::string path = std::string(BENTFOLD_SCREENSHOT_DIR) + "/line-up-" + std::to_string(width) + "x" +
                                     std::to_string(height) + ".png";
            image->WritePng(path);
            std::printf("%s\n", path.c_str());
            Platform::FrameLoop::Quit();
            Platform::Rendering::Detach();
        }
        renderer.reset();
        window.reset();
    }
}

} // namespace VehicleTest
