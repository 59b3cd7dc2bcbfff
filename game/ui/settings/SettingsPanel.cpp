/*
 * Builds the settings window's tabs, pages and controls, and ties each control to one field of the
 * player's settings record. The constructor makes the three pages in a fixed order, and that order
 * is the index that the tab clicks, Show and the remembered page use. Each control starts from the
 * current setting. When it changes, its handler writes the field straight into the service's
 * record and then calls Commit, so no pending copy exists. The handlers capture the panel by bare
 * pointer, so the panel has to outlive any event its controls can raise.
 */
#include "game/ui/settings/SettingsPanel.h"

#include <algorithm>
#include <cmath>

#include "game/core/localization/Loc.h"
#include "game/core/save/SettingsSave.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SettingsService.h"
#include "game/ui/kit/Segmented.h"
#include "game/ui/kit/SliderBar.h"
#include "game/ui/kit/ToggleSwitch.h"

namespace Bentfold::UI {

using Platform::Ui::Element;
using Platform::Ui::Label;

namespace {

constexpr const char* GlyphGraphics = "\xEE\xA1\xB1"; // U+E871
constexpr const char* GlyphControls = "\xEE\x8C\xB8"; // U+E338
constexpr const char* GlyphGame = "\xEE\xA2\xB8";     // U+E8B8

// Rounds before the cast because the cast alone truncates: a product that lands just below 65
// would otherwise read 64.
std::string Whole(float _value) { return std::to_string(static_cast<long long>(std::nearbyint(_value))); }

} // namespace

int SettingsPanel::s_page = 0;

// m_values is a reference taken from m_settings, so the two members must stay declared in that
// order. The clamp guards against a remembered index that no longer has a page; with three pages
// it allows 0 to 2.
SettingsPanel::SettingsPanel(Element& _parent)
    : m_modal(_parent, "settings.title", true, {"settings-window"}), m_settings(*GameServices::Get<SettingsService>()),
      m_values(m_settings.values()) {
    m_tabs = UiKit::Into(UiKit::Box({"row", "settings__tabs"}), m_modal.body());
    m_pageBox = UiKit::Into(UiKit::Box({"settings__pages"}), m_modal.body());
    BuildGraphics(Page("settings.cat.graphics", GlyphGraphics));
    BuildControls(Page("settings.cat.controls", GlyphControls));
    BuildGame(Page("settings.cat.game", GlyphGame));
    Show(std::clamp(s_page, 0, static_cast<int>(m_pages.size()) - 1));
}

// An index without a page leaves every tab off and every page hidden, and is still remembered; the
// next panel's constructor clamps it.
void SettingsPanel::Show(int _index) {
    s_page = _index;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const bool on = static_cast<int>(i) == _index;
        m_pages[i].first->SetClass("settings__tab--on", on);
        UiKit::SetVisible(*m_pages[i].second, on);
    }
}

// Maps 0..1 to 0.5..1 and snaps to steps of 0.05: a slider at 0.33 gives 0.665, times 20 is 13.3,
// rounded 13, so 0.65. BuildGraphics holds the inverse for the slider's start, so change both
// together.
float SettingsPanel::RenderScaleOf(float _slider) { return std::nearbyint((0.5f * _slider + 0.5f) * 20.0f) / 20.0f; }

// Maps 0..1 to whole degrees from 45 to 70; the middle, 57.5, rounds to 58.
float SettingsPanel::FovOf(float _slider) { return std::nearbyint(25.0f * _slider + 45.0f); }

// Maps 0..1 to 0.5..2 without snapping, so a third of the way gives 1. BuildControls holds the
// inverse.
float SettingsPanel::SensitivityOf(float _slider) { return _slider * 1.5f + 0.5f; }

Element& SettingsPanel::Page(const std::string& _key, const char* _glyph) {
    auto tab = UiKit::Into(UiKit::Box({"row", "settings__tab"}), *m_tabs);
    UiKit::Into(UiKit::Icon(_glyph, {"settings__tab-icon"}), *tab);
    UiKit::Into(UiKit::Loc(_key, {"settings__tab-label"}), *tab);
    // Taken before the pair is appended, so it equals the new page's position in m_pages. The
    // click handler copies it, as the local is gone by the time of a click.
    const int index = static_cast<int>(m_pages.size());
    tab->click.Add([this, index](Platform::Ui::PointerEvent&) { Show(index); });
    auto page = UiKit::Into(UiKit::Box({"settings__page"}), *m_pageBox);
    m_pages.emplace_back(tab, page);
    return *page;
}

Element& SettingsPanel::Row(Element& _page, const std::string& _key, std::shared_ptr<Element> _control) {
    auto row = UiKit::Into(UiKit::Box({"setting"}), _page);
    UiKit::Into(UiKit::Loc(_key, {"setting__label"}), *row);
    row->Add(std::move(_control));
    return *row;
}

// The label starts empty; the caller fills it once at build time and again on each change.
std::shared_ptr<Label> SettingsPanel::SliderRow(Element& _page, const std::string& _key,
                                                std::shared_ptr<Element> _slider) {
    auto box = UiKit::Box({"row", "setting__slider-box"});
    box->Add(std::move(_slider));
    auto value = UiKit::Into(UiKit::Text("", {"setting__value"}), *box);
    Row(_page, _key, box);
    return value;
}

// The member pointer picks which bool of the record the switch reads and writes, so one function
// serves all on/off settings.
void SettingsPanel::Toggle(Element& _page, const std::string& _key, bool SettingsSave::*_field) {
    auto toggle = std::make_shared<ToggleSwitch>(m_values.*_field);
    Row(_page, _key, toggle);
    toggle->changed.Add([this, _field](bool _value) {
        m_values.*_field = _value;
        Commit();
    });
}

void SettingsPanel::BuildGraphics(Element& _page) {
    // The segment index is stored as the quality number, so the order of these labels is part of
    // the saved meaning.
    auto quality =
        std::make_shared<Segmented>(static_cast<int>(m_settings.quality()),
                                    std::vector<std::string>{"settings.low", "settings.medium", "settings.high"});
    Row(_page, "settings.quality", quality);
    quality->changed.Add([this](int _index) {
        m_values.quality = _index;
        Commit();
    });
    Toggle(_page, "settings.shadows", &SettingsSave::shadows);
    Toggle(_page, "settings.bloom", &SettingsSave::bloom);
    Toggle(_page, "settings.grass", &SettingsSave::grass);

    auto scale = std::make_shared<SliderBar>((m_values.renderScale - 0.5f) * 2.0f);
    std::shared_ptr<Label> scaleText = SliderRow(_page, "settings.renderscale", scale);
    // The handler keeps a raw pointer; the label sits in the same box as the slider that triggers
    // it.
    Label* scaleLabel = scaleText.get();
    auto showScale = [this, scaleLabel] { scaleLabel->SetText(Whole(m_values.renderScale * 100.0f) + "%"); };
    showScale();
    scale->changed.Add([this, showScale](float _value) {
        m_values.renderScale = RenderScaleOf(_value);
        showScale();
        Commit();
    });

    const std::vector<int32_t>& rates = SettingsService::FrameRates;
    auto found = std::find(rates.begin(), rates.end(), m_values.frameRate);
    // A stored rate that is not in the list only shows the second segment; the record keeps its
    // value until the player picks one.
    const int rateIndex = found == rates.end() ? 1 : static_cast<int>(found - rates.begin());
    auto frameRate = std::make_shared<Segmented>(
        rateIndex, std::vector<std::string>{"settings.fps30", "settings.fps60", "settings.fps120", "settings.fpsmax"});
    Row(_page, "settings.framerate", frameRate);
    frameRate->changed.Add([this](int _index) {
        const std::vector<int32_t>& choices = SettingsService::FrameRates;
        // The labels and FrameRates are separate lists matched by position, so a segment without a
        // rate is ignored instead of read past the end.
        if (_index < 0 || _index >= static_cast<int>(choices.size())) return;
        m_values.frameRate = choices[static_cast<std::size_t>(_index)];
        Commit();
    });
    Toggle(_page, "settings.fps", &SettingsSave::showFps);
}

void SettingsPanel::BuildControls(Element& _page) {
    auto scheme = std::make_shared<Segmented>(
        m_values.controls, std::vector<std::string>{"settings.buttons", "settings.wheel", "settings.tilt"});
    Row(_page, "settings.controls", scheme);
    scheme->changed.Add([this](int _index) {
        m_values.controls = _index;
        Commit();
    });
    auto sensitivity = std::make_shared<SliderBar>((m_values.steeringSensitivity - 0.5f) / 1.5f);
    Row(_page, "settings.sensitivity", sensitivity);
    sensitivity->changed.Add([this](float _value) {
        m_values.steeringSensitivity = SensitivityOf(_value);
        Commit();
    });
}

void SettingsPanel::BuildGame(Element& _page) {
    // Undoes FovOf only while MinFov equals the 45 used there and 25 stays the span.
    auto fov = std::make_shared<SliderBar>((m_values.fov - SettingsSave::MinFov) / 25.0f);
    std::shared_ptr<Label> fovText = SliderRow(_page, "settings.fov", fov);
    Label* fovLabel = fovText.get();
    auto showFov = [this, fovLabel] { fovLabel->SetText(Whole(m_values.fov) + "\xC2\xB0"); };
    showFov();
    fov->changed.Add([this, showFov](float _value) {
        m_values.fov = FovOf(_value);
        showFov();
        Commit();
    });

    auto volume = std::make_shared<SliderBar>(m_values.masterVolume);
    Row(_page, "settings.volume", volume);
    volume->changed.Add([this](float _value) {
        m_values.masterVolume = _value;
        Commit();
    });

    // Starts from the language in use, not from the record's text; the handler stores a name, and
    // any index but 1 means English.
    auto language = std::make_shared<Segmented>(Bentfold::Loc::language() == Language::Russian ? 1 : 0,
                                                std::vector<std::string>{"settings.english", "settings.russian"});
    Row(_page, "settings.language", language);
    language->changed.Add([this](int _index) {
        m_values.language = _index == 1 ? "Russian" : "English";
        Commit();
    });
    Toggle(_page, "settings.skidmarks", &SettingsSave::skidMarks);
    Toggle(_page, "settings.enginedamage", &SettingsSave::engineDamage);
}

void SettingsPanel::Commit() { m_settings.Commit(); }

} // namespace Bentfold::UI
