#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "LeakSuppressions.h"
#include "platform/base/Color.h"
#include "platform/base/Mesh.h"
#include "platform/files/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Rendering.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

namespace RenderTest {

using namespace Platform;

// The average colour (0..1 per channel) of the pixels in a rectangle given as
// fractions of the image, (0, 0) the top-left corner.
inline Color Average(const Image& _image, float _x0, float _y0, float _x1, float _y1) {
    int x0 = static_cast<int>(_x0 * _image.width()), x1 = std::max(static_cast<int>(_x1 * _image.width()), x0 + 1);
    int y0 = static_cast<int>(_y0 * _image.height()), y1 = std::max(static_cast<int>(_y1 * _image.height()), y0 + 1);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Image::Pixel p = _image.GetPixel(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    }
    return {static_cast<float>(r / n / 255.0), static_cast<float>(g / n / 255.0), static_cast<float>(b / n / 255.0),
            1.0f};
}

inline float Luminance(Color _c) { return 0.2126f * _c.r + 0.7152f * _c.g + 0.0722f * _c.b; }

inline std::shared_ptr<Material> MakeMaterial(const char* _shader, Color _color) {
    auto material = std::make_shared<Material>(Shader::Find(_shader));
    material->setColor(_color);
    return material;
}

// A scene object that draws _mesh with _material.
inline GameObject& AddMesh(const std::string& _name, std::shared_ptr<Mesh> _mesh, std::shared_ptr<Material> _material,
                           Vec3 _position, Vec3 _scale = {1.0f, 1.0f, 1.0f}, Quat _rotation = Quat::Identity()) {
    GameObject& object = GameObject::Create(_name);
    object.transform().localPosition = _position;
    object.transform().localRotation = _rotation;
    object.transform().localScale = _scale;
    object.AddComponent<MeshFilter>().setSharedMesh(std::move(_mesh));
    object.AddComponent<MeshRenderer>().setSharedMaterial(std::move(_material));
    return object;
}

inline Camera& AddCamera(Vec3 _position, Vec3 _lookAt, float _fieldOfView = 60.0f) {
    GameObject& object = GameObject::Create("Camera");
    object.transform().localPosition = _position;
    object.transform().LookAt(_lookAt);
    Camera& camera = object.AddComponent<Camera>();
    camera.fieldOfView = _fieldOfView;
    return camera;
}

inline Light& AddSun(Vec3 _direction, float _intensity = 1.0f, LightShadows _shadows = LightShadows::Soft) {
    GameObject& object = GameObject::Create("Sun");
    object.transform().localRotation = Quat::LookRotation(_direction);
    Light& light = object.AddComponent<Light>();
    light.type = LightType::Directional;
    light.intensity = _intensity;
    light.shadows = _shadows;
    return light;
}

// The null renderer attached to the frame loop, for logic tests.
class NullScene : public testing::Test {
protected:
    void SetUp() override {
        RenderSettings::Reset();
        Rendering::Attach(renderer);
    }
    void TearDown() override {
        Rendering::Detach();
        runner.reset();
    }

    NullRenderer renderer{640, 480};
    std::unique_ptr<HeadlessRunner> runner = std::make_unique<HeadlessRunner>();
};

// An offscreen window with the GL renderer attached to the frame loop. GL that
// does not start fails the test: it never skips.
class GlScene : public testing::Test {
protected:
    static constexpr int Width = 320;
    static constexpr int Height = 240;

    void SetUp() override {
        // Mesa offers more than 3.0; the phone gets 3.0, so the tests draw with exactly that.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        RenderSettings::Reset();
        window = Window::Create({"test", Width, Height, true, false});
        ASSERT_NE(window, nullptr) << "no offscreen window with an OpenGL ES 3.0 context";
        KeepDriverLoaded();
        renderer = GlRenderer::Create(*window);
        ASSERT_NE(renderer, nullptr) << "the GL renderer did not start";
        Rendering::Attach(*renderer);
    }

    void TearDown() override {
        Rendering::Detach();
        runner.reset(); // destroys the scene's objects while GL still lives
        renderer.reset();
        window.reset();
    }

    // Runs one frame and gives back its picture, also written to the build tree as _name.png.
    Image Shot(const std::string& _name) {
        runner->RunFrame();
        std::optional<Image> image = renderer->ReadPixels();
        EXPECT_TRUE(image.has_value());
        if (!image) return Image(Width, Height);
        Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + _name + ".png");
        return *image;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<HeadlessRunner> runner = std::make_unique<HeadlessRunner>();
};

} // namespace RenderTest
