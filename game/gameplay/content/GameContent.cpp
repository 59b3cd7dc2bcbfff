/*
 * Reads the root content file into a GameContent: the JSON is parsed, four catalogs and the
 * economy are loaded as resources by the paths it names, and the localization rows are copied into
 * the table. Each of these parts stands alone, so a bad field is logged and leaves that member as
 * it was constructed while the rest still load. Only a root that is not a JSON object makes the
 * result null.
 */
#include "game/gameplay/content/GameContent.h"

#include <nlohmann/json.hpp>

#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

namespace Bentfold::Gameplay {

namespace {

using Json = nlohmann::ordered_json;

// Logs the missing, non-string or empty field itself, so a caller only has to stop on an empty
// path.
std::string PathOf(const Json& _root, const char* _field, const std::string& _file) {
    auto it = _root.find(_field);
    if (it == _root.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        Platform::Log::Error("[GameContent] " + _file + ": \"" + _field + "\" names no resource");
        return {};
    }
    return it->get<std::string>();
}

template <class T>
void Take(const Json& _root, const char* _field, const std::string& _file, std::shared_ptr<T>& _catalog) {
    const std::string path = PathOf(_root, _field, _file);
    if (path.empty()) return;
    // The catalog is replaced only after a successful load; on failure the caller's empty one
    // stays, so the pointer never becomes null here.
    if (std::shared_ptr<T> read = Platform::Resources::Load<T>(path)) {
        _catalog = std::move(read);
    } else {
        Platform::Log::Error("[GameContent] " + _file + ": the resource \"" + path + "\" of \"" + _field +
                             "\" could not be read");
    }
}

// The content file of the key ("data/Localization" is data/Localization.json), read at
// once, rows {"entries": [{"key", "en", "ru"}...]}; a row without a key is skipped. Without
// the table every text shows its key, so the game still runs.
void TakeLocalization(const Json& _root, const std::string& _file, LocalizationTable& _table) {
    const std::string key = PathOf(_root, "localization", _file);
    if (key.empty()) return;
    const std::optional<std::string> path = Platform::Folder::Content().Find(key);
    const std::optional<std::string> text = path ? Platform::Files::ReadText(*path) : std::nullopt;
    // Parsing without exceptions turns malformed text into a discarded value, which is no object.
    // A missing file, an unreadable one and bad JSON therefore all end in the one check below.
    const Json rows = text ? Json::parse(*text, nullptr, false) : Json();
    // The order matters: indexing a const JSON object by a key it lacks is undefined, so contains
    // has to be tested first.
    if (!rows.is_object() || !rows.contains("entries") || !rows["entries"].is_array()) {
        Platform::Log::Warning("[GameContent] " + _file + ": the localization table \"" + key +
                               "\" could not be read; texts show their keys");
        return;
    }
    for (const Json& row : rows["entries"]) {
        if (!row.is_object()) continue;
        // A missing or non-string value reads as empty, so {"key": "a", "en": 5} is kept with an
        // empty English text.
        auto text_of = [&row](const char* _name) {
            auto it = row.find(_name);
            return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        LocalizationTable::Entry entry;
        entry.key = text_of("key");
        entry.en = text_of("en");
        entry.ru = text_of("ru");
        // Rows keep the file's order, and a repeated key is added again rather than merged.
        if (!entry.key.empty()) _table.entries.push_back(std::move(entry));
    }
}

} // namespace

std::shared_ptr<GameContent> GameContent::FromSource(const Platform::AssetSource& _source) {
    const Json root = Json::parse(_source.text, nullptr, false);
    if (!root.is_object()) {
        Platform::Log::Error("[GameContent] " + _source.file + " is not a JSON object");
        return nullptr;
    }
    auto content = std::make_shared<GameContent>();
    Take(root, "vehicles", _source.file, content->vehicles);
    Take(root, "maps", _source.file, content->maps);
    Take(root, "props", _source.file, content->props);
    Take(root, "paints", _source.file, content->paints);
    Take(root, "economy", _source.file, content->economy);
    TakeLocalization(root, _source.file, content->localization);
    return content;
}

} // namespace Bentfold::Gameplay
