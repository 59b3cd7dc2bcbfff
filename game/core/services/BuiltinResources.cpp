#include "game/core/services/BuiltinResources.h"

#include "platform/files/Files.h"
#include "platform/files/Folder.h"

namespace Bentfold {

std::optional<std::string> BuiltinResources::ReadText(const std::string& _name) {
    return Platform::Files::ReadText(Platform::Folder::Content().Path() + "/resources/" + _name + ".json");
}

} // namespace Bentfold
