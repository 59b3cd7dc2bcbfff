/*
 * Builds one localized label per key and marks the chosen one by class, from code through setIndex
 * or from a pointer-up on a tab.
 */
#include "game/ui/kit/Segmented.h"

#include "game/ui/kit/UiKit.h"

namespace Bentfold::UI {

Segmented::Segmented(int _index, const std::vector<std::string>& _locKeys) {
    AddClass("segmented");
    for (const std::string& key : _locKeys) {
        auto tab = UiKit::Into(UiKit::Loc(key, {"tab"}), *this);
        const int position = static_cast<int>(m_items.size());
        tab->pointerUp.Add([this, position](Platform::Ui::PointerEvent&) {
            // Selected before the event is raised, so listeners already read the new index().
            setIndex(position);
            changed.Raise(position);
        });
        m_items.push_back(tab);
    }
    // Comes after the loop, as setIndex marks only tabs already in m_items.
    setIndex(_index);
}

void Segmented::setIndex(int _index) {
    m_index = _index;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->SetClass("tab--selected", static_cast<int>(i) == _index);
    }
}

} // namespace Bentfold::UI
