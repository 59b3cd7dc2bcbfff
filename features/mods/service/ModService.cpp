/*
 * Connects the folder scan to the vehicle catalogue, the player's profile and the mods page. Init
 * fills the hook, runs a first Refresh and subscribes to scene loads; Refresh rebuilds the
 * catalogue's run-time cars, the report and the previews together, and Grant then hands those cars
 * to the profile. The report and previews live in function-local statics and describe the last
 * scan, so lookups by id answer for that scan alone. A rescan from the page must call Refresh
 * before Grant, because Grant reads the catalogue that Refresh fills.
 */
#include "features/mods/service/ModService.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "features/mods/assets/ModTexture.h"
#include "features/mods/builder/ModVehicleBuilder.h"
#include "features/mods/scan/ModScan.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/extensions/ModsHook.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/scene/SceneManager.h"

namespace Bentfold::Mods {

namespace {

// As a function-local static this is made on first use, so it does not depend on the order in
// which static objects of other files are initialised.
std::vector<std::string>& Report() {
    static std::vector<std::string> s_report;
    return s_report;
}

std::map<std::string, std::shared_ptr<Platform::Texture2D>>& Previews() {
    static std::map<std::string, std::shared_ptr<Platform::Texture2D>> s_previews;
    return s_previews;
}

// Zero stands for "not subscribed yet"; Init tests for it.
Platform::Event<Platform::Scene, Platform::LoadSceneMode>::Token& SceneToken() {
    static Platform::Event<Platform::Scene, Platform::LoadSceneMode>::Token s_token = 0;
    return s_token;
}

// The preview file's path when it decodes, else empty; the picture is kept by id.
std::string Preview(const ModConfig& _config, const std::string& _id) {
    const std::string path = (std::filesystem::path(_config.folder) / "preview.png").string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::string();
    // The picture is decoded during the scan, so a broken file costs the car its icon but not its
    // place in the catalogue.
    ModTexture::Result read = ModTexture::Read(path);
    if (!read.texture) {
        Platform::Log::Warning("[Mods] " + path + ": " + read.problem);
        return std::string();
    }
    Previews()[_id] = std::move(read.texture);
    return path;
}

std::shared_ptr<Vehicles::VehicleDefinition> Definition(const ModScan::Car& _car) {
    auto definition = std::make_shared<Vehicles::VehicleDefinition>();
    const ModConfig& config = _car.config;
    definition->id = _car.id;
    definition->displayName = config.name;
    definition->bodyType = config.bodyType.empty() ? "Mod" : config.bodyType;
    definition->category = Vehicles::VehicleCategory::Cars;
    definition->description = config.author;
    definition->isMod = true;
    definition->author = config.author;
    definition->version = config.version;
    definition->icon = Preview(config, _car.id);
    Vehicles::VehicleConfiguration configuration;
    configuration.id = "mod";
    configuration.displayName = config.name;
    // The icon has to be set before this line, which copies it. It is empty when there is no
    // usable preview.
    configuration.preview = definition->icon;
    configuration.runtimeSource = std::make_shared<ModVehicleBuilder>(config);
    // Builder looks at the first configuration only, so the one that carries the ModVehicleBuilder
    // has to stay in front.
    definition->configurations.push_back(std::move(configuration));
    return definition;
}

} // namespace

void ModService::Init() {
    UI::ModsHook::enabled = true;
    UI::ModsHook::folder = folder();
    UI::ModsHook::downloadUrl = DownloadUrl;
    UI::ModsHook::refresh = [] {
        Refresh();
        Grant();
        return int(vehicles().size());
    };
    UI::ModsHook::report = [] { return report(); };
    Refresh();
    // The profile does not exist yet: the first "Garage" load grants.
    if (SceneToken() != 0) Platform::SceneManager::sceneLoaded.Remove(SceneToken());
    // The old subscription is removed first, so calling Init again does not make a "Garage" load
    // grant twice.
    SceneToken() = Platform::SceneManager::sceneLoaded.Add(&ModService::OnSceneLoaded);
}

void ModService::Refresh() {
    auto& runtime = Vehicles::VehicleCatalog::runtime();
    runtime.clear();
    Report().clear();
    // Previews are cleared before the scan results are turned into definitions, since Definition
    // fills the map again. Otherwise a removed mod's picture would still be found by its id.
    Previews().clear();
    // The scan logs the number of cars, and turns an error that escapes it into a report line.
    ModScan::Result scan = ModScan::Run(folder());
    Report() = std::move(scan.report);
    for (const ModScan::Car& car : scan.cars) runtime.push_back(Definition(car));
}

void ModService::Grant() {
    Gameplay::PlayerProfile* profile = nullptr;
    if (!GameServices::TryGet(profile)) return;
    // The profile receives a raw pointer; the shared pointer that owns the definition stays in the
    // catalogue.
    for (const auto& car : Vehicles::VehicleCatalog::runtime()) profile->Grant(car.get());
    // An existing selection is left alone. Otherwise the first owned vehicle in the profile's own
    // order is selected, and if none is owned the selection stays empty.
    if (profile->selectedVehicle()) return;
    for (const Vehicles::VehicleDefinition& car : profile->allVehicles()) {
        if (profile->Owns(&car)) {
            profile->SelectVehicle(&car);
            return;
        }
    }
}

std::string ModService::folder() { return (std::filesystem::path(Platform::Folder::Data().Path()) / Folder).string(); }

const std::vector<std::shared_ptr<Vehicles::VehicleDefinition>>& ModService::vehicles() {
    return Vehicles::VehicleCatalog::runtime();
}

std::string ModService::report() { return ModScan::ReportText(Report()); }

std::shared_ptr<Platform::Texture2D> ModService::Preview(const std::string& _id) {
    const auto found = Previews().find(_id);
    return found == Previews().end() ? nullptr : found->second;
}

std::shared_ptr<ModVehicleBuilder> ModService::Builder(const std::string& _id) {
    for (const auto& car : Vehicles::VehicleCatalog::runtime()) {
        // The cast gives null when the first configuration has another kind of runtime source, so
        // callers have to expect null even for an id that exists.
        if (car->id == _id && !car->configurations.empty())
            return std::dynamic_pointer_cast<ModVehicleBuilder>(car->configurations.front().runtimeSource);
    }
    return nullptr;
}

void ModService::OnSceneLoaded(Platform::Scene _scene, Platform::LoadSceneMode _mode) {
    (void)_mode;
    if (_scene.name() == "Garage") Grant();
}

} // namespace Bentfold::Mods
