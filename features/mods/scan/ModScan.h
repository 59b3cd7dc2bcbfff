#pragma once

#include <string>
#include <vector>

#include "features/mods/config/ModConfig.h"
#include "features/mods/unpack/ModUnpacker.h"

namespace Bentfold::Mods {

// One scan of the mods folder, the part that needs no garage: unpacks new
// archives, finds each mod's "config.xml" (in its folder or one folder below),
// reads it and keeps the usable cars in case-insensitive path order, the first
// of each id. The mod service turns the cars into catalogue entries.
class ModScan {
public:
    static constexpr const char* IdPrefix = "mod.";
    // The body's truss file in the mod's truss folder; a mod without one is no car.
    static constexpr const char* BodyTruss = "Mod_Body_Truss.txt";

    // A mod that can be offered as a car.
    struct Car {
        std::string id;
        ModConfig config;
    };

    struct Result {
        std::vector<Car> cars;
        // The problems of the scan, one line each, in scan order.
        std::vector<std::string> report;
    };

    static Result Run(const std::string& _modsFolder, const ModUnpacker::Limits& _limits);
    static Result Run(const std::string& _modsFolder) { return Run(_modsFolder, ModUnpacker::Limits()); }

    // The folder that holds the mod's "config.xml": the folder itself or the
    // first of its sub-folders by name; none when there is none.
    static std::optional<std::string> FindConfig(const std::string& _folder);
    // "mod." + the slug of the folder's own name.
    static std::string Id(const std::string& _modFolder);
    // The report text: the lines joined, one a line.
    static std::string ReportText(const std::vector<std::string>& _lines);

private:
    static void Register(const std::string& _modFolder, Result& _result);
};

} // namespace Bentfold::Mods
