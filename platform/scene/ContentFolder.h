#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The game's content: scenes, object templates, built-in resources and data,
// read-only. By default the folder "content" next to the executable, where the
// build puts it; tests and tools point it elsewhere.
struct ContentFolder {
    static std::string Path();
    static void SetPath(const std::string& _path);
    // The file whose path inside the folder, less its extension, is _stem
    // ("scenes/Garage" finds "scenes/Garage.json"), as a full path; the first by
    // name when several match. None when there is none, and for a stem that is
    // empty, absolute or climbs out of the folder ("..").
    static std::optional<std::string> Find(std::string_view _stem);
    // Whether _stem could name a file inside the folder (see Find).
    static bool IsSafeStem(std::string_view _stem);
};

} // namespace Platform
