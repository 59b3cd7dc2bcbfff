/*
 * Arm is the common end of StartingIn on an active item, Resume and ExecuteLater: it forgets the
 * due time, so the next one is computed from the current delay.
 */
#include "platform/ui/ScheduledItem.h"

#include <utility>

#include "platform/ui/Element.h"

namespace Platform::Ui {

ScheduledItem::ScheduledItem(Element& _owner, std::function<void()> _action)
    : m_owner(&_owner), m_action(std::move(_action)) {}

ScheduledItem& ScheduledItem::StartingIn(std::int64_t _ms) {
    m_delayMs = _ms;
    // A paused item only stores the delay, which Resume then uses.
    if (m_active) Arm();
    return *this;
}

ScheduledItem& ScheduledItem::Every(std::int64_t _ms) {
    m_intervalMs = _ms < 0 ? 0 : _ms;
    return *this;
}

void ScheduledItem::Pause() { m_active = false; }

void ScheduledItem::Resume() {
    m_active = true;
    Arm();
}

void ScheduledItem::ExecuteLater(std::int64_t _ms) {
    m_delayMs = _ms;
    Resume();
}

void ScheduledItem::Arm() {
    ++m_arms;
    m_dueMs.reset();
    if (m_owner) m_owner->Keep(shared_from_this());
}

} // namespace Platform::Ui
