/*
 * Keeps playback position as arithmetic on the audio clock: m_base plus the time since m_stamp
 * times the pitch. Play and setTime change only that state and raise m_serial; Sync finds the
 * serial different from m_voiceSerial and restarts the voice at time(). One-shots have no such
 * clock and last until their voice finishes or Stop clears them.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace Platform {

namespace {

constexpr float MaxPitch = 3.0f;

} // namespace

void AudioSource::setClip(std::shared_ptr<AudioClip> _clip) {
    if (_clip == m_clip) return;
    Stop();
    m_clip = std::move(_clip);
}

void AudioSource::setPitch(float _pitch) {
    // Must come before the pitch changes, as Position applies the current pitch to all the time
    // since m_stamp: 10 s played at pitch 1 would jump to 20 s on a change to 2.
    Fold();
    m_pitch = std::isnan(_pitch) ? 1.0f : std::clamp(_pitch, 0.0f, MaxPitch);
}

void AudioSource::setLoop(bool _loop) {
    // Folding wraps the position first. A 4 s clip looping at an unwrapped 10 s goes on from 2 s
    // when looping is turned off, instead of counting as ended.
    Fold();
    m_loop = _loop;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("[Audio] a disabled audio source cannot play (\"" + name() + "\")");
        return;
    }
    if (!m_clip) return;
    m_base = m_playing ? 0.0 : m_base;
    m_stamp = AudioMixer::Now();
    m_playing = true;
    ++m_serial;
}

void AudioSource::Stop() {
    m_playing = false;
    m_base = 0.0;
    m_oneShots.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> _clip, float _volumeScale) {
    if (!_clip || !isActiveAndEnabled() || !AudioDevice::isOpen()) return;
    m_oneShots.push_back({AudioVoice{}, std::move(_clip), std::max(0.0f, _volumeScale)});
}

double AudioSource::Position() const { return m_base + (AudioMixer::Now() - m_stamp) * double(m_pitch); }

// m_clip needs no null test after m_playing: Play refuses without a clip, and setClip stops before
// it swaps.
bool AudioSource::Ended() const { return m_playing && !m_loop && Position() >= double(m_clip->length()); }

bool AudioSource::isPlaying() const { return m_playing && !Ended(); }

float AudioSource::time() const {
    if (!m_playing) return float(m_base);
    if (Ended()) return 0.0f;
    double position = Position();
    return float(m_loop ? std::fmod(position, double(m_clip->length())) : position);
}

void AudioSource::setTime(float _seconds) {
    double length = m_clip ? double(m_clip->length()) : 0.0;
    double seconds = std::isnan(_seconds) ? 0.0 : std::clamp(double(_seconds), 0.0, length);
    // The end itself wraps to the start, so setTime(4) on a 4 s clip gives 0.
    if (seconds >= length) seconds = 0.0;
    // Tested before m_base changes, since Ended reads it; a seek does not revive a clip that has
    // run out.
    if (Ended()) m_playing = false;
    m_base = seconds;
    m_stamp = AudioMixer::Now();
    if (m_playing) ++m_serial;
}

void AudioSource::Fold() {
    if (!m_playing) return;
    if (Ended()) {
        m_playing = false;
        m_base = 0.0;
        return;
    }
    m_base = time();
    m_stamp = AudioMixer::Now();
}

void AudioSource::OnEnable() {
    AudioMixer::Add(*this);
    if (playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // Stop resets only the playback state and leaves the voice to the next Sync, so the voice is
    // given up here.
    m_voice.Release();
    AudioMixer::Remove(*this);
}

// Leaves m_playing and the clock alone, so a later Sync can acquire a new voice and start it at
// the current time(). One-shots are lost.
void AudioSource::ReleaseVoices() {
    m_voice.Release();
    m_oneShots.clear();
}

void AudioSource::Sync(const AudioMixer::Ear& _ear, bool _paused) {
    const AudioMixer::Mix mix =
        AudioMixer::MixFor(transform().position(), spatialBlend, minDistance, maxDistance, _ear);
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * mix.gain;

    if (m_playing && Ended()) Fold();
    if (!m_playing) {
        m_voice.Stop();
    } else if (m_voice.Acquire()) {
        m_voice.Apply(gain, m_pitch, mix.direction, m_loop);
        // Checked before the serial, so a Play or seek made during a pause reaches the voice only
        // once the pause ends.
        if (_paused) {
            m_voice.Pause();
        } else if (!m_voice.started() || m_voiceSerial != m_serial) {
            m_voiceSerial = m_serial;
            m_voice.Start(m_clip, time());
        } else {
            m_voice.Resume();
        }
    }

    std::erase_if(m_oneShots, [&](OneShot& _shot) {
        if (!_shot.voice.Acquire()) return true;
        _shot.voice.Apply(gain * _shot.volumeScale, m_pitch, mix.direction, false);
        // While paused, an unstarted one-shot is kept waiting; otherwise it is started, and erased
        // if that fails.
        if (!_shot.voice.started()) return !_paused && !_shot.voice.Start(_shot.clip, 0.0f);
        if (_shot.voice.finished()) return true;
        if (_paused) {
            _shot.voice.Pause();
        } else {
            _shot.voice.Resume();
        }
        return false;
    });
}

} // namespace Platform
