#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"
#include "runtime/assets/KvMatter.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/components/KvBody.h"
#include "runtime/components/KvMeshHolder.h"

// A body built from a truss asset: a truss instance the core simulates, an
// optional collision shape with surface matters, an optional render mesh that
// the nodes skin each frame, an optional enclosed gas, and sleeping. Settings
// take effect when the body is created, so they go in before it is enabled.
class KvSoftBody : public KvBody {
public:
    using Matters = std::vector<std::shared_ptr<KvMatter>>;

    // A gas-filled body's adiabatic index is held within these: at 1 the gas
    // would never push back.
    static constexpr float MinimumAdiabaticIndex = 1.1f;
    static constexpr float MaximumAdiabaticIndex = 11.1f;

    const std::shared_ptr<KvTruss>& truss() const { return m_truss; }
    int32_t trussID() const { return m_trussID; }
    int32_t trussInstanceID() const { return m_trussInstanceID; }
    int32_t shapeID() const { return m_shapeID; }
    int32_t skinID() const { return m_skinID; }
    int32_t meshID() const { return m_meshID; }
    const std::vector<int32_t>& matterIDs() const { return m_matterIDs; }
    // Whether the render mesh is skinned through the vertex stream (else through
    // the computed fallback); known from the first awake frame after creation.
    bool skinStream() const { return m_skinStream; }

    // m/s and rad/s of the last snapshot during an advance; zero without the engine object.
    Platform::Vec3 linearVelocity() const;
    Platform::Vec3 angularVelocity() const;
    float massScale() const { return m_massScale; }
    void setMassScale(float _massScale);
    int32_t nodeCount() const;
    int32_t linkCount() const;
    // Node positions: engine offset plus the scene object's world position.
    PropertyArrayRO<Platform::Vec3> nodePosition() const;
    // Engine node offsets from the object origin on world axes.
    PropertyArrayRO<Platform::Vec3> nodeLocalPosition() const;
    PropertyArrayRO<Platform::Vec3> nodeVelocity() const;
    PropertyArrayRO<float> linkLength() const;
    PropertyArrayRW<float> linkPlastic() const;
    bool isActive() const;
    PropertyArrayRW<std::shared_ptr<KvMatter>> matters();
    bool fastRotation() const { return m_fastRotation; }
    void setFastRotation(bool _fastRotation);

    // Stores the values for the next creation; no engine call.
    void Setup(std::shared_ptr<KvTruss> _truss, Matters _matters, bool _collision, float _margin, bool _skinning,
               bool _filling, float _internalPressure, float _adiabaticIndex, bool _fastRotation, float _massScale,
               bool _deactivation, float _deactivationSpeed, float _deactivationTime);

    void Activate();
    // Takes the engine object out of its collision group.
    void ResetGroup();
    // The impulse spread over all nodes by mass; wakes the body.
    void ApplyImpulse(Platform::Vec3 _impulse);
    void ApplyImpulse(Platform::Vec3 _impulse, int32_t _node);
    void ApplyImpulse(Platform::Vec3 _impulse, Platform::Vec3 _point, int32_t _face);
    // Adds linear + angular x (p - center) to every node's velocity; wakes.
    void AddRigidVelocity(Platform::Vec3 _linear, Platform::Vec3 _angular, Platform::Vec3 _center);
    // Entries 0..count-1 become offsets from the scene object's position in
    // place, then the positions of nodes offset..offset+count-1.
    void SetNodeWorldPositions(std::vector<Platform::Vec3>& _positions, int32_t _offset, int32_t _count);

    void Reset() override;
    void Validate() override;
    // The truss's links in the selection colour, for tools.
    void DrawSelected() const;

    void OnAfterUpdate() override;

protected:
    void Create() override;
    void Destroy() override;
    void ReadSettings(const Platform::SettingsReader& _settings) override;

private:
    void CreateSoftBody();
    void DestroySoftBody();
    void ClampSettings();
    void SendGas() const;
    void SendSleep() const;
    void Skin();
    // Whether `_index` is below `_count`; an error naming the body and `_what` when not.
    bool Holds(int32_t _index, int32_t _count, const char* _what) const;

    std::shared_ptr<KvTruss> m_truss;
    bool m_collision = true;
    float m_margin = 0.01f;
    Matters m_matters;
    bool m_skinning = true;
    bool m_filling = false;
    float m_internalPressure = 0.0f;
    float m_adiabaticIndex = 1.0f;
    bool m_deactivation = true;
    float m_deactivationSpeed = 0.2f;
    float m_deactivationTime = 2.0f;
    bool m_spawnActive = true;
    float m_massScale = 1.0f;
    bool m_fastRotation = false;

    int32_t m_trussID = -1;
    int32_t m_trussInstanceID = -1;
    int32_t m_shapeID = -1;
    std::vector<int32_t> m_matterIDs;
    int32_t m_meshID = -1;
    int32_t m_skinID = -1;
    KvMeshHolder m_meshFilter;
    std::shared_ptr<Platform::Mesh> m_sharedMesh;
    std::vector<Platform::Vec3> m_positions;
    std::vector<Platform::Vec3> m_normals;
    std::vector<Platform::Vec4> m_tangents;
    std::shared_ptr<Platform::Mesh> m_skinMesh;
    bool m_skinStream = false;
    bool m_skinStreamTried = false;
};
