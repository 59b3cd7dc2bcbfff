/*
 * Passes the static switches on to AudioMixer, which holds their state, and keeps each listener in
 * the mixer's list from OnEnable to OnDisable.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioMixer.h"

namespace Platform {

bool AudioListener::paused() { return AudioMixer::paused(); }
void AudioListener::setPaused(bool _paused) { AudioMixer::SetPaused(_paused); }
float AudioListener::volume() { return AudioMixer::volume(); }
void AudioListener::setVolume(float _volume) { AudioMixer::SetVolume(_volume); }

void AudioListener::OnEnable() { AudioMixer::Add(*this); }
void AudioListener::OnDisable() { AudioMixer::Remove(*this); }

} // namespace Platform
