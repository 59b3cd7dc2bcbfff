/*
 * Builds the driving HUD over a UI document and carries data both ways: control events write the
 * driver's touch input, and LateUpdate copies vehicle, light and tool state back to the widgets.
 * Start builds the tree first, then subscribes, then passes the present vehicle and state through
 * the same handlers the events use. RefreshTools picks which control groups show for driving, free
 * camera and prop placement. Touches outside the controls land on a full-size surface that drives
 * the camera or the truss tool. OnDestroy drops the subscriptions before it frees the panels.
 */
#include "game/ui/hud/HudScreen.h"

#include <algorithm>
#include <cmath>

#include "game/core/localization/Loc.h"
#include "game/core/save/SettingsSave.h"
#include "game/core/services/ControlScheme.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SettingsService.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/content/PropDefinition.h"
#include "game/gameplay/driver/DriverInput.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/extensions/UiExtensions.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/HudPanels.h"
#include "game/ui/hud/IHudPlacement.h"
#include "game/ui/hud/IHudTruss.h"
#include "game/ui/hud/SessionPlacement.h"
#include "game/ui/hud/SessionTruss.h"
#include "game/ui/hud/SlowMotionControl.h"
#include "game/ui/hud/Speedometer.h"
#include "game/ui/hud/SteeringWheelControl.h"
#include "game/ui/hud/VirtualStick.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/UiTheme.h"
#include "game/ui/settings/SettingsPanel.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "platform/base/TextFormat.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/scene/UiDocument.h"

namespace Bentfold::UI {

using Gameplay::GameSession;
using Gameplay::SessionState;
using Platform::Vec2;
using Platform::Ui::Button;
using Platform::Ui::Element;
using Platform::Ui::PickingMode;
using Platform::Ui::PointerEvent;

namespace {

constexpr float SafeMargin = 24.0f;
constexpr float DragYaw = 0.25f;
// The minus signs here and on the wheel factor reverse the direction: a finger moving down, or a
// positive wheel delta, gives the camera a negative value.
constexpr float DragPitch = -0.15f;
constexpr float PinchScale = 260.0f;
constexpr float WheelZoom = -0.06f;
constexpr float WheelZoomLimit = 0.4f;
constexpr float ReferenceHeight = 1080.0f;

// Names the controls that take presses themselves. A new interactive control of another type must
// be added here, or IgnoreLayout will make it ignore presses.
bool KeepsPicking(const Element& _e) {
    return dynamic_cast<const Button*>(&_e) || dynamic_cast<const HoldButton*>(&_e) ||
           dynamic_cast<const SteeringWheelControl*>(&_e) || dynamic_cast<const VirtualStick*>(&_e) ||
           dynamic_cast<const SlowMotionControl*>(&_e);
}

bool Shown(const Element& _e) { return _e.resolvedStyle().display != Platform::Ui::Display::None; }

} // namespace

HudScreen::HudScreen() = default;

HudScreen::~HudScreen() = default;

void HudScreen::ReadSettings(const Platform::SettingsReader& _settings) { _settings.Read("m_session", m_session); }

// May be called before or after Start. Before, it only stores the tools and Start subscribes to
// the placement; after, it subscribes at once. m_toolsGiven is set even for null pointers, so
// Start then makes no tools of its own.
void HudScreen::UseTools(IHudPlacement* _placement, IHudTruss* _truss) {
    // The old placement must lose its listener before the pointer is replaced, as the token
    // belongs to it. A token of 0 means not subscribed.
    if (m_placement && m_placementToken) m_placement->changed().Remove(m_placementToken);
    m_placementToken = 0;
    m_placement = _placement;
    m_truss = _truss;
    m_toolsGiven = true;
    if (!built()) return;
    if (m_placement) m_placementToken = m_placement->changed().Add([this] { OnPlacement(); });
    RefreshTools();
}

// Leaves quietly, with nothing built or subscribed, if the game is not booted or the session,
// document or root is missing. Otherwise the order matters: tools, then the tree, then the
// subscriptions, whose handlers write to the tree.
void HudScreen::Start() {
    if (!Gameplay::Bootstrapper::booted() || !m_session) return;
    auto* document = gameObject().GetComponent<Platform::Ui::UiDocument>();
    m_root = document ? document->rootVisualElement() : nullptr;
    if (!m_root) return;
    GameServices::TryGet(m_settingsService);
    if (Gameplay::PlayerDriver* driver = m_session->driver()) m_input = &driver->touch;
    if (!m_toolsGiven) {
        m_ownPlacement = std::make_unique<SessionPlacement>(m_session->propPlacement());
        m_ownTruss = std::make_unique<SessionTruss>(m_session->trussTools());
        m_placement = m_ownPlacement.get();
        m_truss = m_ownTruss.get();
    }
    Build();
    GameSession& session = *m_session;
    m_spawnedToken = session.vehicleSpawned.Add([this](Vehicles::VehicleController* _car) { OnVehicle(_car); });
    m_stateToken = session.stateChanged.Add([this](SessionState _state) { OnState(_state); });
    if (m_placement) m_placementToken = m_placement->changed().Add([this] { OnPlacement(); });
    if (m_settingsService) m_settingsToken = m_settingsService->changed.Add([this] { ApplyControls(); });
    // The height text is written only when the height changes; a new language writes it anew.
    m_languageToken = Loc::changed().Add([this] { m_shownLift = -1.0f; });
    m_listening = true;
    ApplyControls();
    // A car or state that came before the subscriptions sent no event here, so both are passed to
    // the handlers by hand.
    if (session.vehicle()) OnVehicle(session.vehicle());
    OnState(session.state());
}

// Extensions are detached whether or not Start got as far as building, so their Detach must cope
// with having had no Attach.
void HudScreen::OnDestroy() {
    for (IHudExtension* part : UiExtensions::hud) part->Detach();
    if (!m_listening) return;
    if (m_session) {
        m_session->vehicleSpawned.Remove(m_spawnedToken);
        m_session->stateChanged.Remove(m_stateToken);
    }
    if (m_placement && m_placementToken) m_placement->changed().Remove(m_placementToken);
    if (m_settingsService) m_settingsService->changed.Remove(m_settingsToken);
    Loc::changed().Remove(m_languageToken);
    m_listening = false;
    // The panels listen to the session; they go before it.
    m_panels.reset();
}

std::shared_ptr<Button> HudScreen::HudButton(const char* _icon, std::function<void()> _click) {
    return UiKit::Button("", _icon, std::move(_click), {"hud-btn"});
}

// Files the button under its role, the name UpdateTools uses to poll it. The role must be unique,
// since a second button with the same one takes its place in m_holds and the first can no longer
// be polled.
std::shared_ptr<HoldButton> HudScreen::Hold(const std::string& _role, const char* _icon, const Classes& _classes) {
    auto button = std::make_shared<HoldButton>(_icon, _classes);
    m_holds[_role] = button;
    return button;
}

// The surface is added first, so the HUD and the windows lie over it. IgnoreLayout needs the
// finished HUD tree and runs before the extensions attach, so their elements keep the picking mode
// they come with. SetTray and RefreshTools write to widgets made by the other Build methods and
// must follow them.
void HudScreen::Build() {
    Element& root = *m_root;
    UiTheme::Apply(root);
    root.AddClass("hud-root");
    m_surface = UiKit::Into(UiKit::Box({"fill"}), root);
    BuildSurface(*m_surface);

    m_hud = UiKit::Into(UiKit::Box({"safe", "hud"}), root);
    m_hud->pickingMode = PickingMode::Ignore;
    SafeArea::Apply(*m_hud, SafeMargin);
    BuildTopLeft();
    m_gauge = UiKit::Into(std::make_shared<Speedometer>(), *UiKit::Into(UiKit::Box({"hud__gauge"}), *m_hud));
    m_fps = UiKit::Into(UiKit::Text("", {"hud__fps"}), *m_hud);
    m_fps->pickingMode = PickingMode::Ignore;
    m_air = UiKit::Into(UiKit::Text("", {"hud__air"}), *m_hud);
    m_air->pickingMode = PickingMode::Ignore;
    BuildLeft();
    BuildRight();
    BuildPlacement();

    m_panels = std::make_unique<HudPanels>(*this, root, *m_session);
    m_settings = std::make_unique<SettingsPanel>(root);

    IgnoreLayout(*m_hud);
    SetTray(false);
    RefreshTools();
    for (IHudExtension* part : UiExtensions::hud) part->Attach(*this, root, *m_session);
}

void HudScreen::BuildTopLeft() {
    GameSession* session = m_session.get();
    m_topLeft = UiKit::Into(UiKit::Box({"row", "hud__top-left"}), *m_hud);
    UiKit::Into(HudButton(Icons::Pause, [session] { session->Pause(); }), *m_topLeft)->AddClass("hud-btn--pause");
    UiKit::Into(HudButton(Icons::Camera, [session] { session->CycleCamera(); }), *m_topLeft);
    UiKit::Into(HudButton(Icons::Replay, [session] { session->Respawn(); }), *m_topLeft);
    m_carsButton = UiKit::Into(HudButton(Icons::Car, [this] { m_panels->OpenCars(); }), *m_topLeft);
    UiKit::SetVisible(*m_carsButton, session->sandbox() || session->online());
    m_trayButton = UiKit::Into(HudButton(Icons::Right, [this] { SetTray(!m_trayOpen); }), *m_topLeft);
    m_trayButton->AddClass("hud-btn--tray");

    m_tray = UiKit::Into(UiKit::Box({"row", "hud__tray"}), *m_topLeft);
    UiKit::Into(HudButton(Icons::Flip, [session] { session->Flip(); }), *m_tray);
    UiKit::Into(HudButton(Icons::Power, [session] { session->ToggleEngine(); }), *m_tray);
    m_beaconButton = UiKit::Into(
        HudButton(Icons::Siren, [this] { Lights([](Vehicles::VehicleLights& _l) { _l.ToggleBeacons(); }); }), *m_tray);
    m_propsButton = UiKit::Into(HudButton(Icons::Category, [this] { m_panels->props().Open(); }), *m_tray);
    UiKit::SetVisible(*m_propsButton, !session->mode() || session->mode()->allowProps());
    m_freeButton = UiKit::Into(HudButton(FreeCamIcon,
                                         [this, session] {
                                             session->ToggleFreeCamera();
                                             RefreshTools();
                                         }),
                               *m_tray);
    m_trussButton = UiKit::Into(HudButton(TrussIcon,
                                          [this] {
                                              if (m_truss) m_truss->Toggle();
                                              RefreshTools();
                                          }),
                                *m_tray);
    UiKit::SetVisible(*m_freeButton, session->sandbox());
}

void HudScreen::BuildLeft() {
    GameSession* session = m_session.get();
    auto left = UiKit::Into(UiKit::Box({"col", "hud__left"}), *m_hud);
    m_slow = UiKit::Into(std::make_shared<SlowMotionControl>(
                             SlowIcon, [session] { return session->slowMotion(); },
                             [session](float _scale) { session->SetSlowMotion(_scale); }),
                         *left);
    m_signals = UiKit::Into(UiKit::Box({"row", "hud__signals"}), *left);
    m_leftSignal = UiKit::Into(
        HudButton(Icons::TurnLeft, [this] { Lights([](Vehicles::VehicleLights& _l) { _l.ToggleLeftBlinker(); }); }),
        *m_signals);
    m_lightButton = UiKit::Into(
        HudButton(Icons::Light, [this] { Lights([](Vehicles::VehicleLights& _l) { _l.ToggleHeadlights(); }); }),
        *m_signals);
    m_rightSignal = UiKit::Into(
        HudButton(Icons::TurnRight, [this] { Lights([](Vehicles::VehicleLights& _l) { _l.ToggleRightBlinker(); }); }),
        *m_signals);
    // Buttons and wheel share this area. ApplyControls picks one of them by the settings while
    // RefreshTools hides the area as a whole, so neither choice overwrites the other.
    m_steerArea = UiKit::Into(UiKit::Box({"col", "hud__steer-area"}), *left);
    m_steerButtons = UiKit::Into(UiKit::Box({"row", "hud__steer"}), *m_steerArea);
    // Arrows stand in for steering art the game does not have, so each button says which way it turns.
    auto steerLeft = UiKit::Into(Hold("left", Icons::Back, {"hold--steer", "hold--left", "hold--art"}), *m_steerButtons);
    auto steerRight =
        UiKit::Into(Hold("right", Icons::Forward, {"hold--steer", "hold--right", "hold--art"}), *m_steerButtons);
    steerLeft->changed.Add([this](bool _held) { m_input->left = _held; });
    steerRight->changed.Add([this](bool _held) { m_input->right = _held; });
    m_wheel = UiKit::Into(std::make_shared<SteeringWheelControl>(), *m_steerArea);
    m_stick = UiKit::Into(std::make_shared<VirtualStick>(), *left);
}

void HudScreen::BuildRight() {
    m_driveControls = UiKit::Into(UiKit::Box({"row", "hud__right"}), *m_hud);
    m_bucket = UiKit::Into(UiKit::Box({"col", "hud__bucket"}), *m_driveControls);
    const Classes round{"hold--small", "hold--art", "hold--round"};
    auto up = UiKit::Into(Hold("bucketUp", Icons::Up, round), *m_bucket);
    auto down = UiKit::Into(Hold("bucketDown", Icons::Down, round), *m_bucket);
    // A later press of the other button survives a release; an earlier one is not restored.
    up->changed.Add([this](bool _held) {
        if (_held) {
            m_input->bucket = 1.0f;
        } else if (m_input->bucket > 0.0f) {
            m_input->bucket = 0.0f;
        }
    });
    down->changed.Add([this](bool _held) {
        if (_held) {
            m_input->bucket = -1.0f;
        } else if (m_input->bucket < 0.0f) {
            m_input->bucket = 0.0f;
        }
    });
    auto pedals = UiKit::Into(UiKit::Box({"row", "hud__pedals"}), *m_driveControls);
    auto brake = UiKit::Into(Hold("brake", "", {"pedal", "pedal--brake", "hold--art"}), *pedals);
    UiKit::Into(UiKit::Loc("hud.brake", {"pedal__label"}), *brake);
    auto gas = UiKit::Into(Hold("gas", "", {"pedal", "pedal--gas", "hold--art"}), *pedals);
    UiKit::Into(UiKit::Loc("hud.gas", {"pedal__label"}), *gas);
    auto hand = UiKit::Into(Hold("handbrake", "", {"hold--hand", "hold--art"}), *pedals);
    brake->changed.Add([this](bool _held) { m_input->brake = _held; });
    gas->changed.Add([this](bool _held) { m_input->gas = _held; });
    hand->changed.Add([this](bool _held) { m_input->handbrake = _held; });

    // Takes the drive controls' place while the free camera is on, and stays hidden until
    // RefreshTools decides. The lift buttons are polled in UpdateTools and so get no listener.
    m_freeControls = UiKit::Into(UiKit::Box({"row", "hud__right", UiKit::Hidden}), *m_hud);
    auto lift = UiKit::Into(UiKit::Box({"col", "hud__bucket"}), *m_freeControls);
    UiKit::Into(Hold("liftUp", Icons::Up, round), *lift);
    UiKit::Into(Hold("liftDown", Icons::Down, round), *lift);
    GameSession* session = m_session.get();
    m_carHere = UiKit::Into(UiKit::Button("hud.car_here", PlaceIcon,
                                          [this, session] {
                                              session->MoveVehicleToCamera();
                                              RefreshTools();
                                          },
                                          {"btn--primary", "hud__car-here"}),
                            *m_freeControls);
}

// The placement bar only passes requests to the tool. Confirm and Cancel do not hide it here; that
// is left to the tool's changed event, through OnPlacement.
void HudScreen::BuildPlacement() {
    m_place = UiKit::Into(UiKit::Box({"col", "hud__place", UiKit::Hidden}), *m_hud);
    auto head = UiKit::Into(UiKit::Box({"col", "hud__place-head"}), *m_place);
    m_placeName = UiKit::Into(UiKit::Text("", {"hud__place-name"}), *head);
    UiKit::Into(UiKit::Loc("place.hint", {"hud__place-hint"}), *head);
    auto row = UiKit::Into(UiKit::Box({"row", "hud__place-row"}), *m_place);

    auto turning = UiKit::Into(UiKit::Box({"col", "hud__place-group"}), *row);
    auto turnButtons = UiKit::Into(UiKit::Box({"row"}), *turning);
    UiKit::Into(Hold("turnLeft", Icons::Rotate, {"hold--small", "hold--art", "hold--round", "hold--mirror"}),
                *turnButtons);
    UiKit::Into(Hold("turnRight", Icons::Rotate, {"hold--small", "hold--art", "hold--round"}), *turnButtons);
    UiKit::Into(UiKit::Loc("place.turn", {"hud__place-label"}), *turning);

    auto height = UiKit::Into(UiKit::Box({"col", "hud__place-group"}), *row);
    auto heightButtons = UiKit::Into(UiKit::Box({"row"}), *height);
    UiKit::Into(Hold("propDown", Icons::Down, {"hold--small", "hold--art", "hold--round"}), *heightButtons);
    UiKit::Into(Hold("propUp", Icons::Up, {"hold--small", "hold--art", "hold--round"}), *heightButtons);
    m_placeLift = UiKit::Into(UiKit::Text("", {"hud__place-label"}), *height);

    auto actions = UiKit::Into(UiKit::Box({"col", "hud__place-actions"}), *row);
    UiKit::Into(UiKit::Button(
                    "place.confirm", Icons::Check,
                    [this] {
                        if (m_placement) m_placement->Confirm();
                    },
                    {"btn--primary", "hud__place-confirm"}),
                *actions);
    UiKit::Into(UiKit::Button(
                    "place.cancel", Icons::Close,
                    [this] {
                        if (m_placement) m_placement->Cancel();
                    },
                    {"hud__place-cancel"}),
                *actions);
}

// Turns pointers into camera and truss moves. m_touches holds at most two of them in the order
// they landed: one finger drags the camera, or the truss if the grab succeeds, and two fingers
// zoom.
void HudScreen::BuildSurface(Element& _surface) {
    _surface.pointerDown.Add([this, &_surface](PointerEvent& _event) {
        // A third finger is not stored, so its later move and lift events find no entry and are
        // ignored.
        if (m_touches.size() >= 2) return;
        m_touches.emplace_back(_event.pointerId, _event.position);
        _surface.CapturePointer(_event.pointerId);
        if (m_touches.size() == 1) {
            m_dragPointer = _event.pointerId;
            m_lastDrag = _event.position;
            // The grab is tried once, as the first finger lands. If it fails, the same finger
            // drags the camera.
            m_grabbing = m_session && m_session->sandbox() && m_truss && m_truss->TryGrab(ToScreen(_event.position));
        } else {
            // A second finger ends the grab, which is not resumed when one of them lifts. The
            // starting distance is taken here so that the first move zooms by the change alone and
            // not by the whole distance.
            if (m_grabbing && m_truss) m_truss->Release();
            m_grabbing = false;
            m_pinch = PinchDistance();
        }
    });
    _surface.pointerMove.Add([this](PointerEvent& _event) {
        auto found = std::find_if(m_touches.begin(), m_touches.end(),
                                  [&](const auto& _touch) { return _touch.first == _event.pointerId; });
        if (found == m_touches.end()) return;
        found->second = _event.position;
        Gameplay::VehicleCamera* camera = m_session ? m_session->vehicleCamera() : nullptr;
        if (m_touches.size() >= 2) {
            const float distance = PinchDistance();
            // Fingers going from 300 to 430 units apart zoom by 130 / 260 = 0.5. m_pinch then
            // moves on, so each event adds just its own change.
            if (camera) camera->Zoom((distance - m_pinch) / PinchScale);
            m_pinch = distance;
        } else if (_event.pointerId == m_dragPointer) {
            if (m_grabbing) {
                if (m_truss) m_truss->DragTo(ToScreen(_event.position));
            } else {
                // A move of 40 right and 20 down gives a drag of 10 and -3.
                const Vec2 delta = _event.position - m_lastDrag;
                if (camera) camera->Drag(delta.x * DragYaw, delta.y * DragPitch);
                m_lastDrag = _event.position;
            }
        }
    });
    auto lift = [this](PointerEvent& _event) { LiftTouch(_event.pointerId); };
    _surface.pointerUp.Add(lift);
    _surface.pointerCancel.Add(lift);
    _surface.wheel.Add([this](PointerEvent& _event) {
        Gameplay::VehicleCamera* camera = m_session ? m_session->vehicleCamera() : nullptr;
        // A delta of 5 gives -0.3; a delta of 10 would give -0.6 and is held at -0.4, so one
        // strong turn cannot zoom too far.
        if (camera) camera->Zoom(std::clamp(_event.wheelDelta.y * WheelZoom, -WheelZoomLimit, WheelZoomLimit));
    });
}

void HudScreen::LiftTouch(int _pointerId) {
    auto found = std::find_if(m_touches.begin(), m_touches.end(),
                              [&](const auto& _touch) { return _touch.first == _pointerId; });
    if (found == m_touches.end()) return;
    m_touches.erase(found);
    if (m_surface->HasPointerCapture(_pointerId)) m_surface->ReleasePointer(_pointerId);
    if (_pointerId == m_dragPointer) {
        if (m_grabbing && m_truss) m_truss->Release();
        m_grabbing = false;
        // The value -1 stands for no drag finger until the next touch or the handover below.
        m_dragPointer = -1;
        // The finger still down takes the drag over from where it is, without a jump.
        if (!m_touches.empty()) {
            m_dragPointer = m_touches.front().first;
            m_lastDrag = m_touches.front().second;
        }
    }
}

float HudScreen::PinchDistance() const {
    if (m_touches.size() < 2) return 0.0f;
    return Platform::Distance(m_touches[0].second, m_touches[1].second);
}

// Converts panel units with y down to screen pixels with y up, the form passed to the truss tool.
// With a panel 1080 high on a screen 2160 high the scale is 2, and the point (100, 100) becomes
// (200, 1960).
Vec2 HudScreen::ToScreen(Vec2 _panel) const {
    const Platform::Ui::Panel* panel = m_root ? m_root->panel() : nullptr;
    const float panelHeight = panel ? panel->size().y : ReferenceHeight;
    const float screenHeight = panel ? panel->screenSize().y : ReferenceHeight;
    // The lower bound of 1 prevents a division by zero when the panel has no height.
    const float s = screenHeight / std::max(1.0f, panelHeight);
    return {_panel.x * s, screenHeight - _panel.y * s};
}

// Makes the layout boxes transparent to presses, so that a touch between the controls reaches the
// surface below. A kept control is skipped with its whole subtree, and _element itself is not
// changed; Build sets that one.
void HudScreen::IgnoreLayout(Element& _element) {
    for (const std::shared_ptr<Element>& child : _element.hierarchyChildren()) {
        if (KeepsPicking(*child)) continue;
        child->pickingMode = PickingMode::Ignore;
        IgnoreLayout(*child);
    }
}

void HudScreen::SetTray(bool _open) {
    m_trayOpen = _open;
    m_tray->SetClass("hud__tray--open", _open);
    m_trayButton->SetClass("hud-btn--on", _open);
    // The icon is made anew: a glyph with a sprite is drawn by an image made for that glyph.
    const char* glyph = _open ? Icons::Left : Icons::Right;
    const std::vector<Element*> icons = m_trayButton->Query("btn__icon");
    auto* label = icons.empty() ? nullptr : dynamic_cast<Platform::Ui::Label*>(icons.front());
    if (!label || label->text() != glyph) {
        if (label) label->RemoveFromHierarchy();
        m_trayButton->Insert(0, IconSprites::Apply(UiKit::With(std::make_shared<Platform::Ui::Label>(glyph), {"btn__icon"})));
    }
    // A closed tray keeps its buttons in the tree, so they are told to ignore presses or they
    // could still be hit.
    for (const std::shared_ptr<Element>& child : m_tray->hierarchyChildren())
        child->pickingMode = _open ? PickingMode::Position : PickingMode::Ignore;
}

// Runs at the end of Start and on each change of the settings. Without a settings service the
// scheme is 0 and the FPS text is hidden. A scheme other than buttons or wheel hides both.
void HudScreen::ApplyControls() {
    if (!built()) return;
    const SettingsSave* values = m_settingsService ? &m_settingsService->values() : nullptr;
    const auto scheme = static_cast<ControlScheme>(values ? values->controls : 0);
    UiKit::SetVisible(*m_steerButtons, scheme == ControlScheme::Buttons);
    UiKit::SetVisible(*m_wheel, scheme == ControlScheme::Wheel);
    UiKit::SetVisible(*m_fps, values && values->showFps);
}

// A null car is allowed and hides the bucket and beacon controls. m_lights is fetched anew for
// each car and must be set before RefreshTools, which shows the signals only if it is there.
void HudScreen::OnVehicle(Vehicles::VehicleController* _car) {
    if (!built()) return;
    Platform::GameObject* object = _car ? &_car->gameObject() : nullptr;
    UiKit::SetVisible(*m_bucket, object && object->GetComponent<Vehicles::VehicleBucket>());
    m_lights = object ? object->GetComponent<Vehicles::VehicleLights>() : nullptr;
    UiKit::SetVisible(*m_beaconButton, m_lights && m_lights->hasBeacons());
    RefreshTools();
}

// Works out visibility afresh from the session and the tools, so it can be called as often as
// needed. Placing and free camera are independent: with both on, the free controls show but the
// car-here button does not.
void HudScreen::RefreshTools() {
    if (!built() || !m_session) return;
    GameSession& session = *m_session;
    const bool placing = m_placement && m_placement->active();
    const bool free = session.freeCamera();
    m_slow->Refresh();
    UiKit::SetVisible(*m_place, placing);
    UiKit::SetVisible(*m_topLeft, !placing);
    UiKit::SetVisible(*m_carHere, !placing);
    UiKit::SetVisible(*m_slow, !placing && session.sandbox());
    m_freeButton->SetClass("hud-btn--on", free);
    m_trussButton->SetClass("hud-btn--on", m_truss && m_truss->visible());
    UiKit::SetVisible(*m_trussButton, session.sandbox() && m_truss);
    UiKit::SetVisible(*m_freeControls, free);
    UiKit::SetVisible(*m_stick, free);
    UiKit::SetVisible(*m_driveControls, !free);
    UiKit::SetVisible(*m_steerArea, !free);
    UiKit::SetVisible(*m_signals, !free && m_lights);
}

void HudScreen::OnPlacement() {
    if (!built()) return;
    if (m_placement && m_placement->active() && m_placement->prop())
        m_placeName->SetText(m_placement->prop()->displayName);
    // Forgets the height last shown, so that UpdateTools writes the label for the new prop even if
    // its height equals the previous one's.
    m_shownLift = -1.0f;
    RefreshTools();
}

// The HUD shows only while driving; the windows hang from the root and so are not hidden with it.
// Results open here for a session with no mode or for a mode with free-roam rewards; other modes
// do not get this window from here.
void HudScreen::OnState(SessionState _state) {
    if (!built()) return;
    UiKit::SetVisible(*m_hud, _state == SessionState::Driving);
    if (_state == SessionState::Results && m_session &&
        (!m_session->mode() || m_session->mode()->freeRoamRewards()))
        m_panels->ShowResults(m_session->lastResult());
    if (_state == SessionState::Paused) m_panels->pause().Open();
    // A pedal still held as the session stops could otherwise stay pressed, since its release may
    // not arrive once the HUD is hidden.
    if (_state != SessionState::Driving && m_input) m_input->Clear();
}

void HudScreen::Lights(const std::function<void(Vehicles::VehicleLights&)>& _action) {
    if (m_session && m_session->vehicle() && m_lights) _action(*m_lights);
}

void HudScreen::LateUpdate() {
    if (!built() || !m_session) return;
    UpdateGauge();
    UpdateLights();
    // An empty value means that no wheel is in use, which differs from a wheel standing at 0.
    if (m_input) m_input->wheel = Shown(*m_wheel) ? std::optional<float>(m_wheel->value()) : std::nullopt;
    UpdateTools();
    UpdateFps();
}

void HudScreen::UpdateGauge() {
    Vehicles::VehicleController* car = m_session->vehicle();
    if (!car) {
        // Without a car the air text is emptied, while the gauge keeps its last reading.
        m_air->SetText("");
        return;
    }
    float rpm = 0.0f;
    if (car->engineRunning()) {
        // The scale leaves room above the top revs: at a maxRpm of 6000 the divisor is 7500, so
        // 6000 rpm reads 0.8. Full throttle shows at least 0.15, even when the engine turns slower
        // than that. The inner max avoids a division by zero.
        rpm = std::max(car->engineRpm() / std::max(1.0f, 1.25f * car->drivetrain().maxRpm),
                       0.15f * std::fabs(car->throttle()));
    }
    m_gauge->Set(car->speedKmh(), car->gear(), rpm, car->reversing(), car->engineRunning());
    const auto* telemetry = car->gameObject().GetComponent<Vehicles::VehicleTelemetry>();
    const float air = telemetry && telemetry->airborne() ? telemetry->currentAirSeconds() : 0.0f;
    m_air->SetText(air > AirShownAbove ? Platform::TextFormat::Format("{0:0.0}s", {air}) : std::string());
}

void HudScreen::UpdateLights() {
    if (!m_lights) return;
    // Unscaled time keeps the blink rate steady in slow motion, and the shared phase makes both
    // sides flash together.
    const bool phase = std::fmod(Platform::Time::unscaledTime(), BlinkPeriod) < BlinkOn;
    m_leftSignal->SetClass("hud-btn--signal", m_lights->leftBlinker() && phase);
    m_rightSignal->SetClass("hud-btn--signal", m_lights->rightBlinker() && phase);
    m_lightButton->SetClass("hud-btn--on", m_lights->headlights());
    m_beaconButton->SetClass("hud-btn--on", m_lights->beacons());
}

void HudScreen::UpdateTools() {
    if (m_session->freeCamera()) {
        if (Gameplay::VehicleCamera* camera = m_session->vehicleCamera()) {
            camera->freeMove = m_stick->value();
            camera->freeLift = (hold("liftUp").held() ? 1.0f : 0.0f) - (hold("liftDown").held() ? 1.0f : 0.0f);
        }
    }
    if (m_placement && m_placement->active()) {
        // Sent on every frame of an active placement, so that a released button brings the value
        // back to 0. Opposite buttons held together cancel out.
        m_placement->SetTurn((hold("turnRight").held() ? 1.0f : 0.0f) - (hold("turnLeft").held() ? 1.0f : 0.0f));
        m_placement->SetRaise((hold("propUp").held() ? 1.0f : 0.0f) - (hold("propDown").held() ? 1.0f : 0.0f));
        // The height is compared after rounding to tenths, so the text is rebuilt only for a
        // visible change: 1.26 and 1.31 both show 1.3.
        const float shown = std::nearbyint(m_placement->lift() * 10.0f) / 10.0f;
        if (shown != m_shownLift) {
            m_shownLift = shown;
            m_placeLift->SetText(Loc::Format("place.height", Platform::TextFormat::Format("{0:0.0}", {shown})));
        }
    }
}

// Averages over an interval and not over one frame. Unscaled time keeps slow motion out of the
// figure. 30 frames in 0.5 s give 60.
void HudScreen::UpdateFps() {
    ++m_fpsFrames;
    m_fpsTime += Platform::Time::unscaledDeltaTime();
    if (m_fpsTime < FpsInterval) return;
    m_fps->SetText(std::to_string(static_cast<long long>(std::nearbyint(m_fpsFrames / m_fpsTime))) + " FPS");
    m_fpsFrames = 0;
    m_fpsTime = 0.0f;
}

} // namespace Bentfold::UI
