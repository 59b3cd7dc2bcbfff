#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/ui/garage/IGarageStage.h"
#include "platform/base/Event.h"
#include "platform/base/Vec2.h"
#include "platform/scene/Component.h"

namespace Platform::Ui {
class Button;
class Element;
class Label;
} // namespace Platform::Ui

namespace Bentfold {
class Wallet;
}

namespace Bentfold::Gameplay {
class PlayerProfile;
struct GameContent;
} // namespace Bentfold::Gameplay

namespace Bentfold::UI {

class CatalogPanel;
class IGarageExtension;
class MapsPanel;
class SettingsPanel;
class Toasts;
class WorkshopPanel;

// The garage's whole interface, built in code over the scene's UI document: the car on its stage
// with name, category and stats, buying and driving it, configurations, the car catalogue, the
// workshop, the map picker, settings, the coin bonus ad and the feature tiles. It is also the host
// that feature screens read the game's services and the toast layer through.
class GarageScreen : public Platform::Component {
public:
    enum class Mode { Home = 0, Catalog = 1, Tuning = 2 };

    static constexpr float MapPickGap = 14.0f;
    static constexpr const char* TelegramUrl = "https://t.me/bentfold";
    static constexpr int StatSegments = 12;

    GarageScreen();
    ~GarageScreen() override;

    // Host surface, set once at start.
    Gameplay::PlayerProfile* profile = nullptr;
    Wallet* wallet = nullptr;
    const Gameplay::GameContent* content = nullptr;
    Toasts* toasts = nullptr;
    IGarageStage* stage = nullptr;
    const Vehicles::VehicleDefinition* viewed = nullptr;
    const Vehicles::VehicleConfiguration* viewedConfiguration = nullptr;
    void RefreshBadges();

    // Shows a car and selects it when owned; no configuration means the selected (or first) one.
    void View(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration);
    void ViewSelected();
    void SetMode(Mode _mode);
    Mode mode() const { return m_mode; }
    void RefreshMap();
    void RefreshCarCard();
    void RefreshActions();
    void Buy();
    void Drive();
    void OpenTelegram();

    // "category." and the category's name in lower case.
    static std::string CategoryKey(Vehicles::VehicleCategory _category);
    // The number of segments lit for a stat value.
    static int LitSegments(float _value);
    // The car's mass: the node masses of its active soft bodies, each scaled by its body.
    static float MassOf(const Vehicles::VehicleController& _car);

    // Built parts, for the feature screens' and tests' look-ups; none before the start.
    Platform::Ui::Element* root() const { return m_root; }
    CatalogPanel* catalog() const { return m_catalog.get(); }
    WorkshopPanel* workshop() const { return m_workshop.get(); }
    MapsPanel* maps() const { return m_maps.get(); }
    SettingsPanel* settings() const { return m_settings.get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildTopRow(Platform::Ui::Element& _safe);
    void BuildInfo(Platform::Ui::Element& _safe);
    void BuildBottom(Platform::Ui::Element& _safe);
    void BuildCarCard(Platform::Ui::Element& _column);
    void BuildActionCard(Platform::Ui::Element& _column);
    void BuildOrbitSurface(Platform::Ui::Element& _fill);
    std::shared_ptr<Platform::Ui::Button> Tile(const std::string& _key, const std::string& _glyph,
                                               std::function<void()> _onClick, const std::string& _extraClass);
    std::string BonusLabel() const;
    void OnCoins(int64_t _balance);
    void OnVehicleShown(Vehicles::VehicleController* _car);
    void Stat(const std::string& _key, float _value, const std::string& _text);
    void OnActionCardClick(float _y);

    std::unique_ptr<IGarageStage> m_ownStage;
    Platform::Ui::Element* m_root = nullptr;
    std::shared_ptr<Platform::Ui::Element> m_info;
    std::shared_ptr<Platform::Ui::Label> m_overline;
    std::shared_ptr<Platform::Ui::Label> m_body;
    std::shared_ptr<Platform::Ui::Label> m_name;
    std::shared_ptr<Platform::Ui::Element> m_chips;
    std::shared_ptr<Platform::Ui::Element> m_stats;
    std::shared_ptr<Platform::Ui::Element> m_nav;
    std::shared_ptr<Platform::Ui::Element> m_actionCard;
    std::shared_ptr<Platform::Ui::Element> m_drawerHost;
    std::shared_ptr<Platform::Ui::Button> m_back;
    std::shared_ptr<Platform::Ui::Button> m_bonus;
    std::shared_ptr<Platform::Ui::Label> m_coins;
    std::shared_ptr<Platform::Ui::Label> m_mapName;
    std::shared_ptr<Platform::Ui::Element> m_mapPreview;
    std::shared_ptr<Platform::Ui::Button> m_changeMap;
    std::shared_ptr<Platform::Ui::Button> m_drive;
    std::shared_ptr<Platform::Ui::Button> m_buy;
    std::shared_ptr<Platform::Ui::Button> m_unlock;
    std::shared_ptr<Platform::Ui::Label> m_unlockLabel;
    std::shared_ptr<Platform::Ui::Element> m_buyPrice;
    std::shared_ptr<Platform::Ui::Button> m_tuningTile;
    std::shared_ptr<Platform::Ui::Element> m_carCard;
    std::shared_ptr<Platform::Ui::Element> m_carImage;
    std::shared_ptr<Platform::Ui::Label> m_carName;
    std::shared_ptr<Platform::Ui::Label> m_carCount;

    std::unique_ptr<CatalogPanel> m_catalog;
    std::unique_ptr<WorkshopPanel> m_workshop;
    std::unique_ptr<MapsPanel> m_maps;
    std::unique_ptr<SettingsPanel> m_settings;
    std::unique_ptr<Toasts> m_toasts;

    Mode m_mode = Mode::Home;
    Platform::Vec2 m_lastDrag{0.0f, 0.0f};
    int m_dragPointer = -1;
    std::vector<std::pair<IGarageExtension*, std::shared_ptr<Platform::Ui::Button>>> m_extensionTiles;
    Platform::Event<int64_t>::Token m_coinsToken = 0;
    Platform::Event<Vehicles::VehicleController*>::Token m_shownToken = 0;
};

} // namespace Bentfold::UI
