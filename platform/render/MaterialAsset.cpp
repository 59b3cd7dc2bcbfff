/*
 * Reads a material record from JSON text and builds a new material from it, or logs the file and
 * returns null when the text does not read as a record.
 */
#include "platform/render/MaterialAsset.h"

#include <optional>

#include "platform/base/Log.h"
#include "platform/render/Shader.h"

namespace Platform {

std::shared_ptr<Material> MaterialAsset::Build(const Record& _record) {
    auto material = std::make_shared<Material>(Shader::Find(_record.shader), _record.name);
    material->setColor({_record.color[0], _record.color[1], _record.color[2], _record.color[3]});
    // These go in as floats, and values are kept by type, so an entry named "_BaseColor" would not
    // replace the colour set above.
    for (const auto& [property, value] : _record.properties) material->SetFloat(property, value);
    return material;
}

std::shared_ptr<MaterialAsset> MaterialAsset::FromSource(const AssetSource& _source) {
    std::optional<Record> record = Json::Read<Record>(_source.text, _source.file);
    if (!record) {
        Log::Error("[Assets] " + _source.file + " is not a material");
        return nullptr;
    }
    return std::make_shared<MaterialAsset>(Build(*record));
}

} // namespace Platform
