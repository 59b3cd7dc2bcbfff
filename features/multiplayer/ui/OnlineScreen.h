#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "features/multiplayer/runtime/NetSession.h"
#include "platform/base/Event.h"
#include "platform/scene/Ptr.h"

namespace Platform::Ui {
class Element;
class Label;
class TextField;
} // namespace Platform::Ui

namespace Bentfold::UI {
class GarageScreen;
class Segmented;
} // namespace Bentfold::UI

namespace Bentfold::Gameplay {
struct MapDefinition;
}

namespace Bentfold::Net::UI {

// The online layer over the garage: rooms (quick play, a room by code, the server's list),
// creating a room, the relay servers, the nickname and the help. A join or a create that
// succeeds hands over to the online drive. The screen lives as long as its layer, which owns it.
class OnlineScreen {
public:
    enum class Page { Rooms = 0, Create = 1, Servers = 2, Profile = 3, Help = 4 };

    static constexpr int OpenDelayMs = 16;
    static constexpr int RefreshMs = 5000;
    static constexpr int CloseMs = 260;
    static constexpr int SpinDelayMs = 30;
    static constexpr float SpinDegrees = 36000.0f;
    static constexpr int CodeLength = 4;
    static constexpr int RoomNameLength = 24;
    static constexpr int ServerNameLength = 24;
    static constexpr int AddressLength = 64;
    static constexpr int NicknameLength = 16;
    static constexpr int Sizes[4] = {2, 4, 6, 8};

    // A new screen over _root, owned by its layer.
    static void Open(Bentfold::UI::GarageScreen& _garage, Platform::Ui::Element& _root);
    // The screen shown now; none when closed.
    static OnlineScreen* current() { return s_current; }

    OnlineScreen(Bentfold::UI::GarageScreen& _garage, Platform::Ui::Element& _root);
    ~OnlineScreen();
    OnlineScreen(const OnlineScreen&) = delete;
    OnlineScreen& operator=(const OnlineScreen&) = delete;

    void Show(Page _page);
    void Close();

    Page page() const { return m_page; }
    bool waitingJoin() const { return m_waitingJoin; }
    bool closed() const { return m_closed; }
    Platform::Ui::Element& layer() const { return *m_layer; }
    Platform::Ui::Element& content() const { return *m_content; }
    Platform::Ui::Element& connecting() const { return *m_connecting; }
    Platform::Ui::Element* roomList() const { return m_roomList; }

private:
    void Build(Platform::Ui::Element& _root);
    void Tab(Page _page, const char* _key, const char* _glyph);
    void RefreshChips();
    void BuildRooms();
    void BuildCreate();
    void BuildServers();
    void BuildProfile();
    void BuildHelp();
    void OnRoomList();
    // Puts _status in the place of the room list's status line.
    void SetStatus(std::shared_ptr<Platform::Ui::Label> _status);
    void Connect(const std::function<void()>& _request);
    void CancelJoin();
    void OnJoined();
    void OnFailed();
    void Unsubscribe();
    std::string FailureText() const;
    const Gameplay::MapDefinition* FindMap(const std::string& _id) const;

    static OnlineScreen* s_current;

    Bentfold::UI::GarageScreen& m_garage;
    Platform::Ptr<NetSession> m_net;
    // Elements of the layer's tree, which outlives none of them.
    Platform::Ui::Element* m_root = nullptr;
    Platform::Ui::Element* m_layer = nullptr;
    Platform::Ui::Element* m_content = nullptr;
    Platform::Ui::Element* m_nav = nullptr;
    Platform::Ui::Element* m_connecting = nullptr;
    Platform::Ui::Element* m_spinner = nullptr;
    Platform::Ui::Label* m_serverChip = nullptr;
    Platform::Ui::Label* m_nameChip = nullptr;
    Platform::Ui::Label* m_connectingText = nullptr;
    std::map<Page, Platform::Ui::Element*> m_tabs;
    Page m_page = Page::Rooms;
    Platform::Ui::Element* m_roomList = nullptr;
    Platform::Ui::Label* m_roomStatus = nullptr;
    bool m_waitingJoin = false;
    bool m_closed = false;
    Platform::Event<>::Token m_joinedToken = 0, m_failedToken = 0, m_roomsToken = 0;
};

} // namespace Bentfold::Net::UI
