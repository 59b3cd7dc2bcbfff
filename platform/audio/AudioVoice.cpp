/*
 * Ties one OpenAL source to the device generation it was made in, and uses the Idle, Playing and
 * Paused states to decide which OpenAL calls to make. Acquire has to return true before Apply or
 * Start, which use m_source unchecked. A source from another generation is dropped without an
 * OpenAL call, as its name means nothing to the present device.
 */
#include "platform/audio/AudioVoice.h"

#include <AL/al.h>

#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"

namespace Platform {

namespace {

// Per-source gain may exceed 1 (one-shots at 1.5 or 2); OpenAL clamps to this.
constexpr float MaxGain = 16.0f;

} // namespace

// The moved-from voice is left with source 0 and Idle, so its destructor deletes nothing.
AudioVoice::AudioVoice(AudioVoice&& _other) noexcept
    : m_source(std::exchange(_other.m_source, 0u)), m_generation(_other.m_generation),
      m_state(std::exchange(_other.m_state, State::Idle)), m_clip(std::move(_other.m_clip)) {}

AudioVoice& AudioVoice::operator=(AudioVoice&& _other) noexcept {
    if (this != &_other) {
        // Frees the source held so far, whose name would otherwise be overwritten and leak.
        Release();
        m_source = std::exchange(_other.m_source, 0u);
        m_generation = _other.m_generation;
        m_state = std::exchange(_other.m_state, State::Idle);
        m_clip = std::move(_other.m_clip);
    }
    return *this;
}

bool AudioVoice::Acquire() {
    if (!AudioDevice::isOpen()) {
        Forget();
        return false;
    }
    if (m_source != 0 && m_generation == AudioDevice::generation()) return true;
    Forget();
    // Clears any error left by an earlier call, so that the check below concerns alGenSources
    // alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // Shared by all voices: the warning is logged once, not on each failed attempt.
        static bool s_warned = false;
        if (!s_warned) Log::Warning("[Audio] the sound device has no voice left; some sounds are dropped");
        s_warned = true;
        return false;
    }
    m_source = source;
    m_generation = AudioDevice::generation();
    // The mixer works out distance gains and pan directions itself, so OpenAL only pans.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source, AL_MAX_GAIN, MaxGain);
    return true;
}

void AudioVoice::Release() {
    if (m_source != 0 && m_generation == AudioDevice::generation()) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
    }
    Forget();
}

void AudioVoice::Forget() {
    m_source = 0;
    m_state = State::Idle;
    m_clip.reset();
}

void AudioVoice::Apply(float _gain, float _pitch, Vec3 _position, bool _loop) {
    alSourcef(m_source, AL_GAIN, _gain);
    alSourcef(m_source, AL_PITCH, _pitch);
    alSource3f(m_source, AL_POSITION, _position.x, _position.y, _position.z);
    alSourcei(m_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
}

bool AudioVoice::Start(std::shared_ptr<const AudioClip> _clip, float _offset) {
    // OpenAL refuses a new AL_BUFFER on a playing or paused source, so the old clip is stopped and
    // detached first.
    Stop();
    ALuint buffer = _clip ? _clip->Buffer() : 0;
    if (buffer == 0) return false;
    alSourcei(m_source, AL_BUFFER, ALint(buffer));
    alSourcef(m_source, AL_SEC_OFFSET, _offset);
    alSourcePlay(m_source);
    m_clip = std::move(_clip);
    m_state = State::Playing;
    return true;
}

void AudioVoice::Pause() {
    if (m_state != State::Playing) return;
    alSourcePause(m_source);
    m_state = State::Paused;
}

void AudioVoice::Resume() {
    // Matters because alSourcePlay on a source already playing rewinds it to the start, and
    // AudioSource::Sync calls Resume again and again during normal playback.
    if (m_state != State::Paused) return;
    alSourcePlay(m_source);
    m_state = State::Playing;
}

void AudioVoice::Stop() {
    if (m_state == State::Idle) return;
    alSourceStop(m_source);
    // Detached before m_clip lets go of the clip, since OpenAL will not delete a buffer still
    // attached to a source.
    alSourcei(m_source, AL_BUFFER, 0);
    m_clip.reset();
    m_state = State::Idle;
}

bool AudioVoice::finished() const {
    // A paused voice is never finished. m_state stays Playing after the clip runs out, so the
    // device has to be asked.
    if (m_state != State::Playing) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

} // namespace Platform
