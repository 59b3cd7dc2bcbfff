/*
 * Moves the save between memory and one file made of JSON, a marker and a signature over that
 * JSON. Load ends with usable data on each path, parsed or new, and returns true only when it came
 * from the file. Write signs the text, swaps the file in whole and clears the dirty flag last, so
 * a failed write is tried again by the next Flush. An unreadable file that could not be set aside
 * blocks writing through m_unkept.
 */
#include "game/core/save/SaveService.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "game/core/save/SaveIntegrity.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"
#include "platform/json/Json.h"

namespace Bentfold {

namespace {

constexpr const char* TamperedWarning = "[Save] The save file does not match its signature.";

// Lets a signature followed by a line break still match; text of only whitespace becomes empty,
// which Verify rejects.
std::string_view Trimmed(std::string_view _text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const size_t first = _text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return _text.substr(first, _text.find_last_not_of(space) - first + 1);
}

struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

SaveService::SaveService(const std::string& _directory)
    : m_path(_directory.empty() ? Platform::Folder::Data().File(FileName) : _directory + "/" + FileName) {}

void SaveService::StartNew() {
    m_data = SaveData{};
    m_loaded = true;
}

bool SaveService::Load() {
    // Both flags describe the latest Load, so a second call must not inherit them.
    m_tampered = false;
    m_unkept = false;
    if (!Platform::Files::Exists(m_path)) {
        StartNew();
        return false;
    }
    try {
        std::optional<std::string> text = Platform::Files::ReadText(m_path);
        if (!text) throw Unreadable("the file could not be read");

        std::string_view json = *text;
        std::string_view signature;
        // Base64 contains neither a line break nor '#', so the last marker is the one Write
        // appended, whatever the JSON before it holds.
        const size_t marker = json.rfind(SaveIntegrity::Marker);
        const bool marked = marker != std::string_view::npos;
        if (marked) {
            // Taken before json is shortened, since it is cut from the same view. Both views point
            // into text, which must outlive them.
            signature = Trimmed(json.substr(marker + SaveIntegrity::Marker.size()));
            json = json.substr(0, marker);
        }

        std::optional<SaveData> parsed = Platform::Json::Read<SaveData>(json, FileName);
        if (!parsed) throw Unreadable("the text is not a save record");

        // An unmarked version 1 file passes unchecked only while SignedPref is 0. Once this
        // install has written a signed save, the same file is checked with an empty signature and
        // counts as tampered.
        const bool check = marked || parsed->version > 1 || SaveIntegrity::preferences().GetInt(SignedPref, 0) != 0;
        if (check) {
            // The secret is tested first because Verify would create a new one when none is
            // stored. A mismatch sets the flag and logs, and the data is still loaded.
            m_tampered = !SaveIntegrity::hasInstallSecret() || !SaveIntegrity::Verify(json, signature);
            if (m_tampered) Platform::Log::Warning(TamperedWarning);
        }
        // Must follow the check above, which needs the version as stored; Migrate overwrites it.
        Migrate(*parsed);
        m_data = std::move(*parsed);
        m_loaded = true;
        return true;
    } catch (const std::exception& e) {
        Platform::Log::Warning("[Save] Could not read " + m_path + ": " + e.what() + ". Starting a new save.");
        // A throw can come after the flag was set, and the new save that replaces the data was not
        // tampered with.
        m_tampered = false;
        m_unkept = !KeepUnreadable();
        if (m_unkept)
            Platform::Log::Error("[Save] Could not keep the unreadable save " + m_path +
                                 " aside; it will not be written over.");
        StartNew();
        return false;
    }
}

// The next write replaces the file, so the unreadable one is kept beside it:
// copied when it can be read at all, else moved aside whole. When neither
// works the file stays where it is and no write goes over it.
bool SaveService::KeepUnreadable() const {
    const std::string bad = m_path + BadSuffix;
    switch (Platform::Files::KeepAside(m_path, bad)) {
    case Platform::Files::Kept::Copied:
        Platform::Log::Info("[Save] Kept the unreadable save as " + bad);
        return true;
    case Platform::Files::Kept::Moved:
        Platform::Log::Info("[Save] Moved the unreadable save aside to " + bad);
        return true;
    case Platform::Files::Kept::No:
        break;
    }
    return false;
}

void SaveService::Migrate(SaveData& _data) {
    _data.version = SaveData::CurrentVersion;
    SettingsSave& settings = _data.settings;
    // A stored volume of 1.4 becomes 1.0, and -0.2 becomes 0.
    settings.masterVolume = std::clamp(settings.masterVolume, 0.0f, 1.0f);
    settings.steeringSensitivity = std::clamp(settings.steeringSensitivity, SettingsSave::MinSteeringSensitivity,
                                              SettingsSave::MaxSteeringSensitivity);
}

void SaveService::Flush() {
    if (m_dirty && m_loaded) Write();
}

void SaveService::Write() {
    // The player's unreadable save is still in the way: it may be movable now;
    // until it is, this run's progress stays in memory (and dirty).
    if (m_unkept) {
        if (!KeepUnreadable()) return;
        m_unkept = false;
    }
    try {
        // Thrown inside the try, so it is logged below and does not reach the caller.
        if (!m_loaded) throw std::runtime_error("no save is loaded");
        // Listeners may change m_data here for the write, and written tells them the text has been
        // taken, so they can undo it.
        writing.Raise();
        std::string json;
        try {
            json = Platform::Json::Write(m_data);
        } catch (...) {
            // Keeps the two events paired when serializing fails.
            written.Raise();
            throw;
        }
        written.Raise();

        std::string text = json;
        text += SaveIntegrity::Marker;
        // Signs the JSON without the marker, exactly the part Load cuts out to verify.
        text += SaveIntegrity::Sign(json);
        // ".tmp" first, then one rename over the old file (or into its place).
        if (!Platform::Files::ReplaceText(m_path, text)) throw std::runtime_error("the file could not be replaced");
        m_dirty = false;

        Platform::Preferences& store = SaveIntegrity::preferences();
        // Set only after the signed file is in place. Set earlier, a failed replace would leave an
        // old unsigned file that the next Load would call tampered.
        if (store.GetInt(SignedPref, 0) == 0) {
            store.SetInt(SignedPref, 1);
            store.Save();
        }
        saved.Raise();
    } catch (const std::exception& e) {
        Platform::Log::Error("[Save] Could not write " + m_path + ": " + e.what());
    }
}

} // namespace Bentfold
