/*
 * Holds the GLSL ES 3.00 text of the programs that GlRenderer builds, in vertex and fragment
 * pairs. Surfaces share one vertex shader and full-screen passes another, and the matching
 * fragment shaders begin with a common block of inputs. That block carries the version line, which
 * GLSL requires to come first, so it must stay at the front. Attribute locations and uniform names
 * are the contract with the renderer, and names with a leading underscore are filled from material
 * properties; renaming one side alone breaks the link without a C++ error.
 */
#include "platform/render/gl/GlShaderSources.h"

namespace Platform::GlShaderSources {

namespace {

// What every surface fragment shader receives from SurfaceVertex.
const char* const SurfaceInputs = R"(#version 300 es
precision highp float;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
uniform vec4 _BaseColor;
)";

// What every full-screen pass receives from FullscreenVertex.
const char* const FullscreenInputs = R"(#version 300 es
precision highp float;
in vec2 vNdc;
in vec2 vUV;
)";

} // namespace

// Serves the lit, unlit and ghost programs. Render supplies constant values for locations 1, 3 and
// 4 when a mesh lacks them. The normal is not unit length after the matrix and interpolation, so
// fragment shaders normalize it. The point size matters only for meshes drawn as points.
const std::string SurfaceVertex = R"(#version 300 es
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUV0;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
    vec4 world = uModel * vec4(aPosition.xyz, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUV = aUV0;
    gl_PointSize = 2.0;
    gl_Position = uViewProjection * world;
}
)";

// Adds ambient, sun, up to eight local lights, a mirrored sky and emission. Shadow averages nine
// lookups and fades out over the last 15% of the shadow distance, so the edge does not show.
// Highlights use the exponent 2^(10 * gloss + 1): gloss 0.5 gives 64. A local light falls off as
// (1 - d²/range²)², so at half range 0.75² = 0.56 remains, and a range of zero must not be passed.
// A spot fades in from its edge cosine over a quarter of the way to 1: 0.866 to about 0.9.
const std::string LitFragment = std::string(SurfaceInputs) + R"(precision highp sampler2DShadow;
uniform sampler2D _BaseMap;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uShadowsOn;
uniform float uReceiveShadows;
uniform float uShadowStrength;
uniform float uShadowDistance;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
out vec4 fragColor;

vec3 Ambient(vec3 n) {
    return n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
}

vec3 Sky(vec3 d) {
    return d.y >= 0.0 ? mix(uSkyHorizon, uSkyZenith, sqrt(d.y)) : mix(uSkyHorizon, uSkyGround, sqrt(-d.y));
}

float Shadow(float ndotl) {
    if (uShadowsOn == 0 || uReceiveShadows == 0.0) return 1.0;
    vec4 c = uShadowMatrix * vec4(vWorldPosition, 1.0);
    vec3 p = c.xyz / c.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - ndotl);
    float lit = 0.0;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            lit += texture(uShadowMap, vec3(p.xy + vec2(float(i), float(j)) * uShadowTexel, p.z - bias));
        }
    }
    lit /= 9.0;
    float fade = clamp((distance(vWorldPosition, uCameraPosition) - uShadowDistance * 0.85) /
                       (uShadowDistance * 0.15), 0.0, 1.0);
    return mix(mix(1.0, lit, uShadowStrength), 1.0, fade);
}

vec3 Shade(vec3 n, vec3 v, vec3 l, vec3 radiance, vec3 diffuse, vec3 specular, float power) {
    float ndotl = max(dot(n, l), 0.0);
    if (ndotl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.0;
    return radiance * ndotl * (diffuse + specular * highlight);
}

void main() {
    vec4 base = _BaseColor * texture(_BaseMap, vUV) * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPosition - vWorldPosition);
    float metallic = clamp(_Metallic, 0.0, 1.0);
    float gloss = clamp(_Smoothness, 0.0, 1.0);
    vec3 diffuse = base.rgb * (1.0 - metallic);
    vec3 specular = mix(vec3(0.04), base.rgb, metallic);
    float power = exp2(10.0 * gloss + 1.0);

    vec3 color = Ambient(n) * diffuse;
    vec3 sunward = -uSunDirection;
    color += Shade(n, v, sunward, uSunColor * Shadow(max(dot(n, sunward), 0.0)), diffuse, specular, power);
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 toLight = uLightPosition[i].xyz - vWorldPosition;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        float reach = clamp(1.0 - (d * d) / (uLightPosition[i].w * uLightPosition[i].w), 0.0, 1.0);
        float cone = 1.0;
        if (uLightSpot[i].w > -1.5) {
            float cosAngle = dot(-l, uLightSpot[i].xyz);
            cone = smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.25), cosAngle);
        }
        color += Shade(n, v, l, uLightColor[i].rgb * reach * reach * cone, diffuse, specular, power);
    }
    // The sky mirrored in the surface: sharp on smooth surfaces, blurred towards
    // the ambient light on rough ones, stronger at grazing angles.
    vec3 r = reflect(-v, n);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    float roughness = (1.0 - gloss) * (1.0 - gloss);
    float grazing = clamp(gloss + max(specular.r, max(specular.g, specular.b)), 0.0, 1.0);
    vec3 mirrored = mix(Ambient(r), Sky(r), gloss);
    color += mirrored * mix(specular, vec3(grazing), fresnel) / (roughness * roughness + 1.0);
    color += _EmissionColor.rgb;
    fragColor = vec4(color, base.a);
}
)";

// Material colour, texture and vertex colour multiplied, with no lighting. Alpha goes through for
// blending.
const std::string UnlitFragment = std::string(SurfaceInputs) + R"(uniform sampler2D _BaseMap;
out vec4 fragColor;
void main() {
    fragColor = _BaseColor * texture(_BaseMap, vUV) * vColor;
}
)";

// A see-through look that is brighter and denser at the silhouette, where the normal turns away
// from the viewer. With a base alpha of 0.5, a part facing the camera gets 0.5 * 0.7 = 0.35 and
// the rim 0.5 * 1.3 = 0.65. Texture and vertex colour are not used.
const std::string GhostFragment = std::string(SurfaceInputs) + R"(uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPosition - vWorldPosition);
    float rim = 1.0 - abs(dot(n, v));
    float shade = 0.65 + 0.35 * max(dot(n, -uSunDirection), 0.0);
    fragColor = vec4(_BaseColor.rgb * shade + vec3(rim * 0.25), clamp(_BaseColor.a * (0.7 + 0.6 * rim), 0.0, 1.0));
}
)";

// Turns each corner by the particle's rotation in radians, scales it and lays it along the
// camera's axes, so the quad always faces the view. Corners lie at 0.5 from the centre, so the
// size is the full side: size 2 puts them 1 unit out. Texture coordinates come from the unrotated
// corner, which makes the image turn with the quad.
const std::string ParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 5) in vec4 aCenterSize;
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aRotation;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUV;
out vec4 vColor;
void main() {
    float c = cos(aRotation);
    float s = sin(aRotation);
    vec2 p = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aCenterSize.w;
    vec3 world = aCenterSize.xyz + uCameraRight * p.x + uCameraUp * p.y;
    vUV = aCorner + 0.5;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The light scales colour only, so a particle's coverage does not change with the lighting.
const std::string ParticleFragment = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec4 vColor;
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec3 uParticleLight;
out vec4 fragColor;
void main() {
    vec4 c = _BaseColor * texture(_BaseMap, vUV) * vColor;
    fragColor = vec4(c.rgb * uParticleLight, c.a);
}
)";

// Needs positions alone, at the same location as SurfaceVertex, so the same mesh buffers serve
// both.
const std::string ShadowVertex = R"(#version 300 es
layout(location = 0) in vec4 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (uModel * vec4(aPosition.xyz, 1.0));
}
)";

// Writes no colour, as the shadow map stores only depth; OpenGL ES still needs a fragment shader
// to link the program.
const std::string ShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle reaching to 3 covers the screen without the diagonal seam of two. Positions come
// from gl_VertexID, so the draw must be of exactly three vertices starting at 0.
const std::string FullscreenVertex = R"(#version 300 es
out vec2 vNdc;
out vec2 vUV;
void main() {
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    vNdc = corners[gl_VertexID];
    vUV = vNdc * 0.5 + 0.5;
    gl_Position = vec4(vNdc, 0.0, 1.0);
}
)";

// The gradient is the one in LitFragment's Sky, so a change here must be made there too or
// reflections will no longer match. The square root puts most of the change near the horizon: at a
// height of 0.25 the colour is already halfway to the zenith.
const std::string SkyFragment = std::string(FullscreenInputs) + R"(uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraForward;
uniform vec2 uViewScale;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunCos;
out vec4 fragColor;
void main() {
    vec3 d = normalize(uCameraForward + uCameraRight * (vNdc.x * uViewScale.x) + uCameraUp * (vNdc.y * uViewScale.y));
    vec3 sky = d.y >= 0.0 ? mix(uSkyHorizon, uSkyZenith, sqrt(d.y)) : mix(uSkyHorizon, uSkyGround, sqrt(-d.y));
    if (uSunCos < 1.0 && dot(d, -uSunDirection) > uSunCos) sky += uSunColor * 2.0;
    fragColor = vec4(sky, 1.0);
}
)";

// Averages four pixels, caps them at 64 so one extreme pixel cannot dominate, and keeps what
// exceeds the threshold. A soft knee starts at half the threshold. With threshold 1, brightness
// 0.5 keeps nothing, 1.0 keeps 0.125 and 1.5 keeps 0.5, where the curve meets the plain
// difference. The small constants avoid dividing by zero for black pixels or a zero threshold.
const std::string BloomPrefilterFragment = std::string(FullscreenInputs) + R"(uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUV + vec2(-0.5, -0.5) * uTexel).rgb + texture(uSource, vUV + vec2(0.5, -0.5) * uTexel).rgb +
             texture(uSource, vUV + vec2(-0.5, 0.5) * uTexel).rgb + texture(uSource, vUV + vec2(0.5, 0.5) * uTexel).rgb;
    c = min(c * 0.25, vec3(64.0));
    float brightness = max(c.r, max(c.g, c.b));
    float knee = uThreshold * 0.5;
    float soft = clamp(brightness - uThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float contribution = max(soft, brightness - uThreshold) / max(brightness, 1e-5);
    fragColor = vec4(c * contribution, 1.0);
}
)";

// The centre weighs 4 and the four diagonals 1 each; dividing by 8 keeps the brightness unchanged
// from level to level.
const std::string BloomDownsampleFragment = std::string(FullscreenInputs) + R"(uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUV).rgb * 4.0;
    c += texture(uSource, vUV + vec2(-1.0, -1.0) * uTexel).rgb;
    c += texture(uSource, vUV + vec2(1.0, -1.0) * uTexel).rgb;
    c += texture(uSource, vUV + vec2(-1.0, 1.0) * uTexel).rgb;
    c += texture(uSource, vUV + vec2(1.0, 1.0) * uTexel).rgb;
    fragColor = vec4(c / 8.0, 1.0);
}
)";

// Blurs the smaller level with weights 4, 2 and 1, which sum to 16, then mixes it with the sharper
// one. Because this is a mix and not a sum, the brightness does not grow with the number of
// levels. Scatter 0 keeps only the sharp level, 1 only the wide one.
const std::string BloomUpsampleFragment = std::string(FullscreenInputs) + R"(uniform sampler2D uSource;
uniform sampler2D uHigh;
uniform vec2 uTexel;
uniform float uScatter;
out vec4 fragColor;
void main() {
    vec3 low = texture(uSource, vUV).rgb * 4.0;
    low += (texture(uSource, vUV + vec2(-1.0, 0.0) * uTexel).rgb + texture(uSource, vUV + vec2(1.0, 0.0) * uTexel).rgb +
            texture(uSource, vUV + vec2(0.0, -1.0) * uTexel).rgb + texture(uSource, vUV + vec2(0.0, 1.0) * uTexel).rgb) * 2.0;
    low += texture(uSource, vUV + vec2(-1.0, -1.0) * uTexel).rgb + texture(uSource, vUV + vec2(1.0, -1.0) * uTexel).rgb +
           texture(uSource, vUV + vec2(-1.0, 1.0) * uTexel).rgb + texture(uSource, vUV + vec2(1.0, 1.0) * uTexel).rgb;
    low /= 16.0;
    fragColor = vec4(mix(texture(uHigh, vUV).rgb, low, uScatter), 1.0);
}
)";

// Adds the bloom and cuts each channel at 1, so brighter scene values survive only through the
// glow they leave. Both textures are read by the same 0..1 coordinates, so their sizes may differ
// from the output's.
const std::string CompositeFragment = std::string(FullscreenInputs) + R"(uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUV).rgb + texture(uBloom, vUV).rgb * uBloomIntensity;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

} // namespace Platform::GlShaderSources
