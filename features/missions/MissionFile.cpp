#include "features/missions/MissionFile.h"

#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/files/Files.h"

namespace Bentfold::Missions {

MissionFile::MissionFile(std::string _path) : m_path(std::move(_path)) {}

std::optional<MissionService::Data> MissionFile::Load() {
    m_damaged.clear();
    std::string source = m_path;
    if (!Platform::Files::Exists(source)) {
        source = m_path + TempSuffix;
        if (!Platform::Files::Exists(source)) return std::nullopt;
        Platform::Log::Info("[Missions] " + m_path + " is missing; reading the copy its last write left, " + source);
    }
    try {
        const std::optional<std::uintmax_t> size = Platform::Files::Size(source);
        if (!size) throw std::runtime_error(source + " is not a file that can be read");
        if (*size > MaxBytes)
            throw std::runtime_error(source + " has " + std::to_string(*size) + " bytes, more than the " +
                                     std::to_string(MaxBytes) + " allowed");
        const std::optional<std::string> text = Platform::Files::ReadText(source);
        if (!text) throw std::runtime_error(source + " could not be read");
        std::optional<MissionService::Data> data = Platform::Json::Read<MissionService::Data>(*text, FileName);
        if (!data) throw std::runtime_error(source + " is not a missions record");
        return data;
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("[Missions] Could not read: ") + e.what());
        m_damaged = source;
        KeepDamaged();
        return std::nullopt;
    }
}

bool MissionFile::KeepDamaged() {
    if (m_damaged.empty()) return true;
    const std::string bad = m_path + BadSuffix;
    switch (Platform::Files::KeepAside(m_damaged, bad)) {
    case Platform::Files::Kept::Copied:
        Platform::Log::Info("[Missions] Kept the damaged file as " + bad);
        break;
    case Platform::Files::Kept::Moved:
        Platform::Log::Info("[Missions] Moved the damaged file aside to " + bad);
        break;
    case Platform::Files::Kept::No:
        return false;
    }
    m_damaged.clear();
    return true;
}

void MissionFile::Save(const MissionService::Data& _data) {
    if (!KeepDamaged()) throw std::runtime_error("the damaged " + m_damaged + " could not be kept aside");
    if (!Platform::Files::ReplaceText(m_path, Platform::Json::Write(_data)))
        throw std::runtime_error(m_path + " could not be replaced");
}

} // namespace Bentfold::Missions
