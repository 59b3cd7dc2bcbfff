#pragma once

#include <string>

namespace Platform::GlShaderSources {

// GLSL ES 3.00 sources of the renderer's programs. Vertex attribute locations
// follow VertexAttribute (0 position, 1 normal, 2 tangent, 3 colour, 4 and 5
// texture coordinates); particle instances use 5 to 7 in their own vertex array.

extern const std::string SurfaceVertex;
extern const std::string LitFragment;
extern const std::string UnlitFragment;
extern const std::string GhostFragment;
extern const std::string ParticleVertex;
extern const std::string ParticleFragment;
extern const std::string ShadowVertex;
extern const std::string ShadowFragment;
extern const std::string FullscreenVertex;
extern const std::string SkyFragment;
extern const std::string BloomPrefilterFragment;
extern const std::string BloomDownsampleFragment;
extern const std::string BloomUpsampleFragment;
extern const std::string CompositeFragment;

} // namespace Platform::GlShaderSources
