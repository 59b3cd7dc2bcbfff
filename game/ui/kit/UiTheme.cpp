/*
 * Loads the main style sheet and attaches it to a given root, or leaves the root alone when there
 * is none.
 */
#include "game/ui/kit/UiTheme.h"

#include "platform/files/Folder.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

std::shared_ptr<const Platform::Ui::StyleSheet> UiTheme::sheet() {
    // Runs on the first call only; an empty result is kept too, so a failed load is not tried
    // again.
    static std::shared_ptr<const Platform::Ui::StyleSheet> s_sheet =
        Platform::Ui::StyleSheet::Load(Platform::Folder::Content().Path() + "/" + SheetPath);
    return s_sheet;
}

void UiTheme::Apply(Platform::Ui::Element& _root) {
    if (auto theme = sheet()) _root.AddStyleSheet(theme);
}

} // namespace Bentfold::UI
