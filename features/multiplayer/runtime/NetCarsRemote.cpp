// The remote side of NetCars: the copies of the other players' cars.
#include <algorithm>
#include <cmath>
#include <limits>

#include "features/multiplayer/runtime/NetCars.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/shared/CarEventKind.h"
#include "features/multiplayer/shared/CarFlags.h"
#include "game/core/save/VehicleSave.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/factory/VehicleFactory.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/native/KvNative.h"

namespace Bentfold::Net {

using Platform::Quat;
using Platform::Vec3;

namespace {

// Until the copy is built its own counts are unknown; damage that arrives before is kept within
// these, and cut to the copy's counts once it stands.
constexpr std::size_t MaxBodiesBeforeCopy = 32;
// A node index takes three values, so before the copy stands a body's node array can reach 3 *
// 8192 = 24576 entries and a link array 8192.
constexpr std::size_t MaxIndexBeforeCopy = 8192;

// Normalized, or the identity when too short to normalize.
Quat NormalizedOrIdentity(Quat _q) {
    const float length = std::sqrt(Platform::Dot(_q, _q));
    // Written as a negated >= so that a NaN length, for which every comparison is false, also ends
    // in the identity.
    if (!(length >= std::numeric_limits<float>::min())) return Quat::Identity();
    return {_q.x / length, _q.y / length, _q.z / length, _q.w / length};
}

// A single NaN or infinity would pass through Predict into errPos and errRot, which carry over
// from state to state, so OnCarState drops such a state whole.
bool Finite(const CarStateData& _s) {
    for (const float value : {_s.Px, _s.Py, _s.Pz, _s.Qx, _s.Qy, _s.Qz, _s.Qw, _s.Vx, _s.Vy, _s.Vz, _s.Wx, _s.Wy,
                              _s.Wz}) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

// Shortens the vector but keeps its direction: length 0.7 with a limit of 0.35 is halved. A zero
// vector is returned as it is, so there is no division by zero.
Vec3 Capped(Vec3 _v, float _max) {
    const float length = Platform::Length(_v);
    return length > _max ? _v * (_max / length) : _v;
}

// Grows but never shrinks: values already received stay, and the new entries start as zero, false
// or empty.
template <class T> void GrowTo(std::vector<T>& _array, std::size_t _size) {
    if (_array.size() < _size) _array.resize(_size);
}

} // namespace

// The four arrays go together because they are indexed in parallel. brokenJoints is not touched
// here; OnCarState clears it separately when the owner's life changes.
void NetCars::Remote::ClearOwnerDamage() {
    ownerNodes.clear();
    ownerLinks.clear();
    knownNodes.clear();
    knownLinks.clear();
    damageDirty = false;
}

// The pointer leads into the map: adding other players leaves it valid, erasing this one does not.
// Routines therefore look the player up again after each wait.
NetCars::Remote* NetCars::Find(int32_t _id) {
    const auto found = m_remotes.find(_id);
    return found == m_remotes.end() ? nullptr : &found->second;
}

const NetCars::Remote* NetCars::remote(int32_t _id) const {
    const auto found = m_remotes.find(_id);
    return found == m_remotes.end() ? nullptr : &found->second;
}

std::vector<int32_t> NetCars::remoteIds() const {
    std::vector<int32_t> ids;
    for (const auto& [id, remote] : m_remotes) ids.push_back(id);
    return ids;
}

// For an id already in the map only the info is replaced; the copy, the last state and the
// received damage stay.
NetCars::Remote& NetCars::MakeRemote(const PlayerInfo& _info) {
    Remote& remote = m_remotes[_info.Id];
    remote.info = _info;
    return remote;
}

// True also when there is no content or the vehicle is unknown. An empty ConfigId counts as a
// match, while a named one on a vehicle without configurations does not. Damage, joint breaks and
// SpawnCopy all rely on this answer.
bool NetCars::IsSubstitute(const CarSpec& _car) const {
    if (!m_content) return true;
    const Vehicles::VehicleDefinition* vehicle = m_content->vehicles->Find(_car.VehicleId);
    if (!vehicle) return true;
    return !_car.ConfigId.empty() && std::none_of(vehicle->configurations.begin(), vehicle->configurations.end(),
                                                  [&](const auto& _c) { return _c.id == _car.ConfigId; });
}

// Replaces what _tags held. A copy needs only a live chassis here, not ready() as in TryGetCopy.
// The distance is measured to the chassis, not to the tag 2.2 above it.
void NetCars::CollectTags(std::vector<Tag>& _tags, Vec3 _point) const {
    _tags.clear();
    for (const auto& [id, remote] : m_remotes) {
        KvSoftBody* chassis = remote.parts ? remote.parts->chassis.get() : nullptr;
        if (!chassis) continue;
        const Vec3 position = chassis->transform().position();
        _tags.push_back({id, remote.info.Name, position + Vec3{0.0f, 2.2f, 0.0f}, Platform::Distance(_point, position)});
    }
}

// _chassis is null whenever the result is false, so a pointer from an earlier call is not left in
// it.
bool NetCars::TryGetCopy(int32_t _id, KvSoftBody*& _chassis) const {
    _chassis = nullptr;
    const Remote* entry = remote(_id);
    if (!entry || !entry->parts || !entry->parts->ready()) return false;
    _chassis = entry->parts->chassis.get();
    return true;
}

// Takes away only the car. The last state, the owner's damage and the broken joints stay in the
// entry, so the next TickRemote can start a new copy that gets them again. Also works when there
// is no copy.
void NetCars::DestroyCopy(Remote& _remote) {
    if (_remote.parts) {
        if (Vehicles::VehicleController* car = _remote.parts->car.get()) {
            Platform::GameObject& object = car->gameObject();
            if (!Platform::Assets::ReleaseInstance(object)) Platform::Object::Destroy(&object);
        }
    }
    _remote.parts.reset();
    _remote.spawning = false;
    // A SpawnCopy still waiting for its car compares this number with the one it noted, and
    // discards the car when they differ.
    ++_remote.spawnId;
}

// --- Room events ---

void NetCars::OnPlayerJoined(const PlayerInfo& _info) {
    NetSession* net = m_netPtr.get();
    if (!net || _info.Id == net->myId()) return;
    // An entry may exist already, since OnCarState makes one for a listed player; it is kept with
    // the motion and damage it holds.
    if (!Find(_info.Id)) MakeRemote(_info);
    // A newcomer has received none of the damage sent before, so the local side is told to send
    // the whole of it again.
    if (m_local) m_local->resendAll = true;
}

void NetCars::OnPlayerUpdated(const PlayerInfo& _info) {
    NetSession* net = m_netPtr.get();
    if (!net || _info.Id == net->myId()) return;
    Remote* remote = Find(_info.Id);
    if (!remote) {
        MakeRemote(_info);
        return;
    }
    // Compared before the info is overwritten, as afterwards both specs would be the same. A
    // changed name alone keeps the copy.
    const bool newCar = !remote->info.Car.SameAs(_info.Car);
    remote->info = _info;
    if (newCar) DestroyCopy(*remote);
}

void NetCars::OnPlayerLeft(int32_t _id) {
    if (Remote* remote = Find(_id)) {
        // Must come before the erase: the entry holds only the parts' handles, and the car object
        // is released through them.
        DestroyCopy(*remote);
        m_remotes.erase(_id);
    }
}

// Starts over from the session's player list: every copy is destroyed before the map is cleared,
// then each player but this one gets an empty entry, whose copy follows with the first state.
void NetCars::OnJoined() {
    NetSession* net = m_netPtr.get();
    if (!net) return;
    for (auto& [id, remote] : m_remotes) DestroyCopy(remote);
    m_remotes.clear();
    for (const auto& [id, info] : net->players()) {
        if (id != net->myId()) MakeRemote(info);
    }
    m_hasSent = false;
    if (m_local) {
        m_local->resendAll = true;
        // A mod car's spec is held back, yet SendReady below still goes out.
        if (!m_local->mod) net->SendCar(m_local->spec);
    }
    net->SendReady();
}

void NetCars::OnCarState(int32_t _id, const CarStateData& _s) {
    NetSession* net = m_netPtr.get();
    if (!net || _id == net->myId() || !Finite(_s)) return;
    Remote* remote = Find(_id);
    // A state may come before the player has an entry. The entry is then made from the session's
    // list; an id not on that list is ignored.
    if (!remote) {
        const auto listed = net->players().find(_id);
        if (listed == net->players().end()) return;
        remote = &MakeRemote(listed->second);
    }
    const double now = serverMs();
    // A higher age means an older state: with 0.10 s held, one of 0.15 s arrived out of order and
    // is dropped. The extra millisecond lets equal stamps through despite rounding. A state of
    // another life is not compared.
    if (remote->hasState && remote->last.Life == _s.Life && Age(_s.Stamp, now) > Age(remote->last.Stamp, now) + 0.001f)
        return;
    const CarStateData previous = remote->last;
    const bool hadState = remote->hasState;
    // Another life means another car, so dents and broken joints of the old one must not reach the
    // new copy. TickRemote sees the same change and spawns again.
    if (hadState && _s.Life != previous.Life) {
        remote->ClearOwnerDamage();
        remote->brokenJoints.clear();
    }
    remote->last = _s;
    remote->hasState = true;
    // Keeps the target from jumping when a new state corrects the prediction. If the old state
    // predicts x = 10.0 and the new one 9.6, errPos grows by 0.4 and the target stays at 10.0;
    // TickRemote then lets the error fade. The rotation works alike: the new errRot times q1
    // equals the old errRot times q0.
    if (remote->parts && hadState && _s.Life == previous.Life) {
        Vec3 p0, p1;
        Quat q0, q1;
        Predict(previous, now, p0, q0);
        Predict(_s, now, p1, q1);
        remote->errPos += p0 - p1;
        remote->errRot = NormalizedOrIdentity(remote->errRot * q0 * Platform::Inverse(q1));
    }
}

void NetCars::OnCarDamage(int32_t _id, uint8_t _life, uint8_t _kind, uint8_t _body,
                          const std::vector<DamageCodec::Item>& _items) {
    Remote* remote = Find(_id);
    if (!remote) return;
    // Until a first state has arrived there is no life to compare with, and the damage is taken as
    // it comes.
    if (remote->hasState && _life != remote->last.Life) return;
    // The owner's node positions and indices describe the owner's car, not a stand-in.
    if (IsSubstitute(remote->info.Car)) return;

    // Indices beyond the copy's own counts would only size arrays: a room member could make them huge.
    std::size_t bodyLimit = MaxBodiesBeforeCopy;
    std::size_t indexLimit = MaxIndexBeforeCopy;
    if (remote->parts) {
        bodyLimit = remote->parts->bodies.size();
        if (_body >= bodyLimit) return;
        KvSoftBody* body = remote->parts->bodies[_body].get();
        if (!body) return;
        // The count is signed; without the floor at 0 a negative one would turn into a huge
        // unsigned limit.
        indexLimit = static_cast<std::size_t>(
            std::max(_kind == DamageCodec::KindNodes ? body->nodeCount() : body->linkCount(), 0));
    }
    if (_body >= bodyLimit) return;

    // A packet without a usable index leaves everything as it was: no array grows and the settling
    // time does not restart.
    const bool any = std::any_of(_items.begin(), _items.end(),
                                 [&](const DamageCodec::Item& _item) { return _item.Index < indexLimit; });
    if (!any) return;
    // At least 8 slots, but no more than the limit: body 2 gives 8 before the copy stands and 5 on
    // a copy of five bodies, body 10 gives 11. As _body is below bodyLimit, the result always
    // covers it.
    const std::size_t outer = std::min(std::max<std::size_t>(_body + 1u, 8u), std::max<std::size_t>(bodyLimit, 1u));
    GrowTo(remote->ownerNodes, outer);
    GrowTo(remote->ownerLinks, outer);
    GrowTo(remote->knownNodes, outer);
    GrowTo(remote->knownLinks, outer);
    const bool nodes = _kind == DamageCodec::KindNodes;
    std::vector<int16_t>& values = nodes ? remote->ownerNodes[_body] : remote->ownerLinks[_body];
    std::vector<bool>& known = nodes ? remote->knownNodes[_body] : remote->knownLinks[_body];
    // A node has X, Y and Z, a link only X. Node index 4 thus needs 15 values and fills 12 to 14,
    // while its known flag is simply entry 4.
    const std::size_t stride = nodes ? 3u : 1u;
    for (const DamageCodec::Item& item : _items) {
        if (item.Index >= indexLimit) continue;
        GrowTo(values, stride * (item.Index + 1u));
        GrowTo(known, item.Index + 1u);
        values[stride * item.Index] = item.X;
        if (nodes) {
            values[3u * item.Index + 1] = item.Y;
            values[3u * item.Index + 2] = item.Z;
        }
        known[item.Index] = true;
    }
    remote->damageDirty = true;
    // Each packet restarts the wait, so TickRemote applies the damage only after a pause of
    // DamageSettle.
    if (NetSession* net = m_netPtr.get()) remote->lastDamageMs = net->localMs();
}

void NetCars::OnCarEvent(int32_t _id, uint8_t _life, uint8_t _kind, uint16_t _argument) {
    if (_kind != static_cast<uint8_t>(CarEventKind::JointBroken)) return;
    Remote* remote = Find(_id);
    if (!remote) return;
    if (remote->hasState && _life != remote->last.Life) return;
    if (IsSubstitute(remote->info.Car)) return;
    if (remote->parts && _argument >= remote->parts->joints.size()) return;
    // Noted even while no copy stands; BreakWhenReady plays the set once the copy is ready. A
    // repeated event changes nothing in a set.
    remote->brokenJoints.insert(_argument);
    // A copy left over from another life must not lose a joint for the new car.
    if (remote->parts && remote->life == _life) BreakJoint(*remote, _argument);
}

// --- Steering the copies ---

void NetCars::TickRemote(Remote& _remote, float _dt) {
    if (!_remote.hasState) return;
    const double now = serverMs();
    Vec3 p;
    Quat q;
    Predict(_remote.last, now, p, q);
    // The error fades by time, not by number of steps: a step of 0.02 s keeps exp(-0.2), about 82
    // %, so 0.4 becomes 0.33. After SmoothTau about 37 % is left.
    const float a = std::exp(-_dt / SmoothTau);
    _remote.errPos = _remote.errPos * a;
    _remote.errRot = Platform::Slerp(Quat::Identity(), _remote.errRot, a);
    const Vec3 targetPosition = p + _remote.errPos;
    const Quat targetRotation = NormalizedOrIdentity(_remote.errRot * q);

    // Also taken when the copy belongs to an earlier life; SpawnCopy destroys that one first. The
    // spawning flag keeps later ticks from starting a second spawn meanwhile.
    if (!_remote.parts || _remote.life != _remote.last.Life) {
        if (!_remote.spawning) StartRoutine(SpawnCopy(_remote.info.Id, targetPosition, targetRotation));
        return;
    }
    CarParts& parts = *_remote.parts;
    if (!parts.ready()) return;
    KvSoftBody& chassis = *parts.chassis.get();
    Vehicles::VehicleController& car = *parts.car.get();

    const float time = Platform::Time::time();
    const Platform::Mat4 pose = chassis.currentTransform();
    const Vec3 position{pose.c3.x, pose.c3.y, pose.c3.z};
    const Quat rotation = BodyRotation(chassis);
    // Pulling cannot always bring a copy back, for instance one stuck behind an obstacle. Beyond 8
    // m for more than 0.75 s it is destroyed, and the next tick spawns a new one at the target.
    // farSince holds when the distance was first exceeded, -1 when it is not.
    if (Platform::LengthSquared(targetPosition - position) > TeleportDistance * TeleportDistance &&
        time > _remote.graceUntil) {
        if (_remote.farSince < 0.0f) {
            _remote.farSince = time;
        } else if (time - _remote.farSince > TeleportAfter) {
            _remote.farSince = -1.0f;
            DestroyCopy(_remote);
            return;
        }
    } else {
        _remote.farSince = -1.0f;
    }

    const CarStateData& s = _remote.last;
    // After half a second without news the last motion says little, so the copy is brought to rest
    // with the handbrake on instead of driving on.
    const bool stale = Age(s.Stamp, now) > MaxExtrapolation;
    const Vec3 targetV = stale ? Vec3{0.0f, 0.0f, 0.0f} : Vec3{s.Vx, s.Vy, s.Vz};
    const Vec3 targetW = stale ? Vec3{0.0f, 0.0f, 0.0f} : Vec3{s.Wx, s.Wy, s.Wz};
    // The share of the velocity error removed in this step: 0.02 s gives 0.25. The limit of 1
    // prevents overshooting on long steps.
    const float k = std::min(_dt / VelTau, 1.0f);

    // The wanted velocity is the owner's plus what closes the gap in PosTau. A gap of 1 m at equal
    // speeds asks for 4 m/s more; with k = 0.25 that is 1 m/s, capped to 0.35.
    const Vec3 dv = Capped(((targetPosition - position) / PosTau + targetV - chassis.linearVelocity()) * k, MaxDvPerTick);
    Quat e = targetRotation * Platform::Inverse(rotation);
    // A quaternion and its negative are the same rotation; a positive w picks the shorter way
    // round.
    if (e.w < 0.0f) e = {-e.x, -e.y, -e.z, -e.w};
    float degrees = 0.0f;
    Vec3 axis{0.0f, 0.0f, 0.0f};
    Platform::ToAngleAxis(e, degrees, axis);
    // An axis may be undefined when there is hardly any rotation to correct; with zero instead,
    // only the owner's spin remains as target.
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z)) axis = {0.0f, 0.0f, 0.0f};
    float theta = degrees / 57.29578f;
    // Brings the angle into the half turn either way: 350 degrees become -10.
    if (theta > 3.14159265f) theta -= 2.0f * 3.14159265f;
    const Vec3 dw = Capped((targetW + axis * (theta / PosTau) - chassis.angularVelocity()) * k, MaxDwPerTick);
    if (Platform::LengthSquared(dv) > 1e-8f || Platform::LengthSquared(dw) > 1e-8f) {
        // Every body gets the same change about the same point, the chassis position, so the car
        // moves as one piece and its joints are not strained by the steering.
        for (const Platform::Ptr<KvSoftBody>& body : parts.bodies) {
            if (KvSoftBody* live = body.get()) live->AddRigidVelocity(dv, dw, position);
        }
    }

    Vehicles::VehicleInput input;
    if (stale) {
        input.handbrake = true;
    } else {
        input.throttle = static_cast<float>(s.Throttle) / 127.0f;
        input.steer = static_cast<float>(s.Steer) / 127.0f;
        input.handbrake = (s.Flags & CarFlags::Handbrake) != 0;
    }
    car.input = input;
    if (auto* bucket = car.gameObject().GetComponent<Vehicles::VehicleBucket>())
        bucket->input = static_cast<float>(s.Bucket) / 127.0f;

    const bool engine = (s.Flags & CarFlags::Engine) != 0;
    // A broken engine is left alone, otherwise the copy would be told to start it on every tick.
    if (car.engineRunning() != engine && !car.engineBroken()) {
        if (engine)
            car.StartEngine();
        else
            car.StopEngine();
    }
    if (auto* lights = car.gameObject().GetComponent<Vehicles::VehicleLights>()) {
        // The lights are switched by toggles, so each is compared first; an unconditional call
        // would flip it every tick.
        if (lights->headlights() != ((s.Flags & CarFlags::Headlights) != 0)) lights->ToggleHeadlights();
        if (lights->leftBlinker() != ((s.Flags & CarFlags::LeftBlinker) != 0)) lights->ToggleLeftBlinker();
        if (lights->rightBlinker() != ((s.Flags & CarFlags::RightBlinker) != 0)) lights->ToggleRightBlinker();
        if (lights->hasBeacons() && lights->beacons() != ((s.Flags & CarFlags::Beacons) != 0)) lights->ToggleBeacons();
    }

    NetSession* net = m_netPtr.get();
    // Waits until no damage has come for 350 ms and the chassis turns slowly, so the shape is not
    // rewritten during a crash or for each packet of a series.
    if (_remote.damageDirty && net && net->localMs() - _remote.lastDamageMs > DamageSettle * 1000.0 &&
        Platform::Length(chassis.angularVelocity()) < CalmAngular)
        ApplyOwnerDamage(_remote);
}

Platform::Routine NetCars::SpawnCopy(int32_t _id, Vec3 _position, Quat _rotation) {
    Remote* remote = Find(_id);
    if (!remote) co_return;
    DestroyCopy(*remote);
    remote->spawning = true;
    // Read after DestroyCopy, which has just raised it. Life and spec are copied too, because the
    // entry may change while the spawn waits.
    const int spawnId = remote->spawnId;
    const uint8_t life = remote->last.Life;
    const CarSpec spec = remote->info.Car;

    const Vehicles::VehicleDefinition* vehicle = m_content ? m_content->vehicles->Find(spec.VehicleId) : nullptr;
    // An unknown vehicle is shown as the first one in the content; IsSubstitute is then true and
    // the owner's damage is not applied to it.
    if (!vehicle && m_content && !m_content->vehicles->vehicles.empty()) vehicle = &m_content->vehicles->vehicles.front();
    if (!vehicle) {
        // Without this reset TickRemote would never try again.
        remote->spawning = false;
        co_return;
    }
    const Vehicles::VehicleConfiguration* configuration = vehicle->GetConfiguration(spec.ConfigId);
    VehicleSave save;
    save.id = vehicle->id;
    if (configuration) save.configuration = configuration->id;
    save.wheelSet = spec.WheelSet;
    save.engine = spec.Engine;

    Gameplay::VehicleFactory::Request request;
    request.vehicle = vehicle;
    request.configuration = configuration;
    // Points at a local, which lives in the routine's frame and so outlasts the wait below.
    request.save = &save;
    request.position = _position;
    // Only the heading is kept: a car lying on its roof spawns upright and is then turned by the
    // steering.
    request.rotation = Quat::Euler(0.0f, Platform::EulerAngles(_rotation).y, 0.0f);
    Vehicles::VehicleController* built = nullptr;
    co_await Gameplay::VehicleFactory::Spawn(request, nullptr,
                                             [&built](Vehicles::VehicleController* _car) { built = _car; });

    // The entry may have gone during the wait, so the old pointer must not be used.
    remote = Find(_id);
    const bool current = remote && remote->spawning && remote->spawnId == spawnId && !m_destroyed;
    // Only for a current spawn: otherwise the flag may belong to a newer one that is still
    // running.
    if (current) remote->spawning = false;
    if (!built) co_return;
    if (!current) {
        Platform::GameObject& object = built->gameObject();
        if (!Platform::Assets::ReleaseInstance(object)) Platform::Object::Destroy(&object);
        co_return;
    }

    Platform::GameObject& object = built->gameObject();
    object.name = "Net_" + remote->info.Name + "_" + vehicle->id;
    built->controlled = true;
    for (Platform::AudioSource* source : object.GetComponentsInChildren<Platform::AudioSource>(true))
        source->volume *= 0.7f;
    if (auto* paint = object.GetComponent<Vehicles::VehiclePaint>()) {
        Vehicles::PaintSpec applied = paint->defaultPaint();
        if (!spec.Finish.empty()) {
            if (const Vehicles::PaintFinish* finish = m_content->paints->FindFinish(spec.Finish))
                applied.finish = finish->material;
        }
        // A colour of 0 stands for none chosen and leaves the default paint, as does a finish that
        // is not found.
        if (spec.Primary != 0) applied.primary = Unpack(spec.Primary);
        if (spec.Secondary != 0) applied.secondary = Unpack(spec.Secondary);
        paint->Apply(applied);
    }

    remote->parts = CarParts::Of(built);
    // The life noted at the start, not the present one: if the owner has a new car by now,
    // TickRemote finds the difference and spawns again.
    remote->life = life;
    remote->substitute = IsSubstitute(spec);
    remote->graceUntil = Platform::Time::time() + SpawnGrace;
    remote->farSince = -1.0f;
    remote->errPos = {0.0f, 0.0f, 0.0f};
    remote->errRot = Quat::Identity();
    // Needs the parts set above, whose counts replace the provisional limits.
    TrimToCopy(*remote);
    // Damage kept from before this copy has to be applied to it even if no further packet comes.
    if (!remote->ownerNodes.empty() || !remote->ownerLinks.empty()) remote->damageDirty = true;
    StartRoutine(BreakWhenReady(_id, life));
}

// _remote.parts must be set. A body with 120 nodes keeps at most 360 node values and 120 flags; a
// missing body keeps none. Arrays already shorter are left so, which is why ApplyOwnerDamage
// checks every length.
void NetCars::TrimToCopy(Remote& _remote) {
    const std::size_t bodies = _remote.parts->bodies.size();
    for (auto* outer : {&_remote.ownerNodes, &_remote.ownerLinks}) {
        if (outer->size() > bodies) outer->resize(bodies);
    }
    for (auto* outer : {&_remote.knownNodes, &_remote.knownLinks}) {
        if (outer->size() > bodies) outer->resize(bodies);
    }
    for (std::size_t b = 0; b < bodies; ++b) {
        KvSoftBody* body = _remote.parts->bodies[b].get();
        const std::size_t nodes = body ? static_cast<std::size_t>(std::max(body->nodeCount(), 0)) : 0;
        const std::size_t links = body ? static_cast<std::size_t>(std::max(body->linkCount(), 0)) : 0;
        if (b < _remote.ownerNodes.size() && _remote.ownerNodes[b].size() > 3 * nodes) _remote.ownerNodes[b].resize(3 * nodes);
        if (b < _remote.knownNodes.size() && _remote.knownNodes[b].size() > nodes) _remote.knownNodes[b].resize(nodes);
        if (b < _remote.ownerLinks.size() && _remote.ownerLinks[b].size() > links) _remote.ownerLinks[b].resize(links);
        if (b < _remote.knownLinks.size() && _remote.knownLinks[b].size() > links) _remote.knownLinks[b].resize(links);
    }
    const std::size_t joints = _remote.parts->joints.size();
    for (auto joint = _remote.brokenJoints.begin(); joint != _remote.brokenJoints.end();)
        joint = *joint >= joints ? _remote.brokenJoints.erase(joint) : std::next(joint);
}

// Ends when the copy vanishes while waiting. A copy of another life may have taken its place by
// the time one is ready, hence the second check.
Platform::Routine NetCars::BreakWhenReady(int32_t _id, uint8_t _life) {
    while (true) {
        Remote* remote = Find(_id);
        if (!remote || !remote->parts) co_return;
        if (remote->parts->ready()) break;
        co_await Platform::NextFrame{};
    }
    Remote* remote = Find(_id);
    if (!remote || !remote->parts || remote->life != _life) co_return;
    // Looped over as a copy, so a change to the set while joints break cannot invalidate the
    // iteration.
    const std::set<uint16_t> broken = remote->brokenJoints;
    for (const uint16_t joint : broken) BreakJoint(*remote, joint);
}

// Can be called repeatedly for the same joint, as from OnCarEvent and BreakWhenReady. On a
// substitute the index would name some other joint, so nothing breaks there.
void NetCars::BreakJoint(Remote& _remote, uint16_t _index) {
    if (!_remote.parts || _remote.substitute || _index >= _remote.parts->joints.size()) return;
    KvConstraint* joint = _remote.parts->joints[_index].get();
    if (joint && !joint->isBroken()) joint->Break();
}

void NetCars::ApplyOwnerDamage(Remote& _remote) {
    // Cleared before the checks, so a substitute does not come back here on every tick.
    _remote.damageDirty = false;
    if (!_remote.parts || _remote.substitute) return;
    CarParts& parts = *_remote.parts;
    for (std::size_t i = 0; i < parts.bodies.size() && i < _remote.ownerNodes.size(); ++i) {
        KvSoftBody* body = parts.bodies[i].get();
        if (!body || !body->exists()) continue;
        const std::vector<int16_t>& owner = _remote.ownerNodes[i];
        const std::vector<bool>& known = _remote.knownNodes[i];
        if (!owner.empty()) {
            const Quat rotation = BodyRotation(*body);
            const std::vector<Vec3>& read = ReadNodes(*body);
            std::vector<Vec3> nodes = read;
            for (std::size_t n = 0; n < nodes.size() && n < known.size() && 3 * n + 2 < owner.size(); ++n) {
                if (!known[n]) continue;
                nodes[n] = rotation * (Vec3{float(owner[3 * n]), float(owner[3 * n + 1]), float(owner[3 * n + 2])} *
                                       0.001f);
            }
            if (!nodes.empty())
                KvNative::TrussInstanceSetNodePositions(body->worldID(), body->trussInstanceID(), nodes, 0,
                                                        static_cast<int32_t>(nodes.size()));
        }
        if (i < _remote.ownerLinks.size() && !_remote.ownerLinks[i].empty()) {
            const std::vector<int16_t>& links = _remote.ownerLinks[i];
            const std::vector<bool>& knownLinks = _remote.knownLinks[i];
            std::vector<float>& plastic = ReadLinks(*body);
            for (std::size_t l = 0; l < plastic.size() && l < links.size() && l < knownLinks.size(); ++l) {
                // Stored in steps of 0.0001: 2500 becomes 0.25. Links the owner has not sent keep
                // the value just read from the copy.
                if (knownLinks[l]) plastic[l] = static_cast<float>(links[l]) * 0.0001f;
            }
            if (!plastic.empty())
                KvNative::TrussInstanceSetLinks(body->worldID(), body->trussInstanceID(), plastic, 0);
        }
    }
}

} // namespace Bentfold::Net
