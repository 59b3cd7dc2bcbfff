/*
 * Runs scheduled actions from a list of weak pointers, so the list keeps no item alive. An item's
 * own scheduler pointer decides whether it belongs here: Register sets it, Unregister only clears
 * it, and Update skips such entries and erases them at its end.
 */
#include "platform/ui/Scheduler.h"

#include <exception>
#include <string>

#include "platform/base/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/ScheduledItem.h"

namespace Platform::Ui {

void Scheduler::Register(const std::shared_ptr<ScheduledItem>& _item) {
    // Before the first update there is no clock, so the due time stays open and Update fills it
    // in.
    if (!_item->m_dueMs && m_now) _item->m_dueMs = *m_now + _item->m_delayMs;
    if (_item->m_scheduler == this) return;
    _item->m_scheduler = this;
    m_items.push_back(_item);
}

void Scheduler::Unregister(ScheduledItem& _item) {
    if (_item.m_scheduler == this) _item.m_scheduler = nullptr;
}

void Scheduler::Update(std::int64_t _nowMs) {
    m_now = _nowMs;
    const std::vector<std::weak_ptr<ScheduledItem>> snapshot = m_items;
    for (const std::weak_ptr<ScheduledItem>& weak : snapshot) {
        std::shared_ptr<ScheduledItem> item = weak.lock();
        if (!item || item->m_scheduler != this || !item->m_active) continue;
        if (!item->m_dueMs) item->m_dueMs = _nowMs + item->m_delayMs;
        if (*item->m_dueMs > _nowMs) continue;
        if (!item->m_owner || !item->m_owner->panel()) continue;

        // The action may re-arm its own item; a changed count keeps that new schedule from being
        // overwritten below.
        const std::uint64_t arms = item->m_arms;
        try {
            item->m_action();
        } catch (const std::exception& _error) {
            Log::Error(std::string("[UI] A scheduled action failed: ") + _error.what());
        } catch (...) {
            Log::Error("[UI] A scheduled action failed with an unknown exception");
        }
        if (item->m_arms != arms || !item->m_active) continue; // re-armed or paused by its action
        if (item->m_intervalMs >= 0) {
            // Counted from this update, so late runs are not caught up: due at 100, run at 130,
            // interval 50, next at 180.
            item->m_dueMs = _nowMs + item->m_intervalMs;
        } else {
            item->m_active = false;
        }
    }
    // Drop what died, left this scheduler or stopped; a paused item registers again on Resume.
    std::erase_if(m_items, [this](const std::weak_ptr<ScheduledItem>& _weak) {
        std::shared_ptr<ScheduledItem> item = _weak.lock();
        if (!item || item->m_scheduler != this) return true;
        if (item->m_active) return false;
        item->m_scheduler = nullptr;
        return true;
    });
}

} // namespace Platform::Ui
