#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Whole-file reads and writes. Nothing here throws: a read answers nothing for a
// missing or unreadable file (its caller says what that means), and a failed
// write is logged and answered false.
struct Files {
    static std::optional<std::string> ReadText(const std::string& _path);
    static std::optional<std::vector<uint8_t>> ReadBytes(const std::string& _path);
    static bool WriteText(const std::string& _path, std::string_view _text);
    static bool WriteBytes(const std::string& _path, const std::vector<uint8_t>& _bytes);
    // Writes `_path` + ".tmp", then renames it over `_path`, so the old content
    // stays whole when the write fails.
    static bool ReplaceText(const std::string& _path, std::string_view _text);
    // How KeepAside kept a file.
    enum class Kept { Copied, Moved, Not };
    // Keeps the file at `_path` as `_aside` (replacing what is there) before a
    // write replaces it: copied when it can be read at all, else moved whole.
    static Kept KeepAside(const std::string& _path, const std::string& _aside);
    static bool Exists(const std::string& _path);
    static bool Delete(const std::string& _path);
    // Creates the folder and its parents; true when it exists afterwards.
    static bool CreateFolder(const std::string& _path);
};

} // namespace Platform
