#pragma once

#include <memory>
#include <string>

#include "game/core/localization/LocalizationTable.h"
#include "game/gameplay/content/EconomyConfig.h"
#include "game/gameplay/content/MapCatalog.h"
#include "game/gameplay/content/PropCatalog.h"
#include "game/vehicles/data/PaintCatalog.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"

namespace Bentfold::Gameplay {

// The root of the game's content: a resource file naming the built-in
// resources of each catalog ({"vehicles": "Content/Vehicles", ...}) and the
// content file of the localization table ("data/Localization"). Every catalog
// is there once read: one that is not named or does not read is empty (and
// logged), so the game still starts.
struct GameContent : Platform::Asset {
    static constexpr const char* TypeName = "GameContent";

    std::shared_ptr<Vehicles::VehicleCatalog> vehicles = std::make_shared<Vehicles::VehicleCatalog>();
    std::shared_ptr<MapCatalog> maps = std::make_shared<MapCatalog>();
    std::shared_ptr<PropCatalog> props = std::make_shared<PropCatalog>();
    std::shared_ptr<Vehicles::PaintCatalog> paints = std::make_shared<Vehicles::PaintCatalog>();
    std::shared_ptr<EconomyConfig> economy = std::make_shared<EconomyConfig>();
    LocalizationTable localization;

    static std::shared_ptr<GameContent> FromSource(const Platform::AssetSource& _source);
};

} // namespace Bentfold::Gameplay
