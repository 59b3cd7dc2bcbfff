#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Ptr.h"
#include "runtime/components/KvComponent.h"

// The base of every body component: one engine object in the scene's world,
// registered so that engine handles lead back to components, placed in a
// collision group with a group layer and a world layer, and reporting its
// contacts after each advance to whoever listens.
class KvBody : public KvComponent {
public:
    // The smallest mass scale and margin a body accepts; smaller values (from
    // code and mods as well as from tools) are raised when it is created.
    static constexpr float MinimumMassScale = 0.01f;
    static constexpr float MinimumMargin = 0.001f;

    // One contact of the world as the core summarised it after an advance.
    struct Contact {
        // The body components of the contact's objects A and B (none for an object without one).
        Platform::Ptr<KvBody> bodyA;
        Platform::Ptr<KvBody> bodyB;
        Platform::Vec3 averagePosition{0.0f, 0.0f, 0.0f};
        Platform::Vec3 averageNormal{0.0f, 0.0f, 0.0f};
        float minimumDistance = 0.0f;
        Platform::Vec3 totalImpulse{0.0f, 0.0f, 0.0f};
        Platform::Vec3 relativeVelocity{0.0f, 0.0f, 0.0f};
    };

    // Contact listeners; every report is a new object, so listeners may keep it.
    Platform::Event<const std::shared_ptr<const Contact>&> onCollision;

    ~KvBody() override;

    int32_t worldID() const { return m_worldID; }
    int32_t objectID() const { return m_objectID; }
    int32_t groupID() const { return m_groupID; }
    bool groupRoot() const { return m_groupRoot; }
    const std::vector<std::string>& groupLayers() const { return m_groupLayers; }

    // The engine world exists and holds the object.
    bool exists() const;
    bool isEnabled() const;
    // The pose after the last advance, not interpolated.
    Platform::Mat4 currentTransform() const;
    void Enable();
    void Disable();

    // The body of the nearest ancestor object that has one (the body's own object not looked at).
    KvBody* FindParentBody() const;
    // The body registered for an engine object, or none.
    static KvBody* Find(int32_t _objectID);

    // The tools' hooks: reset to the defaults of a new component, and the
    // validation run when a value is edited.
    virtual void Reset();
    virtual void Validate();

    void OnAfterStep() override;

    // Where a group root keeps the flag of layers a <= b in its 36 flags.
    static int32_t GroupFlagIndex(int32_t _a, int32_t _b) { return 8 * _a + _b - _a * (_a + 1) / 2; }

    bool spawnEnabled = true;
    int32_t groupLayer = 0;

    // Group settings for bodies made in code; a file's come through ReadSettings.
    void SetGroup(bool _root, std::vector<std::string> _layers, std::vector<bool> _collision);

protected:
    KvComponent* GetComponentMaster() override;
    void RegisterDependencies() override;
    void ReadSettings(const Platform::SettingsReader& _settings) override;

    // The first step of every derived body's creation, and the last of its destruction.
    void CreateBody();
    void DestroyBody();

    int32_t m_worldID = -1;
    int32_t m_objectID = -1;
    int32_t m_groupID = -1;

private:
    void JoinGroup();
    void ReportCollisions();
    void Unregister();

    static std::unordered_map<int32_t, KvBody*> sm_bodies;

    bool m_groupRoot = false;
    std::vector<std::string> m_groupLayers;
    std::vector<bool> m_groupCollision;
};
