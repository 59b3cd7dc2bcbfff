#pragma once

namespace Platform::Ui {
class Panel;
}

namespace Platform {

// Hands the current frame's input to a UI panel as pointer events: each touch by its phase,
// and the mouse as pointer 0 (its moves, its left button and its wheel). The program calls it
// once per frame, after the input hook, for the panel the player touches.
class PanelInput {
public:
    static void Feed(Ui::Panel& _panel);
};

} // namespace Platform
