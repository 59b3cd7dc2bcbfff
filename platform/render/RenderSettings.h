#pragma once

#include "platform/base/Color.h"
#include "platform/scene/Ptr.h"

namespace Platform {

class Light;

// The scene-wide look: the sky behind everything and the ambient light that
// fills what the lights do not reach. Ambient is a blend of three colours by
// the surface normal (up, sideways, down).
class RenderSettings {
public:
    static Color skyZenithColor;
    static Color skyHorizonColor;
    static Color skyGroundColor;
    static Color ambientSkyColor;
    static Color ambientEquatorColor;
    static Color ambientGroundColor;
    // The directional light that casts the shadows and draws the sun in the sky;
    // when null (or not an enabled directional light), the brightest enabled one.
    static Ptr<Light> sun;
    // Angular radius of the sun's disc in the sky, degrees; 0 hides it.
    static float sunSize;

    // Back to the values above as the program starts with them.
    static void Reset();
};

} // namespace Platform
