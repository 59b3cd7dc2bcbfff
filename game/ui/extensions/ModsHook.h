#pragma once

#include <functional>
#include <string>

namespace Bentfold::UI {

// What the mods feature tells the garage catalogue; empty until the feature fills it at start-up.
struct ModsHook {
    // The catalogue shows its mods tab.
    static bool enabled;
    // Full path of the mods folder, shown on the mods page and opened as a folder link.
    static std::string folder;
    // The mod-hosting page the mods page opens.
    static std::string downloadUrl;
    // Rescans the folder, grants the mod cars and gives how many are listed.
    static std::function<int()> refresh;
    // The last scan's problems; empty when none.
    static std::function<std::string()> report;
};

} // namespace Bentfold::UI
