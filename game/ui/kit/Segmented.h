#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Bentfold::UI {

// A row of localized tabs of which one is selected ("tab--selected"). A pointer-up on a tab selects
// it and raises its index, also when it was selected already.
class Segmented : public Platform::Ui::Element {
public:
    Segmented(int _index, const std::vector<std::string>& _locKeys);

    int index() const { return m_index; }
    // Marks the tab; an index outside the tabs selects none. Raises nothing.
    void setIndex(int _index);
    const std::vector<std::shared_ptr<Platform::Ui::Label>>& items() const { return m_items; }

    Platform::Event<int> changed;

private:
    std::vector<std::shared_ptr<Platform::Ui::Label>> m_items;
    int m_index = -1;
};

} // namespace Bentfold::UI
