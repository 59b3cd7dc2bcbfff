#pragma once

namespace Bentfold::UI {

// Names the UI components for scene files: "UiDocument", "LoadingScreen" and "HudScreen".
class UiComponentTypes {
public:
    static void Register();
};

} // namespace Bentfold::UI
