/*
 * Gives two process-wide folders, each a Folder object that differs only in the function computing
 * its default path. Path prefers the override and otherwise calls that function again, so File and
 * Find follow a SetPath made at any time. File creates the folder as it builds a path, while Find
 * only searches what is there.
 */
#include "platform/files/Folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files/Files.h"

namespace Platform {

namespace {

std::string ContentDefault() {
    std::error_code error;
    // On Linux this link points to the running executable, which makes the result independent of
    // the working directory.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "content";
    return (executable.parent_path() / "content").string();
}

std::string DataDefault() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Bentfold";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Bentfold";
    return "Bentfold";
}

} // namespace

Folder& Folder::Content() {
    static Folder s_content(ContentDefault);
    return s_content;
}

Folder& Folder::Data() {
    static Folder s_data(DataDefault);
    return s_data;
}

std::string Folder::Path() const { return m_override.empty() ? m_default() : m_override; }

void Folder::SetPath(const std::string& _path) { m_override = _path; }

std::string Folder::File(const std::string& _name) const {
    const std::string folder = Path();
    Files::CreateFolder(folder);
    return folder + "/" + _name;
}

bool Folder::IsSafeStem(std::string_view _stem) {
    if (_stem.empty() || _stem.front() == '/' || _stem.back() == '/') return false;
    // Whole parts are compared: "scenes/../x" is refused, while "scenes/a..b" passes.
    for (const std::filesystem::path& part : std::filesystem::path(_stem)) {
        if (part == ".." || part == "." || part.empty()) return false;
    }
    return true;
}

std::optional<std::string> Folder::Find(std::string_view _stem) const {
    if (!IsSafeStem(_stem)) return std::nullopt;
    std::filesystem::path wanted = std::filesystem::path(Path()) / _stem;
    std::error_code error;
    std::optional<std::filesystem::path> best;
    // With the error_code overload a folder that can't be opened yields an empty range, so Find
    // ends with none.
    for (const auto& entry : std::filesystem::directory_iterator(wanted.parent_path(), error)) {
        const std::filesystem::path& candidate = entry.path();
        // stem() drops only the last extension, so "Garage.scene.json" answers to "Garage.scene"
        // and not to "Garage".
        if (!entry.is_regular_file(error) || candidate.stem() != wanted.filename()) continue;
        // Directory order is unspecified; keeping the smallest name makes the choice repeatable.
        // Of "Garage.json" and "Garage.bin", the latter wins.
        if (!best || candidate.filename() < best->filename()) best = candidate;
    }
    if (!best) return std::nullopt;
    return best->string();
}

} // namespace Platform
