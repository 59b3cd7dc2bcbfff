#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/render/Renderer.h"

namespace Platform {

enum class ParticleSimulationSpace { Local, World };

// One live particle. Position and velocity are in the system's simulation space.
struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
    float size;
    float rotation; // degrees about the view axis
    Color color;
};

// An emitter of camera-facing quads (smoke, dust, splashes), drawn with its
// first material. Particles leave a cone around the object's forward axis at
// `startSpeed`, fall with `gravityModifier` times 9.81 m/s², grow to `endSize`
// times their start size and fade to `endAlpha` of their start alpha over their
// life. Each multiplier scales its base value: the rate, start speed and start
// size the system runs with are base times multiplier, so with a base of 1 the
// multiplier is the value itself, which is how the car effects are made. The
// simulation follows scaled time, so it stands still while time is stopped.
class ParticleSystem final : public Renderer {
public:
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 2.0f;
    float startSpeed = 1.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    // Particles per second while emitting.
    float rateOverTime = 10.0f;
    float emissionRateMultiplier = 1.0f;
    float startSpeedMultiplier = 1.0f;
    float startSizeMultiplier = 1.0f;
    // Half-angle of the emission cone, degrees, and the radius of its base, metres.
    float coneAngle = 15.0f;
    float coneRadius = 0.1f;
    float endSize = 2.0f;
    float endAlpha = 0.0f;
    // Seeds the particles' random spread when the system starts playing.
    uint32_t randomSeed = 1;

    // Starts emitting (from the start of its duration); playing systems go on.
    void Play();
    // Stops emitting; live particles finish their lives unless _clear.
    void Stop(bool _clear = false);
    void Clear() { m_particles.clear(); }
    // _count particles at once (a burst), playing or not.
    void Emit(int _count);
    // Advances the particles by _seconds; the per-frame pass calls it with the
    // scaled frame time.
    void Simulate(float _seconds);

    // From Play until Stop, or until a run that does not loop has ended and its
    // last particle is gone.
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && (looping || m_time < duration); }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }

    // A particle's world position, and its size and colour at its age.
    Vec3 WorldPosition(const Particle& _particle) const;
    float CurrentSize(const Particle& _particle) const;
    Color CurrentColor(const Particle& _particle) const;

    Bounds bounds() const override;

    // Most particles a system keeps alive, whatever its settings say.
    static constexpr int MaxParticlesCap = 10000;

protected:
    // The public fields by their names ("simulationSpace" as a number), "maxParticles"
    // held to 0..MaxParticlesCap, and "m_materials" (see ReadMaterials).
    void ReadSettings(const SettingsReader& _settings) override;
    void OnEnable() override;
    void Update() override;

private:
    float Random01();
    void Spawn();

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_playedOnAwake = false;
    float m_time = 0.0f;
    float m_emitDebt = 0.0f;
    uint32_t m_random = 1;
};

} // namespace Platform
