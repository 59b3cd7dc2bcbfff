#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/json/Json.h"
#include "platform/render/Material.h"

namespace Bentfold::Vehicles {

// A paint material with a price. The content describes the material by its
// built-in shader and float properties ("_Metallic", "_Smoothness"); the
// catalog makes it when it is read.
struct PaintFinish {
    std::string id;
    std::string displayName;
    std::string shader = "Bentfold/Lit";
    std::map<std::string, float> properties;
    int32_t price = 0;
    // Named after the finish's id; null until the catalog made it.
    std::shared_ptr<Platform::Material> material;
};

BENTFOLD_JSON_RECORD(PaintFinish, id, displayName, shader, properties, price)

} // namespace Bentfold::Vehicles
