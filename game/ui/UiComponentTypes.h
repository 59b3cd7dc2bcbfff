#pragma once

namespace Bentfold::UI {

// Names the UI components scene files use: "UiDocument" and the screens.
class UiComponentTypes {
public:
    static void Register();
};

} // namespace Bentfold::UI
