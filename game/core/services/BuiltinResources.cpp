/*
 * Looks a name up under the content folder's "resources" and returns that file's text, or nothing
 * when no path is found.
 */
#include "game/core/services/BuiltinResources.h"

#include "platform/files/Files.h"
#include "platform/files/Folder.h"

namespace Bentfold {

std::optional<std::string> BuiltinResources::ReadText(const std::string& _name) {
    const std::optional<std::string> path = Platform::Folder::Content().Find("resources/" + _name);
    if (!path) return std::nullopt;
    return Platform::Files::ReadText(*path);
}

} // namespace Bentfold
