#pragma once

#include "platform/scene/Component.h"

namespace Platform {

// Where the player hears from, usually on the camera; the one enabled last counts. Its static
// switches act on every source.
class AudioListener : public Component {
public:
    // Paused, every source falls silent and its playback time stands still; resumed, each goes
    // on from where it was. Sources started meanwhile wait for the resume.
    static bool paused();
    static void setPaused(bool _paused);
    // The master volume, 0..1.
    static float volume();
    static void setVolume(float _volume);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Platform
