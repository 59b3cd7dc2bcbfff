#pragma once

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

namespace Platform {

class AudioListener;
class AudioSource;

// Internal: the enabled sources and listeners, the audio clock, and the once-per-frame step
// that hands every source's state to the device.
class AudioMixer {
public:
    // Where sounds are heard from: the listener enabled last, else the world origin.
    struct Ear {
        Vec3 position{0.0f, 0.0f, 0.0f};
        Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    };

    // What one source sends to the device.
    struct Mix {
        float gain = 1.0f;                 // distance attenuation blended by the spatial blend
        Vec3 direction{0.0f, 0.0f, -1.0f}; // where to pan to, in OpenAL's listener axes
    };

    // Seconds of unscaled time that pass only while the listener is not paused: playback time
    // runs on it. Steady across frames; it never runs backwards.
    static double Now();

    static bool paused();
    static void SetPaused(bool _paused);
    static float volume();
    static void SetVolume(float _volume);

    static void Add(AudioSource& _source);
    static void Remove(AudioSource& _source);
    static void Add(AudioListener& _listener);
    static void Remove(AudioListener& _listener);

    static Ear CurrentEar();
    // A source at _position heard by _ear: logarithmic roll-off, full volume up to _minDistance,
    // falling as _minDistance / distance, and no further beyond _maxDistance; a spatial blend
    // of 0 is heard straight ahead at full volume, 1 fully placed, and values between mix the two.
    static Mix MixFor(Vec3 _position, float _spatialBlend, float _minDistance, float _maxDistance, const Ear& _ear);

    // The frame's step (the render hook while a device is open).
    static void Sync();
    // The device is closing: every source lets go of its OpenAL names.
    static void ReleaseVoices();
};

} // namespace Platform
