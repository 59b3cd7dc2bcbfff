#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GameplayTestSupport.h"
#include "LeakSuppressions.h"
#include "ScreenshotSupport.h"
#include "app/program/Program.h"
#include "app/program/ScreenUi.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/Toasts.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/json/Json.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Element.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextElement.h"

namespace GarageTest {

// The program over a copy of the build's content with a catalogue for the garage's cases: the
// starter car, a tuned car with two configurations, two wheel sets and two engines (a copy of the
// starter's template with a stronger rear-driven engine), a dear truck, a cheap off-roader, a
// reward-only car and a second map. The garage is booted for real and driven by scripted pointers.
class Rig : public GameplayTest::Fixture {
protected:
    std::string content;
    std::unique_ptr<Program> program;

    void SetUp() override {
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        Fixture::SetUp();
        // One folder for the process: the UI keeps pictures it read by their path.
        content = ContentCopy();
        if (!std::filesystem::exists(content + "/templates/Vehicles/test_tuned")) {
            std::filesystem::copy(BENTFOLD_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
            WriteCatalogue();
        }
        Platform::Folder::Content().SetPath(content);
    }

    void TearDown() override {
        if (program) program->Stop();
        program.reset();
        Fixture::TearDown();
    }

    static const std::string& ContentCopy() {
        struct Copy {
            std::string path =
                (std::filesystem::temp_directory_path() / ("bentfold-garage-content-" + std::to_string(::getpid())))
                    .string();
            Copy() { std::filesystem::remove_all(path); }
            ~Copy() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        };
        static Copy s_copy;
        return s_copy.path;
    }

    void WriteCatalogue() {
        using Json = nlohmann::ordered_json;
        const std::string base = content + "/templates/Vehicles/direda_zizi/hatchback.json";
        Json car = Json::parse(*Platform::Files::ReadText(base));
        car["name"] = "test_tuned";
        for (Json& component : car["components"]) {
            if (component["type"] == "VehicleController") {
                component["m_drivetrain"]["enginePower"] = 160;
                component["m_drivetrain"]["wheelDrive"] = 2;
            }
        }
        // Its own tuning in place of the starter's.
        Json& components = car["components"];
        for (auto it = components.begin(); it != components.end();) {
            it = (*it)["type"] == "VehicleTuning" ? components.erase(it) : it + 1;
        }
        components.push_back({{"type", "VehicleTuning"},
                                     {"m_wheelSets", {"RoadSet", "DirtSet"}},
                                     {"m_wheelSetNames", {"Road", "Dirt"}},
                                     {"m_engines", {{{"displayName", "1.6 i"}, {"power", 160}},
                                                    {{"displayName", "2.0 Turbo"}, {"power", 240}}}},
                                     {"m_wheelSet", 0},
                                     {"m_engine", 0}});
        car["children"].push_back({{"name", "RoadSet"}});
        car["children"].push_back({{"name", "DirtSet"}});
        std::filesystem::create_directories(content + "/templates/Vehicles/test_tuned");
        ASSERT_TRUE(Platform::Files::WriteText(content + "/templates/Vehicles/test_tuned/sedan.json", car.dump(1)));

        const std::string vehiclesPath = content + "/resources/Content/Vehicles.json";
        Json vehicles = Json::parse(*Platform::Files::ReadText(vehiclesPath));
        // The shipped starter alone, with its first configuration, beside the cases below.
        const Json starterConfig = vehicles["vehicles"][0]["configurations"][0];
        Json starter = vehicles["vehicles"][0];
        starter["configurations"] = Json::array({starterConfig});
        vehicles["vehicles"] = Json::array({starter});
        auto add = [&](const char* _id, const char* _name, int _category, int _price, bool _reward, Json _configs) {
            vehicles["vehicles"].push_back({{"id", _id},
                                            {"displayName", _name},
                                            {"bodyType", "Sedan"},
                                            {"category", _category},
                                            {"price", _price},
                                            {"rewardOnly", _reward},
                                            {"configurations", _configs}});
        };
        Json tuned = Json::array();
        tuned.push_back(
            {{"id", "sedan"}, {"displayName", "Sedan"}, {"templateReference", "templates/Vehicles/test_tuned/sedan"}});
        tuned.push_back(
            {{"id", "sport"}, {"displayName", "Sport"}, {"templateReference", "templates/Vehicles/test_tuned/sedan"}});
        add("test_tuned", "Tuned Sedan", 0, 2000, false, tuned);
        add("test_truck", "Big Rig", 2, 50000, false, Json::array({starterConfig}));
        add("test_buggy", "Dune Buggy", 1, 1000, false, Json::array({starterConfig}));
        add("test_trophy", "Trophy Coupe", 4, 0, true, Json::array({starterConfig}));
        ASSERT_TRUE(Platform::Files::WriteText(vehiclesPath, vehicles.dump(1)));

        const std::string mapsPath = content + "/resources/Content/Maps.json";
        Json maps = Json::parse(*Platform::Files::ReadText(mapsPath));
        Json second = maps["maps"][0];
        second["id"] = "Polygon2";
        second["displayName"] = "Polygon North";
        maps["maps"].push_back(second);
        ASSERT_TRUE(Platform::Files::WriteText(mapsPath, maps.dump(1)));
    }

    // Starts the program and runs it until the garage stands with its car.
    void Start(int _width = 1280, int _height = 720) {
        program = std::make_unique<Program>();
        ASSERT_TRUE(program->Start({true, true, _width, _height}));
        RenderTest::KeepDriverLoaded();
        ASSERT_TRUE(RunUntil([this] { return Ready(); }, 900)) << "the garage did not come up";
    }

    void Stop() {
        program->Stop();
        program.reset();
    }

    bool Ready() {
        Bentfold::UI::GarageScreen* s = screen();
        Bentfold::SceneFlow* flow = nullptr;
        return s && s->root() && s->stage && s->stage->vehicle() && Bentfold::GameServices::TryGet(flow) &&
               !flow->loading();
    }

    bool RunUntil(const std::function<bool()>& _done, int _frames = 600) {
        for (int i = 0; i < _frames; ++i) {
            if (_done()) return true;
            if (!program->RunFrame()) return false;
        }
        return _done();
    }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) program->RunFrame();
    }
    // Runs frames for at least _ms of real time (the UI's timers run on it).
    void Wait(int _ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(_ms);
        do {
            program->RunFrame();
        } while (std::chrono::steady_clock::now() < end);
    }

    // Switches the game's language and builds the garage again: texts set directly follow a
    // language only when their screen is built again.
    void SetLanguage(bool _russian) {
        auto* settings = Bentfold::GameServices::Get<Bentfold::SettingsService>();
        settings->values().language = _russian ? "Russian" : "English";
        settings->Commit();
        Bentfold::GameServices::Get<Bentfold::SceneFlow>()->LoadGarage();
        Frames(2);
        ASSERT_TRUE(RunUntil([this] { return Ready(); }, 900));
    }

    // Writes the program's last frame as "<_name>.png" into the test's screenshot folder and checks
    // that every laid-out box of the garage lies inside its parent and every text inside its box.
    void WriteShot(const std::string& _name, int _width) {
        std::optional<Platform::Image> image = program->renderer()->ReadPixels();
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), _width);
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + _name + ".png"));
        panel().Validate();
        UiTest::ExpectNothingOverflows(*screen()->root(), *panel().textMeasurer(), _name);
    }

    Bentfold::UI::GarageScreen* screen() {
        auto found = Platform::Scenes::FindObjectsOfType<Bentfold::UI::GarageScreen>();
        return found.empty() ? nullptr : found[0];
    }
    Platform::Ui::Panel& panel() { return program->screenUi()->panel(); }

    // A press and release at the element's centre, then a frame.
    void Tap(const Platform::Ui::Element& _element) { TapAt(_element.worldBound().center()); }
    void TapAt(Platform::Vec2 _panelPosition) {
        panel().Validate();
        const Platform::Vec2 at = panel().PanelToScreen(_panelPosition);
        panel().PointerDown(1, at);
        panel().PointerUp(1, at);
        Frames(1);
    }

    // The first shown element of the class whose text is _text, or with any text when _text is empty.
    static Platform::Ui::Element* Find(Platform::Ui::Element& _under, const std::string& _class,
                                       const std::string& _text = "") {
        for (Platform::Ui::Element* e : _under.Query(_class)) {
            auto* text = dynamic_cast<Platform::Ui::TextElement*>(e);
            if (_text.empty() || (text && text->text() == _text)) return e;
        }
        return nullptr;
    }
    static std::string TextOf(Platform::Ui::Element* _e) {
        auto* text = dynamic_cast<Platform::Ui::TextElement*>(_e);
        return text ? text->text() : std::string("<none>");
    }
    // The newest toast's text and whether it is a bad one.
    std::string LastToast(bool* _bad = nullptr) {
        Platform::Ui::Element& layer = screen()->toasts->layer();
        if (layer.childCount() == 0) return "";
        Platform::Ui::Element* last = layer.children().back().get();
        if (_bad) *_bad = last->HasClass("toast--bad");
        return TextOf(last);
    }
    static bool Shown(const Platform::Ui::Element& _e) {
        for (const Platform::Ui::Element* at = &_e; at; at = at->parent()) {
            if (at->HasClass("hidden") || at->resolvedStyle().display == Platform::Ui::Display::None) return false;
        }
        return true;
    }
};

} // namespace GarageTest
