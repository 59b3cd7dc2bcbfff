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
    static bool Exists(const std::string& _path);
    // The size in bytes of a regular file; nothing for a missing path, a folder
    // or one that cannot be looked at. Lets a reader refuse a file too large to
    // be its own before reading it.
    static std::optional<std::uintmax_t> Size(const std::string& _path);
    // How KeepAside kept a file.
    enum class Kept { No, Copied, Moved };
    // Keeps the file at _aside before its owner writes a new one over it: copied
    // when it can be read, else moved there whole; No when neither works.
    static Kept KeepAside(const std::string& _path, const std::string& _aside);
    static bool Delete(const std::string& _path);
    // Creates the folder and its parents; true when it exists afterwards.
    static bool CreateFolder(const std::string& _path);
};

} // namespace Platform
