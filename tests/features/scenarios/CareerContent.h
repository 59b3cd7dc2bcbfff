#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "features/scenarios/data/ScenarioCategory.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

// The career's test content: stages on the test ground, and a content folder of links to the
// build's content with some files written in place of theirs.
namespace CareerTest {

using Bentfold::Scenarios::ScenarioCategory;
using Bentfold::Scenarios::ScenarioStage;
using Bentfold::Scenarios::ScenarioType;

// The fixture track on the test ground, whatever the shipped maps become: a
// straight of eleven points 10 m apart from the start at z = -200 heading +z,
// with gates at its second and third points (z = -190 and -180).
inline ScenarioStage Stage(const std::string& _id, ScenarioType _type) {
    ScenarioStage stage;
    stage.id = _id;
    stage.type = _type;
    stage.map = "TestTrack";
    stage.start = {0.0f, 0.0f, -200.0f};
    for (int i = 0; i <= 10; ++i) stage.path.push_back({0.0f, 0.0f, -200.0f + 10.0f * static_cast<float>(i)});
    stage.checkpoints = {1, 2};
    stage.checkpointRadius = 6.0f;
    stage.timeLimit = 60.0f;
    stage.reward = 1000;
    return stage;
}

// A stage of the same start without a path or gates (scores, air, crates).
inline ScenarioStage OpenStage(const std::string& _id, ScenarioType _type) {
    ScenarioStage stage = Stage(_id, _type);
    stage.path.clear();
    stage.checkpoints.clear();
    return stage;
}

inline ScenarioCategory Category(const std::string& _id, std::vector<ScenarioStage> _stages,
                                 const std::string& _reward = "") {
    ScenarioCategory category;
    category.id = _id;
    category.stages = std::move(_stages);
    category.rewardVehicle = _reward;
    return category;
}

// The build's car list with a second, reward-only car "reward_car" of the first car's template.
inline std::string VehiclesWithRewardCar() {
    std::string text = *Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/resources/Content/Vehicles.json");
    const std::string reward = R"({"id": "reward_car", "displayName": "Reward car", "category": 0, "price": 0,
            "starter": false, "rewardOnly": true, "configurations": [{"id": "hatchback", "displayName": "Hatchback",
            "templateReference": "templates/Vehicles/direda_zizi/hatchback"}]}, )";
    text.insert(text.find('[') + 1, reward);
    return text;
}

// A content folder at _root of links to the build's, with _files written in place of theirs and,
// when _noCatalog, no career catalog; it becomes the content folder.
inline void OverlayContent(const std::string& _root, const std::map<std::string, std::string>& _files,
                           bool _noCatalog = false) {
    namespace fs = std::filesystem;
    const fs::path root = _root;
    std::function<void(const fs::path&, const fs::path&)> link = [&](const fs::path& _from, const fs::path& _to) {
        fs::create_directories(_to);
        for (const fs::directory_entry& entry : fs::directory_iterator(_from)) {
            const std::string relative = fs::relative(entry.path(), BENTFOLD_CONTENT_DIR).generic_string();
            if (_files.count(relative) || (_noCatalog && relative == "resources/ScenarioCatalog.json")) continue;
            bool holds = false;
            for (const auto& [path, text] : _files) holds = holds || path.rfind(relative + "/", 0) == 0;
            if (holds && entry.is_directory()) {
                link(entry.path(), _to / entry.path().filename());
            } else {
                fs::create_symlink(entry.path(), _to / entry.path().filename());
            }
        }
    };
    link(BENTFOLD_CONTENT_DIR, root);
    for (const auto& [path, text] : _files) {
        fs::create_directories((root / path).parent_path());
        ASSERT_TRUE(Platform::Files::WriteText((root / path).string(), text));
    }
    Platform::Folder::Content().SetPath(root.string());
}

} // namespace CareerTest
