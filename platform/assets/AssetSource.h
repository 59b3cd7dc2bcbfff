#pragma once

#include <string>

namespace Platform {

// A content file an asset is made from.
struct AssetSource {
    // The key, or "resources/" + the path of a built-in resource.
    std::string key;
    // The file inside the content folder, for messages ("templates/Ramp.json").
    std::string file;
    std::string text;
};

} // namespace Platform
