#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Bentfold::Mods {

// Files that a mod's "config.xml" names (models, trusses, textures, sounds)
// are looked for only inside the mod's folders: the name is a plain file name,
// and the file must not lead elsewhere through a link.
class ModPath {
public:
    // `_name` + `_suffix` inside `_folder`; none when the name is empty, "." or
    // "..", holds a separator ("/", "\\"), a drive or stream colon or a control
    // character, or when the path resolves outside `_folder`.
    static std::optional<std::string> File(const std::string& _folder, std::string_view _name,
                                           std::string_view _suffix = {});
};

} // namespace Bentfold::Mods
