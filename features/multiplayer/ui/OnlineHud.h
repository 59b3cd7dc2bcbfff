#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "features/multiplayer/runtime/NetCars.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "game/ui/extensions/IHudExtension.h"
#include "platform/base/Color.h"
#include "platform/base/Event.h"
#include "platform/scene/Ptr.h"

namespace Platform::Ui {
class Element;
class Label;
class ScheduledItem;
} // namespace Platform::Ui

namespace Bentfold::Net::UI {

// What an online drive adds to the HUD: the chip with the room code, the player count and the
// ping, coloured by the connection; the player list it opens; short notices; and name tags over
// the other players' cars. One instance serves every online drive; it ignores other sessions.
class OnlineHud final : public Bentfold::UI::IHudExtension {
public:
    static constexpr int TickMs = 33;
    static constexpr int NoticeInMs = 16;
    static constexpr int NoticeOutMs = 3200;
    static constexpr int NoticeRemoveMs = 3600;
    static constexpr float TagRange = 250.0f;
    static constexpr float TagScaleDistance = 28.0f;
    static constexpr float TagMinScale = 0.55f;
    static constexpr int GoodPingMs = 80;
    static constexpr int FairPingMs = 160;
    static constexpr const char* ChipPattern = "{0}   {1}/{2}   {3}";
    static const std::array<Platform::Color, 8> SlotColors;
    static constexpr Platform::Color OfflineDot{1.0f, 0.3f, 0.3f, 1.0f};
    static constexpr Platform::Color GoodDot{0.35f, 0.9f, 0.45f, 1.0f};
    static constexpr Platform::Color FairDot{1.0f, 0.8f, 0.25f, 1.0f};
    static constexpr Platform::Color PoorDot{1.0f, 0.35f, 0.3f, 1.0f};

    ~OnlineHud() override;

    void Attach(Bentfold::UI::HudScreen& _hud, Platform::Ui::Element& _root, Gameplay::GameSession& _session) override;
    void Detach() override;

    // Shows a notice on the attached HUD, or keeps it for the next one.
    static void Notify(const std::string& _text);
    static Platform::Color SlotColor(int _slot);
    // The dot's colour for a connection in a room (or not) with this ping.
    static Platform::Color DotColor(bool _inRoom, int _pingMs);
    // A tag's scale and opacity at _distance metres.
    static float TagScale(float _distance);
    static float TagOpacity(float _distance);
    // The attached instance; none while no online HUD is shown.
    static OnlineHud* active() { return s_active; }

    Platform::Ui::Element* layer() const { return m_layer.get(); }
    Platform::Ui::Element* players() const { return m_players.get(); }
    Platform::Ui::Element* notices() const { return m_notices.get(); }
    Platform::Ui::Element* chip() const { return m_chip.get(); }
    Platform::Ui::Label* chipText() const { return m_chipText.get(); }
    Platform::Ui::Element* pingDot() const { return m_pingDot.get(); }
    // The label of a remote player's tag; none before it was first seen.
    Platform::Ui::Label* tagOf(int32_t _player) const;

    // One refresh now, as the 33 ms tick does.
    void Tick();

private:
    void Show(const std::string& _text);
    void ShowPending();
    void UpdateTags();
    void HideTags();
    void RebuildPlayers();
    void TogglePlayers();
    std::string NameOf(int32_t _player) const;
    void OnJoined(const PlayerInfo& _player);
    void OnLeft(int32_t _player);
    static std::string VehicleName(const PlayerInfo& _player);

    static OnlineHud* s_active;

    Platform::Ui::Element* m_root = nullptr;
    std::shared_ptr<Platform::Ui::Element> m_layer;
    std::shared_ptr<Platform::Ui::Element> m_tags;
    std::shared_ptr<Platform::Ui::Element> m_chip;
    std::shared_ptr<Platform::Ui::Element> m_players;
    std::shared_ptr<Platform::Ui::Element> m_notices;
    std::shared_ptr<Platform::Ui::Label> m_chipText;
    std::shared_ptr<Platform::Ui::Element> m_pingDot;
    Gameplay::GameSession* m_session = nullptr;
    Platform::Ptr<NetSession> m_net;
    std::shared_ptr<Platform::Ui::ScheduledItem> m_tick;
    std::vector<NetCars::Tag> m_tagData;
    std::map<int32_t, std::shared_ptr<Platform::Ui::Label>> m_tagLabels;
    Platform::Event<const PlayerInfo&>::Token m_joinedToken = 0;
    Platform::Event<int32_t>::Token m_leftToken = 0;
    Platform::Event<const std::string&>::Token m_noticeToken = 0;
};

} // namespace Bentfold::Net::UI
