#pragma once

#include <memory>
#include <vector>

#include "platform/base/Bounds.h"
#include "platform/base/Mat4.h"
#include "platform/base/Mesh.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace Platform {

enum class ShadowCastingMode { Off, On };

// The base of everything that draws a mesh of a scene object: material slots
// (slot i draws sub-mesh i), shadow switches and the box it covers in the world.
// Only enabled renderers on objects active in the hierarchy are drawn.
class Renderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    // The first slot's material, or null.
    std::shared_ptr<Material> sharedMaterial() const;
    // Makes _material the only slot.
    void setSharedMaterial(std::shared_ptr<Material> _material);

    // The world-space box of what it draws; a box of no size at the object's
    // position when it has nothing to draw.
    virtual Bounds bounds() const;

    // What the frame builder draws: the mesh and the matrix that takes it into
    // the world. Null when there is nothing to draw.
    virtual std::shared_ptr<Mesh> renderMesh() const { return nullptr; }
    virtual Mat4 renderMatrix() const;
    // Called once per frame before drawing, with the main camera's position, for
    // renderers that shape their mesh towards the camera.
    virtual void PrepareForView(Vec3 _cameraPosition) { (void)_cameraPosition; }

    // The renderers that are drawn, in the order they were enabled.
    static const std::vector<Renderer*>& all();

protected:
    // "m_materials": one entry per slot, {"name", "shader" (by default "Bentfold/Lit"),
    // "color" (RGBA, the "_BaseColor"), "properties" (floats by name)}; absent keeps the slots.
    void ReadMaterials(const SettingsReader& _settings);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Platform
