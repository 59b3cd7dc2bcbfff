/*
 * Creates a car in a routine that may wait, either from a runtime source or from a loaded
 * template. Both ways build it under an inactive holder and meet in Finish, which tunes and places
 * it, brings it to life and then paints it. Each path that runs to its end calls _done once, with
 * null on failure; a routine dropped while it waits does not call it.
 */
#include "game/gameplay/factory/VehicleFactory.h"

#include <string>

#include "game/gameplay/factory/AssetInstance.h"
#include "game/gameplay/factory/GroundPlacement.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/data/IRuntimeVehicleSource.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Gameplay {

namespace {

// Lets a template load go unless its handle was handed to a car: after a failed
// load, and when the routine is dropped while it waits (its owner's scene unloads).
struct LoadGuard {
    Platform::AssetHandle<Platform::ObjectTemplate> handle;
    bool handedOver = false;

    ~LoadGuard() {
        if (!handedOver && handle.IsValid()) handle.Release();
    }
};

} // namespace

Platform::Routine VehicleFactory::Spawn(Request _request, PlayerProfile* _profile, Done _done) {
    // The request's vehicle, configuration and save are copied before the first wait, so the
    // caller's objects need not outlive this call. The profile stays a plain pointer that Finish
    // uses after the waits, so it has to live until then.
    Job job;
    if (_request.vehicle) job.vehicle = *_request.vehicle;
    if (!_request.configuration) {
        Fail(job, ": no prefab");
        _done(nullptr);
        co_return;
    }
    job.configuration = *_request.configuration;
    job.hasSave = _request.save != nullptr;
    if (_request.save) job.save = *_request.save;
    job.position = _request.position;
    job.rotation = _request.rotation;

    // A runtime source takes precedence; the template reference is then not looked at.
    if (const std::shared_ptr<Vehicles::IRuntimeVehicleSource> source = job.configuration.runtimeSource) {
        // Held by Ptr because either object can be gone by the time the build returns; both are
        // tested again after the wait.
        Platform::Ptr<Platform::GameObject> holder = &CreateHolder();
        Platform::Ptr<Platform::GameObject> built;
        co_await source->Build(holder->transform(), job.position, job.rotation,
                               [&built](Platform::GameObject* _root) { built = _root; });
        if (!built || !holder) {
            Fail(job, ": the mod car could not be built");
            if (holder) Platform::Object::Destroy(holder.get());
            _done(nullptr);
            co_return;
        }
        built->name = job.vehicle.id + "_" + job.configuration.id;
        _done(Finish(*holder, *built, job, _profile));
        co_return;
    }

    if (!Platform::Assets::IsValidKey(job.configuration.templateReference)) {
        Fail(job, ": no prefab");
        _done(nullptr);
        co_return;
    }
    // The guard owns the handle across the wait, so a routine dropped there still releases the
    // load.
    LoadGuard load{Platform::Assets::LoadAsync<Platform::ObjectTemplate>(job.configuration.templateReference)};
    co_await load.handle;
    if (load.handle.status() != Platform::AssetStatus::Succeeded) {
        Platform::Log::Error("[VehicleFactory] " + job.vehicle.id + "/" + job.configuration.id + ": load failed");
        load.handle.Release();
        _done(nullptr);
        co_return;
    }
    // From here the car's AssetInstance releases the handle; with the flag unset the guard would
    // release it as well.
    load.handedOver = true;
    _done(Instantiate(load.handle, job, _profile));
}

Vehicles::VehicleController* VehicleFactory::Instantiate(Platform::AssetHandle<Platform::ObjectTemplate> _handle,
                                                         const Job& _job, PlayerProfile* _profile) {
    Platform::GameObject& holder = CreateHolder();
    // Parented to the inactive holder from the start, so the car does not come alive before Finish
    // has set it up.
    Platform::GameObject& car = _handle.result()->Instantiate(_job.position, _job.rotation, &holder);
    car.name = _job.vehicle.id + "_" + _job.configuration.id;
    // The handle is moved away only after its result has been used above.
    car.AddComponent<AssetInstance>().Hold(std::move(_handle));
    return Finish(holder, car, _job, _profile);
}

Vehicles::VehicleController* VehicleFactory::Finish(Platform::GameObject& _holder, Platform::GameObject& _car,
                                                    const Job& _job, PlayerProfile* _profile) {
    // Tuning comes before placement so that the ground distance is measured on the car as tuned.
    if (_job.hasSave) {
        if (auto* tuning = _car.GetComponent<Vehicles::VehicleTuning>())
            tuning->Apply(_job.save.wheelSet, _job.save.engine);
    }
    GroundPlacement::PlaceOnGround(_car);
    // The car comes alive here, at its final pose.
    _car.SetParent(nullptr, true);
    // Only after the car has been detached, or it would be destroyed along with the holder.
    Platform::Object::Destroy(&_holder);

    // Without a profile the car keeps the paint it was built with.
    if (_profile) {
        if (auto* paint = _car.GetComponent<Vehicles::VehiclePaint>()) {
            paint->Apply(_profile->GetPaint(&_job.vehicle, paint->defaultPaint()));
        }
    }
    // Added only when missing, so a car that brings its own telemetry does not get a second one.
    if (!_car.GetComponent<Vehicles::VehicleTelemetry>()) _car.AddComponent<Vehicles::VehicleTelemetry>();
    // Null when the car's object has no controller; _done then receives null although the car
    // exists.
    return _car.GetComponent<Vehicles::VehicleController>();
}

Platform::GameObject& VehicleFactory::CreateHolder() {
    Platform::GameObject& holder = Platform::GameObject::Create(HolderName);
    // Switched off before anything is placed below it, which is what keeps the new car dormant.
    holder.SetActive(false);
    return holder;
}

void VehicleFactory::Fail(const Job& _job, const char* _suffix) {
    Platform::Log::Error("[VehicleFactory] " + _job.vehicle.id + _suffix);
}

} // namespace Bentfold::Gameplay
