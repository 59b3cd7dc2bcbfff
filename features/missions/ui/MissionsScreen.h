#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Event.h"

namespace Platform::Ui {
class Element;
class Label;
} // namespace Platform::Ui

namespace Bentfold {
class Wallet;
}

namespace Bentfold::UI {
class GarageScreen;
}

namespace Bentfold::Missions {
struct MissionDef;
}

namespace Bentfold::Missions::UI {

// The missions overlay over the garage: today's dailies on the left, one achievement per metric on
// the right (claimable ones first), the reset countdown, the coin balance, claim buttons and, for
// achievements, a video that doubles the reward. It lives in its layer: it is gone once the layer
// is, 260 ms after Close.
class MissionsScreen {
public:
    static constexpr int ResetEveryMs = 1000;
    static constexpr int OpenDelayMs = 16;
    static constexpr int CloseMs = 260;
    static constexpr int RebuildDelayMs = 350;
    static constexpr int PulseMs = 500;
    static constexpr int FlyingCoins = 8;
    static constexpr const char* AdPlacement = "achievement_x2";

    // Builds the overlay over _root and opens it.
    MissionsScreen(Bentfold::UI::GarageScreen& _garage, Platform::Ui::Element& _root);
    ~MissionsScreen();
    MissionsScreen(const MissionsScreen&) = delete;
    MissionsScreen& operator=(const MissionsScreen&) = delete;

    // A screen over _root that its layer keeps.
    static MissionsScreen* Open(Bentfold::UI::GarageScreen& _garage, Platform::Ui::Element& _root);

    // "h:mm:ss" of a time left; never past 23:59:59, as the reset is at most a day away.
    static std::string FormatCountdown(std::chrono::seconds _left);
    // The progress text of a mission: whole counts from a goal of 10 on, else one decimal at most.
    static std::string CountText(const MissionDef& _mission, float _progress);

    void OnCoins(int64_t _balance);
    void Rebuild();
    void UpdateReset();
    // Writes the missions when changed, refreshes the garage's tiles and takes the overlay away.
    void Close();
    // Pays the mission _times times; nothing when the service refuses.
    void Claim(const MissionDef& _mission, Platform::Ui::Element* _row, int32_t _times);

    Platform::Ui::Element& layer() const { return *m_layer; }
    bool closing() const { return m_closing; }

private:
    void Row(const MissionDef& _mission, Platform::Ui::Element& _parent, int _index, bool _big);
    void FlyCoins(const Platform::Ui::Element& _from);
    void StopListening();

    Bentfold::UI::GarageScreen& m_garage;
    Wallet* m_wallet = nullptr;
    // The overlay's elements; the layer holds them all and this screen.
    Platform::Ui::Element* m_layer = nullptr;
    Platform::Ui::Element* m_daily = nullptr;
    Platform::Ui::Element* m_achievements = nullptr;
    Platform::Ui::Label* m_coins = nullptr;
    Platform::Ui::Label* m_reset = nullptr;
    Platform::Ui::Label* m_readyTag = nullptr;
    Platform::Ui::Element* m_coinBox = nullptr;
    Platform::Event<int64_t>::Token m_coinsToken = 0;
    bool m_closing = false;
    // Alive while this screen is: what outlives it (an ad still showing) checks it first.
    std::shared_ptr<MissionsScreen*> m_alive;
};

} // namespace Bentfold::Missions::UI
