#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Mat4.h"
#include "platform/scene/Ptr.h"
#include "runtime/components/KvComponent.h"

class KvBody;
class KvSoftBody;

// Joins the soft body on its own object (the attached body) to a base body, or
// to the world without one, through one joint of the soft-body world and,
// optionally, a motor about two of its nodes. Snaps name node sets of the two
// bodies' trusses, so one constraint fits every truss that defines them. Car
// wheels are motorised constraints between the wheel and the frame. Settings
// other than the motor's rate and torque take effect at creation.
class KvConstraint final : public KvComponent {
public:
    enum class SnapType : int32_t { Point = 0, Node = 1, Edge = 2 };

    // One snap: the nodes of the attached body's set `node` held to a point
    // (their rest spots, in the base's frame or the world), to the base's
    // one-node set `featureB` (Node) or to the line through its two-node set (Edge).
    struct Snap {
        SnapType type = SnapType::Point;
        std::string node;
        std::string featureB;
        // Metres; a largest distance of 0 or less locks the node onto its target.
        float minLimit = 0.0f;
        float maxLimit = 0.0f;
        // Newtons; loads above it wear it down, twice the rest breaks the snap.
        float strength = std::numeric_limits<float>::infinity();
        // Breaking this snap breaks the whole joint.
        bool master = true;
        // Display only.
        bool show = false;

        // The snap flags the engine takes: bit 0 = master.
        int32_t flags() const { return master ? 1 : 0; }
    };

    using OnBreakFn = std::function<void()>;

    // Raised once, after the step in which the joint is found broken.
    Platform::Event<> onBreak;

    KvSoftBody* attachedBody() const { return m_attachedBody.get(); }
    KvBody* baseBody() const { return m_baseBody.get(); }
    const std::vector<Snap>& snaps() const { return m_snaps; }
    bool disableCollision() const { return m_disableCollision; }
    bool showSnaps() const { return m_showSnaps; }
    bool enableMotor() const { return m_enableMotor; }
    const std::string& motorAxis() const { return m_axisNodeSet; }
    // The pose of this object relative to the base (or the world) at creation.
    const Platform::Mat4& startMatrix() const { return m_startMatrix; }
    int32_t jointID() const { return m_jointID; }
    int32_t jointInstanceID() const { return m_jointInstanceID; }
    int32_t motorID() const { return m_motorID; }
    int32_t motorInstanceID() const { return m_motorInstanceID; }

    // rad/s about the axis; reaches a live motor at once, else at creation.
    float motorRate() const { return m_targetRate; }
    void setMotorRate(float _rate);
    // N m; reaches a live motor at once, else at creation.
    float motorTorque() const { return m_maxTorque; }
    void setMotorTorque(float _torque);

    // The engine's answer while the attached body and the joint live; true otherwise
    // (also before creation).
    bool isBroken() const;
    // Breaks the live joint; onBreak follows after the next step.
    void Break();

    // Stores the settings for the next creation (call it before enabling).
    void Setup(KvBody* _baseBody, std::vector<Snap> _snaps, bool _disableCollision, bool _enableMotor,
               std::string _axisNodeSet, float _maxTorque);

    // The tools' clamp of a snap's limits: min at least 0, max at least min
    // (so negative limits lock the node); not a number becomes 0.
    static void ClampLimits(Snap& _snap);
    // The validation run when a value is edited: every snap's limits clamped,
    // and a live motor given its rate and torque again.
    void Validate();

    void OnAfterStep() override;

protected:
    void Create() override;
    void Destroy() override;
    // The soft body on this object, so the step callbacks hang under it.
    KvComponent* GetComponentMaster() override;
    void RegisterDependencies() override;
    void ReadSettings(const Platform::SettingsReader& _settings) override;

private:
    void CreateConstraint();
    void DestroyConstraint();
    void AddSnap(const Snap& _snap);
    void AddPointSnaps(const Snap& _snap, const std::vector<int32_t>& _nodes);
    void AddBaseSnap(const Snap& _snap, int32_t _node);
    void CreateMotor();
    // The motor record and its instance live (the attached body's object with it).
    bool MotorLives() const;
    bool JointLives() const;

    Platform::Ptr<KvBody> m_baseBody;
    bool m_disableCollision = true;
    bool m_showSnaps = false;
    std::vector<Snap> m_snaps;
    bool m_enableMotor = false;
    std::string m_axisNodeSet;
    float m_targetRate = 0.0f;
    float m_maxTorque = 0.0f;
    int32_t m_jointID = -1;
    int32_t m_jointInstanceID = -1;
    int32_t m_motorID = -1;
    int32_t m_motorInstanceID = -1;
    Platform::Ptr<KvSoftBody> m_attachedBody;
    bool m_wasBroken = false;
    Platform::Mat4 m_startMatrix = Platform::Mat4::Identity();
};
