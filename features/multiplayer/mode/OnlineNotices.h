#pragma once

#include <string>
#include <vector>

#include "platform/base/Event.h"

namespace Bentfold::Net {

// The notices of an online drive (reconnecting, back in the room, connection lost): shown by the
// online HUD when it listens, kept (the last 64) until it takes them when it does not yet.
class OnlineNotices {
public:
    // Raised for every notice; a listener that shows it takes it with Take.
    static Platform::Event<const std::string&>& posted();
    static void Notify(const std::string& _text);
    // The notices not yet taken, oldest first; empties the queue.
    static std::vector<std::string> Take();
    static void ResetForTests();

private:
    static std::vector<std::string> s_pending;
};

} // namespace Bentfold::Net
