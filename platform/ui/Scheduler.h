#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Ui {

class ScheduledItem;

// A panel's scheduler: runs the due items of the elements on the panel, in real-time milliseconds
// handed in by whoever drives the UI, so it keeps running while the game's time scale is 0.
class Scheduler {
public:
    // Runs every item due at `_nowMs` once, in the order the items were registered. Items armed
    // during this update wait for the next one. An action that throws is logged.
    void Update(std::int64_t _nowMs);
    // The time of the last update; none before the first.
    std::optional<std::int64_t> now() const { return m_now; }

    void Register(const std::shared_ptr<ScheduledItem>& _item);
    void Unregister(ScheduledItem& _item);

private:
    std::vector<std::weak_ptr<ScheduledItem>> m_items;
    std::optional<std::int64_t> m_now;
};

} // namespace Platform::Ui
