#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

// Removes `target` and then itself as soon as it starts: a scene keeps
// editing-only components (a truss designer) from reaching the running game.
class KvDestroy final : public Platform::Component {
public:
    // The component to remove; none removes only this one.
    Platform::Ptr<Platform::Component> target;

protected:
    // "target": the path of the object whose first component goes.
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Start() override;
};
