/*
 * Hands the master volume on to the platform's audio listener unchanged.
 */
#include "app/program/ListenerAudioSettings.h"

#include "platform/audio/AudioListener.h"

void ListenerAudioSettings::SetMasterVolume(float _volume) { Platform::AudioListener::setVolume(_volume); }
