#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/scene/Component.h"

namespace Platform {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

// A light at its object's pose. A directional light shines along the object's
// forward axis from infinitely far; point and spot lights reach `range` metres
// (spots along forward, within `spotAngle`). One directional light is the sun
// (see RenderSettings::sun) and may cast shadows; of the point and spot lights
// the nearest eight to the camera light a frame.
class Light final : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;
    // Full cone angle of a spot light, degrees.
    float spotAngle = 30.0f;
    // Only the sun's shadows are drawn; Hard and Soft both filter the edge.
    LightShadows shadows = LightShadows::None;
    // How dark a full shadow is, 0..1.
    float shadowStrength = 1.0f;

    // Enabled lights on active objects, in order of enabling.
    static const std::vector<Light*>& all();

protected:
    // The fields by their names, but "lightType" for the type (an entry's "type" names the
    // component); "lightType" and "shadows" as numbers in declaration order.
    void ReadSettings(const SettingsReader& _settings) override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Platform
