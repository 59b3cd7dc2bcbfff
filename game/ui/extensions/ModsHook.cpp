/*
 * Defines the shared mods hook; both functions start empty, so callers test them first.
 */
#include "game/ui/extensions/ModsHook.h"

namespace Bentfold::UI {

bool ModsHook::enabled = false;
std::string ModsHook::folder;
std::string ModsHook::downloadUrl;
std::function<int()> ModsHook::refresh;
std::function<std::string()> ModsHook::report;

} // namespace Bentfold::UI
