#pragma once

#include <string>

#include "game/core/save/SaveData.h"
#include "platform/base/Event.h"

namespace Bentfold {

// Keeps the SaveData in memory and stores it as "save.json": the record's
// compact JSON, "\n#", and the Base64 signature of the JSON.
class SaveService {
public:
    static constexpr const char* TypeName = "SaveService";
    static constexpr const char* FileName = "save.json";
    static constexpr const char* SignedPref = "save.signed";
    // Where an unreadable save is kept before a new one replaces it.
    static constexpr const char* BadSuffix = ".bad";

    // "save.json" in _directory, or in the app's data folder when empty.
    explicit SaveService(const std::string& _directory = "");

    // Reads the file into data; true when a save was read, false when a new one was started.
    bool Load();
    void MarkDirty() { m_dirty = true; }
    // Writes when dirty and a save is loaded.
    void Flush();
    // Writes the file now.
    void Write();

    SaveData& data() { return m_data; }
    const SaveData& data() const { return m_data; }
    // The loaded file failed its signature check.
    bool tampered() const { return m_tampered; }
    // Changed since the last successful write.
    bool dirty() const { return m_dirty; }
    const std::string& path() const { return m_path; }

    // Just before serializing.
    Platform::Event<> writing;
    // Just after serializing, also when it failed.
    Platform::Event<> written;
    // After a successful write.
    Platform::Event<> saved;

private:
    // Gives missing parts their new values, brings the version up to date and
    // values that came from outside into their ranges.
    static void Migrate(SaveData& _data);
    void StartNew();
    // Copies or moves the unreadable file aside; false when it is still in the way.
    bool KeepUnreadable() const;

    std::string m_path;
    SaveData m_data;
    bool m_loaded = false;
    bool m_tampered = false;
    bool m_dirty = false;
    // The file could not be read nor kept aside: nothing may write over it.
    bool m_unkept = false;
};

} // namespace Bentfold
