#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/ui/kit/Modal.h"

namespace Bentfold {
class SettingsService;
struct SettingsSave;
} // namespace Bentfold

namespace Bentfold::UI {

// The settings window: a modal with three pages (graphics, controls, game) of controls bound to the
// player's settings. Every change writes its field and commits it through the settings service;
// there is no apply or cancel. A new panel opens on the page the player used last.
class SettingsPanel {
public:
    static constexpr int PageCount = 3;

    explicit SettingsPanel(Platform::Ui::Element& _parent);

    void Open() { m_modal.Open(); }
    void Close() { m_modal.Close(); }
    bool isOpen() const { return m_modal.isOpen(); }
    // Shows one page and remembers it for the next panel.
    void Show(int _index);

    Modal& modal() { return m_modal; }
    // The page shown last, shared by every panel for the app's lifetime.
    static int shownPage() { return s_page; }

    // The value mappings of the sliders (halves to even).
    static float RenderScaleOf(float _slider);
    static float FovOf(float _slider);
    static float SensitivityOf(float _slider);

private:
    Platform::Ui::Element& Page(const std::string& _key, const char* _glyph);
    // A labelled row holding the control; returns the row.
    Platform::Ui::Element& Row(Platform::Ui::Element& _page, const std::string& _key,
                               std::shared_ptr<Platform::Ui::Element> _control);
    // A row whose slider sits beside a value label; returns the label.
    std::shared_ptr<Platform::Ui::Label> SliderRow(Platform::Ui::Element& _page, const std::string& _key,
                                                   std::shared_ptr<Platform::Ui::Element> _slider);
    void Toggle(Platform::Ui::Element& _page, const std::string& _key, bool SettingsSave::*_field);
    void BuildGraphics(Platform::Ui::Element& _page);
    void BuildControls(Platform::Ui::Element& _page);
    void BuildGame(Platform::Ui::Element& _page);
    void Commit();

    static int s_page;

    Modal m_modal;
    SettingsService& m_settings;
    SettingsSave& m_values; // the record the controls were built on
    std::shared_ptr<Platform::Ui::Element> m_tabs;
    std::shared_ptr<Platform::Ui::Element> m_pageBox;
    std::vector<std::pair<std::shared_ptr<Platform::Ui::Element>, std::shared_ptr<Platform::Ui::Element>>> m_pages;
};

} // namespace Bentfold::UI
