/*
 * Keeps the audio clock, the pause flag, the master volume and the lists of sources and listeners
 * in one shared state. Once per frame Sync sets the volume, finds the ear and has each source
 * update itself from these. MixFor is pure arithmetic that turns a source's place relative to the
 * ear into a gain and a pan direction.
 */
#include "platform/audio/AudioMixer.h"

#include <AL/al.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Platform {

namespace {

struct MixerState {
    double clock = 0.0;
    float lastUnscaled = 0.0f;
    bool paused = false;
    float volume = 1.0f;
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
};

MixerState& State() {
    static MixerState s_state;
    return s_state;
}

} // namespace

double AudioMixer::Now() {
    MixerState& s = State();
    float now = Time::unscaledTime();
    // Time starting over (a new runner) must not run the clock backwards.
    if (now >= s.lastUnscaled && !s.paused) s.clock += double(now) - double(s.lastUnscaled);
    // Followed even while paused, so the paused stretch is never added later: paused at 10 s and
    // resumed at 15 s, the clock goes on from its value at 10 s.
    s.lastUnscaled = now;
    return s.clock;
}

bool AudioMixer::paused() { return State().paused; }

void AudioMixer::SetPaused(bool _paused) {
    Now(); // what ran before the change counts as it was
    State().paused = _paused;
}

float AudioMixer::volume() { return State().volume; }
void AudioMixer::SetVolume(float _volume) { State().volume = std::clamp(_volume, 0.0f, 1.0f); }

void AudioMixer::Add(AudioSource& _source) { State().sources.push_back(&_source); }
void AudioMixer::Remove(AudioSource& _source) { std::erase(State().sources, &_source); }
void AudioMixer::Add(AudioListener& _listener) { State().listeners.push_back(&_listener); }
void AudioMixer::Remove(AudioListener& _listener) { std::erase(State().listeners, &_listener); }

// The list is in order of enabling, so when the last listener is removed the one enabled before it
// takes over.
AudioMixer::Ear AudioMixer::CurrentEar() {
    const std::vector<AudioListener*>& listeners = State().listeners;
    if (listeners.empty()) return {};
    const Transform& transform = listeners.back()->transform();
    return {transform.position(), transform.rotation()};
}

AudioMixer::Mix AudioMixer::MixFor(Vec3 _position, float _spatialBlend, float _minDistance, float _maxDistance,
                                   const Ear& _ear) {
    const float blend = std::clamp(_spatialBlend, 0.0f, 1.0f);
    const float minDistance = std::max(0.0f, _minDistance);
    const float maxDistance = std::max(minDistance, _maxDistance);
    // Undoing the ear's rotation turns the world offset into the ear's own axes, so the pan
    // follows where the listener faces.
    const Vec3 local = Conjugate(Normalized(_ear.rotation)) * (_position - _ear.position);
    const float distance = Length(local);
    float attenuation = 1.0f;
    // With distances 2 to 10, a source 4 away gets 2 / 4 = 0.5, and one 50 away stays at 2 / 10 =
    // 0.2. A minimum of 0 silences the placed part at any distance above 0.
    if (distance > minDistance) attenuation = minDistance > 0.0f ? minDistance / std::min(distance, maxDistance) : 0.0f;

    const Vec3 ahead{0.0f, 0.0f, 1.0f};
    const Vec3 toward = distance > 1e-5f ? local / distance : ahead;
    Vec3 pan = Normalized(ahead * (1.0f - blend) + toward * blend);
    if (pan == Vec3{0.0f, 0.0f, 0.0f}) pan = ahead; // straight behind at an even blend
    // Our axes have z forward; OpenAL's listener looks down -z.
    return {(1.0f - blend) + blend * attenuation, {pan.x, pan.y, -pan.z}};
}

void AudioMixer::Sync() {
    MixerState& s = State();
    alListenerf(AL_GAIN, s.volume);
    const Ear ear = CurrentEar();
    // Walks a copy, so the loop stays valid if a source's Sync adds to or removes from the list.
    std::vector<AudioSource*> sources = s.sources;
    for (AudioSource* source : sources) source->Sync(ear, s.paused);
}

void AudioMixer::ReleaseVoices() {
    for (AudioSource* source : State().sources) source->ReleaseVoices();
}

} // namespace Platform
