#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "platform/render/Bloom.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Ptr.h"

namespace Platform {

// Everything one frame draws, gathered from the scene without GL by the
// FrameBuilder and handed to a RenderBackend. It owns references to the meshes
// and materials it draws, so a back end may keep it.

// One sub-mesh with one material.
struct DrawItem {
    // The renderer it came from; null for terrain, grass and debug lines.
    Ptr<const Renderer> renderer;
    std::shared_ptr<Mesh> mesh;
    int subMesh = 0;
    std::shared_ptr<Material> material;
    Mat4 localToWorld = Mat4::Identity();
    bool castShadows = true;
    bool receiveShadows = true;
    // From the camera to the centre of the world box, metres; the sort key.
    float distance = 0.0f;
};

struct ParticleQuad {
    Vec3 position;
    float size;
    float rotation;
    Color color;
};

// The live particles of one system, back to front, and its multipliers as they were.
struct ParticleBatch {
    Ptr<const ParticleSystem> system;
    // Null: recorded, not drawn.
    std::shared_ptr<Material> material;
    std::vector<ParticleQuad> quads;
    float emissionRateMultiplier = 1.0f;
    float startSpeedMultiplier = 1.0f;
    float startSizeMultiplier = 1.0f;
    float distance = 0.0f;
};

// A point or spot light; colour times intensity.
struct LocalLight {
    LightType type = LightType::Point;
    Vec3 position{0.0f, 0.0f, 0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Color color;
    float range = 10.0f;
    float spotAngle = 30.0f;
};

// The sun: the direction its light travels, colour times intensity.
struct SunLight {
    Vec3 direction{0.0f, -1.0f, 0.0f};
    Color color;
    bool shadows = false;
    float shadowStrength = 1.0f;
};

// What one camera sees.
struct ViewItem {
    Ptr<const Camera> camera;
    Vec3 position{0.0f, 0.0f, 0.0f};
    Mat4 view = Mat4::Identity();
    Mat4 projection = Mat4::Identity();
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor;
    // Front to back.
    std::vector<DrawItem> opaque;
    // Back to front.
    std::vector<DrawItem> transparent;
    // Opaque draws within the shadow distance, in view or not.
    std::vector<DrawItem> shadowCasters;
    std::vector<ParticleBatch> particles;
    // The nearest few.
    std::vector<LocalLight> lights;
};

struct RenderFrame {
    static constexpr int MaxLocalLights = 8;

    // Output pixels.
    int width = 1;
    int height = 1;
    float renderScale = 1.0f;
    bool hdr = false;
    // 0: no shadows.
    float shadowDistance = 0.0f;
    int shadowResolution = 2048;
    // Present when bloom applies (active, with an intensity above 0).
    std::optional<Bloom> bloom;
    Color skyZenith, skyHorizon, skyGround;
    Color ambientSky, ambientEquator, ambientGround;
    float sunSize = 0.0f;
    std::optional<SunLight> sun;
    // In order of camera depth.
    std::vector<ViewItem> views;
};

} // namespace Platform
