#include "features/multiplayer/mode/OnlineNotices.h"

#include <utility>

namespace Bentfold::Net {

std::vector<std::string> OnlineNotices::s_pending;

Platform::Event<const std::string&>& OnlineNotices::posted() {
    static Platform::Event<const std::string&> s_posted;
    return s_posted;
}

void OnlineNotices::Notify(const std::string& _text) {
    // A long drive with a flaky link and no HUD must not grow the queue without end.
    if (s_pending.size() >= 64) s_pending.erase(s_pending.begin());
    s_pending.push_back(_text);
    posted().Raise(_text);
}

std::vector<std::string> OnlineNotices::Take() { return std::exchange(s_pending, {}); }

void OnlineNotices::ResetForTests() {
    s_pending.clear();
}

} // namespace Bentfold::Net
