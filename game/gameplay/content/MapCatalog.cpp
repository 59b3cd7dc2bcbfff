/*
 * Scans the listed maps in order, so the first of duplicate ids wins; the result points into the
 * vector.
 */
#include "game/gameplay/content/MapCatalog.h"

namespace Bentfold::Gameplay {

const MapDefinition* MapCatalog::Find(std::string_view _id) const {
    for (const MapDefinition& map : maps) {
        if (map.id == _id) return &map;
    }
    return nullptr;
}

} // namespace Bentfold::Gameplay
