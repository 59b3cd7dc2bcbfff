/*
 * Turns a wheel's contact reports into skid marks, sound and smoke. OnContact measures the sliding
 * speed, stores it with its time and, if marks are on, adds a point to the current strip, starting
 * a new one when the surface changes or the contact lapses. Update runs apart from the contacts
 * and reads only the stored slip and time to drive audio and particles. Awake must find the wheel
 * before OnEnable can subscribe.
 */
#include "game/vehicles/WheelSkid.h"

#include <algorithm>
#include <cmath>

#include "game/vehicles/SkidMarkStrip.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Mat4.h"
#include "platform/base/Scalar.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Vehicles {

using Platform::Vec3;

bool WheelSkid::marksEnabled = true;
Platform::Ptr<Platform::GameObject> WheelSkid::s_container;

namespace {

// Drops the fourth component, so it serves both the axis columns and the position column of a
// pose.
Vec3 Axis(Platform::Vec4 _column) { return {_column.x, _column.y, _column.z}; }

} // namespace

void WheelSkid::Setup(float _speedThreshold, float _normalOffset, std::shared_ptr<Platform::Material> _material,
                      Platform::ParticleSystem* _smoke, Platform::AudioSource* _audio,
                      std::shared_ptr<Platform::AudioClip> _clip) {
    m_speedThreshold = _speedThreshold;
    m_normalOffset = _normalOffset;
    // The material and the clip come only from here, not from ReadSettings. Without a material no
    // marks are laid, and without a clip there is no sound.
    m_material = std::move(_material);
    m_smoke = Platform::Ptr<Platform::ParticleSystem>(_smoke);
    m_audio = Platform::Ptr<Platform::AudioSource>(_audio);
    m_clip = std::move(_clip);
    PrepareAudio();
}

void WheelSkid::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_speedThreshold", m_speedThreshold);
    _settings.Read("m_normalOffset", m_normalOffset);
    _settings.Read("m_smoke", m_smoke);
    _settings.Read("m_audio", m_audio);
}

void WheelSkid::Awake() {
    m_wheel = Platform::Ptr<KvSoftBody>(gameObject().GetComponent<KvSoftBody>());
    PrepareAudio();
}

void WheelSkid::PrepareAudio() {
    if (!m_audio) return;
    m_audio->setClip(m_clip);
    m_audio->setLoop(true);
    // Starts silent; UpdateSound fades the volume in and starts playback.
    m_audio->volume = 0.0f;
}

void WheelSkid::OnEnable() {
    // The token doubles as the subscribed flag, so enabling twice cannot add a second callback.
    if (!m_wheel || m_collisionToken) return;
    m_collisionToken = m_wheel->onCollision.Add(
        [this](const std::shared_ptr<const KvBody::Contact>& _contact) { OnContact(*_contact); });
}

void WheelSkid::OnDisable() {
    if (m_wheel && m_collisionToken) m_wheel->onCollision.Remove(m_collisionToken);
    m_collisionToken = 0;
}

bool WheelSkid::skidding() const {
    // The hold bridges frames without a contact report: after a contact at 5.00 s the wheel still
    // skids at 5.08 s and no longer at 5.15 s.
    return m_lastSkidTime >= 0.0f && Platform::Time::time() - m_lastSkidTime < SkidHoldTime;
}

void WheelSkid::OnContact(const KvBody::Contact& _contact) {
    KvBody* wheel = m_wheel.get();
    if (!wheel) return;
    // The wheel may be either side of the contact, so the surface is whichever body it is not.
    KvBody* surface = _contact.bodyA.get() == wheel ? _contact.bodyB.get() : _contact.bodyA.get();
    // Scraping another car or a soft prop is no skid.
    if (!surface || dynamic_cast<KvSoftBody*>(surface)) return;

    const Vec3 normal = _contact.averageNormal;
    const Vec3 velocity = _contact.relativeVelocity;
    // Removing the part along the normal leaves sliding only, so a hard landing straight down is
    // no skid.
    const Vec3 slipVelocity = velocity - normal * Platform::Dot(velocity, normal);
    const float slip = Platform::Length(slipVelocity);
    // Written as a negation so that a NaN or infinite slip is rejected too.
    if (!(std::isfinite(slip) && slip > m_speedThreshold)) return;
    m_slip = slip;
    m_lastSkidTime = Platform::Time::time();

    if (!marksEnabled || !m_material) return;

    const Platform::Mat4 pose = wheel->currentTransform();
    const Vec3 axisX = Axis(pose.c0), axisY = Axis(pose.c1), axisZ = Axis(pose.c2), origin = Axis(pose.c3);
    // For unit vectors the squared length is the squared sine of the angle between normal and
    // axle. The 0.8 limit therefore lets through only angles above about 63 degrees, which also
    // keeps the divisor of the position below from nearing zero.
    Vec3 across = Platform::Cross(normal, axisX);
    // A normal close to the axle: the tyre's side wall touches.
    if (Platform::LengthSquared(across) <= SideContactLimit) return;
    across = Platform::Normalized(across);
    // The contact normal in the wheel's plane.
    const Vec3 inPlane = Platform::Cross(axisX, across);

    // A strip survives one step without skidding, not two. The gap is a whole
    // number of steps; half a step of margin keeps float rounding of the times
    // from breaking a strip after a single step.
    const float step = Platform::Time::fixedDeltaTime();
    // With a 0.02 s step the limit is 0.03 s: a last point 0.02 s old continues the strip, one
    // 0.04 s old starts another.
    if (m_strip && (m_stripSurface.get() != surface || m_strip->empty() ||
                    Platform::Time::fixedTime() - m_strip->lastPoint().time > step + step / 2.0f))
        m_strip = nullptr;
    if (!m_strip) {
        m_strip = Platform::Ptr<SkidMarkStrip>(&CreateStrip(*surface));
        m_stripSurface = Platform::Ptr<KvBody>(surface);
    }

    const float reach = Platform::Dot(inPlane, _contact.averagePosition - origin);
    // The mark follows the wheel's centre line, not the averaged contact point. For an upright
    // wheel touching 0.3 m below its centre, reach is -0.3 and the divisor 1, so with the default
    // offset the point lies 0.29 m below the centre.
    const Vec3 position = origin + inPlane * reach / Platform::Dot(normal, inPlane) + normal * m_normalOffset;
    const Platform::GameObject* car = gameObject().parent();
    const Vec3 carForward = car ? car->transform().forward() : transform().forward();
    // The sign of across depends on which way the axle points, so it is turned to agree with the
    // car's forward direction.
    const Vec3 forward = Platform::Dot(across, carForward) < 0.0f ? -across : across;
    // The wheel's turn about its axle, from -pi to pi: 0 when the in-plane normal lies along the
    // wheel's Z axis, pi/2 along its Y axis.
    const float angle = std::atan2(Platform::Dot(axisY, inPlane), Platform::Dot(axisZ, inPlane));
    m_strip->AddPoint(position, normal, forward, slipVelocity, angle);
}

SkidMarkStrip& WheelSkid::CreateStrip(KvBody& _surface) {
    const Platform::Scene scene = _surface.gameObject().scene();
    Platform::GameObject& object =
        scene.isLoaded() ? Platform::GameObject::Create("SkidMark", scene) : Platform::GameObject::Create("SkidMark");
    object.hidden = true;
    object.neverSaved = true;
    if (dynamic_cast<KvStaticBody*>(&_surface)) {
        // Marks on static bodies are gathered under one object and given an identity local pose,
        // so their space is the container's own.
        object.SetParent(&Container(scene), false);
        object.transform().localPosition = {0.0f, 0.0f, 0.0f};
        object.transform().localRotation = {0.0f, 0.0f, 0.0f, 1.0f};
        object.transform().localScale = {1.0f, 1.0f, 1.0f};
    } else {
        // Under the body, so the mark moves with it.
        object.SetParent(&_surface.gameObject(), true);
    }
    object.AddComponent<Platform::MeshFilter>();
    Platform::MeshRenderer& renderer = object.AddComponent<Platform::MeshRenderer>();
    renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
    renderer.receiveShadows = false;
    renderer.setSharedMaterial(m_material);
    SkidMarkStrip& strip = object.AddComponent<SkidMarkStrip>();
    strip.speedThreshold = m_speedThreshold;
    return strip;
}

Platform::GameObject& WheelSkid::Container(Platform::Scene _scene) {
    // One container is remembered for all wheels. A surface in another scene gets a new one, which
    // takes its place here.
    if (s_container && s_container->scene() == _scene) return *s_container;
    Platform::GameObject& container = _scene.isLoaded() ? Platform::GameObject::Create("SkidMarks", _scene)
                                                        : Platform::GameObject::Create("SkidMarks");
    container.hidden = true;
    s_container = Platform::Ptr<Platform::GameObject>(&container);
    return container;
}

void WheelSkid::Update() {
    const bool skid = skidding();
    UpdateSound(skid);
    UpdateSmoke(skid);
}

void WheelSkid::UpdateSound(bool _skidding) {
    if (!m_audio || !m_clip) return;
    // At the default threshold of 5, a slip of 12.5 m/s gives 7.5 / 15 * 0.5 = 0.25, and the
    // ceiling of 0.5 is reached at 20 m/s.
    const float target = _skidding ? Platform::Clamp01((m_slip - m_speedThreshold) / 15.0f) * 0.5f : 0.0f;
    // At 4 units per second a fade from 0.5 to silence takes an eighth of a second, which avoids a
    // hard cut.
    m_audio->volume = Platform::MoveTowards(m_audio->volume, target, 4.0f * Platform::Time::deltaTime());
    m_audio->setPitch(0.9f + 0.3f * Platform::Clamp01(m_slip / 40.0f));
    // Playback stops only once the fade has reached zero, not when the skid ends.
    if (m_audio->volume > 0.0f) {
        if (!m_audio->isPlaying() && m_audio->isActiveAndEnabled()) m_audio->Play();
    } else if (m_audio->isPlaying()) {
        m_audio->Stop();
    }
}

void WheelSkid::UpdateSmoke(bool _skidding) {
    if (!m_smoke) return;
    // Only the emission drops to zero; the system is not stopped.
    m_smoke->emissionRateMultiplier = _skidding ? 10.0f : 0.0f;
    if (_skidding && !m_smoke->isPlaying()) m_smoke->Play();
}

} // namespace Bentfold::Vehicles
