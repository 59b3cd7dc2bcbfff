#pragma once

#include <string>

namespace Platform::Ui {
class Element;
}

namespace Bentfold::UI {

class GarageScreen;

// A garage navigation tile that a feature adds (missions, career, online).
class IGarageExtension {
public:
    virtual ~IGarageExtension() = default;
    // Localization key of the tile's label.
    virtual std::string labelKey() = 0;
    // One icon glyph.
    virtual std::string icon() = 0;
    // Sort key, lower first.
    virtual int order() = 0;
    // Read once when the garage screen is built; false means no tile.
    virtual bool visible() = 0;
    // Short text of the tile's badge; empty hides it.
    virtual std::string badge() = 0;
    // Opens the feature's screen over the garage.
    virtual void Open(GarageScreen& _screen, Platform::Ui::Element& _root) = 0;
};

} // namespace Bentfold::UI
