/*
 * Stores the mission state as JSON through an owned file; a failed read becomes a warning and an
 * empty result, while a failed write throws to the caller.
 */
#include "features/missions/MissionFile.h"

#include <stdexcept>

#include "platform/base/Log.h"

namespace Bentfold::Missions {

MissionFile::MissionFile(std::string _path) : m_file(std::move(_path), "[Missions]", MaxBytes) {}

std::optional<MissionService::Data> MissionFile::Load() {
    try {
        const std::optional<std::string> text = m_file.Read();
        if (!text) return std::nullopt;
        std::optional<MissionService::Data> data = Platform::Json::Read<MissionService::Data>(*text, FileName);
        // Thrown into the handler below, so text that does not parse is handled like a failed
        // read.
        if (!data) throw std::runtime_error(m_file.source() + " is not a missions record");
        return data;
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("[Missions] Could not read: ") + e.what());
        m_file.MarkDamaged();
        return std::nullopt;
    }
}

void MissionFile::Save(const MissionService::Data& _data) { m_file.Replace(Platform::Json::Write(_data)); }

} // namespace Bentfold::Missions
