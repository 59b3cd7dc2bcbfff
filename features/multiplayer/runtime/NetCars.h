#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "features/multiplayer/shared/CarSpec.h"
#include "features/multiplayer/shared/CarStateData.h"
#include "features/multiplayer/shared/DamageCodec.h"
#include "features/multiplayer/shared/PlayerInfo.h"
#include "platform/base/Event.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"

class KvConstraint;
class KvSoftBody;

namespace Platform {
struct Color;
}

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {
class GameSession;
class PlayerProfile;
struct GameContent;
} // namespace Bentfold::Gameplay

namespace Bentfold::Net {

class NetSession;

// The cars of an online drive: the player's own car described to the room, its motion sent every
// few physics steps and its damage in bounded packets against its pristine shape; and for every
// other player a full soft-body copy of their car, pulled towards where the owner's car is
// predicted to be, playing the owner's inputs, lights and engine, and dented like the owner's
// once it settles. Copies are moved only by adding velocity, so local cars collide with them.
class NetCars final : public Platform::Component {
public:
    static constexpr int ExecutionOrder = -100;

    // Local side.
    static constexpr int DamageEveryTicks = 10;
    static constexpr int NodeThresholdMm = 8;
    static constexpr int LinkThreshold = 30;
    static constexpr int DamagePacketsPerSend = 4;
    static constexpr float DentedShapeSeconds = 1.5f;
    static constexpr int stateIntervalTicks = 3;

    // Remote side.
    static constexpr float PosTau = 0.25f;
    static constexpr float VelTau = 0.08f;
    static constexpr float MaxDvPerTick = 0.35f;
    static constexpr float MaxDwPerTick = 0.08f;
    static constexpr float SmoothTau = 0.1f;
    static constexpr float MaxExtrapolation = 0.5f;
    static constexpr float TeleportDistance = 8.0f;
    static constexpr float TeleportAfter = 0.75f;
    static constexpr float SpawnGrace = 1.5f;
    static constexpr float DamageSettle = 0.35f;
    static constexpr float CalmAngular = 3.0f;

    // The pieces of one car, in the car's object-tree order, which both sides build alike.
    struct CarParts {
        Platform::Ptr<Vehicles::VehicleController> car;
        Platform::Ptr<KvSoftBody> chassis;
        std::vector<Platform::Ptr<KvSoftBody>> bodies;
        std::vector<Platform::Ptr<KvConstraint>> joints;

        // None for no car.
        static std::unique_ptr<CarParts> Of(Vehicles::VehicleController* _car);
        bool ready() const;
    };

    // The player's own car.
    struct Local {
        std::unique_ptr<CarParts> parts;
        uint8_t life = 1;
        bool baseline = false;
        std::vector<std::vector<int16_t>> initialNodes;
        std::vector<std::vector<int16_t>> sentNodes;
        std::vector<std::vector<int16_t>> sentLinks;
        std::vector<bool> jointSent;
        std::vector<float> dentedAt;
        bool resendAll = false;
        CarSpec spec;
        // A mod car: never announced to the room.
        bool mod = false;
    };

    // One other player and the copy of their car.
    struct Remote {
        PlayerInfo info;
        std::unique_ptr<CarParts> parts;
        uint8_t life = 0;
        bool spawning = false;
        // Counts spawns started and copies destroyed, so a spawn that finishes late is known as stale.
        int spawnId = 0;
        // The copy was built from another car than the owner's: the owner's damage does not fit it.
        bool substitute = false;
        float graceUntil = 0.0f;
        float farSince = -1.0f;
        CarStateData last;
        bool hasState = false;
        Platform::Vec3 errPos{0.0f, 0.0f, 0.0f};
        Platform::Quat errRot = Platform::Quat::Identity();
        std::vector<std::vector<int16_t>> ownerNodes;
        std::vector<std::vector<int16_t>> ownerLinks;
        std::vector<std::vector<bool>> knownNodes;
        std::vector<std::vector<bool>> knownLinks;
        bool damageDirty = false;
        double lastDamageMs = 0.0;
        std::set<uint16_t> brokenJoints;

        void ClearOwnerDamage();
    };

    // One name tag above a copy.
    struct Tag {
        int32_t id = 0;
        std::string name;
        Platform::Vec3 position;
        float distance = 0.0f;
    };

    // The live component; none outside an online drive.
    static NetCars* current() { return s_current; }

    ~NetCars() override;

    void Init(Gameplay::GameSession& _session, NetSession& _net);
    const CarSpec& localSpec() const;
    bool hasLocal() const { return m_local != nullptr; }
    const Local* local() const { return m_local.get(); }
    // A player's copy of this car is ready for damage: the whole damage state goes out again.
    void OnReady(int32_t _playerId);

    void CollectTags(std::vector<Tag>& _tags, Platform::Vec3 _point) const;
    // The chassis of a ready copy.
    bool TryGetCopy(int32_t _id, KvSoftBody*& _chassis) const;
    std::vector<int32_t> remoteIds() const;
    int remoteCount() const { return static_cast<int>(m_remotes.size()); }
    const Remote* remote(int32_t _id) const;

    // Quantizers: nearest integer with halves to even, clamped to the short range.
    static int16_t Mm(float _metres);
    static int16_t Plastic(float _value);
    static uint32_t Pack(const Platform::Color& _color);
    static Platform::Color Unpack(uint32_t _value);
    // Input -1..1 as -127..127, halves to even.
    static int8_t Axis(float _value);
    // Where the owner's chassis is now by _state, with _serverMs the server clock now.
    static void Predict(const CarStateData& _state, double _serverMs, Platform::Vec3& _position,
                        Platform::Quat& _rotation);
    // The rotation of a body's pose after the last advance.
    static Platform::Quat BodyRotation(const KvSoftBody& _body);
    // Seconds since _stamp on the server clock _serverMs (wrapping, signed).
    static float Age(uint32_t _stamp, double _serverMs);

protected:
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // Local side.
    void OnLocalSpawned(Vehicles::VehicleController* _car);
    CarSpec SpecOf(Vehicles::VehicleController& _car) const;
    void TickLocal();
    void CaptureBaseline();
    CarStateData BuildState() const;
    void SendDamage();
    int SendItems(uint8_t _kind, uint8_t _body);
    // Node offsets of _body in its own axes, through the shared read buffers.
    const std::vector<Platform::Vec3>& ReadNodes(KvSoftBody& _body);
    std::vector<float>& ReadLinks(KvSoftBody& _body);

    // Remote side.
    Remote& MakeRemote(const PlayerInfo& _info);
    void OnPlayerJoined(const PlayerInfo& _info);
    void OnPlayerUpdated(const PlayerInfo& _info);
    void OnPlayerLeft(int32_t _id);
    void OnJoined();
    void OnCarState(int32_t _id, const CarStateData& _state);
    void OnCarDamage(int32_t _id, uint8_t _life, uint8_t _kind, uint8_t _body,
                     const std::vector<DamageCodec::Item>& _items);
    void OnCarEvent(int32_t _id, uint8_t _life, uint8_t _kind, uint16_t _argument);
    void TickRemote(Remote& _remote, float _dt);
    void DestroyCopy(Remote& _remote);
    Platform::Routine SpawnCopy(int32_t _id, Platform::Vec3 _position, Platform::Quat _rotation);
    Platform::Routine BreakWhenReady(int32_t _id, uint8_t _life);
    void BreakJoint(Remote& _remote, uint16_t _index);
    void ApplyOwnerDamage(Remote& _remote);
    // Drops received damage beyond the counts of the copy just built.
    void TrimToCopy(Remote& _remote);
    // The copy of _car would be another car than the owner's (unknown car or configuration).
    bool IsSubstitute(const CarSpec& _car) const;
    Remote* Find(int32_t _id);
    double serverMs() const;

    void Unsubscribe();

    static NetCars* s_current;

    Gameplay::GameSession* m_session = nullptr;
    Platform::Ptr<NetSession> m_netPtr;
    Gameplay::PlayerProfile* m_profile = nullptr;
    const Gameplay::GameContent* m_content = nullptr;
    std::unique_ptr<Local> m_local;
    int64_t m_tick = 0;
    bool m_readySent = false;
    int m_sinceState = 0;
    bool m_hasSent = false;
    CarStateData m_lastSent;
    std::vector<DamageCodec::Item> m_items;
    std::vector<std::pair<int, int>> m_candidates;
    std::map<std::size_t, std::vector<Platform::Vec3>> m_nodeBuffers;
    std::map<std::size_t, std::vector<Platform::Vec3>> m_velocityBuffers;
    std::map<std::size_t, std::vector<float>> m_linkBuffers;
    std::map<int32_t, Remote> m_remotes;
    bool m_destroyed = false;

    // Subscriptions: the network session's, then the driving session's.
    uint64_t m_carStateToken = 0, m_carDamageToken = 0, m_carEventToken = 0, m_playerJoinedToken = 0,
             m_playerUpdatedToken = 0, m_playerLeftToken = 0, m_readyToken = 0, m_joinedToken = 0;
    uint64_t m_spawnedToken = 0;
};

} // namespace Bentfold::Net
