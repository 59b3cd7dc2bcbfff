/*
 * Turns a RenderFrame into a picture in an offscreen target and copies that to the window. Create
 * checks the context, builds the programs and then the buffers; after that, each Render call draws
 * the views in order into one shared scene target, runs bloom, composites, lets the overlay draw
 * and presents. State owns the GL objects and carries what one step leaves for the next, chiefly
 * the shadow map with its matrix and the program whose view uniforms are loaded. GL state persists
 * between calls, so each pass sets the depth, blend and cull switches it relies on.
 */
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Scalar.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlRenderTarget.h"
#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/GlTextureCache.h"

namespace Platform {

namespace {

// BindMaterial hands out units upwards from 0, so a material may use at most seven textures before
// it would take the shadow map's unit.
constexpr int ShadowUnit = 7;
// Upper limit on the chain; RunBloom stops earlier when the picture gets too small to halve.
constexpr int BloomLevels = 6;

// The inverse transpose of a matrix's 3x3 part: takes normals into the world.
Mat3 NormalMatrix(const Mat4& _m) {
    // For columns a, b, c the inverse transpose has the columns b x c, c x a and a x b, each over
    // the determinant. A scale of (2, 1, 1) gives a determinant of 2 and a first column of (0.5,
    // 0, 0), which keeps normals perpendicular to the stretched surface.
    Vec3 a{_m.c0.x, _m.c0.y, _m.c0.z}, b{_m.c1.x, _m.c1.y, _m.c1.z}, c{_m.c2.x, _m.c2.y, _m.c2.z};
    Vec3 bc = Cross(b, c), ca = Cross(c, a), ab = Cross(a, b);
    float det = Dot(a, bc);
    // A matrix that flattens an axis has no inverse; identity avoids dividing by zero.
    if (det == 0.0f) return Mat3::Identity();
    return {bc / det, ca / det, ab / det};
}

// The camera's axes in the world: the rows of the view matrix's rotation.
Vec3 ViewRow(const Mat4& _view, int _row) {
    // Reads the matrix as sixteen consecutive floats stored column by column, so row 1 is elements
    // 1, 5 and 9.
    const float* m = &_view.c0.x;
    return {m[_row], m[4 + _row], m[8 + _row]};
}

// Looks along +z: depth _near maps to -1 and _far to 1. With 0 and 10 the scale is 0.2 and the
// offset -1, so z = 10 gives 2 - 1 = 1. _halfSize must not be zero and _far must differ from
// _near.
Mat4 Orthographic(float _halfSize, float _near, float _far) {
    return {{1.0f / _halfSize, 0.0f, 0.0f, 0.0f},
            {0.0f, 1.0f / _halfSize, 0.0f, 0.0f},
            {0.0f, 0.0f, 2.0f / (_far - _near), 0.0f},
            {0.0f, 0.0f, -(_far + _near) / (_far - _near), 1.0f}};
}

// Clip space (-1..1) to texture space (0..1), depth included.
const Mat4 ClipToTexture{
    {0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}};

// Compares whole names, so an extension whose name merely begins with _name does not count.
bool HasExtension(const char* _name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, _name) == 0) return true;
    }
    return false;
}

} // namespace

// Owns the GL objects behind the renderer, so it must be destroyed while the context is still
// current.
struct GlRenderer::State {
    std::string version;
    bool hdrAvailable = false;

    GlProgram lit, unlit, ghost, particle, shadow, sky, prefilter, downsample, upsample, composite;
    GlMeshCache meshes;
    GlTextureCache textures;
    GlRenderTarget scene, output;
    std::vector<GlRenderTarget> bloomDown, bloomUp;

    GLuint emptyVertexArray = 0;
    GLuint particleVertexArray = 0, particleCorners = 0, particleInstances = 0;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    int shadowSize = 0;

    // What the current view's shadow pass left for the surfaces.
    bool shadowsOn = false;
    // Takes world positions straight to shadow map coordinates. It holds an older view's value
    // while shadowsOn is false, and LitFragment returns before using it then.
    Mat4 shadowMatrix = Mat4::Identity();
    // The program that already has this view's uniforms. Null makes the next draw load them again;
    // it must be reset whenever the view changes or another program is put in use.
    GlProgram* current = nullptr;

    // The names are still zero when Create gave up before MakeBuffers, hence the checks.
    ~State() {
        if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
        if (particleVertexArray) glDeleteVertexArrays(1, &particleVertexArray);
        if (particleCorners) glDeleteBuffers(1, &particleCorners);
        if (particleInstances) glDeleteBuffers(1, &particleInstances);
        if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    }

    // Stops at the first program that fails, and Create then returns null.
    bool BuildPrograms() {
        using namespace GlShaderSources;
        return lit.Build("lit", SurfaceVertex, LitFragment) && unlit.Build("unlit", SurfaceVertex, UnlitFragment) &&
               ghost.Build("ghost", SurfaceVertex, GhostFragment) &&
               particle.Build("particle", ParticleVertex, ParticleFragment) &&
               shadow.Build("shadow", ShadowVertex, ShadowFragment) &&
               sky.Build("sky", FullscreenVertex, SkyFragment) &&
               prefilter.Build("bloom prefilter", FullscreenVertex, BloomPrefilterFragment) &&
               downsample.Build("bloom downsample", FullscreenVertex, BloomDownsampleFragment) &&
               upsample.Build("bloom upsample", FullscreenVertex, BloomUpsampleFragment) &&
               composite.Build("composite", FullscreenVertex, CompositeFragment);
    }

    // Runs once, from Create. The empty vertex array serves the full-screen passes, which read no
    // attributes; the particle one records its layout here, so DrawParticles only has to bind it
    // and refill the instance buffer.
    void MakeBuffers() {
        glGenVertexArrays(1, &emptyVertexArray);
        glGenVertexArrays(1, &particleVertexArray);
        glBindVertexArray(particleVertexArray);
        // Triangle strip order: bottom left, bottom right, top left, top right, one unit wide
        // around the origin.
        const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glGenBuffers(1, &particleCorners);
        glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glGenBuffers(1, &particleInstances);
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
        // Nine floats per particle, 36 bytes: centre and size at byte 0, colour at 16, rotation at
        // 32. DrawParticles must write them in this order, and locations 5 to 7 must match
        // ParticleVertex.
        const GLsizei stride = sizeof(float) * 9;
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        // A divisor of 1 steps the attribute once per particle instead of once per corner.
        glVertexAttribDivisor(5, 1);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 4));
        glVertexAttribDivisor(6, 1);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(sizeof(float) * 8));
        glVertexAttribDivisor(7, 1);
        glBindVertexArray(0);

        glGenFramebuffers(1, &shadowFramebuffer);
        glGenTextures(1, &shadowTexture);
        // A one-texel map gives the texture storage and its compare mode before any shadow pass
        // has run, and makes shadowSize non-zero for the division in SetViewUniforms.
        EnsureShadowMap(1);
    }

    // Reallocates only when the size changes. The size must be positive, because texel sizes are
    // computed by dividing by it. A reallocation leaves the texture bound on whichever unit was
    // active and the shadow framebuffer bound.
    void EnsureShadowMap(int _size) {
        if (_size == shadowSize) return;
        shadowSize = _size;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _size, _size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // With the compare mode below, linear filtering blends the results of neighbouring depth
        // comparisons, not the depths themselves.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Needed by the sampler2DShadow in LitFragment: a lookup returns 1 (lit) where the given
        // depth is no greater than the stored one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // The framebuffer has depth only, so colour output is switched off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }

    // Fits an orthographic box around the part of the view the shadows cover,
    // snapped to whole texels so that shadows do not shimmer as the camera moves.
    void ShadowPass(const RenderFrame& _frame, const ViewItem& _view) {
        // RenderView calls this only when the frame has a sun.
        const SunLight& sun = *_frame.sun;
        EnsureShadowMap(_frame.shadowResolution);
        Vec3 right = ViewRow(_view.view, 0), up = ViewRow(_view.view, 1), forward = ViewRow(_view.view, 2);
        // Covering less of the view leaves more shadow texels for each unit of ground.
        float reach = std::min(_view.farClip, _frame.shadowDistance);
        // The field of view is vertical and in degrees. At 60 the tangent is 0.577, so at distance
        // 10 the view is 5.77 high to either side of the axis, and the width is that times the
        // aspect.
        float tanHalf = std::tan(_view.fieldOfView * 0.5f * Deg2Rad);
        Vec3 corners[8];
        int k = 0;
        for (float d : {_view.nearClip, reach}) {
            float h = d * tanHalf, w = h * _view.aspect;
            for (float sx : {-1.0f, 1.0f}) {
                for (float sy : {-1.0f, 1.0f})
                    corners[k++] = _view.position + forward * d + right * (w * sx) + up * (h * sy);
            }
        }
        Vec3 center{0.0f, 0.0f, 0.0f};
        // The mean of the eight corners; 0.125 is one eighth.
        for (Vec3 c : corners) center += c * 0.125f;
        float radius = 0.0f;
        for (Vec3 c : corners) radius = std::max(radius, Distance(c, center));
        // A sphere's radius stays the same as the camera turns, so the box keeps its size.
        // Rounding up to half units hides small float differences that would change the texel
        // size, and the added half leaves room for the snapping: 20.3 becomes 20.5, then 21.
        radius = std::ceil(radius * 2.0f) * 0.5f + 0.5f;

        Vec3 direction = Normalized(sun.direction);
        // A sun that is nearly vertical is almost parallel to the y axis, which then cannot fix
        // the rotation, so z takes its place.
        Vec3 worldUp = std::fabs(direction.y) > 0.99f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
        Quat rotation = Quat::LookRotation(direction, worldUp);
        Vec3 lightRight = rotation * Vec3{1.0f, 0.0f, 0.0f}, lightUp = rotation * Vec3{0.0f, 1.0f, 0.0f};
        // World size of one shadow texel: with radius 21 and a 2048 map, 42 / 2048 is about 0.02.
        // The centre moves only in whole steps of this across the light's plane; its depth along
        // the light is left unsnapped.
        float texel = 2.0f * radius / static_cast<float>(shadowSize);
        float x = std::floor(Dot(center, lightRight) / texel) * texel;
        float y = std::floor(Dot(center, lightUp) / texel) * texel;
        center = lightRight * x + lightUp * y + direction * Dot(center, direction);
        const float behind = 100.0f; // casters between the sun and the covered part
        // Moves the eye back past the sphere so that casters up to 100 units in front of it still
        // land in the map. With radius 21 the eye is 121 back and the far plane, at 142, touches
        // the sphere's far side.
        Vec3 eye = center - direction * (radius + behind);
        Mat4 lightView = Mat4::InverseTRS(eye, rotation, {1.0f, 1.0f, 1.0f});
        Mat4 lightViewProjection = Orthographic(radius, 0.0f, 2.0f * radius + behind) * lightView;
        shadowMatrix = ClipToTexture * lightViewProjection;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, shadowSize, shadowSize);
        // glClear obeys the depth mask, so it has to be on before the clear.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        // Both sides of a triangle cast, so thin or open meshes throw a shadow whichever way they
        // face the sun.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths away from the light, more on steep slopes, so that surfaces do
        // not shade themselves. LitFragment adds its own bias on top.
        glPolygonOffset(1.5f, 3.0f);
        shadow.Use();
        shadow.Set("uLightViewProjection", lightViewProjection);
        for (const DrawItem& item : _view.shadowCasters) {
            // Line and point sub-meshes cast no shadow.
            if (item.mesh->GetTopology(item.subMesh) != MeshTopology::Triangles) continue;
            meshes.Bind(item.mesh);
            shadow.Set("uModel", item.localToWorld);
            meshes.Draw(*item.mesh, item.subMesh);
        }
        // Left on, the offset would also shift the depths of the surfaces drawn next.
        glDisable(GL_POLYGON_OFFSET_FILL);
        shadowsOn = true;
    }

    // Loads what stays the same for a whole view and leaves the program in use. The same names go
    // to the lit, unlit, ghost and particle programs, though each declares only some of them. It
    // must come after ShadowPass, whose results it reads.
    void SetViewUniforms(GlProgram& _program, const RenderFrame& _frame, const ViewItem& _view) {
        _program.Use();
        _program.Set("uViewProjection", _view.projection * _view.view);
        _program.Set("uCameraPosition", _view.position);
        // Without a sun, the default still has a direction that can be normalized, and its shadow
        // strength is zero.
        SunLight sun = _frame.sun.value_or(SunLight{{0.0f, -1.0f, 0.0f}, Color::Clear(), false, 0.0f});
        _program.Set("uSunDirection", Normalized(sun.direction));
        _program.SetRgb("uSunColor", sun.color);
        _program.SetRgb("uAmbientSky", _frame.ambientSky);
        _program.SetRgb("uAmbientEquator", _frame.ambientEquator);
        _program.SetRgb("uAmbientGround", _frame.ambientGround);
        _program.SetRgb("uSkyZenith", _frame.skyZenith);
        _program.SetRgb("uSkyHorizon", _frame.skyHorizon);
        _program.SetRgb("uSkyGround", _frame.skyGround);
        _program.Set("uShadowsOn", shadowsOn ? 1 : 0);
        _program.Set("uShadowMatrix", shadowMatrix);
        _program.Set("uShadowMap", ShadowUnit);
        _program.Set("uShadowTexel", Vec2{1.0f / shadowSize, 1.0f / shadowSize});
        _program.Set("uShadowStrength", sun.shadowStrength);
        // The shader divides by a fraction of this distance, so it must not reach zero.
        _program.Set("uShadowDistance", std::max(_frame.shadowDistance, 1e-3f));
        int count = static_cast<int>(_view.lights.size());
        _program.Set("uLightCount", count);
        std::vector<float> positions, colors, spots;
        for (const LocalLight& light : _view.lights) {
            positions.insert(positions.end(), {light.position.x, light.position.y, light.position.z, light.range});
            colors.insert(colors.end(), {light.color.r, light.color.g, light.color.b, 1.0f});
            Vec3 d = Normalized(light.direction);
            // No cosine can be -2, so it marks a light without a cone; the shader tests for values
            // above -1.5. A spot of 60 degrees stores cos(30), about 0.866.
            float cosHalf = light.type == LightType::Spot ? std::cos(light.spotAngle * 0.5f * Deg2Rad) : -2.0f;
            spots.insert(spots.end(), {d.x, d.y, d.z, cosHalf});
        }
        // With no lights the arrays keep old values, but uLightCount is 0 and the shader's loop
        // ends at once.
        if (count > 0) {
            glUniform4fv(_program.Location("uLightPosition[0]"), count, positions.data());
            glUniform4fv(_program.Location("uLightColor[0]"), count, colors.data());
            glUniform4fv(_program.Location("uLightSpot[0]"), count, spots.data());
        }
        // Particles have no normal, so the whole view shares one light value. Sky 0.4, equator 0.2
        // and sun 1.0 give 0.2 + 0.1 + 0.6 = 0.9; the cap of 1.5 keeps a strong sun from washing
        // them out.
        Color p = _frame.ambientSky * 0.5f + _frame.ambientEquator * 0.5f + sun.color * 0.6f;
        _program.SetRgb("uParticleLight", {std::min(p.r, 1.5f), std::min(p.g, 1.5f), std::min(p.b, 1.5f), 1.0f});
        _program.Set("uCameraRight", ViewRow(_view.view, 0));
        _program.Set("uCameraUp", ViewRow(_view.view, 1));
    }

    // Sets the uniforms named by the shader's properties, then culling, blending and depth writes.
    // The program must already be in use. Each call sets all three states, so nothing carries over
    // from the material before.
    void BindMaterial(GlProgram& _program, const Material& _material) {
        int unit = 0;
        for (const ShaderProperty& property : _material.shader()->properties()) {
            const std::string& name = Shader::PropertyName(property.id);
            switch (property.type) {
            case ShaderPropertyType::Color:
                _program.Set(name, _material.GetColor(property.id));
                break;
            case ShaderPropertyType::Float:
                _program.Set(name, _material.GetFloat(property.id));
                break;
            case ShaderPropertyType::Texture: {
                std::shared_ptr<Texture2D> texture = _material.GetTexture(property.id);
                // A texture the material lacks falls back to the property's default, then to
                // white.
                if (!texture) texture = Texture2D::Builtin(property.texture);
                if (!texture) texture = Texture2D::Builtin("white");
                textures.Bind(texture, unit);
                _program.Set(name, unit);
                ++unit;
                break;
            }
            }
        }
        CullMode cull = _material.cull();
        if (cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(cull == CullMode::Front ? GL_FRONT : GL_BACK);
        }
        if (_material.shader()->blend() == BlendMode::Alpha) {
            glEnable(GL_BLEND);
            // Colour blends by source alpha, while the target's alpha gathers coverage: 0.5 over
            // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces are still tested against depth but do not write it, so they cannot
            // hide others drawn after them.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }

    GlProgram& ProgramFor(ShadingModel _shading) {
        switch (_shading) {
        case ShadingModel::Lit:
            return lit;
        case ShadingModel::Ghost:
            return ghost;
        case ShadingModel::Unlit:
        case ShadingModel::Particle:
            // A mesh with a particle material uses the unlit program, because the particle program
            // expects per-instance attributes that meshes do not have.
            return unlit;
        }
        return unlit;
    }

    // Draws one sub-mesh. Consecutive items with the same program skip the view uniforms, so lists
    // grouped by shading cost less; the order given is kept.
    void DrawSurface(const RenderFrame& _frame, const ViewItem& _view, const DrawItem& _item) {
        GlProgram& program = ProgramFor(_item.material->shader()->shading());
        if (current != &program) {
            SetViewUniforms(program, _frame, _view);
            current = &program;
        }
        program.Set("uModel", _item.localToWorld);
        program.Set("uNormalMatrix", NormalMatrix(_item.localToWorld));
        program.Set("uReceiveShadows", _item.receiveShadows ? 1.0f : 0.0f);
        BindMaterial(program, *_item.material);
        meshes.Bind(_item.mesh);
        meshes.Draw(*_item.mesh, _item.subMesh);
    }

    // Draws each batch with one instanced call, in the order given. It shares the current program
    // check with DrawSurface, and batches without a material or quads are skipped.
    void DrawParticles(const RenderFrame& _frame, const ViewItem& _view) {
        std::vector<float> instances;
        for (const ParticleBatch& batch : _view.particles) {
            if (!batch.material || batch.quads.empty()) continue;
            if (current != &particle) {
                SetViewUniforms(particle, _frame, _view);
                current = &particle;
            }
            BindMaterial(particle, *batch.material);
            // Must follow BindMaterial, which may turn culling on: the corners run
            // counter-clockwise on screen while RenderView makes clockwise the front, so back-face
            // culling would remove the quads.
            glDisable(GL_CULL_FACE);
            instances.clear();
            for (const ParticleQuad& q : batch.quads) {
                instances.insert(instances.end(), {q.position.x, q.position.y, q.position.z, q.size, q.color.r,
                                                   q.color.g, q.color.b, q.color.a, q.rotation * Deg2Rad});
            }
            glBindVertexArray(particleVertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
            // Replaces the buffer's whole storage, so the draws of earlier batches keep their
            // data.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                         GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.quads.size()));
        }
    }

    // Fills the view's background before any surface, with depth neither tested nor written, so
    // everything drawn later covers it.
    void DrawSky(const RenderFrame& _frame, const ViewItem& _view) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        sky.Use();
        float tanHalf = std::tan(_view.fieldOfView * 0.5f * Deg2Rad);
        sky.Set("uCameraRight", ViewRow(_view.view, 0));
        sky.Set("uCameraUp", ViewRow(_view.view, 1));
        sky.Set("uCameraForward", ViewRow(_view.view, 2));
        // Half the view's width and height at distance 1, which turn a screen position into a ray
        // direction.
        sky.Set("uViewScale", Vec2{tanHalf * _view.aspect, tanHalf});
        sky.SetRgb("uSkyZenith", _frame.skyZenith);
        sky.SetRgb("uSkyHorizon", _frame.skyHorizon);
        sky.SetRgb("uSkyGround", _frame.skyGround);
        SunLight sun = _frame.sun.value_or(SunLight{{0.0f, -1.0f, 0.0f}, Color::Clear(), false, 0.0f});
        sky.Set("uSunDirection", Normalized(sun.direction));
        sky.SetRgb("uSunColor", sun.color);
        // sunSize is the angle in degrees from the disc's centre to its edge. A cosine of 1 tells
        // the shader to draw no disc.
        sky.Set("uSunCos", _frame.sunSize > 0.0f ? std::cos(_frame.sunSize * Deg2Rad) : 1.0f);
        glBindVertexArray(emptyVertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // The sky program is now in use, so the next surface has to select its own.
        current = nullptr;
    }

    // Draws one view over what earlier views left in the scene target. The shadow pass comes first
    // because it uses another framebuffer and its matrix goes into the surface uniforms.
    void RenderView(const RenderFrame& _frame, const ViewItem& _view) {
        // Forgets the previous view's shadows, whose map was fitted to another camera.
        shadowsOn = false;
        current = nullptr;
        if (_frame.sun && _frame.sun->shadows && _frame.shadowDistance > 0.0f && !_view.shadowCasters.empty()) {
            ShadowPass(_frame, _view);
        }
        scene.Bind();
        glDepthMask(GL_TRUE);
        switch (_view.clearFlags) {
        case CameraClearFlags::Skybox:
            // Colour needs no clear, as the sky writes every pixel.
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(_frame, _view);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(_view.backgroundColor.r, _view.backgroundColor.g, _view.backgroundColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            // Keeps the colours of earlier views, so this one is drawn on top of them.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }
        // Bound after ShadowPass, and even when shadows are off, because the lit program's sampler
        // always points at this unit.
        glActiveTexture(GL_TEXTURE0 + ShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        // DrawSky turns the depth test off and ShadowPass uses a different comparison, so both are
        // set again here.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        // Opaque surfaces fill the depth buffer first, so that transparent ones and particles
        // behind them are hidden.
        for (const DrawItem& item : _view.opaque) DrawSurface(_frame, _view, item);
        for (const DrawItem& item : _view.transparent) DrawSurface(_frame, _view, item);
        DrawParticles(_frame, _view);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Runs the program in use over the whole target. The caller selects the program, sets its
    // uniforms and switches off depth, blending and culling beforehand.
    void Fullscreen(GlRenderTarget& _target) {
        _target.Bind();
        glBindVertexArray(emptyVertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Also points the sampler at the unit, so the program must already be in use.
    void BindSource(GlProgram& _program, const char* _uniform, GLuint _texture, int _unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(_unit));
        glBindTexture(GL_TEXTURE_2D, _texture);
        _program.Set(_uniform, _unit);
    }

    // The bloom chain: bright parts at half size, halved again level by level,
    // then added back up, each level mixing in the wider one by the scatter.
    GLuint RunBloom(const Bloom& _bloom, bool _halfFloat) {
        int width = std::max(scene.width() / 2, 1), height = std::max(scene.height() / 2, 1);
        int levels = 0;
        bloomDown.resize(BloomLevels);
        bloomUp.resize(BloomLevels);
        // The first level is always made; further ones only while the shorter side is at least 2.
        // An 8x8 scene starts at 4x4, adds 2x2 and stops before 1x1, giving two levels.
        for (; levels < BloomLevels && (levels == 0 || std::min(width, height) >= 2); ++levels) {
            bloomDown[levels].Ensure(width, height, _halfFloat, false);
            bloomUp[levels].Ensure(width, height, _halfFloat, false);
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        prefilter.Use();
        BindSource(prefilter, "uSource", scene.texture(), 0);
        // The texel size is that of the texture being read, not of the target; the later passes do
        // the same.
        prefilter.Set("uTexel", Vec2{1.0f / scene.width(), 1.0f / scene.height()});
        prefilter.Set("uThreshold", std::max(_bloom.threshold, 0.0f));
        Fullscreen(bloomDown[0]);
        downsample.Use();
        for (int i = 1; i < levels; ++i) {
            BindSource(downsample, "uSource", bloomDown[i - 1].texture(), 0);
            downsample.Set("uTexel", Vec2{1.0f / bloomDown[i - 1].width(), 1.0f / bloomDown[i - 1].height()});
            Fullscreen(bloomDown[i]);
        }
        // With a single level there is nothing to add back.
        if (levels == 1) return bloomDown[0].texture();
        upsample.Use();
        upsample.Set("uScatter", std::clamp(_bloom.scatter, 0.0f, 1.0f));
        for (int i = levels - 2; i >= 0; --i) {
            // The first step up reads the smallest level, later ones the result just made: with
            // six levels, i = 4 reads bloomDown[5] and i = 3 reads bloomUp[4].
            const GlRenderTarget& low = i == levels - 2 ? bloomDown[i + 1] : bloomUp[i + 1];
            BindSource(upsample, "uSource", low.texture(), 0);
            BindSource(upsample, "uHigh", bloomDown[i].texture(), 1);
            upsample.Set("uTexel", Vec2{1.0f / low.width(), 1.0f / low.height()});
            Fullscreen(bloomUp[i]);
        }
        return bloomUp[0].texture();
    }
};

GlRenderer::GlRenderer(Window& _window) : m_window(_window), m_state(std::make_unique<State>()) {}

// Defined here because State is an incomplete type in the header and unique_ptr needs it whole to
// delete it.
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(Window& _window) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer(_window));
    State& state = *renderer->m_state;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString gives null when no context is current; the empty text then fails the check
    // below.
    state.version = version ? version : "";
    // Accepts any text that starts this way, so 3.0 and 3.2 both pass and 2.0 does not.
    if (state.version.rfind("OpenGL ES 3", 0) != 0) {
        Log::Error("[Render] OpenGL ES 3 is needed, the context is '" + state.version + "'");
        return nullptr;
    }
    // Either extension is enough to draw into half-float targets.
    state.hdrAvailable = HasExtension("GL_EXT_color_buffer_half_float") || HasExtension("GL_EXT_color_buffer_float");
    if (!state.hdrAvailable) Log::Warning("[Render] no half-float targets: HDR and bloom are off");
    if (!state.BuildPrograms()) return nullptr;
    state.MakeBuffers();
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("[Render] OpenGL error " + std::to_string(error) + " while starting");
        return nullptr;
    }
    return renderer;
}

// At least 1, so a window with no drawable area does not give a zero size.
int GlRenderer::outputWidth() const { return std::max(m_window.drawableWidth(), 1); }
int GlRenderer::outputHeight() const { return std::max(m_window.drawableHeight(), 1); }
const std::string& GlRenderer::version() const { return m_state->version; }
bool GlRenderer::hdrAvailable() const { return m_state->hdrAvailable; }
uint64_t GlRenderer::meshBytesUploaded() const { return m_state->meshes.bytesUploaded(); }

void GlRenderer::Render(const RenderFrame& _frame) {
    State& state = *m_state;
    int width = std::max(_frame.width, 1), height = std::max(_frame.height, 1);
    // Only the scene is scaled: a width of 1920 at 0.75 is drawn at 1440, while the output keeps
    // the full 1920.
    int sceneWidth = std::max(static_cast<int>(std::lround(width * _frame.renderScale)), 1);
    int sceneHeight = std::max(static_cast<int>(std::lround(height * _frame.renderScale)), 1);
    bool hdr = _frame.hdr && state.hdrAvailable;
    // On failure the frame is dropped before anything is drawn or presented.
    if (!state.scene.Ensure(sceneWidth, sceneHeight, hdr, true) || !state.output.Ensure(width, height, false, false)) {
        Log::Error("[Render] the frame's targets are not complete");
        return;
    }
    // What meshes without these attributes draw with.
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    // White leaves the material's colour unchanged where the shaders multiply by it.
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib2f(4, 0.0f, 0.0f);

    state.scene.Bind();
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Cleared once per frame, so a view that clears nothing still starts from black or from the
    // views before it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const ViewItem& view : _frame.views) state.RenderView(_frame, view);

    GLuint bloom = 0;
    if (_frame.bloom) bloom = state.RunBloom(*_frame.bloom, hdr);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    state.composite.Use();
    state.BindSource(state.composite, "uScene", state.scene.texture(), 0);
    // The sampler needs a texture even without bloom, so the scene is bound a second time and the
    // intensity of 0 cancels it.
    state.BindSource(state.composite, "uBloom", bloom ? bloom : state.scene.texture(), 1);
    state.composite.Set("uBloomIntensity", bloom ? std::max(_frame.bloom->intensity, 0.0f) : 0.0f);
    state.Fullscreen(state.output);
    // Drawn after the composite, so the overlay has full output resolution and gets no bloom.
    if (overlay) {
        state.output.Bind();
        overlay(width, height);
    }

    // The picture is copied rather than drawn straight to the window, so ReadPixels can still read
    // it after Present. The blit obeys the scissor test, which is why the overlay must leave that
    // off.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, state.output.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_window.Present();

    state.meshes.Sweep();
    state.textures.Sweep();
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("[Render] OpenGL error " + std::to_string(error) + " in a frame");
    }
}

// Empty until a first frame has created the output target. Waits for the GPU to finish that frame,
// since the pixels are read into plain memory.
std::optional<Image> GlRenderer::ReadPixels() {
    const GlRenderTarget& output = m_state->output;
    if (output.framebuffer() == 0) return std::nullopt;
    Image image(output.width(), output.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, output.framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rows(image.pixels().size());
    glReadPixels(0, 0, output.width(), output.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run from the bottom up.
    std::size_t stride = static_cast<std::size_t>(output.width()) * 4;
    // Turns the rows over: in a picture 1080 high, image row 0 comes from GL row 1079.
    for (int y = 0; y < output.height(); ++y) {
        std::memcpy(image.pixels().data() + static_cast<std::size_t>(y) * stride,
                    rows.data() + static_cast<std::size_t>(output.height() - 1 - y) * stride, stride);
    }
    // Blending in the overlay can change the target's alpha, so every fourth byte is made opaque.
    for (std::size_t i = 3; i < image.pixels().size(); i += 4) image.pixels()[i] = 255;
    return image;
}

} // namespace Platform
