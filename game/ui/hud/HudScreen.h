#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/gameplay/session/SessionState.h"
#include "game/ui/kit/UiKit.h"
#include "platform/base/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Bentfold {
class SettingsService;
}

namespace Bentfold::Gameplay {
class DriverInput;
class GameSession;
} // namespace Bentfold::Gameplay

namespace Bentfold::Vehicles {
class VehicleController;
class VehicleLights;
} // namespace Bentfold::Vehicles

namespace Bentfold::UI {

class HoldButton;
class HudPanels;
class IHudPlacement;
class IHudTruss;
class SettingsPanel;
class SlowMotionControl;
class Speedometer;
class SteeringWheelControl;
class VirtualStick;

// The driving HUD of the "Gameplay" scene, beside a UiDocument: it builds the whole on-screen
// interface once the boot has run, turns touches into the driver's touch state and camera moves,
// shows the gauge, air time, frame rate and light states every frame, swaps its controls for the
// free camera and prop placement, follows the session's state and hosts the features' HUD parts.
class HudScreen : public Platform::Component {
public:
    static constexpr const char* SlowIcon = "\xEE\x81\xA8";    // U+E068
    static constexpr const char* FreeCamIcon = "\xEE\x81\x8B"; // U+E04B
    static constexpr const char* TrussIcon = "\xEE\x8C\xB5";   // U+E335
    static constexpr const char* PlaceIcon = "\xEE\x83\x88";   // U+E0C8
    static constexpr float BlinkPeriod = 0.8f;
    static constexpr float BlinkOn = 0.45f;
    static constexpr float AirShownAbove = 0.6f;
    static constexpr float FpsInterval = 0.5f;

    HudScreen();
    ~HudScreen() override;

    Gameplay::GameSession* session() const { return m_session.get(); }
    Platform::Ui::Element* root() const { return m_root; }
    Platform::Ui::Element* hud() const { return m_hud.get(); }
    bool built() const { return m_hud != nullptr; }

    // The prop placement and the truss view the HUD drives; none hides their controls. Set before
    // the HUD starts or at any time after (the placement's changes are then followed).
    void UseTools(IHudPlacement* _placement, IHudTruss* _truss);
    IHudPlacement* placement() const { return m_placement; }
    IHudTruss* truss() const { return m_truss; }

    void ApplyControls();
    void OnVehicle(Vehicles::VehicleController* _car);
    void OnState(Gameplay::SessionState _state);
    void OnPlacement();
    void RefreshTools();
    void SetTray(bool _open);
    static std::shared_ptr<Platform::Ui::Button> HudButton(const char* _icon, std::function<void()> _click);
    static void IgnoreLayout(Platform::Ui::Element& _element);
    float PinchDistance() const;
    // A panel point as screen pixels with the origin at the bottom left.
    Platform::Vec2 ToScreen(Platform::Vec2 _panel) const;

    // For tests and the features' HUD parts.
    HudPanels& panels() const { return *m_panels; }
    SettingsPanel& settings() const { return *m_settings; }
    Speedometer& gauge() const { return *m_gauge; }
    SteeringWheelControl& wheel() const { return *m_wheel; }
    SlowMotionControl& slowMotion() const { return *m_slow; }
    VirtualStick& stick() const { return *m_stick; }
    Platform::Ui::Element& surface() const { return *m_surface; }
    Platform::Ui::Element& tray() const { return *m_tray; }
    Platform::Ui::Label& fps() const { return *m_fps; }
    Platform::Ui::Label& air() const { return *m_air; }
    Platform::Ui::Element& steerButtons() const { return *m_steerButtons; }
    Platform::Ui::Element& driveControls() const { return *m_driveControls; }
    Platform::Ui::Element& freeControls() const { return *m_freeControls; }
    Platform::Ui::Element& placePanel() const { return *m_place; }
    Platform::Ui::Label& placeLift() const { return *m_placeLift; }
    Platform::Ui::Element& signals() const { return *m_signals; }
    Platform::Ui::Element& topLeft() const { return *m_topLeft; }
    Platform::Ui::Button& carsButton() const { return *m_carsButton; }
    Platform::Ui::Button& propsButton() const { return *m_propsButton; }
    Platform::Ui::Button& freeButton() const { return *m_freeButton; }
    Platform::Ui::Button& trussButton() const { return *m_trussButton; }
    Platform::Ui::Button& trayButton() const { return *m_trayButton; }
    Platform::Ui::Button& leftSignal() const { return *m_leftSignal; }
    Platform::Ui::Button& rightSignal() const { return *m_rightSignal; }
    Platform::Ui::Button& lightButton() const { return *m_lightButton; }
    Platform::Ui::Button& beaconButton() const { return *m_beaconButton; }
    // The hold buttons by role: "left", "right", "gas", "brake", "handbrake", "bucketUp",
    // "bucketDown", "liftUp", "liftDown", "turnLeft", "turnRight", "propUp", "propDown".
    HoldButton& hold(const std::string& _role) const { return *m_holds.at(_role); }
    bool grabbing() const { return m_grabbing; }
    int dragPointer() const { return m_dragPointer; }

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Start() override;
    // After the cars' own frame, so the gauge shows this frame's figures.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildTopLeft();
    void BuildLeft();
    void BuildRight();
    void BuildPlacement();
    void BuildSurface(Platform::Ui::Element& _surface);
    std::shared_ptr<HoldButton> Hold(const std::string& _role, const char* _icon, const Classes& _classes);
    void Lights(const std::function<void(Vehicles::VehicleLights&)>& _action);
    void LiftTouch(int _pointerId);
    void UpdateGauge();
    void UpdateLights();
    void UpdateTools();
    void UpdateFps();

    Platform::Ptr<Gameplay::GameSession> m_session;
    Platform::Ui::Element* m_root = nullptr;
    std::shared_ptr<Platform::Ui::Element> m_surface;
    std::shared_ptr<Platform::Ui::Element> m_hud;
    std::shared_ptr<Platform::Ui::Element> m_steerButtons, m_bucket, m_driveControls, m_freeControls, m_signals,
        m_steerArea, m_tray, m_topLeft, m_place;
    std::shared_ptr<Platform::Ui::Button> m_beaconButton, m_lightButton, m_propsButton, m_carsButton, m_carHere;
    std::shared_ptr<Platform::Ui::Label> m_placeName, m_placeLift;
    float m_shownLift = -1.0f;
    std::shared_ptr<Platform::Ui::Button> m_freeButton, m_trussButton, m_trayButton, m_leftSignal, m_rightSignal;
    std::shared_ptr<SlowMotionControl> m_slow;
    Platform::Ptr<Vehicles::VehicleLights> m_lights;
    bool m_trayOpen = false;
    std::shared_ptr<VirtualStick> m_stick;
    std::map<std::string, std::shared_ptr<HoldButton>> m_holds;
    bool m_grabbing = false;
    std::shared_ptr<SteeringWheelControl> m_wheel;
    std::shared_ptr<Speedometer> m_gauge;
    std::shared_ptr<Platform::Ui::Label> m_fps, m_air;
    std::unique_ptr<HudPanels> m_panels;
    std::unique_ptr<SettingsPanel> m_settings;
    SettingsService* m_settingsService = nullptr;
    Gameplay::DriverInput* m_input = nullptr;
    IHudPlacement* m_placement = nullptr;
    IHudTruss* m_truss = nullptr;
    // The session's own tools, unless UseTools gave others first.
    std::unique_ptr<IHudPlacement> m_ownPlacement;
    std::unique_ptr<IHudTruss> m_ownTruss;
    bool m_toolsGiven = false;
    int m_dragPointer = -1;
    Platform::Vec2 m_lastDrag{0.0f, 0.0f};
    // The tracked pointers in the order they came down, with their last panel positions.
    std::vector<std::pair<int, Platform::Vec2>> m_touches;
    float m_pinch = 0.0f;
    float m_fpsTime = 0.0f;
    int m_fpsFrames = 0;
    uint64_t m_spawnedToken = 0, m_stateToken = 0, m_placementToken = 0, m_settingsToken = 0, m_languageToken = 0;
    bool m_listening = false;
};

} // namespace Bentfold::UI
