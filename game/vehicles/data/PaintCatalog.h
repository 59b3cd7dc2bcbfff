#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "game/vehicles/data/PaintFinish.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/base/Color.h"
#include "platform/json/Json.h"

namespace Bentfold::Vehicles {

// The paint finishes, the colours offered in the workshop and the price of a
// colour change (a content file).
struct PaintCatalog : Platform::Asset {
    std::vector<PaintFinish> finishes;
    // Colours as "RRGGBB".
    std::vector<std::string> palette;
    int32_t colorPrice = 250;

    // Reads the file and makes each finish's material.
    static std::shared_ptr<PaintCatalog> FromSource(const Platform::AssetSource& _source);
    void MakeMaterials();

    // The finish of that id, else the first one; null without any.
    const PaintFinish* FindFinish(std::string_view _id) const;
    // The finish of exactly that id, else null.
    const PaintFinish* FindExact(std::string_view _id) const;
    // The palette's colours that parse.
    std::vector<Platform::Color> Colors() const;
};

BENTFOLD_JSON_RECORD(PaintCatalog, finishes, palette, colorPrice)

} // namespace Bentfold::Vehicles
