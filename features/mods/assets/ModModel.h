#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Mesh.h"
#include "platform/render/Material.h"

namespace Bentfold::Mods {

// One of a mod's OBJ models with its MTL materials, as a render mesh with one
// sub-mesh per material and the material array that goes with it. Only the
// file's first mesh (its first object or group) is used. A stranger's file:
// sizes are capped before and while reading, and the material libraries and
// textures it names are found only in the model's own folder.
class ModModel {
public:
    static constexpr int64_t MaxBytes = 16ll * 1024 * 1024;
    static constexpr int64_t MaxMaterialBytes = 1024 * 1024;
    static constexpr std::size_t MaxCorners = 300000;
    static constexpr std::size_t MaxMaterials = 64;

    struct Result {
        std::shared_ptr<Platform::Mesh> mesh;
        std::vector<std::shared_ptr<Platform::Material>> materials;
        // Why there is no mesh, as a sentence; empty with a mesh.
        std::string problem;
    };

    // The model at `_path`; its materials are copies of `_template` (a plain
    // lit material without one) with the MTL's diffuse colour, opacity and
    // diffuse texture.
    static Result Read(const std::string& _path, const Platform::Material* _template);
};

} // namespace Bentfold::Mods
