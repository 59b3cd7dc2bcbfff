#include "game/core/services/BuiltinResources.h"

#include "platform/files/Files.h"

namespace Bentfold {

std::string BuiltinResources::s_folder;

std::optional<std::string> BuiltinResources::ReadText(const std::string& _name) {
    return Platform::Files::ReadText(folder() + "/resources/" + _name + ".json");
}

void BuiltinResources::SetFolder(const std::string& _folder) { s_folder = _folder; }

std::string BuiltinResources::folder() { return s_folder.empty() ? std::string(BENTFOLD_CONTENT_DIR) : s_folder; }

} // namespace Bentfold
