#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"

namespace Platform {

// A list of listeners called in the order they were added. Add gives a token
// that Remove takes. Listeners may add and remove listeners, raise the event
// again or destroy it while it is being raised: a listener removed during a
// raise is not called by it any more, one added is called from the next raise
// on. A listener that throws is logged and the others still run.
template <class... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (m_destroyedFlag) *m_destroyedFlag = true;
    }

    // Adds _listener after every other; 0 is never a token, so it can mean "none".
    Token Add(Listener _listener) {
        Token token = ++m_lastToken;
        m_entries.push_back({token, std::make_shared<Listener>(std::move(_listener))});
        return token;
    }

    // Takes the listener of _token out; false when it is not there.
    bool Remove(Token _token) {
        for (Entry& entry : m_entries) {
            if (entry.token != _token || !entry.listener) continue;
            if (m_raising > 0) {
                entry.listener = nullptr; // the raise under way compacts the list afterwards
                m_holes = true;
            } else {
                m_entries.erase(m_entries.begin() + (&entry - m_entries.data()));
            }
            return true;
        }
        return false;
    }

    void Clear() {
        for (Entry& entry : m_entries) entry.listener = nullptr;
        if (m_raising > 0) {
            m_holes = true;
        } else {
            m_entries.clear();
        }
    }

    int count() const {
        int n = 0;
        for (const Entry& entry : m_entries) n += entry.listener ? 1 : 0;
        return n;
    }
    bool empty() const { return count() == 0; }

    void Raise(Args... _args) {
        bool destroyed = false;
        bool* outerFlag = std::exchange(m_destroyedFlag, &destroyed);
        ++m_raising;
        std::size_t end = m_entries.size();
        for (std::size_t i = 0; i < end; ++i) {
            // Held here, so the listener may remove itself or add others while it runs.
            std::shared_ptr<Listener> listener = m_entries[i].listener;
            if (!listener) continue;
            try {
                (*listener)(_args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("[Event] a listener threw: ") + e.what());
            } catch (...) {
                Log::Error("[Event] a listener threw an unknown exception");
            }
            if (destroyed) {
                if (outerFlag) *outerFlag = true;
                return;
            }
        }
        m_destroyedFlag = outerFlag;
        if (--m_raising == 0 && m_holes) {
            std::erase_if(m_entries, [](const Entry& _entry) { return !_entry.listener; });
            m_holes = false;
        }
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Listener> listener;
    };

    std::vector<Entry> m_entries;
    Token m_lastToken = 0;
    int m_raising = 0;
    bool m_holes = false;
    bool* m_destroyedFlag = nullptr; // set while raising; tells the raise that the event is gone
};

} // namespace Platform
