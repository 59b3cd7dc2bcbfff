#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/json/Json.h"
#include "platform/render/Material.h"

namespace Platform {

// A material kept as a content file (a built-in resource such as "PropGhost"),
// in the shape a mesh renderer's scene entry stores its materials. Users that
// change it take a copy: the loaded material is shared by everyone.
class MaterialAsset final : public Asset {
public:
    struct Record {
        std::string name = "material";
        std::string shader = "Bentfold/Lit";
        // RGBA, the "_BaseColor".
        std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
        // Floats by property name.
        std::map<std::string, float> properties;
    };

    explicit MaterialAsset(std::shared_ptr<Material> _material) : m_material(std::move(_material)) {}

    const std::shared_ptr<Material>& material() const { return m_material; }

    // An unknown shader is logged and drawn with the default lit one.
    static std::shared_ptr<Material> Build(const Record& _record);
    // None, with an error naming the file, when the text is not such a record.
    static std::shared_ptr<MaterialAsset> FromSource(const AssetSource& _source);

private:
    std::shared_ptr<Material> m_material;
};

BENTFOLD_JSON_RECORD(MaterialAsset::Record, name, shader, color, properties)

} // namespace Platform
