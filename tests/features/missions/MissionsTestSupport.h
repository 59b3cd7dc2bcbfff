#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "../../game/core/CoreTestSupport.h"
#include "features/missions/MissionService.h"
#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/Wallet.h"
#include "platform/files/Files.h"

namespace MissionsTest {

// A fresh data folder and clock (CoreTest::Fixture), a loaded save with a wallet
// registered, and the missions' start-up hook run as at app start.
class Fixture : public CoreTest::Fixture {
protected:
    std::unique_ptr<Bentfold::SaveService> save;
    std::unique_ptr<Bentfold::Wallet> wallet;

    void SetUp() override {
        CoreTest::Fixture::SetUp();
        clock.SetLocalNow({2024, 3, 14, 12, 0, 0});
        Restart();
    }

    void TearDown() override {
        Bentfold::GameServices::Clear();
        wallet.reset();
        save.reset();
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
        CoreTest::Fixture::TearDown();
    }

    // The next start of the app: the save read again, a new wallet, the hook run again.
    void Restart() {
        Bentfold::GameServices::Clear();
        wallet.reset();
        save = std::make_unique<Bentfold::SaveService>(folder);
        save->Load();
        wallet = std::make_unique<Bentfold::Wallet>(*save);
        Bentfold::GameServices::Register(save.get());
        Bentfold::GameServices::Register(wallet.get());
        Bentfold::Missions::MissionService::Init();
    }

    std::string MissionsPath() const { return folder + "/missions.json"; }
    std::string ReadMissions() const { return Platform::Files::ReadText(MissionsPath()).value_or("<missing>"); }
    void WriteMissions(const std::string& _text) const {
        ASSERT_TRUE(Platform::Files::WriteText(MissionsPath(), _text));
    }
    // The stored file, or null when it is missing or no JSON.
    nlohmann::json StoredMissions() const { return nlohmann::json::parse(ReadMissions(), nullptr, false); }
    // A metric's stored value in "counters" or "dayCounters"; -1 when it has no entry.
    float Stored(const char* _list, const char* _metric) const {
        const nlohmann::json json = StoredMissions();
        if (!json.is_object() || !json.contains(_list)) return -1;
        for (const nlohmann::json& entry : json[_list]) {
            if (entry.value("key", "") == _metric) return entry.value("value", -1.0f);
        }
        return -1;
    }

    static const Bentfold::Missions::MissionDef& Mission(const std::string& _id) {
        const Bentfold::Missions::MissionDef* mission = Bentfold::Missions::MissionService::Find(_id);
        if (!mission) throw std::invalid_argument("no mission " + _id);
        return *mission;
    }
};

} // namespace MissionsTest
