/*
 * Runs a particle emitter on the CPU: each frame Update passes the frame time to Simulate, which
 * ages and moves the live particles, removes the dead ones and then spawns what the rate calls
 * for. Simulate moves particles whether or not the system plays, so those left after Stop or made
 * by Emit still finish their lives. Spawn draws its random numbers from one state that Play
 * reseeds, so changing the number or order of draws changes every later particle.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Scalar.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Platform {

void ParticleSystem::ReadSettings(const SettingsReader& _settings) {
    ReadMaterials(_settings);
    _settings.Read("duration", duration);
    _settings.Read("looping", looping);
    _settings.Read("playOnAwake", playOnAwake);
    _settings.Read("startLifetime", startLifetime);
    _settings.Read("startSpeed", startSpeed);
    _settings.Read("startSize", startSize);
    _settings.Read("startColor", startColor);
    _settings.Read("gravityModifier", gravityModifier);
    if (_settings.Read("maxParticles", maxParticles)) maxParticles = std::clamp(maxParticles, 0, MaxParticlesCap);
    _settings.Read("simulationSpace", simulationSpace);
    _settings.Read("rateOverTime", rateOverTime);
    _settings.Read("emissionRateMultiplier", emissionRateMultiplier);
    _settings.Read("startSpeedMultiplier", startSpeedMultiplier);
    _settings.Read("startSizeMultiplier", startSizeMultiplier);
    _settings.Read("coneAngle", coneAngle);
    _settings.Read("coneRadius", coneRadius);
    _settings.Read("endSize", endSize);
    _settings.Read("endAlpha", endAlpha);
    _settings.Read("randomSeed", randomSeed);
}

void ParticleSystem::Play() {
    if (m_playing) return;
    m_playing = true;
    m_time = 0.0f;
    m_emitDebt = 0.0f;
    // A seed of 0 is replaced, because xorshift maps 0 to itself and every random number would
    // then be 0.
    m_random = randomSeed != 0 ? randomSeed : 1u;
}

void ParticleSystem::Stop(bool _clear) {
    m_playing = false;
    if (_clear) Clear();
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and the same spread for the same seed on every machine.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // The upper 24 bits over 2^24 give a value from 0 up to but not including 1, and a float holds
    // 24 bits exactly.
    return static_cast<float>(m_random >> 8) / 16777216.0f;
}

void ParticleSystem::Spawn() {
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    float spin = Random01() * 360.0f;
    float tilt = std::sqrt(Random01()) * coneAngle;
    // The square root spreads particles evenly over the disc, whose area grows with the square of
    // the radius: a draw of 0.25 gives half of coneRadius, and a quarter of the particles fall
    // inside it.
    float radius = std::sqrt(Random01()) * coneRadius;
    Quat around = Quat::AngleAxis(spin, {0.0f, 0.0f, 1.0f});
    // The tilt away from z comes first and the spin about z second; the other way round the spin
    // would leave the z axis unmoved and all particles would lean to one side.
    Vec3 direction = around * (Quat::AngleAxis(tilt, {1.0f, 0.0f, 0.0f}) * Vec3{0.0f, 0.0f, 1.0f});
    Vec3 offset = around * Vec3{radius, 0.0f, 0.0f};
    Particle particle{};
    particle.position = offset;
    particle.velocity = direction * (startSpeed * startSpeedMultiplier);
    // World particles are converted once, at birth, so they stay behind when the object moves;
    // local ones go with it.
    if (simulationSpace == ParticleSimulationSpace::World) {
        particle.position = transform().TransformPoint(offset);
        particle.velocity = transform().TransformDirection(particle.velocity);
    }
    // The floor keeps the age / lifetime divisions in CurrentSize and CurrentColor from dividing
    // by zero.
    particle.lifetime = std::max(startLifetime, 1e-3f);
    particle.size = startSize * startSizeMultiplier;
    particle.rotation = Random01() * 360.0f;
    particle.color = startColor;
    m_particles.push_back(particle);
}

void ParticleSystem::Emit(int _count) {
    for (int i = 0; i < _count; ++i) Spawn();
}

void ParticleSystem::Simulate(float _seconds) {
    if (_seconds <= 0.0f) return;
    Vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    // Local particles need gravity in the object's own axes, so that it still pulls down in the
    // world when the object is tilted.
    if (simulationSpace == ParticleSimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
    for (Particle& particle : m_particles) {
        particle.age += _seconds;
        particle.velocity += gravity * _seconds;
        particle.position += particle.velocity * _seconds;
    }
    std::erase_if(m_particles, [](const Particle& _p) { return _p.age >= _p.lifetime; });
    if (!isEmitting()) {
        // A run ends here only after the dead particles have been removed, so isPlaying stays true
        // until the last one is gone.
        if (m_playing && m_particles.empty()) m_playing = false; // a finished single run
        return;
    }
    // Only the part of the step inside the duration emits: with duration 5, m_time 4.9 and a step
    // of 0.25, that is 0.1 seconds.
    float emitting = looping ? _seconds : std::min(_seconds, duration - m_time);
    m_time += _seconds;
    // Fractions of a particle carry over between steps. At 10 a second and steps of 0.016 the debt
    // grows by 0.16, reaches 1.12 on the seventh step, spawns one and keeps 0.12. Particles
    // refused at maxParticles are not owed later.
    m_emitDebt += std::max(rateOverTime * emissionRateMultiplier, 0.0f) * emitting;
    int count = static_cast<int>(m_emitDebt);
    m_emitDebt -= static_cast<float>(count);
    for (int i = 0; i < count; ++i) Spawn();
}

Vec3 ParticleSystem::WorldPosition(const Particle& _particle) const {
    return simulationSpace == ParticleSimulationSpace::World ? _particle.position
                                                             : transform().TransformPoint(_particle.position);
}

float ParticleSystem::CurrentSize(const Particle& _particle) const {
    float t = std::clamp(_particle.age / _particle.lifetime, 0.0f, 1.0f);
    // The factor runs in a straight line from 1 at birth to endSize at death: with endSize 2, a
    // particle halfway through its life has 1.5 times its start size.
    return _particle.size * (1.0f + (endSize - 1.0f) * t);
}

Color ParticleSystem::CurrentColor(const Particle& _particle) const {
    float t = std::clamp(_particle.age / _particle.lifetime, 0.0f, 1.0f);
    Color color = _particle.color;
    color.a *= 1.0f + (endAlpha - 1.0f) * t;
    return color;
}

Bounds ParticleSystem::bounds() const {
    if (m_particles.empty()) return {transform().position(), {0.0f, 0.0f, 0.0f}};
    Vec3 first = WorldPosition(m_particles.front());
    // The box starts at a particle and not at the origin, which would otherwise be included
    // however far away the particles are.
    Bounds box{first, {0.0f, 0.0f, 0.0f}};
    for (const Particle& particle : m_particles) {
        float half = CurrentSize(particle) * 0.5f;
        Vec3 p = WorldPosition(particle);
        box.Encapsulate(p - Vec3{half, half, half});
        box.Encapsulate(p + Vec3{half, half, half});
    }
    return box;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // The flag is never reset, so disabling and enabling the object again does not restart a
    // system that has stopped.
    if (playOnAwake && !m_playedOnAwake) {
        m_playedOnAwake = true;
        Play();
    }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

} // namespace Platform
