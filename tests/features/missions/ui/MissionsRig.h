#pragma once

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GarageRig.h"
#include "features/missions/MissionService.h"
#include "features/missions/ui/MissionsScreen.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "platform/scene/Clock.h"
#include "platform/scene/ManualClock.h"
#include "platform/scene/Time.h"

namespace MissionsTest {

// The frames' and UI timers' seconds, real until Freeze and then moved only by Advance (until Thaw), so that
// what a test checks between timers does not hang on how fast the machine runs; and a local date
// and time that move only when the test moves them, so the day's draw and the countdown are known.
class LocalClock final : public Platform::Clock {
public:
    double Seconds() const override { return m_frozen ? m_at : m_real.Seconds() + m_offset; }
    Platform::LocalDateTime LocalNow() const override { return m_local.LocalNow(); }

    void Freeze() {
        m_at = Seconds();
        m_frozen = true;
    }
    // Real time again, on from where the frozen time stood.
    void Thaw() {
        m_offset = m_at - m_real.Seconds();
        m_frozen = false;
    }
    bool frozen() const { return m_frozen; }
    void Advance(double _seconds) { m_at += _seconds; }
    void SetLocalNow(Platform::LocalDateTime _now) { m_local.SetLocalNow(_now); }
    void AdvanceLocal(double _seconds) { m_local.Advance(_seconds); }

private:
    Platform::SystemClock m_real;
    Platform::ManualClock m_local;
    bool m_frozen = false;
    double m_at = 0.0;
    double m_offset = 0.0;
};

// The garage of the program (GarageTest::Rig) with the missions' tile, on a local clock the test
// sets, and the ways into the missions screen.
class Rig : public GarageTest::Rig {
protected:
    LocalClock clock;

    void SetUp() override {
        GarageTest::Rig::SetUp();
        clock.SetLocalNow({2024, 3, 14, 12, 0, 0});
        Platform::Time::SetClock(&clock);
    }

    void TearDown() override {
        GarageTest::Rig::TearDown();
        Platform::Time::SetClock(nullptr);
    }

    // The garage up with the clock frozen: from then on only Run moves the UI's time.
    void StartFrozen(int _width = 1280, int _height = 720) {
        Start(_width, _height);
        clock.Freeze();
    }
    // Runs frames of 16 ms of frozen time for _ms, or real frames for as long when not frozen.
    void Run(int _ms) {
        if (!clock.frozen()) return Wait(_ms);
        for (int at = 0; at < _ms; at += 16) {
            clock.Advance(0.016);
            program->RunFrame();
        }
    }

    using Missions = Bentfold::Missions::MissionService;
    using Mission = Bentfold::Missions::MissionDef;

    Platform::Ui::Element& root() { return *screen()->root(); }
    Bentfold::Wallet& wallet() { return *screen()->wallet; }
    Bentfold::Gameplay::PlayerProfile& profile() { return *screen()->profile; }

    static const Mission& Def(const std::string& _id) {
        const Mission* mission = Missions::Find(_id);
        if (!mission) throw std::invalid_argument("no mission " + _id);
        return *mission;
    }
    static std::vector<std::string> TodaysIds() {
        std::vector<std::string> ids;
        for (const Mission* mission : Missions::dailies()) ids.push_back(mission->id);
        return ids;
    }
    static bool Drawn(const std::string& _id) {
        for (const std::string& id : TodaysIds()) {
            if (id == _id) return true;
        }
        return false;
    }
    static bool DrawnMetric(Bentfold::Missions::Metric _metric) {
        for (const Mission* mission : Missions::dailies()) {
            if (mission->metric == _metric) return true;
        }
        return false;
    }
    // Moves the local clock to noon of the first day from 1 March 2024 on whose draw _wanted
    // accepts; the draw is fixed by the date, so each test knows its dailies.
    void DayWhere(const std::function<bool()>& _wanted) {
        for (int offset = 0; offset < 400; ++offset) {
            clock.SetLocalNow({2024, 3, 1, 12, 0, 0});
            clock.AdvanceLocal(offset * 86400.0);
            if (_wanted()) return;
        }
        FAIL() << "no day draws what the test needs";
    }

    // The garage's missions tile.
    Platform::Ui::Element* Tile() { return Find(root(), "nav-tile--ms-tab"); }
    std::string Badge() {
        Platform::Ui::Element* badge = Tile()->Q("nav-tile__badge");
        panel().Validate();
        return Shown(*badge) ? TextOf(badge) : std::string();
    }
    std::string Subtitle() { return TextOf(Tile()->Q("nav-tile__sub")); }

    // Buys cars of the catalogue until the player owns _count.
    void OwnCars(int _count) {
        wallet().Grant(100000);
        for (const auto& car : profile().allVehicles()) {
            int owned = 0;
            for (const auto& other : profile().allVehicles()) owned += profile().Owns(&other) ? 1 : 0;
            if (owned >= _count) return;
            if (!profile().Owns(&car) && !car.rewardOnly) profile().Buy(&car);
        }
    }

    // Opens the screen through the tile and lets the rows slide in.
    Bentfold::Missions::UI::MissionsScreen& OpenScreen() {
        Tap(*Tile());
        EXPECT_NE(Layer(), nullptr) << "the tile opens no missions screen";
        Run(1000);
        return *Screen();
    }
    Platform::Ui::Element* Layer() { return root().Q("ms-screen"); }
    Bentfold::Missions::UI::MissionsScreen* Screen() {
        Platform::Ui::Element* layer = Layer();
        if (!layer) return nullptr;
        auto* held = std::any_cast<std::shared_ptr<Bentfold::Missions::UI::MissionsScreen>>(&layer->userData);
        return held ? held->get() : nullptr;
    }
    Platform::Ui::Element& DailyColumn() { return *Layer()->Q("ms-column--daily"); }
    Platform::Ui::Element& AchievementColumn() {
        for (Platform::Ui::Element* column : Layer()->Query("ms-column")) {
            if (!column->HasClass("ms-column--daily")) return *column;
        }
        throw std::logic_error("no achievements column");
    }
    std::vector<Platform::Ui::Element*> DailyRows() { return DailyColumn().Query("ms-row"); }
    std::vector<Platform::Ui::Element*> AchievementRows() { return AchievementColumn().Query("ms-row"); }
    // The row whose title is _title; null when none shows it.
    Platform::Ui::Element* RowTitled(const std::string& _title) {
        for (Platform::Ui::Element* row : Layer()->Query("ms-row")) {
            if (TextOf(row->Q("ms-row__title")) == _title) return row;
        }
        return nullptr;
    }
    static float FillOf(Platform::Ui::Element& _row) {
        Platform::Ui::Element* fill = _row.Q("bar__fill");
        return fill ? fill->resolvedStyle().width.value : -1.0f;
    }
};

} // namespace MissionsTest
