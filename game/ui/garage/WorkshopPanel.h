#pragma once

#include <map>
#include <memory>
#include <vector>

#include "game/vehicles/data/PaintFinish.h"
#include "game/vehicles/data/PaintSpec.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "game/vehicles/tuning/EngineOption.h"
#include "platform/base/Color.h"

namespace Platform::Ui {
class Button;
class Element;
class Label;
} // namespace Platform::Ui

namespace Bentfold::UI {

class GarageScreen;

// The workshop drawer: paint (two colour slots, palette, finish), wheel set and engine of the car
// on the stage. Choices show on the car at once; applying pays for what is not owned yet, stores
// the choices and writes the save; closing without applying puts the car back as it was.
class WorkshopPanel {
public:
    enum class Tab { Paint = 0, Wheels = 1, Engine = 2 };

    // Colours closer than this (|dR| + |dG| + |dB|) are the same colour.
    static constexpr float SameColour = 0.02f;
    static bool Same(Platform::Color _a, Platform::Color _b);

    WorkshopPanel(GarageScreen& _screen, Platform::Ui::Element& _parent);

    void SetOpen(bool _open);
    // After the stage showed a newly spawned car.
    void OnVehicleShown();
    void Apply();
    void Reset();
    // Opens a page, as its tab does.
    void ShowTab(Tab _tab);
    // What a click on a palette swatch, a finish card, a wheel set card or an engine row does.
    void PickColour(Platform::Color _colour);
    void PickSecondarySlot(bool _secondary);
    void PickFinish(const Vehicles::PaintFinish* _finish);
    void PickWheels(int _index);
    void PickEngine(int _index);

    bool changed() const;
    bool paintChanged() const;
    int64_t cost() const;
    Tab tab() const { return m_tab; }
    bool isTabAvailable(Tab _tab) const;
    Platform::Ui::Element& root() const { return *m_root; }
    Platform::Ui::Element& content() const { return *m_content; }
    Platform::Ui::Button& applyButton() const { return *m_apply; }
    Platform::Ui::Button& resetButton() const { return *m_reset; }
    Platform::Ui::Label& applyLabel() const { return *m_applyLabel; }
    Platform::Ui::Element& applyPrice() const { return *m_applyPrice; }
    Platform::Ui::Label& tabLabel(Tab _tab) const { return *m_tabLabels.at(_tab); }
    const Vehicles::PaintSpec& appliedPaint() const { return m_savedPaint; }
    int appliedWheels() const { return m_savedWheels; }
    int appliedEngine() const { return m_savedEngine; }

private:
    void Begin();
    void Revert();
    void Rebuild();
    void RefreshFooter();
    void Preview();
    void RespawnPreview();
    void BuildPaint();
    void BuildWheels();
    void BuildEngine();
    void ColourTab(Platform::Ui::Element& _row, const char* _key, Platform::Color _colour, bool _secondary);
    std::shared_ptr<Platform::Ui::Element> OptionCard(Platform::Ui::Element& _grid, const std::string& _name,
                                                      bool _selected, bool _owned, int64_t _price,
                                                      const char* _extraClass);
    static void Status(Platform::Ui::Element& _parent, bool _owned, bool _selected, int64_t _price);
    bool IsFactory(const Vehicles::PaintFinish* _finish) const;
    bool OwnsFinish(const Vehicles::PaintFinish* _finish) const;
    const Vehicles::PaintFinish* FinishWith(const std::shared_ptr<Platform::Material>& _material) const;

    GarageScreen& m_screen;
    std::shared_ptr<Platform::Ui::Element> m_root;
    std::shared_ptr<Platform::Ui::Element> m_tabs;
    std::shared_ptr<Platform::Ui::Element> m_content;
    std::shared_ptr<Platform::Ui::Button> m_apply;
    std::shared_ptr<Platform::Ui::Button> m_reset;
    std::shared_ptr<Platform::Ui::Label> m_applyLabel;
    std::shared_ptr<Platform::Ui::Element> m_applyPrice;
    std::map<Tab, std::shared_ptr<Platform::Ui::Label>> m_tabLabels;
    Tab m_tab = Tab::Paint;
    bool m_open = false;
    const Vehicles::VehicleDefinition* m_vehicle = nullptr;
    int m_savedWheels = 0;
    int m_savedEngine = 0;
    int m_defaultWheels = 0;
    int m_defaultEngine = 0;
    int m_wheelCount = 0;
    int m_engineCount = 0;
    std::vector<Vehicles::EngineOption> m_engines;
    Vehicles::PaintSpec m_savedPaint;
    Vehicles::PaintSpec m_defaultPaint;
    int m_wheels = 0;
    int m_engine = 0;
    const Vehicles::PaintFinish* m_finish = nullptr;
    Platform::Color m_c1;
    Platform::Color m_c2;
    bool m_secondary = false;
    bool m_previewSpawned = false;
    bool m_respawning = false;
};

} // namespace Bentfold::UI
