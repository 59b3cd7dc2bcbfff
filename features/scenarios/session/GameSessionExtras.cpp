/*
 * Builds the set of functions through which the career adds objects to a driving session and
 * removes them. Each function holds its own weak pointer to the session and checks it when called,
 * so the set may outlive the session. A spawn that cannot start still calls the arrival callback
 * with null, so a caller waiting for it is not left hanging.
 */
#include "features/scenarios/session/GameSessionExtras.h"

#include <utility>

#include "features/scenarios/session/ContentLookup.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace Bentfold::Scenarios {

SessionExtras GameSessionExtras::From(Gameplay::GameSession& _session) {
    SessionExtras extras;
    extras.session = Platform::Ptr<Platform::Component>(&_session);
    // Captured by value in the lambdas below; a plain reference to _session would dangle once the
    // session is destroyed.
    Platform::Ptr<Gameplay::GameSession> session(&_session);
    extras.spawnVehicle = [session](const std::string& _vehicle, const std::string& _configuration,
                                    Platform::Vec3 _position, Platform::Quat _rotation,
                                    SessionExtras::VehicleArrived _arrived) {
        Gameplay::GameSession* live = session.get();
        const Vehicles::VehicleDefinition* car = ContentLookup::Vehicle(_vehicle);
        if (!live || !car) {
            // Warns only while the session lives, since a car requested after its end is no
            // content error.
            if (live) Platform::Log::Warning("[Scenarios] unknown car " + _vehicle);
            if (_arrived) _arrived(nullptr);
            return;
        }
        live->SpawnExtraVehicle(car, car->GetConfiguration(_configuration), _position, _rotation, std::move(_arrived));
    };
    extras.spawnProp = [session](const Gameplay::PropDefinition& _prop, Platform::Vec3 _position,
                                 Platform::Quat _rotation, SessionExtras::PropArrived _arrived) {
        Gameplay::GameSession* live = session.get();
        if (!live) {
            if (_arrived) _arrived(nullptr);
            return;
        }
        live->SpawnPropAt(&_prop, _position, _rotation, std::move(_arrived));
    };
    extras.destroyExtra = [session](Platform::GameObject& _object) {
        if (Gameplay::GameSession* live = session.get()) {
            // A living session removes the object itself; once it is gone, the object is destroyed
            // directly so the request still takes effect.
            live->DestroyExtra(&_object);
        } else {
            Platform::Object::Destroy(&_object);
        }
    };
    return extras;
}

} // namespace Bentfold::Scenarios
