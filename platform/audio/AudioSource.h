#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioVoice.h"
#include "platform/scene/Component.h"

namespace Platform {

class AudioClip;

// Plays a clip from its object's place. Playback time runs on the clock (unscaled time, times
// the pitch), whether or not a sound device is open, and stands still while the listener is
// paused; the device follows once per frame. Disabling the source stops it.
class AudioSource : public Component {
public:
    // 0..1 (clamped where used).
    float volume = 1.0f;
    // Silent, with playback time running on.
    bool mute = false;
    // Plays its clip whenever it is enabled.
    bool playOnAwake = true;
    // 0: heard straight ahead at full volume wherever it is; 1: placed and attenuated by distance.
    float spatialBlend = 0.0f;
    // Logarithmic roll-off: full volume up to minDistance (metres), then minDistance / distance,
    // which no longer falls beyond maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // A different clip stops the source.
    void setClip(std::shared_ptr<AudioClip> _clip);
    // Speed and tone together: 2 plays an octave higher in half the time. Clamped to 0..3.
    float pitch() const { return m_pitch; }
    void setPitch(float _pitch);
    bool loop() const { return m_loop; }
    void setLoop(bool _loop);

    // From the start when playing already, else from time(). A disabled source refuses, with a
    // warning.
    void Play();
    // Also stops its one-shots; time() goes back to 0.
    void Stop();
    // Plays _clip once over whatever plays, with this source's settings and volume x
    // _volumeScale; not part of isPlaying or time(). Dropped while no device is open.
    void PlayOneShot(std::shared_ptr<AudioClip> _clip, float _volumeScale = 1.0f);

    // The clip is playing (a clip played to its end is not).
    bool isPlaying() const;
    // Seconds into the clip; where the next Play starts while stopped.
    float time() const;
    void setTime(float _seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioMixer;

    struct OneShot {
        AudioVoice voice;
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
    };

    // Unwrapped seconds into the clip at the audio clock's now.
    double Position() const;
    bool Ended() const;
    // Makes now the reference point of playback time, before the pitch or loop changes.
    void Fold();
    void Sync(const AudioMixer::Ear& _ear, bool _paused);
    void ReleaseVoices();

    std::shared_ptr<AudioClip> m_clip;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playing = false;
    double m_base = 0.0;             // clip seconds at m_stamp while playing; the start point while stopped
    double m_stamp = 0.0;            // audio clock
    std::uint64_t m_serial = 0;      // counts starts and seeks
    std::uint64_t m_voiceSerial = 0; // the one the voice plays
    AudioVoice m_voice;
    std::vector<OneShot> m_oneShots;
};

} // namespace Platform
