#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The folders the system knows by their role, found in one way:
// - Content: the game's read-only content (scenes, object templates, built-in
//   resources, fonts), by default the folder "content" next to the executable,
//   where the build puts it;
// - Data: the app's persistent data (saves, preferences, analytics),
//   "$XDG_DATA_HOME/Bentfold", else "~/.local/share/Bentfold".
// Tests and tools point either elsewhere; an empty path restores the default.
class Folder {
public:
    static Folder& Content();
    static Folder& Data();

    std::string Path() const;
    void SetPath(const std::string& _path);
    // `_name` inside the folder, which is created on first use.
    std::string File(const std::string& _name) const;
    // The file whose path inside the folder, less its extension, is _stem
    // ("scenes/Garage" finds "scenes/Garage.json"), as a full path; the first by
    // name when several match. None when there is none, and for a stem that is
    // empty, absolute or climbs out of the folder ("..").
    std::optional<std::string> Find(std::string_view _stem) const;
    // Whether _stem could name a file inside a folder (see Find).
    static bool IsSafeStem(std::string_view _stem);

    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

private:
    using Default = std::string (*)();
    explicit Folder(Default _default) : m_default(_default) {}

    Default m_default;
    std::string m_override;
};

} // namespace Platform
