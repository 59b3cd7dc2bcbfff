#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/localization/Loc.h"
#include "game/core/localization/LocalizationTable.h"
#include "game/ui/kit/UiTheme.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/files/Folder.h"
#include "platform/ui/Document.h"
#include "platform/ui/Element.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextMeasurer.h"

namespace UiTest {

// The game's content table, read as the boot reads it.
inline std::shared_ptr<Bentfold::LocalizationTable> ContentTable() {
    std::optional<std::string> text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/" +
                                                                Bentfold::LocalizationTable::AssetKey + ".json");
    if (!text) return nullptr;
    auto table = Platform::Json::Read<Bentfold::LocalizationTable>(*text, "Localization.json");
    return table ? std::make_shared<Bentfold::LocalizationTable>(*table) : nullptr;
}

// A phone-sized panel (2400 x 1080, laid out 1080 units tall) with the bundled fonts, the game's
// theme on a document, the content folder of the build and the content's texts in English.
class Screen : public ::testing::Test {
protected:
    Platform::Ui::FontLibrary fonts;
    Platform::Ui::TextMeasurer measurer{fonts};
    std::unique_ptr<Platform::Ui::Panel> panel;
    Platform::Ui::Document document;
    std::int64_t now = 1000;

    void SetUp() override {
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        fonts.LoadBundled(BENTFOLD_CONTENT_DIR);
        Platform::Ui::PanelSettings settings;
        settings.scaleMode = Platform::Ui::ScaleMode::ScaleWithScreenSize;
        settings.referenceResolution = {1920.0f, 1080.0f};
        settings.match = 1.0f;
        panel = std::make_unique<Platform::Ui::Panel>(settings, &measurer);
        panel->SetScreen({2400.0f, 1080.0f});
        document.SetPanel(panel.get());
        Bentfold::UI::UiTheme::Apply(root());
        table = ContentTable();
        Bentfold::Loc::Load(table.get());
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
        panel->Update(now);
    }

    void TearDown() override {
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
        document.SetPanel(nullptr);
        panel.reset();
        Platform::Folder::Content().SetPath("");
    }

    Platform::Ui::Element& root() { return document.root(); }

    // Moves the panel's clock on by _ms and lays out.
    void Advance(std::int64_t _ms) {
        now += _ms;
        panel->Update(now);
    }
    void Frame() { Advance(0); }

    // The screen pixel of a panel position.
    Platform::Vec2 Pixel(Platform::Vec2 _panel) const { return panel->PanelToScreen(_panel); }
    Platform::Vec2 Centre(const Platform::Ui::Element& _element) const { return Pixel(_element.worldBound().center()); }
    void Tap(const Platform::Ui::Element& _element, int _pointer = 1) {
        panel->Validate();
        const Platform::Vec2 at = Centre(_element);
        panel->PointerDown(_pointer, at);
        panel->PointerUp(_pointer, at);
    }

    std::shared_ptr<Bentfold::LocalizationTable> table;
};

} // namespace UiTest
