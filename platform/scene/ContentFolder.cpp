/*
 * Resolves names without extension to files in the content folder. A path set through SetPath
 * wins; while it is empty, the folder is looked up beside the running executable.
 */
#include "platform/scene/ContentFolder.h"

#include <filesystem>
#include <system_error>

namespace Platform {

namespace {

std::string& Override() {
    static std::string s_path;
    return s_path;
}

std::string Default() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable link the path is relative to the working directory.
    if (error) return "content";
    return (executable.parent_path() / "content").string();
}

} // namespace

std::string ContentFolder::Path() { return Override().empty() ? Default() : Override(); }

void ContentFolder::SetPath(const std::string& _path) { Override() = _path; }

bool ContentFolder::IsSafeStem(std::string_view _stem) {
    if (_stem.empty() || _stem.front() == '/' || _stem.back() == '/') return false;
    for (const std::filesystem::path& part : std::filesystem::path(_stem)) {
        // Checked per path part, so "a..b" passes while "a/../b" is refused.
        if (part == ".." || part == "." || part.empty()) return false;
    }
    return true;
}

std::optional<std::string> ContentFolder::Find(std::string_view _stem) {
    if (!IsSafeStem(_stem)) return std::nullopt;
    std::filesystem::path wanted = std::filesystem::path(Path()) / _stem;
    std::error_code error;
    std::optional<std::filesystem::path> best;
    // A folder that can't be opened sets error and yields no entries, so the result is none.
    for (const auto& entry : std::filesystem::directory_iterator(wanted.parent_path(), error)) {
        const std::filesystem::path& candidate = entry.path();
        if (!entry.is_regular_file(error) || candidate.stem() != wanted.filename()) continue;
        // Directory order is unspecified, so the smallest file name is kept: x.bin beats x.json on
        // every run.
        if (!best || candidate.filename() < best->filename()) best = candidate;
    }
    if (!best) return std::nullopt;
    return best->string();
}

} // namespace Platform
