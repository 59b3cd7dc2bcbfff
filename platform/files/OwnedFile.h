#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A file of the data folder that its owner alone writes, always whole. Reads
// treat it as outside input (a size cap; the owner checks the content); a
// damaged file is kept aside as ".bad" before anything replaces it; writes go
// to ".tmp" and are renamed over the old file in one step, and when a crash
// left only that ".tmp", it is what is read.
class OwnedFile {
public:
    static constexpr const char* TempSuffix = ".tmp";
    static constexpr const char* BadSuffix = ".bad";

    // _tag begins every log line, for example "[Missions]".
    OwnedFile(std::string _path, std::string _tag, std::uintmax_t _maxBytes);

    // The stored text; nothing when there is no file. Throws std::runtime_error
    // naming the file when it is over the cap or cannot be read (then call
    // MarkDamaged).
    std::optional<std::string> Read();
    // The file last read is damaged: keeps it aside now, or before the next
    // Replace when that is not possible yet.
    void MarkDamaged();
    // Writes _text over the file. Throws std::runtime_error saying why it could
    // not; a damaged file not kept aside yet is never written over.
    void Replace(std::string_view _text);

    const std::string& path() const { return m_path; }
    // The file Read read: the path, or its ".tmp".
    const std::string& source() const { return m_source; }

private:
    bool KeepDamaged();

    std::string m_path;
    std::string m_tag;
    std::uintmax_t m_maxBytes;
    std::string m_source;
    // The damaged file not kept aside yet; empty when there is none.
    std::string m_damaged;
};

} // namespace Platform
