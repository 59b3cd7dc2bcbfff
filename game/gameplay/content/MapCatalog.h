#pragma once

#include <string_view>
#include <vector>

#include "game/gameplay/content/MapDefinition.h"
#include "platform/assets/Asset.h"
#include "platform/json/Json.h"

namespace Bentfold::Gameplay {

// The maps offered to the player, in display order (a content file).
struct MapCatalog : Platform::Asset {
    std::vector<MapDefinition> maps;
    // Kept in the file; nothing reads it.
    std::vector<MapDefinition> unlisted;

    // The listed map of that id (compared exactly), else null.
    const MapDefinition* Find(std::string_view _id) const;
};

BENTFOLD_JSON_RECORD(MapCatalog, maps, unlisted)

} // namespace Bentfold::Gameplay
