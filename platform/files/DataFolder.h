#pragma once

#include <string>

namespace Platform {

// The app's persistent data folder: "$XDG_DATA_HOME/Bentfold", else
// "~/.local/share/Bentfold". Tests and tools point it elsewhere.
struct DataFolder {
    static std::string Path();
    static void SetPath(const std::string& _path);
    // `_name` inside the folder, which is created on first use.
    static std::string File(const std::string& _name);
};

} // namespace Platform
