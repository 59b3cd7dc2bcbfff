#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"

namespace Platform::Ui {

// A list of listeners raised in the order they were added. `Add` returns a token that `Remove`
// takes; adding or removing during a raise is safe (a listener removed mid-raise is not called,
// one added mid-raise waits for the next raise). A listener that throws is logged and the
// others still run, as every UI callback boundary requires.
template <class... Args> class Signal {
public:
    using Token = std::uint64_t;
    using Listener = std::function<void(Args...)>;

    Token Add(Listener _listener) {
        auto entry = std::make_shared<Entry>(Entry{++m_lastToken, std::move(_listener), true});
        m_entries.push_back(entry);
        return entry->token;
    }

    void Remove(Token _token) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if ((*it)->token == _token) {
                (*it)->alive = false;
                m_entries.erase(it);
                return;
            }
        }
    }

    void Raise(Args... _args) {
        if (m_entries.empty()) return;
        std::vector<std::shared_ptr<Entry>> snapshot = m_entries;
        for (const std::shared_ptr<Entry>& entry : snapshot) {
            if (!entry->alive) continue;
            try {
                entry->listener(_args...);
            } catch (const std::exception& _error) {
                Log::Error(std::string("[UI] A listener failed: ") + _error.what());
            } catch (...) {
                Log::Error("[UI] A listener failed with an unknown exception");
            }
        }
    }

    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        Token token;
        Listener listener;
        bool alive;
    };

    std::vector<std::shared_ptr<Entry>> m_entries;
    Token m_lastToken = 0;
};

} // namespace Platform::Ui
