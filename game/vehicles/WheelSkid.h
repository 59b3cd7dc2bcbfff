#pragma once

#include <memory>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Scene.h"
#include "runtime/components/KvBody.h"

class KvSoftBody;

namespace Platform {
class AudioClip;
class AudioSource;
class GameObject;
class Material;
class ParticleSystem;
} // namespace Platform

namespace Bentfold::Vehicles {

class SkidMarkStrip;

// Sits on a wheel's soft body. From the wheel's contact reports it finds the
// tyre sliding over anything that is not another soft body, lays a mark on
// that surface and drives the skid sound and the tyre smoke.
class WheelSkid final : public Platform::Component {
public:
    // The player's skid-mark setting; sound and smoke run either way.
    static bool marksEnabled;

    // Seconds after the last slipping contact during which the wheel still skids.
    static constexpr float SkidHoldTime = 0.1f;
    // Largest |contact normal x axle|^2 of a contact on the tyre's side wall.
    static constexpr float SideContactLimit = 0.8f;

    void Setup(float _speedThreshold, float _normalOffset, std::shared_ptr<Platform::Material> _material,
               Platform::ParticleSystem* _smoke, Platform::AudioSource* _audio,
               std::shared_ptr<Platform::AudioClip> _clip);

    // m/s of the last slipping contact.
    float slip() const { return m_slip; }
    // Game time of the last slipping contact; -1 before the first.
    float lastSkidTime() const { return m_lastSkidTime; }
    bool skidding() const;
    // The strip being laid, or none.
    SkidMarkStrip* strip() const { return m_strip.get(); }
    // The container of marks on static bodies last used, or none.
    static Platform::GameObject* container() { return s_container.get(); }

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnContact(const KvBody::Contact& _contact);
    SkidMarkStrip& CreateStrip(KvBody& _surface);
    static Platform::GameObject& Container(Platform::Scene _scene);
    void PrepareAudio();
    void UpdateSound(bool _skidding);
    void UpdateSmoke(bool _skidding);

    float m_speedThreshold = 5.0f;
    float m_normalOffset = 0.01f;
    std::shared_ptr<Platform::Material> m_material;
    Platform::Ptr<Platform::ParticleSystem> m_smoke;
    Platform::Ptr<Platform::AudioSource> m_audio;
    std::shared_ptr<Platform::AudioClip> m_clip;
    Platform::Ptr<KvSoftBody> m_wheel;
    Platform::Ptr<SkidMarkStrip> m_strip;
    Platform::Ptr<KvBody> m_stripSurface;
    static Platform::Ptr<Platform::GameObject> s_container;
    float m_slip = 0.0f;
    float m_lastSkidTime = -1.0f;
    Platform::Event<const std::shared_ptr<const KvBody::Contact>&>::Token m_collisionToken = 0;
};

} // namespace Bentfold::Vehicles
