/*
 * Reads the paint content from JSON, builds a material for each finish and answers lookups by
 * finish id. Materials are not part of the JSON record, so FromSource makes them right after
 * reading.
 */
#include "game/vehicles/data/PaintCatalog.h"

#include "game/vehicles/data/PaintColor.h"
#include "platform/render/Shader.h"

namespace Bentfold::Vehicles {

std::shared_ptr<PaintCatalog> PaintCatalog::FromSource(const Platform::AssetSource& _source) {
    std::optional<PaintCatalog> read = Platform::Json::Read<PaintCatalog>(_source.text, _source.file);
    // An unreadable file gives null instead of an empty catalog.
    if (!read) return nullptr;
    auto catalog = std::make_shared<PaintCatalog>(std::move(*read));
    catalog->MakeMaterials();
    return catalog;
}

void PaintCatalog::MakeMaterials() {
    for (PaintFinish& finish : finishes) {
        // An unknown shader is logged by Find and drawn with the default lit one.
        auto material = std::make_shared<Platform::Material>(Platform::Shader::Find(finish.shader), finish.id);
        for (const auto& [property, value] : finish.properties) material->SetFloat(property, value);
        // A repeated call puts new materials in the finishes, while holders of the old ones keep
        // those.
        finish.material = std::move(material);
    }
}

const PaintFinish* PaintCatalog::FindFinish(std::string_view _id) const {
    // The returned pointer leads into the finishes vector, so it must not outlive a change to it.
    if (const PaintFinish* exact = FindExact(_id)) return exact;
    return finishes.empty() ? nullptr : &finishes.front();
}

const PaintFinish* PaintCatalog::FindExact(std::string_view _id) const {
    for (const PaintFinish& finish : finishes) {
        if (finish.id == _id) return &finish;
    }
    return nullptr;
}

std::vector<Platform::Color> PaintCatalog::Colors() const {
    std::vector<Platform::Color> colors;
    for (const std::string& hex : palette) {
        // Entries that do not parse are skipped, so an index here can differ from the one in
        // palette.
        if (std::optional<Platform::Color> color = PaintColor::Parse("#" + hex)) colors.push_back(*color);
    }
    return colors;
}

} // namespace Bentfold::Vehicles
