#pragma once

#include "features/scenarios/session/SessionExtras.h"

namespace Bentfold::Gameplay {
class GameSession;
}

namespace Bentfold::Scenarios {

// The career's extra objects made by the driving session: cars by their ids in
// the booted content's vehicle catalog through the session's extra-car routine (the
// vehicle factory), props through its prop routine, both released with it.
struct GameSessionExtras {
    static SessionExtras From(Gameplay::GameSession& _session);
};

} // namespace Bentfold::Scenarios
