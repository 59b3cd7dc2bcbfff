/*
 * Holds the scene-wide sky, ambient and sun values as static data. One set of constants feeds both
 * the starting values and Reset, so a changed default takes effect in both places.
 */
#include "platform/render/RenderSettings.h"

#include "platform/render/Light.h"

namespace Platform {

namespace {
constexpr Color SkyZenith{0.25f, 0.45f, 0.85f, 1.0f};
constexpr Color SkyHorizon{0.7f, 0.8f, 0.92f, 1.0f};
constexpr Color SkyGround{0.35f, 0.33f, 0.3f, 1.0f};
constexpr Color AmbientSky{0.42f, 0.48f, 0.6f, 1.0f};
constexpr Color AmbientEquator{0.35f, 0.36f, 0.38f, 1.0f};
constexpr Color AmbientGround{0.18f, 0.17f, 0.15f, 1.0f};
constexpr float SunSize = 1.5f;
} // namespace

Color RenderSettings::skyZenithColor = SkyZenith;
Color RenderSettings::skyHorizonColor = SkyHorizon;
Color RenderSettings::skyGroundColor = SkyGround;
Color RenderSettings::ambientSkyColor = AmbientSky;
Color RenderSettings::ambientEquatorColor = AmbientEquator;
Color RenderSettings::ambientGroundColor = AmbientGround;
Ptr<Light> RenderSettings::sun;
float RenderSettings::sunSize = SunSize;

// Each setting needs its line here as well as its definition above; without it, a value set by one
// scene would carry over into the next.
void RenderSettings::Reset() {
    skyZenithColor = SkyZenith;
    skyHorizonColor = SkyHorizon;
    skyGroundColor = SkyGround;
    ambientSkyColor = AmbientSky;
    ambientEquatorColor = AmbientEquator;
    ambientGroundColor = AmbientGround;
    sun = nullptr;
    sunSize = SunSize;
}

} // namespace Platform
