#pragma once

#include <cstdint>
#include <vector>

#include "game/gameplay/content/PropDefinition.h"
#include "platform/assets/Asset.h"
#include "platform/json/Json.h"

namespace Bentfold::Gameplay {

// The spawnable props, in display order (a content file).
struct PropCatalog : Platform::Asset {
    // Kept in the file; the session has its own limit.
    int32_t maxSpawned = 20;
    std::vector<PropDefinition> props;
};

BENTFOLD_JSON_RECORD(PropCatalog, maxSpawned, props)

} // namespace Bentfold::Gameplay
