#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Platform::Ui {

class Element;
class Scheduler;

// An action scheduled on an element, timed in the panel's real-time milliseconds. By default it
// runs once, on the first panel update after it was armed; StartingIn delays the first run and
// Every repeats it. It runs only while its element is on a panel and dies with the element.
class ScheduledItem : public std::enable_shared_from_this<ScheduledItem> {
public:
    ScheduledItem(Element& _owner, std::function<void()> _action);

    // Delays the first run by `_ms` from now (re-arming the item).
    ScheduledItem& StartingIn(std::int64_t _ms);
    // Repeats the action every `_ms` after each run; 0 runs it on every panel update.
    ScheduledItem& Every(std::int64_t _ms);
    // Stops the item until Resume or ExecuteLater.
    void Pause();
    // Arms the item again; its next run comes its delay after now.
    void Resume();
    // Arms the item again with a new delay.
    void ExecuteLater(std::int64_t _ms);
    bool isActive() const { return m_active; }
    // The element it belongs to; none once the element is gone.
    Element* element() const { return m_owner; }

private:
    friend class Element;
    friend class Scheduler;

    void Arm();

    Element* m_owner; // cleared by the element's destructor
    std::function<void()> m_action;
    std::int64_t m_delayMs = 0;
    std::int64_t m_intervalMs = -1; // below 0: runs once
    bool m_active = true;
    std::optional<std::int64_t> m_dueMs; // known once the item is on a panel with a clock
    Scheduler* m_scheduler = nullptr;    // the scheduler it is registered with
    std::uint64_t m_arms = 0;            // counts re-arming, to tell a re-arm inside the action
};

} // namespace Platform::Ui
