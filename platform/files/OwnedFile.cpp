/*
 * Reads and replaces one file while remembering which copy was read and whether it was found
 * damaged. Read sets m_source, MarkDamaged turns that into m_damaged and tries to keep it aside,
 * and Replace writes only once m_damaged is empty. MarkDamaged therefore refers to the latest
 * Read.
 */
#include "platform/files/OwnedFile.h"

#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/files/Files.h"

namespace Platform {

OwnedFile::OwnedFile(std::string _path, std::string _tag, std::uintmax_t _maxBytes)
    : m_path(std::move(_path)), m_tag(std::move(_tag)), m_maxBytes(_maxBytes), m_source(m_path) {}

std::optional<std::string> OwnedFile::Read() {
    m_damaged.clear();
    m_source = m_path;
    if (!Files::Exists(m_source)) {
        m_source = m_path + TempSuffix;
        if (!Files::Exists(m_source)) {
            // With neither file present, source() goes back to naming the real path.
            m_source = m_path;
            return std::nullopt;
        }
        Log::Info(m_tag + " " + m_path + " is missing; reading the copy its last write left, " + m_source);
    }
    // The size is checked before any content is loaded, so an oversized file never fills memory. A
    // file of exactly m_maxBytes passes.
    const std::optional<std::uintmax_t> size = Files::Size(m_source);
    if (!size) throw std::runtime_error(m_source + " is not a file that can be read");
    if (*size > m_maxBytes)
        throw std::runtime_error(m_source + " has " + std::to_string(*size) + " bytes, more than the " +
                                 std::to_string(m_maxBytes) + " allowed");
    std::optional<std::string> text = Files::ReadText(m_source);
    if (!text) throw std::runtime_error(m_source + " could not be read");
    return text;
}

void OwnedFile::MarkDamaged() {
    // This may be the ".tmp" copy, which the next ReplaceText would truncate.
    m_damaged = m_source;
    KeepDamaged();
}

bool OwnedFile::KeepDamaged() {
    if (m_damaged.empty()) return true;
    const std::string bad = m_path + BadSuffix;
    switch (Files::KeepAside(m_damaged, bad)) {
    case Files::Kept::Copied:
        Log::Info(m_tag + " Kept the damaged " + m_damaged + " as " + bad);
        break;
    case Files::Kept::Moved:
        Log::Info(m_tag + " Moved the damaged " + m_damaged + " aside to " + bad);
        break;
    // m_damaged stays set here, so the next Replace tries again before it writes.
    case Files::Kept::No:
        return false;
    }
    m_damaged.clear();
    return true;
}

void OwnedFile::Replace(std::string_view _text) {
    if (!KeepDamaged()) throw std::runtime_error("the damaged " + m_damaged + " could not be kept aside");
    if (!Files::ReplaceText(m_path, _text)) throw std::runtime_error(m_path + " could not be replaced");
}

} // namespace Platform
