/*
 * Builds the online overlay when a HUD attaches to a session in online mode, and keeps it current
 * from a repeating tick. Attach creates the elements, subscribes to the session and to the notice
 * queue, and starts the timer; Detach undoes all of it. Tick refreshes the chip, the ping dot, an
 * open player list and the name tags, while joins, leaves and posted notices arrive as events in
 * between. The session is fetched from m_net and checked for null at each use, and m_layer being
 * set marks the HUD as attached.
 */
#include "features/multiplayer/ui/OnlineHud.h"

#include <algorithm>
#include <cmath>

#include "features/multiplayer/mode/OnlineMode.h"
#include "features/multiplayer/mode/OnlineNotices.h"
#include "features/multiplayer/ui/OnlineUi.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/kit/UiKit.h"
#include "platform/base/TextFormat.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::Net::UI {

using Bentfold::UI::UiKit;
using Platform::Color;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::Length;

// Set by Attach. Detach and the destructor clear it only if it still points to themselves, so an
// old instance cannot unregister a newer one.
OnlineHud* OnlineHud::s_active = nullptr;

const std::array<Color, 8> OnlineHud::SlotColors = {{
    {0.22f, 0.84f, 1.0f, 1.0f},
    {1.0f, 0.45f, 0.85f, 1.0f},
    {1.0f, 0.75f, 0.2f, 1.0f},
    {0.45f, 0.95f, 0.45f, 1.0f},
    {0.75f, 0.55f, 1.0f, 1.0f},
    {1.0f, 0.45f, 0.4f, 1.0f},
    {0.4f, 0.75f, 1.0f, 1.0f},
    {0.95f, 0.95f, 0.95f, 1.0f},
}};

OnlineHud::~OnlineHud() {
    if (s_active == this) s_active = nullptr;
}

// The remainder is taken before the absolute value, so the index stays in 0..7 for any int: 9
// gives 1, -3 gives 3.
Color OnlineHud::SlotColor(int _slot) { return SlotColors[static_cast<std::size_t>(std::abs(_slot % 8))]; }

// The ping counts only inside a room. The bounds belong to the worse colour: 79 ms is good, 80 is
// fair, 160 is poor.
Color OnlineHud::DotColor(bool _inRoom, int _pingMs) {
    if (!_inRoom) return OfflineDot;
    if (_pingMs < GoodPingMs) return GoodDot;
    return _pingMs < FairPingMs ? FairDot : PoorDot;
}

float OnlineHud::TagScale(float _distance) {
    // Full size up to 28 m, then shrinking with distance: 40 m gives 0.7, and from about 51 m on
    // it stays at 0.55. The floor of 1 m avoids dividing by zero.
    return std::clamp(TagScaleDistance / std::max(_distance, 1.0f), TagMinScale, 1.0f);
}

// Opaque up to 80 m, 0.5 at 180 m, and about 0.15 at 250 m, where UpdateTags stops showing the
// tag.
float OnlineHud::TagOpacity(float _distance) { return std::clamp(1.4f - _distance / 200.0f, 0.0f, 1.0f); }

void OnlineHud::Notify(const std::string& _text) { OnlineNotices::Notify(_text); }

void OnlineHud::Attach(Bentfold::UI::HudScreen&, Element& _root, Gameplay::GameSession& _session) {
    auto* mode = dynamic_cast<OnlineMode*>(_session.mode());
    if (!mode) return;
    // Attaching twice first takes down the old layer, timer and subscriptions; otherwise each
    // notice would be handled twice.
    if (m_layer) Detach();
    s_active = this;
    m_root = &_root;
    m_session = &_session;
    m_net = mode->net();
    m_tagLabels.clear();

    m_layer = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-hud"})), _root);
    OnlineUi::Attach(*m_layer);
    m_tags = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-tags"})), *m_layer);
    auto top = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"col", "net-hud__top"})), *m_layer);
    // Unlike its children, the chip is not passed through Ignoring: it carries the click handler
    // that opens the player list.
    m_chip = UiKit::Into(UiKit::Box({"row", "net-hud__chip"}), *top);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Icon("\uE7FB", {"net-hud__chip-icon"})), *m_chip);
    m_chipText = UiKit::Into(OnlineUi::Ignoring(UiKit::Text("", {"net-hud__chip-text"})), *m_chip);
    m_pingDot = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-hud__ping"})), *m_chip);
    m_players = UiKit::Into(UiKit::Box({"col", "net-hud__players", UiKit::Hidden}), *top);
    m_notices = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"col", "net-hud__notices"})), *top);
    m_chip->click.Add([this](Platform::Ui::PointerEvent&) { TogglePlayers(); });

    if (NetSession* net = m_net.get()) {
        // The handlers capture this, so the tokens are kept for Detach to remove them.
        m_joinedToken = net->playerJoined.Add([this](const PlayerInfo& _player) { OnJoined(_player); });
        m_leftToken = net->playerLeft.Add([this](int32_t _player) { OnLeft(_player); });
    }
    m_noticeToken = OnlineNotices::posted().Add([this](const std::string&) { ShowPending(); });
    m_tick = m_layer->Schedule([this] { Tick(); });
    m_tick->Every(TickMs);
    // Picks up notices posted while no HUD was attached, which no event will announce again. It
    // needs m_notices, so it comes after the elements are built.
    ShowPending();
    if (NetSession* net = m_net.get(); net && net->state() == NetSession::State::InRoom)
        Show(Loc::Format("net.code_copied", net->roomCode()));
}

// Each step checks or tolerates null, so calling this on a HUD that was never attached does
// nothing harmful to its state.
void OnlineHud::Detach() {
    if (s_active == this) s_active = nullptr;
    if (m_tick) m_tick->Pause();
    m_tick.reset();
    if (NetSession* net = m_net.get()) {
        net->playerJoined.Remove(m_joinedToken);
        net->playerLeft.Remove(m_leftToken);
    }
    m_joinedToken = m_leftToken = 0;
    if (m_noticeToken) OnlineNotices::posted().Remove(m_noticeToken);
    m_noticeToken = 0;
    if (m_layer) m_layer->RemoveFromHierarchy();
    m_layer.reset();
    m_tags.reset();
    m_chip.reset();
    m_players.reset();
    m_notices.reset();
    m_chipText.reset();
    m_pingDot.reset();
    m_tagLabels.clear();
    m_session = nullptr;
    m_root = nullptr;
    m_net = nullptr;
}

void OnlineHud::ShowPending() {
    // Returns before Take, so the notices stay queued until there is a layer to show them on.
    if (!m_layer) return;
    for (const std::string& text : OnlineNotices::Take()) Show(text);
}

void OnlineHud::Show(const std::string& _text) {
    if (!m_notices) return;
    auto notice = UiKit::Into(OnlineUi::Ignoring(UiKit::Text(_text, {"net-hud__notice"})), *m_notices);
    Label* shown = notice.get();
    notice->Schedule([shown] { shown->AddClass("net-hud__notice--in"); })->StartingIn(NoticeInMs);
    // The class goes 400 ms before the label is removed, which leaves time for a styled way out.
    notice->Schedule([shown] { shown->RemoveClass("net-hud__notice--in"); })->StartingIn(NoticeOutMs);
    // Removed from the column's own timer: an element must not drop itself inside its own action.
    std::weak_ptr<Label> weak = notice;
    m_notices
        ->Schedule([weak] {
            // Empty if the label has already gone, for instance with the whole layer; then there
            // is nothing left to remove.
            if (std::shared_ptr<Label> gone = weak.lock()) gone->RemoveFromHierarchy();
        })
        ->StartingIn(NoticeRemoveMs);
}

void OnlineHud::Tick() {
    NetSession* net = m_net.get();
    if (!m_layer || !net) return;
    const bool inRoom = net->state() == NetSession::State::InRoom;
    if (inRoom) {
        // Gives, for example, "AB3K   3/8   " followed by the localized ping.
        m_chipText->SetText(Platform::TextFormat::Format(
            ChipPattern, {net->roomCode(), static_cast<int>(net->players().size()), net->room().MaxPlayers,
                          Loc::Format("net.ping", net->pingMs())}));
    } else {
        // Without a current mode the text falls back to offline.
        OnlineMode* mode = OnlineMode::current();
        m_chipText->SetText(Loc::Get(mode && mode->reconnecting() ? "net.reconnecting_short" : "net.offline"));
    }
    m_pingDot->style().backgroundColor = DotColor(inRoom, net->pingMs());
    // The list has one row per player, so a differing count means that someone came or went.
    // Comparing counts avoids rebuilding the rows at every tick.
    if (!m_players->HasClass(UiKit::Hidden) && m_players->childCount() != static_cast<int>(net->players().size()))
        RebuildPlayers();
    UpdateTags();
}

void OnlineHud::TogglePlayers() {
    if (!m_players) return;
    // Reads the state before the click: a hidden list is about to open. Tick skips a hidden list,
    // so its rows are rebuilt on opening.
    const bool open = m_players->HasClass(UiKit::Hidden);
    UiKit::SetVisible(*m_players, open);
    if (open) RebuildPlayers();
}

void OnlineHud::RebuildPlayers() {
    m_players->Clear();
    NetSession* net = m_net.get();
    if (!net) return;
    // Holds pointers into the session's own player map, good only for the length of this call.
    std::vector<const PlayerInfo*> sorted;
    for (const auto& [id, player] : net->players()) sorted.push_back(&player);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PlayerInfo* _a, const PlayerInfo* _b) { return _a->Slot < _b->Slot; });
    for (const PlayerInfo* player : sorted) {
        auto row = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"row", "net-hud__player"})), *m_players);
        auto dot = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-hud__dot"})), *row);
        dot->style().backgroundColor = SlotColor(player->Slot);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Text(player->Name, {"net-hud__player-name"})), *row);
        // The own player's star: the text font has no "★", the icon font's star stands in for it.
        if (player->Id == net->myId()) UiKit::Into(OnlineUi::Ignoring(UiKit::Icon("\uE838", {"net-hud__me"})), *row);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Text(VehicleName(*player), {"net-hud__player-car"})), *row);
    }
}

std::string OnlineHud::VehicleName(const PlayerInfo& _player) {
    Gameplay::GameContent* content = nullptr;
    if (GameServices::TryGet(content) && content->vehicles) {
        if (const Vehicles::VehicleDefinition* car = content->vehicles->Find(_player.Car.VehicleId))
            return car->displayName;
    }
    // The raw id stands in when the content is not available or does not know the vehicle.
    return _player.Car.VehicleId;
}

std::string OnlineHud::NameOf(int32_t _player) const {
    NetSession* net = m_net.get();
    if (net) {
        if (auto it = net->players().find(_player); it != net->players().end()) return it->second.Name;
    }
    return "?";
}

void OnlineHud::OnJoined(const PlayerInfo& _player) { Show(Loc::Format("net.joined", _player.Name)); }

void OnlineHud::OnLeft(int32_t _player) {
    auto it = m_tagLabels.find(_player);
    // The tag's text is preferred because it still holds the name if the session has already
    // dropped the player, where NameOf could only give "?".
    Show(Loc::Format("net.left", it != m_tagLabels.end() ? it->second->text() : NameOf(_player)));
}

Label* OnlineHud::tagOf(int32_t _player) const {
    auto it = m_tagLabels.find(_player);
    return it == m_tagLabels.end() ? nullptr : it->second.get();
}

void OnlineHud::HideTags() {
    for (auto& [id, label] : m_tagLabels) UiKit::SetVisible(*label, false);
}

// Places a label for each collected car, then sweeps the labels whose cars were not collected this
// time.
void OnlineHud::UpdateTags() {
    Platform::Camera* camera = nullptr;
    if (m_session && m_session->vehicleCamera())
        camera = m_session->vehicleCamera()->gameObject().GetComponent<Platform::Camera>();
    // Falls back to the main camera when the session has no vehicle camera.
    if (!camera) camera = Platform::Camera::main();
    NetCars* cars = NetCars::current();
    Platform::Ui::Panel* panel = m_tags->panel();
    if (!camera || !cars || !panel) {
        // Hidden, not removed, so the labels can be used again once camera, cars and panel are all
        // there.
        HideTags();
        return;
    }
    cars->CollectTags(m_tagData, camera->transform().position());
    NetSession* net = m_net.get();
    const float layerWidth = m_tags->layout().width;
    std::map<int32_t, bool> seen;
    for (const NetCars::Tag& tag : m_tagData) {
        seen[tag.id] = true;
        // The first sight of an id inserts a null entry, which the next line fills through this
        // reference.
        std::shared_ptr<Label>& label = m_tagLabels[tag.id];
        if (!label) label = UiKit::Into(OnlineUi::Ignoring(UiKit::Text("", {"net-tag"})), *m_tags);
        label->SetText(tag.name);
        if (net) {
            if (auto it = net->players().find(tag.id); it != net->players().end())
                label->style().borderBottomColor = SlotColor(it->second.Slot);
        }
        const Platform::Vec3 screen = camera->WorldToScreenPoint(tag.position);
        // A point behind the camera has no positive depth and must not be placed, as its
        // projection would land on the screen all the same.
        const bool shown = tag.distance < TagRange && screen.z > 0.0f;
        UiKit::SetVisible(*label, shown);
        if (!shown) continue;
        // Screen y counts from the bottom and panel y from the top: at a height of 1080, y 1000
        // becomes 80.
        const Platform::Vec2 onPanel =
            panel->ScreenToPanel({screen.x, static_cast<float>(camera->pixelHeight()) - screen.y});
        const Platform::Vec2 local = m_tags->WorldToLocal(onPanel);
        const float scale = TagScale(tag.distance);
        // Half the scaled width, at least 60, plus a margin of 12. A 200 wide tag at scale 0.55
        // gives 55, raised to 60, so 72; on a layer 1000 wide its position then stays within
        // 72..928.
        const float half = std::max(scale * label->layout().width * 0.5f, 60.0f) + 12.0f;
        // On a layer too narrow for both margins the bounds would cross, which std::clamp does not
        // allow, so the position is left as it is.
        const float left = layerWidth > 2.0f * half ? std::clamp(local.x, half, layerWidth - half) : local.x;
        label->style().left = Length::Px(left);
        label->style().top = Length::Px(local.y);
        label->style().scale = Platform::Vec2{scale, scale};
        label->style().opacity = TagOpacity(tag.distance);
    }
    for (auto it = m_tagLabels.begin(); it != m_tagLabels.end();) {
        if (seen.contains(it->first)) {
            ++it;
        } else if (net && net->players().contains(it->first)) {
            // Still in the room but without a collected car: the label is kept, and with it the
            // name that OnLeft reads.
            UiKit::SetVisible(*it->second, false);
            ++it;
        } else {
            it->second->RemoveFromHierarchy();
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = m_tagLabels.erase(it);
        }
    }
}

} // namespace Bentfold::Net::UI
