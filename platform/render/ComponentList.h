#pragma once

#include <algorithm>
#include <vector>

namespace Platform {

// The live components of one kind in the order they were enabled: rendering
// components join in OnEnable and leave in OnDisable, so the frame builder never
// searches the scenes.
template <class T> class ComponentList {
public:
    // The one list of live T components.
    static ComponentList& Live() {
        static ComponentList list;
        return list;
    }

    void Add(T* _item) {
        if (std::find(m_items.begin(), m_items.end(), _item) == m_items.end()) m_items.push_back(_item);
    }
    void Remove(T* _item) { std::erase(m_items, _item); }
    const std::vector<T*>& items() const { return m_items; }

private:
    std::vector<T*> m_items;
};

} // namespace Platform
