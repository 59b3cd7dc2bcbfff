/*
 * Builds the multiplayer layer over the garage, turns its clicks into OnlineService requests and
 * reacts to the session's joined, failed and roomListReceived events. The frame of header,
 * navigation and hidden connecting overlay is built once, while Show empties the content panel and
 * fills it with one of five pages. Requests to enter a room go through Connect, which raises
 * m_waitingJoin and the overlay; OnJoined, OnFailed or CancelJoin lowers the flag again. Elements
 * are kept as raw pointers, so those into the rooms page must be nulled when it is cleared. Both
 * ways out, Close and a successful join, set m_closed and unsubscribe.
 */
#include "features/multiplayer/ui/OnlineScreen.h"

#include <algorithm>
#include <any>

#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/ui/OnlineUi.h"
#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/Localizer.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/Segmented.h"
#include "game/ui/kit/Toasts.h"
#include "game/ui/kit/UiKit.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace Bentfold::Net::UI {

using Bentfold::UI::Localizer;
using Bentfold::UI::ToastKind;
using Bentfold::UI::UiKit;
using Platform::Ui::Element;
using Platform::Ui::Label;
using Platform::Ui::PointerEvent;
using Platform::Ui::TextField;

// Does not own the screen. A newer screen overwrites it, so Close and the destructor compare it
// with this before clearing it.
OnlineScreen* OnlineScreen::s_current = nullptr;

namespace {

constexpr const char* GroupGlyph = "\uE7FB";
constexpr const char* PersonGlyph = "\uE7FD";
constexpr const char* ServerGlyph = "\uE875";
constexpr const char* HelpGlyph = "\uE887";
constexpr const char* BackGlyph = "\uE5C4";
constexpr const char* CloseGlyph = "\uE5CD";
constexpr const char* PlayGlyph = "\uE037";
constexpr const char* GoGlyph = "\uE5CC";
constexpr const char* RefreshGlyph = "\uE042";
constexpr const char* AddGlyph = "\uE145";
constexpr const char* LockGlyph = "\uE897";
constexpr const char* CheckGlyph = "\uE5CA";
constexpr const char* DeleteGlyph = "\uE872";
// BuildHelp pairs entry i - 1 with the text net.help.i, so net.help.1 gets the first icon; icons,
// texts and the loop's limit must change together.
constexpr const char* HelpIcons[5] = {"\uE531", "\uE7FB", "\uE3B0", "\uE425", "\uE227"};

std::shared_ptr<Platform::Ui::ScrollView> Scroll(const Bentfold::UI::Classes& _classes) {
    auto scroll = UiKit::With(std::make_shared<Platform::Ui::ScrollView>(), _classes);
    scroll->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    scroll->verticalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    return scroll;
}

} // namespace

void OnlineScreen::Open(Bentfold::UI::GarageScreen& _garage, Element& _root) {
    auto screen = std::make_shared<OnlineScreen>(_garage, _root);
    // The layer keeps the only lasting strong reference. Without this line the screen would be
    // destroyed at the end of Open, while the layer's listeners still capture its this pointer.
    screen->m_layer->userData = screen;
}

OnlineScreen::OnlineScreen(Bentfold::UI::GarageScreen& _garage, Element& _root)
    : m_garage(_garage), m_net(&OnlineService::session()), m_root(&_root) {
    s_current = this;
    // Build must run before the subscriptions and RefreshChips, because the event handlers and the
    // chips write to elements it creates.
    Build(_root);
    // Without a session the tokens stay zero and the screen still opens; later uses of m_net test
    // it again.
    if (NetSession* net = m_net.get()) {
        m_joinedToken = net->joined.Add([this] { OnJoined(); });
        m_failedToken = net->failed.Add([this] { OnFailed(); });
        m_roomsToken = net->roomListReceived.Add([this] { OnRoomList(); });
    }
    RefreshChips();
    if (!OnlineService::settings().helpSeen) {
        // Marked as seen and saved before the page is shown, so help is the starting page once and
        // later visits start with the rooms.
        OnlineService::settings().helpSeen = true;
        OnlineService::SaveSettings();
        Show(Page::Help);
    } else {
        Show(Page::Rooms);
    }
    // The class comes 16 ms later so that the layer first exists without it, which gives a style
    // transition a state to start from.
    m_layer->Schedule([this] { m_layer->AddClass("net-screen--open"); })->StartingIn(OpenDelayMs);
    m_layer
        ->Schedule([this] {
            // The timer keeps ticking on other pages, during a join and after closing, so the
            // conditions are tested at each tick. The first tick comes after 5 seconds; the list
            // shown before that comes from the request in BuildRooms.
            if (!m_closed && m_page == Page::Rooms && !m_waitingJoin) OnlineService::RefreshRooms();
        })
        ->StartingIn(RefreshMs)
        .Every(RefreshMs);
}

OnlineScreen::~OnlineScreen() {
    // Covers a layer that is dropped without Close. After Close or a successful join this is a
    // second call, made with zeroed tokens.
    Unsubscribe();
    if (s_current == this) s_current = nullptr;
}

void OnlineScreen::Unsubscribe() {
    // The session's events hold lambdas that capture this, so they have to be removed before the
    // screen is destroyed, or the next event would call into freed memory.
    if (NetSession* net = m_net.get()) {
        net->joined.Remove(m_joinedToken);
        net->failed.Remove(m_failedToken);
        net->roomListReceived.Remove(m_roomsToken);
    }
    // Zeroed so that a repeated call cannot pass a token that is no longer this screen's.
    m_joinedToken = m_failedToken = m_roomsToken = 0;
}

void OnlineScreen::Build(Element& _root) {
    auto layer = UiKit::Into(UiKit::Box({"net-screen"}), _root);
    m_layer = layer.get();
    OnlineUi::Attach(*m_layer);
    auto backdrop = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-backdrop"})), *m_layer);
    auto map = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-backdrop__map"})), *backdrop);
    // Without a profile or a selected map the backdrop simply keeps no picture.
    if (const Gameplay::MapDefinition* selected = m_garage.profile ? m_garage.profile->selectedMap() : nullptr)
        UiKit::SetBackground(*map, selected->preview);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-backdrop__shade"})), *backdrop);
    auto safe = UiKit::Into(UiKit::Box({"safe", "net-safe"}), *m_layer);
    Bentfold::UI::SafeArea::Apply(*safe, 36.0f);

    auto header = UiKit::Into(UiKit::Box({"row", "net-header"}), *safe);
    UiKit::Into(UiKit::Button("", BackGlyph, [this] { Close(); }, {"btn--back"}), *header);
    auto title = UiKit::Into(UiKit::Box({"col", "net-header__title"}), *header);
    UiKit::Into(UiKit::Loc("net.tab.sub", {"tag"}), *title);
    UiKit::Into(UiKit::Loc("net.title", {"h1", "net-title"}), *title);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"spacer"})), *header);
    // Each chip shows a current value and leads to the page where it can be changed. The label is
    // returned so that RefreshChips can rewrite it later.
    auto chip = [&](const char* _glyph, Page _page) {
        auto row = UiKit::Into(UiKit::Box({"row", "net-chip"}), *header);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Icon(_glyph, {"net-chip__icon"})), *row);
        auto text = UiKit::Into(OnlineUi::Ignoring(UiKit::Text("", {"net-chip__text"})), *row);
        row->click.Add([this, _page](PointerEvent&) { Show(_page); });
        return text.get();
    };
    m_nameChip = chip(PersonGlyph, Page::Profile);
    m_serverChip = chip(ServerGlyph, Page::Servers);

    auto body = UiKit::Into(UiKit::Box({"row", "net-body"}), *safe);
    // Has to be set before the Tab calls below, which append their items to it.
    m_nav = UiKit::Into(UiKit::Box({"col", "net-nav"}), *body).get();
    Tab(Page::Rooms, "net.rooms", GroupGlyph);
    Tab(Page::Create, "net.create", AddGlyph);
    Tab(Page::Servers, "net.servers", ServerGlyph);
    Tab(Page::Profile, "net.profile", PersonGlyph);
    Tab(Page::Help, "net.help", HelpGlyph);
    m_content = UiKit::Into(UiKit::Box({"col", "panel", "net-content"}), *body).get();

    // Added as the layer's last child, after the header and body it has to cover, and hidden until
    // Connect shows it.
    auto connecting = UiKit::Into(UiKit::Box({"net-connecting", UiKit::Hidden}), *m_layer);
    m_connecting = connecting.get();
    auto box = UiKit::Into(UiKit::Box({"col", "panel", "net-connecting__box"}), *connecting);
    m_spinner = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-spinner"})), *box).get();
    m_connectingText = UiKit::Into(UiKit::Text("", {"h3", "net-connecting__text"}), *box).get();
    UiKit::Into(UiKit::Button("net.cancel", CloseGlyph, [this] { CancelJoin(); }, {"btn--small"}), *box);
}

void OnlineScreen::Tab(Page _page, const char* _key, const char* _glyph) {
    auto item = UiKit::Into(UiKit::Box({"row", "net-nav__item"}), *m_nav);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Icon(_glyph, {"net-nav__icon"})), *item);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Loc(_key, {"net-nav__label"})), *item);
    item->click.Add([this, _page](PointerEvent&) { Show(_page); });
    // Show walks this map to move the highlight, so a page without an entry here would never be
    // marked as the current one.
    m_tabs[_page] = item.get();
}

// The chips hold plain copies of the nickname and server name, not bindings, so this must be
// called after either of them changes.
void OnlineScreen::RefreshChips() {
    m_nameChip->SetText(OnlineService::nickname());
    m_serverChip->SetText(OnlineService::server().name);
}

// Builds the page anew each time, even if it is already the current one. The servers and profile
// pages rely on this: they call Show on themselves to display changed data.
void OnlineScreen::Show(Page _page) {
    m_page = _page;
    for (auto& [page, item] : m_tabs) item->SetClass("net-nav__item--on", page == _page);
    m_content->Clear();
    // Clear has just dropped the elements these two point to. While they are null, OnRoomList and
    // OnFailed leave the list and its status line alone; BuildRooms sets both again.
    m_roomList = nullptr;
    m_roomStatus = nullptr;
    switch (_page) {
    case Page::Rooms:
        BuildRooms();
        break;
    case Page::Create:
        BuildCreate();
        break;
    case Page::Servers:
        BuildServers();
        break;
    case Page::Profile:
        BuildProfile();
        break;
    case Page::Help:
        BuildHelp();
        break;
    }
}

void OnlineScreen::BuildRooms() {
    auto top = UiKit::Into(UiKit::Box({"row", "net-rooms__top"}), *m_content);
    auto quick = UiKit::Into(UiKit::Box({"col", "net-quick"}), *top);
    auto quickHead = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"row"})), *quick);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Icon(PlayGlyph, {"net-quick__icon"})), *quickHead);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Loc("net.quick", {"net-quick__title"})), *quickHead);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Loc("net.quick.sub", {"net-quick__sub"})), *quick);
    // The request is handed over as a function, so Connect can check the car and raise the overlay
    // before anything is sent.
    quick->click.Add([this](PointerEvent&) { Connect([] { OnlineService::QuickJoin(); }); });

    auto code = UiKit::Into(UiKit::Box({"col", "net-code"}), *top);
    UiKit::Into(UiKit::Loc("net.code", {"overline"}), *code);
    auto codeRow = UiKit::Into(UiKit::Box({"row"}), *code);
    auto field = UiKit::Into(OnlineUi::Field("", CodeLength, {"net-code__field", "grow"}), *codeRow);
    TextField* codeField = field.get();
    // Turns the text to upper case while it is typed. Setting the value without notification keeps
    // this listener from triggering itself.
    field->valueChanged.Add([codeField](const Platform::Ui::TextChange&) {
        codeField->SetValueWithoutNotify(Platform::Utf8::ToUpper(codeField->value()));
    });
    UiKit::Into(UiKit::Button("net.join", GoGlyph,
                              [this, codeField] {
                                  // The value is trimmed before its length is checked, so " ab1"
                                  // becomes "AB1", has three characters instead of four and is
                                  // ignored without a message.
                                  const std::string typed =
                                      Platform::Utf8::ToUpper(Platform::Utf8::Trim(codeField->value()));
                                  if (Platform::Utf8::Length(typed) != CodeLength) return;
                                  Connect([typed] { OnlineService::JoinRoom(typed); });
                              },
                              {"btn--primary", "net-code__go"}),
                *codeRow);

    auto head = UiKit::Into(UiKit::Box({"row", "net-list__head"}), *m_content);
    UiKit::Into(UiKit::Loc("net.rooms", {"h3", "grow"}), *head);
    // Stays as the loading text until SetStatus replaces it with the server's address or an error.
    m_roomStatus = UiKit::Into(UiKit::Loc("net.loading_rooms", {"caption", "net-list__status"}), *head).get();
    UiKit::Into(UiKit::Button("net.refresh", RefreshGlyph, [] { OnlineService::RefreshRooms(); }, {"btn--small"}),
                *head);
    auto list = UiKit::Into(Scroll({"net-list"}), *m_content);
    m_roomList = &list->contentContainer();
    // A list that arrived earlier is shown at once while the request below fetches a newer one.
    // OnRoomList needs m_roomList and m_roomStatus, so this can only come after both are set.
    if (m_net && m_net->roomsReceived()) OnRoomList();
    OnlineService::RefreshRooms();
}

// Returns null if the garage has no content or no map list. Callers must also be ready for an id
// that is not found.
const Gameplay::MapDefinition* OnlineScreen::FindMap(const std::string& _id) const {
    return m_garage.content && m_garage.content->maps ? m_garage.content->maps->Find(_id) : nullptr;
}

void OnlineScreen::OnRoomList() {
    // A list can arrive while another page is open; m_roomList is null then and the answer is not
    // drawn. BuildRooms picks it up from the session later.
    if (!m_roomList || !m_net) return;
    // All rows are rebuilt for each list, so no pointer to a row or its children may be kept from
    // one list to the next.
    m_roomList->Clear();
    SetStatus(UiKit::Text(OnlineService::server().address()));
    const std::vector<RoomSummary>& rooms = m_net->rooms();
    if (rooms.empty()) {
        auto empty = UiKit::Into(UiKit::Box({"col", "net-empty"}), *m_roomList);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Icon(GroupGlyph, {"net-empty__icon"})), *empty);
        UiKit::Into(UiKit::Loc("net.no_rooms", {"caption", "net-empty__text"}), *empty);
        UiKit::Into(UiKit::Button("net.create", AddGlyph, [this] { Show(Page::Create); }, {"btn--primary"}), *empty);
        return;
    }
    for (const RoomSummary& room : rooms) {
        // With 4 of 4 players the room is full, with 3 of 4 it is not; a count above the maximum
        // also counts as full.
        const bool full = room.Players >= room.MaxPlayers;
        auto row = UiKit::Into(UiKit::Box({"row", "net-room", full ? "net-room--full" : ""}), *m_roomList);
        // The host may play a map that the local content does not have. The row then has no
        // picture and shows the raw map id instead of a name.
        const Gameplay::MapDefinition* map = FindMap(room.MapId);
        auto picture = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-room__map"})), *row);
        if (map) UiKit::SetBackground(*picture, map->preview);
        auto text = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"col", "grow", "net-room__text"})), *row);
        auto nameRow = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"row"})), *text);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Text(room.Name, {"net-room__name"})), *nameRow);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Text(room.Code, {"net-room__code"})), *nameRow);
        // One text of three parts, two of them localized: bound to the joining pattern.
        const std::string mapName = map ? map->displayName : room.MapId;
        auto meta = UiKit::Into(OnlineUi::Ignoring(UiKit::Text("", {"net-room__meta"})), *text);
        // Holds the label weakly and copies the host, age and map name, so it neither keeps a
        // removed row alive nor depends on the session's room list still being the same.
        auto fillMeta = [weak = std::weak_ptr<Label>(meta), mapName, host = room.Host, age = room.AgeMinutes] {
            if (std::shared_ptr<Label> label = weak.lock())
                label->SetText(mapName + "  \u00B7  " + Loc::Format("net.host", host) + "  \u00B7  " +
                               Loc::Format("net.minutes", age));
        };
        fillMeta();
        // The text is put together by hand, so it has to be refilled when the language changes.
        // The listener goes when the label leaves its panel; otherwise every rebuilt list would
        // add one more listener per room.
        auto token = Loc::changed().Add(fillMeta);
        meta->detachFromPanel.Add([token](Platform::Ui::Panel&) { Loc::changed().Remove(token); });
        auto seats = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"row", "net-room__seats"})), *row);
        // One mark per place, with the first ones lit: 2 players of 4 light indexes 0 and 1 and
        // leave 2 and 3 dark.
        for (int i = 0; i < room.MaxPlayers; ++i)
            UiKit::Into(UiKit::Box({"net-seat", i < room.Players ? "net-seat--on" : ""}), *seats);
        UiKit::Into(OnlineUi::Ignoring(Localizer::Bind(UiKit::Text("", {"net-room__count"}), "net.players",
                                                       {room.Players, room.MaxPlayers})),
                    *row);
        if (full) {
            // The button stays in place for an even row, but has no action and is disabled. The
            // row itself has no click listener, so a full room cannot be joined from the list.
            auto join = UiKit::Into(UiKit::Button("net.full", LockGlyph, {}, {"net-room__join"}), *row);
            join->SetEnabled(false);
        } else {
            // Copied because the click comes long after this loop, when the reference into the
            // session's list may no longer be valid.
            const std::string code = room.Code;
            UiKit::Into(UiKit::Button("net.join", PlayGlyph,
                                      [this, code] { Connect([code] { OnlineService::JoinRoom(code); }); },
                                      {"btn--primary", "net-room__join"}),
                        *row);
        }
    }
}

// Replaces the whole label rather than its text, so a localization binding on the old one cannot
// write over the new status. m_roomStatus must not be null; it is set and cleared together with
// m_roomList, which is why OnRoomList tests only the latter.
void OnlineScreen::SetStatus(std::shared_ptr<Label> _status) {
    Element* head = m_roomStatus->parent();
    UiKit::With(_status, {"caption", "net-list__status"});
    // The new label goes in before the old one is removed, because the old one marks the position,
    // to the left of the refresh button.
    head->Insert(head->IndexOf(*m_roomStatus), _status);
    head->Remove(*m_roomStatus);
    m_roomStatus = _status.get();
}

void OnlineScreen::BuildCreate() {
    // The form starts from the saved settings. Changes live only in the page's elements until the
    // create button reads them, so switching to another page discards them.
    const OnlineSave& saved = OnlineService::settings();
    auto scroll = UiKit::Into(Scroll({"grow"}), *m_content);
    auto form = UiKit::Into(UiKit::Box({"row", "net-form__row"}), *scroll);
    auto nameColumn = UiKit::Into(UiKit::Box({"col", "grow"}), *form);
    UiKit::Into(UiKit::Loc("net.room_name", {"overline"}), *nameColumn);
    auto name = UiKit::Into(
        OnlineUi::Field(saved.roomName.empty() ? OnlineService::nickname() : saved.roomName, RoomNameLength),
        *nameColumn);
    auto sizeColumn = UiKit::Into(UiKit::Box({"col", "net-form__size"}), *form);
    UiKit::Into(UiKit::Loc("net.max_players", {"overline"}), *sizeColumn);
    // Turns the saved player count into a segment index: 6 gives index 2, and a value not in
    // Sizes, such as 5, falls back to index 0, which is 2 players. The segment labels below must
    // keep the order of Sizes.
    const int* savedSize = std::find(std::begin(Sizes), std::end(Sizes), saved.maxPlayers);
    const int sizeIndex = savedSize == std::end(Sizes) ? 0 : static_cast<int>(savedSize - std::begin(Sizes));
    auto size =
        UiKit::Into(std::make_shared<Bentfold::UI::Segmented>(sizeIndex, std::vector<std::string>{"2", "4", "6", "8"}),
                    *sizeColumn);
    auto visColumn = UiKit::Into(UiKit::Box({"col", "net-form__vis"}), *form);
    UiKit::Into(UiKit::Loc("net.public", {"overline"}), *visColumn);
    // Segment 0 means public and 1 means private; the create button reads the index back by the
    // same rule.
    auto visibility =
        UiKit::Into(std::make_shared<Bentfold::UI::Segmented>(
                        saved.isPublic ? 0 : 1, std::vector<std::string>{"net.public.on", "net.public.off"}),
                    *visColumn);

    UiKit::Into(UiKit::Loc("net.map", {"overline", "net-form__label"}), *scroll);
    auto maps = UiKit::Into(UiKit::Box({"row", "wrap", "net-maps"}), *scroll);
    // The chosen map id lives with the page's elements.
    auto chosen = std::make_shared<std::string>();
    // The map is preselected from the saved settings, then from the garage's current selection. If
    // neither gives one, the id stays empty until a card is clicked.
    const Gameplay::MapDefinition* first = FindMap(saved.map);
    if (!first && m_garage.profile) first = m_garage.profile->selectedMap();
    if (first) *chosen = first->id;
    // Every card of the page, for the one mark; the list lives with the cards' listeners.
    auto cards = std::make_shared<std::vector<Element*>>();
    if (m_garage.content && m_garage.content->maps) {
        for (const Gameplay::MapDefinition& map : m_garage.content->maps->maps) {
            // A map without an id could not be named in the create request, so it gets no card.
            if (map.id.empty()) continue;
            auto card = UiKit::Into(UiKit::Box({"net-map", map.id == *chosen ? "net-map--on" : ""}), *maps);
            UiKit::SetBackground(*UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"net-map__image"})), *card), map.preview);
            UiKit::Into(OnlineUi::Ignoring(UiKit::Text(map.displayName, {"net-map__name"})), *card);
            Element* picked = card.get();
            // The listener shares the list of cards instead of copying it, so even the first
            // card's listener sees those added after it. Each click then lights one card and
            // unlights the others.
            card->click.Add([cards, picked, id = map.id, chosen](PointerEvent&) {
                *chosen = id;
                for (Element* other : *cards) other->SetClass("net-map--on", other == picked);
            });
            cards->push_back(picked);
        }
    }

    UiKit::Into(UiKit::Loc("net.your_car", {"overline", "net-form__label"}), *scroll);
    auto car = UiKit::Into(UiKit::Box({"row", "net-car"}), *scroll);
    auto picture = UiKit::Into(UiKit::Box({"net-car__image"}), *car);
    auto carText = UiKit::Into(UiKit::Box({"col", "grow"}), *car);
    // Stays as a dash if there is no profile or no selected vehicle; Connect refuses to start in
    // that case.
    std::string carName = "-";
    if (Gameplay::PlayerProfile* profile = m_garage.profile) {
        if (const Vehicles::VehicleDefinition* vehicle = profile->selectedVehicle()) {
            const Vehicles::VehicleConfiguration* configuration = profile->selectedConfiguration();
            // The configuration's own preview is preferred; the vehicle's icon stands in if there
            // is no configuration or its preview is empty.
            UiKit::SetBackground(*picture, configuration && !configuration->preview.empty() ? configuration->preview
                                                                                            : vehicle->icon);
            // The configuration's name is added only if the vehicle has more than one, as it would
            // tell nothing apart otherwise.
            carName = vehicle->displayName;
            if (vehicle->configurations.size() > 1 && configuration)
                carName += "  \u00B7  " + configuration->displayName;
        }
    }
    UiKit::Into(UiKit::Text(carName, {"h3"}), *carText);
    UiKit::Into(UiKit::Loc("net.car_hint", {"caption"}), *carText);

    auto footer = UiKit::Into(UiKit::Box({"row", "net-form__footer"}), *m_content);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"spacer"})), *footer);
    // Raw pointers are enough for the button's listener, because the button and these controls
    // belong to the same page and are cleared together.
    TextField* nameField = name.get();
    Bentfold::UI::Segmented* sizeChoice = size.get();
    Bentfold::UI::Segmented* visChoice = visibility.get();
    UiKit::Into(UiKit::Button("net.create_go", PlayGlyph,
                              [this, nameField, sizeChoice, visChoice, chosen] {
                                  std::string roomName(Platform::Utf8::Trim(nameField->value()));
                                  // A name of nothing but spaces is empty after trimming, so the
                                  // room is named after the player, like the form's own default.
                                  if (roomName.empty()) roomName = OnlineService::nickname();
                                  // The clamp keeps the index inside Sizes: index 2 gives 6
                                  // players, and an index of -1 would give 2 instead of reading
                                  // outside the array.
                                  const int players = Sizes[std::clamp(sizeChoice->index(), 0, 3)];
                                  const bool open = visChoice->index() == 0;
                                  const std::string mapId = *chosen;
                                  Connect([roomName, mapId, players, open] {
                                      OnlineService::CreateRoom(roomName, mapId, players, open);
                                  });
                              },
                              {"btn--primary", "btn--big"}),
                *footer);
}

void OnlineScreen::BuildServers() {
    auto list = UiKit::Into(Scroll({"net-servers"}), *m_content);
    // The buttons below remember positions in this list, which hold only until it changes. That is
    // why each action that alters the servers or the selection ends by building the page again.
    const std::vector<OnlineService::Server> servers = OnlineService::servers();
    const int selected = OnlineService::selectedServer();
    for (int i = 0; i < static_cast<int>(servers.size()); ++i) {
        const bool on = i == selected;
        auto row = UiKit::Into(UiKit::Box({"row", "net-server", on ? "net-server--on" : ""}), *list);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Icon(ServerGlyph, {"net-server__icon"})), *row);
        auto text = UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"col", "grow"})), *row);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Text(servers[i].name, {"h3"})), *text);
        UiKit::Into(OnlineUi::Ignoring(UiKit::Text(servers[i].address(), {"caption"})), *text);
        if (on) {
            UiKit::Into(UiKit::Loc("net.server_selected", {"tag", "tag--green"}), *row);
        } else {
            UiKit::Into(UiKit::Button("net.server_use", CheckGlyph,
                                      [this, i] {
                                          // The new server is selected before the session is left,
                                          // and the chips and rows are redrawn after that. Show
                                          // comes last because it clears the page, including the
                                          // button whose listener is running.
                                          OnlineService::setSelectedServer(i);
                                          if (m_net) m_net->Leave();
                                          RefreshChips();
                                          Show(Page::Servers);
                                      },
                                      {"btn--small"}),
                        *row);
        }
        // The last remaining server gets no delete button, so the list cannot be emptied from this
        // page.
        if (servers.size() > 1) {
            UiKit::Into(UiKit::Button("", DeleteGlyph,
                                      [this, i] {
                                          OnlineService::RemoveServer(i);
                                          RefreshChips();
                                          Show(Page::Servers);
                                      },
                                      {"btn--small", "btn--danger", "net-server__delete"}),
                        *row);
        }
    }
    auto add = UiKit::Into(UiKit::Box({"col", "net-add"}), *m_content);
    UiKit::Into(UiKit::Loc("net.server_add", {"h3"}), *add);
    auto row = UiKit::Into(UiKit::Box({"row", "net-add__row"}), *add);
    auto nameColumn = UiKit::Into(UiKit::Box({"col", "net-add__name"}), *row);
    UiKit::Into(UiKit::Loc("net.server_name", {"overline"}), *nameColumn);
    TextField* name = UiKit::Into(OnlineUi::Field("", ServerNameLength), *nameColumn).get();
    auto addressColumn = UiKit::Into(UiKit::Box({"col", "grow"}), *row);
    UiKit::Into(UiKit::Loc("net.server_address", {"overline"}), *addressColumn);
    TextField* address = UiKit::Into(OnlineUi::Field("", AddressLength), *addressColumn).get();
    UiKit::Into(UiKit::Button("net.server_add", AddGlyph,
                              [this, name, address] {
                                  // On refusal the page is not rebuilt, so the typed name and
                                  // address stay in their fields to be corrected.
                                  if (!OnlineService::AddServer(name->value(), address->value())) {
                                      m_garage.toasts->Show(Loc::Get("net.server_bad"), ToastKind::Bad);
                                      return;
                                  }
                                  m_garage.toasts->Show(Loc::Get("net.server_added"), ToastKind::Good);
                                  if (m_net) m_net->Leave();
                                  RefreshChips();
                                  Show(Page::Servers);
                              },
                              {"btn--primary", "net-add__go"}),
                *row);
    UiKit::Into(UiKit::Loc("net.server_default_port", {"caption"}), *add);
}

void OnlineScreen::BuildProfile() {
    auto profile = UiKit::Into(UiKit::Box({"col", "net-profile"}), *m_content);
    const std::string nickname = OnlineService::nickname();
    auto avatar = UiKit::Into(UiKit::Box({"net-avatar"}), *profile);
    // The avatar is the nickname's first character in upper case: "rocket" gives "R".
    UiKit::Into(UiKit::Text(Platform::Utf8::ToUpper(Platform::Utf8::Prefix(nickname, 1)), {"net-avatar__letter"}),
                *avatar);
    UiKit::Into(UiKit::Loc("net.nickname", {"overline"}), *profile);
    auto row = UiKit::Into(UiKit::Box({"row"}), *profile);
    TextField* field = UiKit::Into(OnlineUi::Field(nickname, NicknameLength, {"grow"}), *row).get();
    UiKit::Into(UiKit::Button("net.save", CheckGlyph,
                              [this, field] {
                                  // The cleaned name is what gets stored, and it can differ from
                                  // what was typed; building the page again shows the stored form.
                                  // If nothing is left after cleaning, the click is ignored and
                                  // the old nickname stays.
                                  const std::string cleaned = OnlineService::CleanName(field->value());
                                  if (cleaned.empty()) return;
                                  OnlineService::setNickname(cleaned);
                                  SaveService* saves = nullptr;
                                  // The write is skipped if no SaveService is registered; the new
                                  // nickname is still set for the running game.
                                  if (GameServices::TryGet(saves)) saves->Write();
                                  m_garage.toasts->Show(Loc::Get("net.saved"), ToastKind::Good);
                                  RefreshChips();
                                  Show(Page::Profile);
                              },
                              {"btn--primary", "net-profile__save"}),
                *row);
    UiKit::Into(UiKit::Loc("net.nickname_hint", {"caption"}), *profile);
}

void OnlineScreen::BuildHelp() {
    auto scroll = UiKit::Into(Scroll({"grow"}), *m_content);
    for (int i = 1; i <= 5; ++i) {
        auto row = UiKit::Into(UiKit::Box({"row", "net-help"}), *scroll);
        auto badge = UiKit::Into(UiKit::Box({"net-help__badge"}), *row);
        UiKit::Into(UiKit::Icon(HelpIcons[i - 1], {"net-help__icon"}), *badge);
        UiKit::Into(UiKit::Loc("net.help." + std::to_string(i), {"net-help__text"}), *row);
    }
    auto footer = UiKit::Into(UiKit::Box({"row", "net-form__footer"}), *m_content);
    UiKit::Into(OnlineUi::Ignoring(UiKit::Box({"spacer"})), *footer);
    UiKit::Into(UiKit::Button("net.quick", PlayGlyph, [this] { Connect([] { OnlineService::QuickJoin(); }); },
                              {"btn--primary", "btn--big"}),
                *footer);
}

// Common entry for quick join, join by code and room creation. Drops the request without a message
// if the screen is closed or there is no selected vehicle to drive.
void OnlineScreen::Connect(const std::function<void()>& _request) {
    if (m_closed || !m_garage.profile || !m_garage.profile->selectedVehicle()) return;
    // The flag and the overlay are set before the request runs, because OnJoined ignores a join
    // nobody waits for and OnFailed uses the flag to choose where to report.
    m_waitingJoin = true;
    Localizer::BindElement(*m_connectingText, "net.connecting", {OnlineService::server().name});
    UiKit::SetVisible(*m_connecting, true);
    // Back to 0 first, then 36000 degrees, or 100 full turns, 30 ms later. The gap lets the reset
    // take effect, so a second attempt also has an angle to turn from.
    m_spinner->style().rotate = 0.0f;
    m_spinner->Schedule([spinner = m_spinner] { spinner->style().rotate = SpinDegrees; })->StartingIn(SpinDelayMs);
    _request();
}

void OnlineScreen::CancelJoin() {
    // Lowered before Leave, so a joined event that still arrives is ignored by OnJoined and cannot
    // start the drive after a cancel.
    m_waitingJoin = false;
    UiKit::SetVisible(*m_connecting, false);
    if (m_net) m_net->Leave();
}

void OnlineScreen::OnJoined() {
    if (!m_waitingJoin) return;
    m_waitingJoin = false;
    // Both steps come before the drive starts. With m_closed set, a later Close returns at once
    // and does not leave the room just entered, and the refresh timer stops asking for rooms.
    Unsubscribe();
    m_closed = true;
    OnlineService::StartDrive();
}

// The session's last error serves as a localization key with one argument. Gives an empty string
// if there is no session.
std::string OnlineScreen::FailureText() const {
    return m_net ? Loc::Format(m_net->lastError(), m_net->lastErrorArg()) : std::string();
}

void OnlineScreen::OnFailed() {
    UiKit::SetVisible(*m_connecting, false);
    // A failure during a join is shown as a toast. Any other failure, such as a room list that
    // could not be fetched, goes to the status line, and only if the rooms page is open.
    if (m_waitingJoin) {
        m_waitingJoin = false;
        m_garage.toasts->Show(FailureText(), ToastKind::Bad);
        return;
    }
    if (m_page == Page::Rooms && m_roomStatus && m_net)
        SetStatus(Localizer::Bind(UiKit::Text(""), m_net->lastError(), {m_net->lastErrorArg()}));
}

void OnlineScreen::Close() {
    // A second call, or a call after a successful join, does nothing.
    if (m_closed) return;
    m_closed = true;
    // Unsubscribed before Leave, so no event raised by leaving can reach a screen that is closing.
    Unsubscribe();
    // A session that is already in a room is kept; in any other state it is dropped with the
    // screen.
    if (m_net && m_net->state() != NetSession::State::InRoom) m_net->Leave();
    m_layer->RemoveClass("net-screen--open");
    std::weak_ptr<Element> layer = m_layer->shared_from_this();
    // Scheduled on the root because the layer is what gets removed; the 260 ms leave time for a
    // closing transition. The lambda holds only a weak reference, since the layer, and this screen
    // with it, may be gone by then.
    m_root
        ->Schedule([layer] {
            if (std::shared_ptr<Element> shown = layer.lock()) shown->RemoveFromHierarchy();
        })
        ->StartingIn(CloseMs);
    // Cleared at once, so current() gives null while the layer is still fading from view.
    if (s_current == this) s_current = nullptr;
}

} // namespace Bentfold::Net::UI
