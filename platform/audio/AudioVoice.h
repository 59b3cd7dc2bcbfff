#pragma once

#include <memory>

#include "platform/base/Vec3.h"

namespace Platform {

class AudioClip;

// Internal: one OpenAL source playing one clip. It makes no OpenAL call without a device, and
// forgets a source that belonged to a device since closed.
class AudioVoice {
public:
    AudioVoice() = default;
    ~AudioVoice() { Release(); }
    AudioVoice(AudioVoice&& _other) noexcept;
    AudioVoice& operator=(AudioVoice&& _other) noexcept;
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // The OpenAL source in the open device, made when needed; false when silent.
    bool Acquire();
    void Release();

    // _position: the direction to pan to, in OpenAL's listener space (distance plays no part).
    void Apply(float _gain, float _pitch, Vec3 _position, bool _loop);
    // Plays _clip from _offset seconds; false when the device has no buffer for it.
    bool Start(std::shared_ptr<const AudioClip> _clip, float _offset);
    void Pause();
    void Resume();
    void Stop();

    // Started in this device and not stopped since.
    bool started() const { return m_state != State::Idle; }
    // Started, and the device has played it to its end.
    bool finished() const;

private:
    enum class State { Idle, Playing, Paused };

    void Forget();

    unsigned m_source = 0;
    int m_generation = 0;
    State m_state = State::Idle;
    std::shared_ptr<const AudioClip> m_clip; // keeps the buffer alive while attached
};

} // namespace Platform
