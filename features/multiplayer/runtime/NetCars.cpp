/*
 * Shares the local car with the room and keeps copies of the other players' cars. Init hooks the
 * events and makes copies for players already present; after that FixedUpdate drives the work
 * while in the room, first the local car, then the copies. The local side sends whole motion
 * states at a steady interval and damage as differences from the values last sent, so an undamaged
 * car costs no damage traffic. Each spawn gets a new life number, which goes with its states,
 * damage and events.
 */
#include "features/multiplayer/runtime/NetCars.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/shared/CarFlags.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/base/Color.h"
#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/native/KvNative.h"

namespace Bentfold::Net {

using Platform::Quat;
using Platform::Vec3;

NetCars* NetCars::s_current = nullptr;

namespace {

// NaN fails the comparison and becomes -32768 instead of reaching the integer cast, where it would
// be undefined. Values out of range stick to the ends: 40000 gives 32767.
int16_t ClampShort(double _value) {
    const double rounded = std::nearbyint(_value);
    if (!(rounded >= -32768.0)) return rounded > 0.0 ? 32767 : -32768;
    return static_cast<int16_t>(std::min(rounded, 32767.0));
}

Quat RotationOf(const Platform::Mat4& _pose) {
    const Platform::Mat3 m{Platform::Normalized(Vec3{_pose.c0.x, _pose.c0.y, _pose.c0.z}),
                           Platform::Normalized(Vec3{_pose.c1.x, _pose.c1.y, _pose.c1.z}),
                           Platform::Normalized(Vec3{_pose.c2.x, _pose.c2.y, _pose.c2.z})};
    return Platform::FromRotationMatrix(m);
}

void StoreMm(std::vector<int16_t>& _array, std::size_t _index, Vec3 _v) {
    _array[3 * _index] = NetCars::Mm(_v.x);
    _array[3 * _index + 1] = NetCars::Mm(_v.y);
    _array[3 * _index + 2] = NetCars::Mm(_v.z);
}

} // namespace

// --- Car parts ---

std::unique_ptr<NetCars::CarParts> NetCars::CarParts::Of(Vehicles::VehicleController* _car) {
    // Positions in bodies and joints are the indexes SendDamage writes into its messages, so
    // gathering them in another order changes what those messages mean.
    if (!_car) return nullptr;
    auto parts = std::make_unique<CarParts>();
    parts->car = _car;
    parts->chassis = _car->frame();
    for (KvSoftBody* body : _car->gameObject().GetComponentsInChildren<KvSoftBody>()) parts->bodies.emplace_back(body);
    for (KvConstraint* joint : _car->gameObject().GetComponentsInChildren<KvConstraint>())
        parts->joints.emplace_back(joint);
    return parts;
}

// CaptureBaseline dereferences the bodies unchecked and relies on this test. Joints are left out,
// as SendDamage checks each one itself.
bool NetCars::CarParts::ready() const {
    KvSoftBody* frame = chassis.get();
    if (!car.get() || !frame || !frame->exists()) return false;
    return std::all_of(bodies.begin(), bodies.end(), [](const Platform::Ptr<KvSoftBody>& _body) {
        return _body.get() && _body.get()->exists();
    });
}

// --- Quantizers and prediction ---

Quat NetCars::BodyRotation(const KvSoftBody& _body) { return RotationOf(_body.currentTransform()); }

// Whole millimetres in 16 bits reach about 32.7 m each way, enough for points within a car but not
// for world positions.
int16_t NetCars::Mm(float _metres) { return ClampShort(static_cast<double>(_metres) * 1000.0); }

// Steps of 0.0001: 0.05 becomes 500, and anything above 3.2767 is cut off there.
int16_t NetCars::Plastic(float _value) { return ClampShort(static_cast<double>(_value) * 10000.0); }

// Full deflection is 127 both ways, so -128 never occurs; 0.5 gives 63.5, rounded to 64. A
// non-finite input counts as a released control.
int8_t NetCars::Axis(float _value) {
    const float clamped = std::isfinite(_value) ? std::clamp(_value, -1.0f, 1.0f) : 0.0f;
    return static_cast<int8_t>(std::nearbyint(clamped * 127.0f));
}

// Red ends in the top byte and the lowest is a fixed 255: (1, 0.5, 0) packs to 0xFF8000FF.
uint32_t NetCars::Pack(const Platform::Color& _color) {
    uint32_t packed = 0;
    for (const float channel : {_color.r, _color.g, _color.b}) {
        const float c = std::isfinite(channel) ? std::clamp(channel, 0.0f, 1.0f) : 0.0f;
        packed = (packed << 8) | static_cast<uint32_t>(std::lround(c * 255.0f));
    }
    return (packed << 8) | 0xFFu;
}

Platform::Color NetCars::Unpack(uint32_t _value) {
    return {static_cast<float>((_value >> 24) & 0xFF) / 255.0f, static_cast<float>((_value >> 16) & 0xFF) / 255.0f,
            static_cast<float>((_value >> 8) & 0xFF) / 255.0f, 1.0f};
}

// The unsigned difference read as signed stays right when the 32-bit millisecond clock wraps:
// stamp 4294967290 and now 10 give 16 ms. A stamp ahead of the clock gives a negative age.
float NetCars::Age(uint32_t _stamp, double _serverMs) {
    const uint32_t now = static_cast<uint32_t>(static_cast<int64_t>(_serverMs));
    return static_cast<float>(static_cast<int32_t>(now - _stamp)) * 0.001f;
}

void NetCars::Predict(const CarStateData& _s, double _serverMs, Vec3& _position, Quat& _rotation) {
    // A stamp from the future predicts nothing, and a car whose states stop arriving halts after
    // MaxExtrapolation instead of driving on forever.
    const float age = std::clamp(Age(_s.Stamp, _serverMs), 0.0f, MaxExtrapolation);
    _position = Vec3{_s.Px, _s.Py, _s.Pz} + Vec3{_s.Vx, _s.Vy, _s.Vz} * age;
    _rotation = Quat{_s.Qx, _s.Qy, _s.Qz, _s.Qw};
    const Vec3 w{_s.Wx, _s.Wy, _s.Wz};
    const float speed = Platform::Length(w);
    // Below this speed the division for the axis would be by almost nothing. 57.29578 turns
    // radians into degrees, so 2 rad/s over 0.1 s is about 11.5 degrees; multiplying on the left
    // turns about world axes.
    if (speed > 0.00001f) {
        const Quat turn = Quat::AngleAxis(speed * age * 57.29578f, w / speed);
        _rotation = Platform::Normalized(turn * _rotation);
    }
}

// --- Life ---

NetCars::~NetCars() = default;

void NetCars::Init(Gameplay::GameSession& _session, NetSession& _net) {
    s_current = this;
    m_session = &_session;
    m_netPtr = &_net;
    GameServices::TryGet(m_profile);
    Gameplay::GameContent* content = nullptr;
    if (GameServices::TryGet(content)) m_content = content;
    m_carStateToken = _net.carState.Add([this](int32_t _id, const CarStateData& _s) { OnCarState(_id, _s); });
    m_carDamageToken = _net.carDamage.Add(
        [this](int32_t _id, uint8_t _life, uint8_t _kind, uint8_t _body, const std::vector<DamageCodec::Item>& _items) {
            OnCarDamage(_id, _life, _kind, _body, _items);
        });
    m_carEventToken = _net.carEvent.Add([this](int32_t _id, uint8_t _life, CarEventKind _kind, uint16_t _argument) {
        OnCarEvent(_id, _life, static_cast<uint8_t>(_kind), _argument);
    });
    m_playerJoinedToken = _net.playerJoined.Add([this](const PlayerInfo& _info) { OnPlayerJoined(_info); });
    m_playerUpdatedToken = _net.playerUpdated.Add([this](const PlayerInfo& _info) { OnPlayerUpdated(_info); });
    m_playerLeftToken = _net.playerLeft.Add([this](int32_t _id) { OnPlayerLeft(_id); });
    m_readyToken = _net.readyReceived.Add([this](int32_t _id) { OnReady(_id); });
    m_joinedToken = _net.joined.Add([this] { OnJoined(); });
    m_spawnedToken = _session.vehicleSpawned.Add([this](Vehicles::VehicleController* _car) { OnLocalSpawned(_car); });
    // Players who were in the room before the handlers were added are not announced through them,
    // so their copies are made here; the same goes for a local car that has already spawned.
    for (const auto& [id, info] : _net.players()) {
        if (id != _net.myId()) MakeRemote(info);
    }
    if (_session.vehicle()) OnLocalSpawned(_session.vehicle());
}

void NetCars::Unsubscribe() {
    if (NetSession* net = m_netPtr.get()) {
        net->carState.Remove(m_carStateToken);
        net->carDamage.Remove(m_carDamageToken);
        net->carEvent.Remove(m_carEventToken);
        net->playerJoined.Remove(m_playerJoinedToken);
        net->playerUpdated.Remove(m_playerUpdatedToken);
        net->playerLeft.Remove(m_playerLeftToken);
        net->readyReceived.Remove(m_readyToken);
        net->joined.Remove(m_joinedToken);
    }
    // m_session is a plain pointer that cannot tell whether its target still exists, so it is used
    // only while it is still the current session.
    if (m_session && Gameplay::GameSession::current() == m_session) m_session->vehicleSpawned.Remove(m_spawnedToken);
    m_netPtr = nullptr;
    m_session = nullptr;
}

void NetCars::OnDestroy() {
    m_destroyed = true;
    if (s_current == this) s_current = nullptr;
    // Handlers go first, so that no event can create or reach a copy while the map is being
    // emptied.
    Unsubscribe();
    for (auto& [id, remote] : m_remotes) DestroyCopy(remote);
    m_remotes.clear();
}

const CarSpec& NetCars::localSpec() const {
    if (m_local) return m_local->spec;
    // The fallback is one static shared by all callers, so a reference held from here changes at
    // the next call without a local car.
    static CarSpec s_selected;
    s_selected = OnlineService::SelectedCar();
    return s_selected;
}

// Any ready message, whoever sent it, makes the next damage pass start over from the spawn shape,
// because differences alone mean little to a player who missed the earlier ones.
void NetCars::OnReady(int32_t) {
    if (m_local) m_local->resendAll = true;
}

double NetCars::serverMs() const {
    NetSession* net = m_netPtr.get();
    return net ? net->serverMs() : 0.0;
}

void NetCars::FixedUpdate() {
    NetSession* net = m_netPtr.get();
    if (!net || net->state() != NetSession::State::InRoom) return;
    ++m_tick;
    TickLocal();
    const float dt = Platform::Time::fixedDeltaTime();
    // A tick may destroy a copy or, through a spawn, touch the map: walk a copy of the keys.
    for (const int32_t id : remoteIds()) {
        if (Remote* remote = Find(id)) TickRemote(*remote, dt);
    }
}

// --- Local side ---

void NetCars::OnLocalSpawned(Vehicles::VehicleController* _car) {
    NetSession* net = m_netPtr.get();
    if (!_car || !net) return;
    // Lives run from 1 to 255 and then start at 1 again, so 0 is never given out. The number is
    // read before the old Local is replaced; the new one starts without a baseline.
    const uint8_t life = m_local ? static_cast<uint8_t>(m_local->life == 255 ? 1 : m_local->life + 1) : 1;
    m_local = std::make_unique<Local>();
    m_local->parts = CarParts::Of(_car);
    m_local->life = life;
    m_local->spec = SpecOf(*_car);
    const auto own = net->players().find(net->myId());
    // A mod car never goes online: the session drives the stock substitute in its place, and a
    // car without a stored definition is not announced.
    m_local->mod = m_session && m_session->vehicleDefinition() && m_session->vehicleDefinition()->isMod;
    // An unchanged car that the player list already shows is not sent again.
    if (!m_local->mod && (own == net->players().end() || !own->second.Car.SameAs(m_local->spec))) net->SendCar(m_local->spec);
    if (!m_readySent) {
        m_readySent = true;
        net->SendReady();
    }
}

CarSpec NetCars::SpecOf(Vehicles::VehicleController& _car) const {
    CarSpec spec;
    if (m_session && m_session->vehicleDefinition()) spec.VehicleId = m_session->vehicleDefinition()->id;
    if (m_session && m_session->vehicleConfiguration()) spec.ConfigId = m_session->vehicleConfiguration()->id;
    if (const auto* tuning = _car.gameObject().GetComponent<Vehicles::VehicleTuning>()) {
        spec.WheelSet = static_cast<int8_t>(tuning->wheelSet());
        spec.Engine = static_cast<int8_t>(tuning->engine());
    }
    const auto* paint = _car.gameObject().GetComponent<Vehicles::VehiclePaint>();
    if (paint && paint->current().finish) {
        if (m_content) {
            for (const Vehicles::PaintFinish& finish : m_content->paints->finishes) {
                // The finish travels as an id, since a material pointer means nothing on another
                // machine. With no match the id keeps its default while the colours still go out.
                if (finish.material == paint->current().finish) {
                    spec.Finish = finish.id;
                    break;
                }
            }
        }
        spec.Primary = Pack(paint->current().primary);
        spec.Secondary = Pack(paint->current().secondary);
    }
    return spec;
}

void NetCars::TickLocal() {
    if (!m_local || !m_local->parts || !m_local->parts->ready()) return;
    if (!m_session || m_session->vehicle() != m_local->parts->car.get()) return;
    // The baseline waits for the first tick on which all bodies exist, as there are no nodes to
    // read before that.
    if (!m_local->baseline) CaptureBaseline();
    NetSession& net = *m_netPtr.get();
    ++m_sinceState;
    // A state is stamped with server time and so waits for a valid clock. The counter runs on
    // meanwhile, so a state that is overdue goes out as soon as the clock is valid.
    if (net.clockValid() && m_sinceState >= stateIntervalTicks) {
        m_lastSent = BuildState();
        net.SendCarState(m_lastSent);
        m_hasSent = true;
        m_sinceState = 0;
    }
    if (m_tick % DamageEveryTicks == 0) SendDamage();
}

// Buffers are kept by node count, so bodies of equal count share one and the returned reference
// holds its values only until the next such read. ReadLinks works the same way.
const std::vector<Vec3>& NetCars::ReadNodes(KvSoftBody& _body) {
    const std::size_t count = static_cast<std::size_t>(std::max(_body.nodeCount(), 0));
    std::vector<Vec3>& nodes = m_nodeBuffers[count];
    std::vector<Vec3>& velocities = m_velocityBuffers[count];
    nodes.resize(count);
    velocities.resize(count);
    if (count > 0) KvNative::TrussInstanceGetNodes(_body.worldID(), _body.trussInstanceID(), nodes, velocities, 0);
    return nodes;
}

std::vector<float>& NetCars::ReadLinks(KvSoftBody& _body) {
    const std::size_t count = static_cast<std::size_t>(std::max(_body.linkCount(), 0));
    std::vector<float>& links = m_linkBuffers[count];
    links.resize(count);
    if (count > 0) KvNative::TrussInstanceGetLinks(_body.worldID(), _body.trussInstanceID(), links, 0);
    return links;
}

void NetCars::CaptureBaseline() {
    Local& local = *m_local;
    const std::size_t bodies = local.parts->bodies.size();
    local.initialNodes.assign(bodies, {});
    local.sentLinks.assign(bodies, {});
    // With DentedShapeSeconds below 100 this keeps the node pass closed for a body until one of
    // its links changes.
    local.dentedAt.assign(bodies, -100.0f);
    for (std::size_t i = 0; i < bodies; ++i) {
        KvSoftBody& body = *local.parts->bodies[i].get();
        // Turning the nodes back by the body's rotation leaves changes of shape, so a car that
        // steers or rolls does not look dented.
        const Quat inverse = Platform::Inverse(BodyRotation(body));
        const std::vector<Vec3>& nodes = ReadNodes(body);
        std::vector<int16_t>& initial = local.initialNodes[i];
        initial.assign(3 * nodes.size(), 0);
        for (std::size_t n = 0; n < nodes.size(); ++n) StoreMm(initial, n, inverse * nodes[n]);
        // Links start from 0 rather than their current value, so a deformation already there at
        // the baseline is still sent.
        local.sentLinks[i].assign(static_cast<std::size_t>(std::max(body.linkCount(), 0)), 0);
    }
    local.sentNodes = local.initialNodes;
    local.jointSent.assign(local.parts->joints.size(), false);
    local.baseline = true;
}

CarStateData NetCars::BuildState() const {
    const CarParts& parts = *m_local->parts;
    KvSoftBody& chassis = *parts.chassis.get();
    Vehicles::VehicleController& car = *parts.car.get();
    const Platform::Mat4 pose = chassis.currentTransform();
    const Quat rotation = RotationOf(pose);
    const Vec3 v = chassis.linearVelocity();
    const Vec3 w = chassis.angularVelocity();
    CarStateData s;
    s.Stamp = static_cast<uint32_t>(static_cast<int64_t>(serverMs()));
    s.Life = m_local->life;
    s.Px = pose.c3.x;
    s.Py = pose.c3.y;
    s.Pz = pose.c3.z;
    s.Qx = rotation.x;
    s.Qy = rotation.y;
    s.Qz = rotation.z;
    s.Qw = rotation.w;
    s.Vx = v.x;
    s.Vy = v.y;
    s.Vz = v.z;
    s.Wx = w.x;
    s.Wy = w.y;
    s.Wz = w.z;
    s.Throttle = Axis(car.input.throttle);
    s.Steer = Axis(car.input.steer);
    if (const auto* bucket = car.gameObject().GetComponent<Vehicles::VehicleBucket>()) s.Bucket = Axis(bucket->input);
    if (car.input.handbrake) s.Flags |= CarFlags::Handbrake;
    if (car.engineRunning()) s.Flags |= CarFlags::Engine;
    if (const auto* lights = car.gameObject().GetComponent<Vehicles::VehicleLights>()) {
        if (lights->headlights()) s.Flags |= CarFlags::Headlights;
        if (lights->leftBlinker()) s.Flags |= CarFlags::LeftBlinker;
        if (lights->rightBlinker()) s.Flags |= CarFlags::RightBlinker;
        if (lights->beacons()) s.Flags |= CarFlags::Beacons;
    }
    return s;
}

// Everything is compared with the last sent value, not the last tick, so slow bending adds up
// until it passes the threshold, and what the packet budget leaves out is still a difference on
// the next pass.
void NetCars::SendDamage() {
    Local& local = *m_local;
    NetSession& net = *m_netPtr.get();
    // Resetting the sent values to the spawn shape makes all damage since then count as unsent; it
    // goes out through the normal passes, spread over as many as the budget needs.
    if (local.resendAll) {
        local.resendAll = false;
        local.sentNodes = local.initialNodes;
        for (std::vector<int16_t>& links : local.sentLinks) std::fill(links.begin(), links.end(), 0);
        std::fill(local.jointSent.begin(), local.jointSent.end(), false);
    }
    for (std::size_t j = 0; j < local.parts->joints.size(); ++j) {
        KvConstraint* joint = local.parts->joints[j].get();
        if (local.jointSent[j] || !joint || !joint->isBroken()) continue;
        local.jointSent[j] = true;
        net.SendCarEvent(local.life, CarEventKind::JointBroken, static_cast<uint16_t>(j));
    }
    const float now = Platform::Time::time();
    int budget = DamagePacketsPerSend;
    const auto bySize = [](const std::pair<int, int>& _a, const std::pair<int, int>& _b) {
        return _a.second > _b.second;
    };
    for (std::size_t b = 0; b < local.parts->bodies.size() && budget > 0; ++b) {
        KvSoftBody* body = local.parts->bodies[b].get();
        if (!body) continue;
        const uint8_t bodyIndex = static_cast<uint8_t>(b);

        const std::vector<float>& links = ReadLinks(*body);
        std::vector<int16_t>& sentLinks = local.sentLinks[b];
        m_candidates.clear();
        for (std::size_t l = 0; l < links.size() && l < sentLinks.size(); ++l) {
            const int change = std::abs(static_cast<int>(Plastic(links[l])) - sentLinks[l]);
            if (change > LinkThreshold) m_candidates.emplace_back(static_cast<int>(l), change);
        }
        if (!m_candidates.empty()) {
            local.dentedAt[b] = now;
            // Largest changes go first, so a short budget is spent on the worst damage. The count
            // taken never exceeds what the remaining packets hold, so the budget cannot fall below
            // zero.
            std::sort(m_candidates.begin(), m_candidates.end(), bySize);
            const std::size_t take = std::min(m_candidates.size(), std::size_t(budget) * DamageCodec::MaxPerPacket);
            m_items.clear();
            for (std::size_t c = 0; c < take; ++c) {
                const int index = m_candidates[c].first;
                sentLinks[index] = Plastic(links[index]);
                m_items.push_back({static_cast<uint16_t>(index), sentLinks[index], 0, 0});
            }
            budget -= SendItems(DamageCodec::KindLinks, bodyIndex);
        }

        // Nodes also move when a body merely flexes, so they are sent only for DentedShapeSeconds
        // after a link last changed past its threshold.
        if (now - local.dentedAt[b] > DentedShapeSeconds || budget <= 0) continue;
        const Quat inverse = Platform::Inverse(BodyRotation(*body));
        const std::vector<Vec3>& nodes = ReadNodes(*body);
        std::vector<int16_t>& sentNodes = local.sentNodes[b];
        m_candidates.clear();
        // The second bound keeps n inside the baseline array if the body now reports more nodes
        // than it had then.
        for (std::size_t n = 0; n < nodes.size() && 3 * n + 2 < sentNodes.size(); ++n) {
            const Vec3 p = inverse * nodes[n];
            const int dx = Mm(p.x) - sentNodes[3 * n];
            const int dy = Mm(p.y) - sentNodes[3 * n + 1];
            const int dz = Mm(p.z) - sentNodes[3 * n + 2];
            const int squared = dx * dx + dy * dy + dz * dz;
            if (squared > NodeThresholdMm * NodeThresholdMm) m_candidates.emplace_back(static_cast<int>(n), squared);
        }
        if (m_candidates.empty()) continue;
        std::sort(m_candidates.begin(), m_candidates.end(), bySize);
        const std::size_t take = std::min(m_candidates.size(), std::size_t(budget) * DamageCodec::MaxPerPacket);
        m_items.clear();
        for (std::size_t c = 0; c < take; ++c) {
            const std::size_t index = static_cast<std::size_t>(m_candidates[c].first);
            StoreMm(sentNodes, index, inverse * nodes[index]);
            m_items.push_back({static_cast<uint16_t>(index), sentNodes[3 * index], sentNodes[3 * index + 1],
                               sentNodes[3 * index + 2]});
        }
        budget -= SendItems(DamageCodec::KindNodes, bodyIndex);
    }
}

// Returns the packets used, which the caller takes off its budget: one item more than two full
// packets makes three, the last holding a single item.
int NetCars::SendItems(uint8_t _kind, uint8_t _body) {
    NetSession& net = *m_netPtr.get();
    int packets = 0;
    const int count = static_cast<int>(m_items.size());
    for (int start = 0; start < count; start += DamageCodec::MaxPerPacket) {
        net.SendDamage(m_local->life, _kind, _body, m_items, start, std::min(DamageCodec::MaxPerPacket, count - start));
        ++packets;
    }
    return packets;
}

} // namespace Bentfold::Net
