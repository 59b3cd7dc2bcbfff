/*
 * Works out the app's persistent data folder anew on each call, from the path last given to
 * SetPath or else from the environment.
 */
#include "platform/files/DataFolder.h"

#include <cstdlib>

#include "platform/files/Files.h"

namespace Platform {

namespace {

// Being a function-local static, the string is constructed on first use, so even a call made
// during static initialisation finds it ready.
std::string& Override() {
    static std::string s_path;
    return s_path;
}

std::string Default() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Bentfold";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Bentfold";
    return "Bentfold";
}

} // namespace

std::string DataFolder::Path() { return Override().empty() ? Default() : Override(); }

void DataFolder::SetPath(const std::string& _path) { Override() = _path; }

std::string DataFolder::File(const std::string& _name) {
    const std::string folder = Path();
    Files::CreateFolder(folder);
    return folder + "/" + _name;
}

} // namespace Platform
