/*
 * Decides whether a name taken from a mod may become a path: first the text of the name is
 * checked, then the place it resolves to. The caller gets the unresolved path.
 */
#include "features/mods/assets/ModPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Bentfold::Mods {

namespace fs = std::filesystem;

std::optional<std::string> ModPath::File(const std::string& _folder, std::string_view _name, std::string_view _suffix) {
    const std::string name = std::string(_name) + std::string(_suffix);
    if (_name.empty() || name == "." || name == "..") return std::nullopt;
    const bool unsafe = std::any_of(name.begin(), name.end(), [](char _c) {
        return _c == '/' || _c == '\\' || _c == ':' || uint8_t(_c) < 0x20 || _c == 0x7F;
    });
    if (unsafe) return std::nullopt;
    const fs::path path = fs::path(_folder) / name;
    // Links inside the mod may not point out of it.
    std::error_code error;
    // weakly_canonical accepts a tail that does not exist, so a missing file passes here and is
    // left to the caller.
    const fs::path root = fs::weakly_canonical(fs::absolute(_folder, error), error);
    if (error) return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) return std::nullopt;
    // Compared part by part, not as text: under /mods/a, the path /mods/ab/x.obj fails at "ab".
    // The folder itself fails too, as nothing follows the root.
    const auto [rootEnd, resolvedAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (rootEnd != root.end() || resolvedAt == resolved.end()) return std::nullopt;
    return path.string();
}

} // namespace Bentfold::Mods
