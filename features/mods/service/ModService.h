#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoad.h"

namespace Bentfold::Mods {

class ModVehicleBuilder;

// Turns the mods folder into garage cars: at start-up and on every rescan
// from the mods page it scans the folder (ModScan) and registers one run-time
// car per usable mod in the catalogue, each built by its ModVehicleBuilder;
// it keeps the scan's report, gives the mod cars to the player whenever the
// garage loads, and fills ModsHook. Nothing calls it by name.
class ModService {
public:
    // The mod-hosting page the mods page links to.
    static constexpr const char* DownloadUrl = "https://bentfold.app/mods";
    static constexpr const char* IdPrefix = "mod.";
    static constexpr const char* Folder = "Mods";

    // The start-up hook: fills ModsHook, scans, and grants on every "Garage" load.
    static void Init();
    // One scan: replaces the run-time cars and the report.
    static void Refresh();
    // Gives every mod car to the player (when a profile exists) and selects the
    // first owned stored car when none or a removed one is selected.
    static void Grant();

    // The persistent data folder's "Mods".
    static std::string folder();
    static const std::vector<std::shared_ptr<Vehicles::VehicleDefinition>>& vehicles();
    // The last scan's problems, one a line.
    static std::string report();
    // The decoded "preview.png" of a mod car, or none.
    static std::shared_ptr<Platform::Texture2D> Preview(const std::string& _id);
    // The builder of a mod car registered by the last scan, or none.
    static std::shared_ptr<ModVehicleBuilder> Builder(const std::string& _id);

private:
    static void OnSceneLoaded(Platform::Scene _scene, Platform::LoadSceneMode _mode);
};

} // namespace Bentfold::Mods
