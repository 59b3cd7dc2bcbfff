#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "features/missions/MissionService.h"
#include "platform/files/OwnedFile.h"

namespace Bentfold::Missions {

// "missions.json": read as outside input (a size cap, checked values, a
// damaged file kept aside before anything replaces it) and replaced whole in
// one step, so a crash leaves the old file or the new one.
class MissionFile {
public:
    static constexpr const char* FileName = "missions.json";
    // Far beyond what the state fills (about 2 kB); a larger file is not one the game wrote.
    static constexpr std::uintmax_t MaxBytes = 64 * 1024;

    explicit MissionFile(std::string _path);

    // The stored state. Nothing for no file; nothing and a warning for one that
    // cannot be read, which is kept aside as ".bad". When only the ".tmp" of a
    // write is there (the file was removed before it was moved into place), that is read.
    std::optional<MissionService::Data> Load();
    // Writes _data over the file; throws std::runtime_error saying why it could not.
    // A damaged file that could not be kept aside yet is never written over.
    void Save(const MissionService::Data& _data);

    const std::string& path() const { return m_file.path(); }

private:
    Platform::OwnedFile m_file;
};

} // namespace Bentfold::Missions
