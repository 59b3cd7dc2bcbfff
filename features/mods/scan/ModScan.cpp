/*
 * Builds the list of mod cars and a list of problem lines from one folder. Run unpacks archives
 * first, so the folder listing that follows also sees what they produced, then collects the
 * folders that hold a config and sorts them. Register judges them one at a time and appends a car
 * or a report line to the shared Result. An exception ends the scan early, but what was gathered
 * until then is still returned.
 */
#include "features/mods/scan/ModScan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <typeinfo>

#include "features/mods/assets/ModTrussFile.h"
#include "features/mods/scan/ModSlug.h"
#include "platform/base/Log.h"
#include "platform/base/TextFormat.h"

namespace Bentfold::Mods {

namespace fs = std::filesystem;

namespace {

// For a config one level down this is the inner folder's name: "Mods/pack/car" gives "car", so the
// id comes from "car" and not from "pack".
std::string OwnName(const std::string& _folder) { return fs::path(_folder).lexically_normal().filename().string(); }

bool HasConfig(const fs::path& _folder) {
    std::error_code error;
    return fs::is_regular_file(_folder / "config.xml", error);
}

// The entries of `_folder` of one kind, by name, so a scan does not depend on
// the order the file system happens to list them in.
std::vector<fs::path> Listed(const fs::path& _folder, bool _folders) {
    std::vector<fs::path> paths;
    // Opening the iterator throws when the folder cannot be listed, and Run turns that into a
    // report line. The test of a single entry uses an error code instead, so an entry that cannot
    // be examined is left out and the rest are still listed.
    for (const fs::directory_entry& entry : fs::directory_iterator(_folder)) {
        std::error_code error;
        if (_folders ? entry.is_directory(error) : entry.is_regular_file(error)) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

std::optional<std::string> ModScan::FindConfig(const std::string& _folder) {
    if (HasConfig(_folder)) return _folder;
    for (const fs::path& inner : Listed(_folder, true)) {
        if (HasConfig(inner)) return inner.string();
    }
    return std::nullopt;
}

std::string ModScan::Id(const std::string& _modFolder) { return IdPrefix + ModSlug::Slug(OwnName(_modFolder)); }

std::string ModScan::ReportText(const std::vector<std::string>& _lines) {
    std::string text;
    for (const std::string& line : _lines) text += line + "\n";
    return text;
}

void ModScan::Register(const std::string& _modFolder, Result& _result) {
    std::optional<ModConfig> config = ModConfig::Load(_modFolder);
    if (!config) {
        _result.report.push_back(OwnName(_modFolder) + ": config.xml is not readable");
        return;
    }
    // A map is a valid mod but no car, so it leaves no report line.
    if (config->isMap()) return;
    std::error_code error;
    if (config->wheelSets.empty() || !fs::is_regular_file(fs::path(config->trussFolder()) / BodyTruss, error)) {
        _result.report.push_back(config->name + ": no body truss or wheels");
        return;
    }
    // Checked here, so that a broken body shows on the mods page rather than
    // only in the log when the car fails to build.
    const ModTrussFile::Result body = ModTrussFile::Read((fs::path(config->trussFolder()) / BodyTruss).string());
    if (!body.truss) {
        _result.report.push_back(config->name + ": " + BodyTruss + ": " + body.problem);
        return;
    }
    const std::string id = Id(_modFolder);
    // Different names can share a slug: "My Car" and "my_car" both give "mod.my_car". The first
    // one registered keeps the id and later ones are dropped without a report line, so the order
    // in which Run calls this decides the winner.
    const bool taken =
        std::any_of(_result.cars.begin(), _result.cars.end(), [&](const Car& _car) { return _car.id == id; });
    if (taken) return;
    _result.cars.push_back({id, std::move(*config)});
}

ModScan::Result ModScan::Run(const std::string& _modsFolder, const ModUnpacker::Limits& _limits) {
    Result result;
    try {
        // Listing a missing folder would throw, so it is created first.
        fs::create_directories(_modsFolder);
        for (const fs::path& file : Listed(_modsFolder, false)) {
            if (!ModUnpacker::IsArchive(file.filename().string())) continue;
            ModUnpacker::Result unpacked = ModUnpacker::Unpack(file.string(), _limits);
            result.report.insert(result.report.end(), unpacked.report.begin(), unpacked.report.end());
        }
        std::vector<std::string> found;
        for (const fs::path& folder : Listed(_modsFolder, true)) {
            const std::string name = folder.filename().string();
            // Work folders of unfinished unpacks may hold a config.xml but not all their files, so
            // they must not become cars.
            if (name.substr(0, ModUnpacker::WorkPrefix.size()) == ModUnpacker::WorkPrefix) continue;
            if (const std::optional<std::string> config = FindConfig(folder.string())) {
                found.push_back(*config);
            } else {
                result.report.push_back(name + ": no config.xml");
            }
        }
        // Paths that differ only in case compare equal here; the stable sort keeps them in the
        // order of Listed, so the same one wins a shared id on the next scan.
        std::stable_sort(found.begin(), found.end(), [](const std::string& _a, const std::string& _b) {
            return ModSlug::LessIgnoringCase(_a, _b);
        });
        for (const std::string& folder : found) Register(folder, result);
    } catch (const std::exception& failure) {
        result.report.push_back(failure.what());
        Platform::Log::Warning(std::string("[Mods] ") + typeid(failure).name() + ": " + failure.what());
    }
    if (!result.cars.empty()) {
        Platform::Log::Info(
            Platform::TextFormat::Format("[Mods] {0} mod car(s) from {1}", int(result.cars.size()), _modsFolder));
    }
    return result;
}

} // namespace Bentfold::Mods
