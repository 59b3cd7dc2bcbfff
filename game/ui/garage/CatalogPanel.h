#pragma once

#include <map>
#include <memory>
#include <vector>

#include "game/vehicles/data/VehicleDefinition.h"

namespace Platform::Ui {
class Element;
class Label;
class ScrollView;
} // namespace Platform::Ui

namespace Bentfold::UI {

class GarageScreen;

// The garage's car catalogue drawer: tabs for all cars, the player's own, each category and, with
// the mods feature present, mod cars with a page that tells where mod archives go, shows the last
// scan's report and rescans. A card views its car in the garage.
class CatalogPanel {
public:
    static constexpr int All = -1;
    static constexpr int Mine = -2;
    static constexpr int Mods = -3;

    CatalogPanel(GarageScreen& _screen, Platform::Ui::Element& _parent);

    void SetOpen(bool _open);
    // Rebuilds the tab marks and the cards of the selected tab.
    void RefreshCards();
    // Marks the card of that car, and no other.
    void Highlight(const Vehicles::VehicleDefinition* _v);
    // Rescans the mods folder.
    void Refresh();
    // Opens a tab, as its click does.
    void SelectTab(int _category);

    Platform::Ui::Element& root() const { return *m_root; }
    Platform::Ui::Element& modsInfo() const { return *m_modsInfo; }
    int category() const { return m_category; }
    // The cards shown now, in order.
    std::vector<const Vehicles::VehicleDefinition*> shownCars() const;
    Platform::Ui::Element* CardOf(const Vehicles::VehicleDefinition* _v) const;
    const std::vector<std::shared_ptr<Platform::Ui::Label>>& tabs() const { return m_tabLabels; }

private:
    void AddTab(int _category, const std::string& _key, const char* _extraClass = nullptr);
    void Card(const Vehicles::VehicleDefinition& _vehicle);
    void ModsView();
    void BuildModsInfo(int _count);
    Platform::Ui::Element& cardBox() const;

    GarageScreen& m_screen;
    std::shared_ptr<Platform::Ui::Element> m_root;
    std::shared_ptr<Platform::Ui::Element> m_tabs;
    std::shared_ptr<Platform::Ui::ScrollView> m_cards;
    std::shared_ptr<Platform::Ui::Element> m_modsInfo;
    std::map<const Vehicles::VehicleDefinition*, std::shared_ptr<Platform::Ui::Element>> m_cardByVehicle;
    std::vector<const Vehicles::VehicleDefinition*> m_order;
    std::vector<std::shared_ptr<Platform::Ui::Label>> m_tabLabels;
    int m_category = All;
    bool m_showModsInfo = false;
};

} // namespace Bentfold::UI
