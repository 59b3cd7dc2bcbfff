#pragma once

#include <memory>

#include "game/ui/kit/Modal.h"

namespace Bentfold::UI {

class GarageScreen;

// The map picker: a modal grid of the maps; a pick is stored in the profile and shown by the garage.
class MapsPanel {
public:
    MapsPanel(GarageScreen& _screen, Platform::Ui::Element& _parent);

    // Rebuilds the grid and opens the window.
    void Open();

    Modal& modal() { return m_modal; }
    Platform::Ui::Element& grid() const { return *m_grid; }

private:
    void Rebuild();

    GarageScreen& m_screen;
    Modal m_modal;
    std::shared_ptr<Platform::Ui::Element> m_grid;
};

} // namespace Bentfold::UI
