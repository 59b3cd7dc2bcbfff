#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"

namespace Platform {

enum class ShaderPropertyType { Color, Float, Texture };

// A property a shader declares, with the value a material has until it sets one.
// A texture's default names a built-in texture ("white", "black", "particle").
struct ShaderProperty {
    int id = 0;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Color color{};
    float value = 0.0f;
    std::string texture;
};

// How a shader lights its surface; the back end has one program per model.
enum class ShadingModel {
    Lit,      // base colour x texture x vertex colour, metallic and smoothness, sun with shadows,
              // point and spot lights, ambient, sky reflection, plus emission
    Unlit,    // base colour x texture x vertex colour
    Ghost,    // a see-through tint with a rim, for placement previews
    Particle, // camera-facing quads
};

enum class BlendMode { Opaque, Alpha };

// Values of the "_Cull" property: which faces are not drawn.
enum class CullMode { Off = 0, Front = 1, Back = 2 };

// One of the built-in shaders, found by name:
//   "Bentfold/Lit"                     lit opaque (paint, bodies, props)
//   "Bentfold/LitTwoSided"             the same drawing both faces ("_Cull" 0)
//   "Bentfold/Emissive"                lit with a white emission by default (lamps)
//   "Bentfold/Unlit"                   flat colour
//   "Bentfold/VertexColorTransparent"  vertex colour and alpha, blended (skid marks, lines)
//   "Bentfold/Ghost"                   transparent tint (prop placement)
//   "Bentfold/Particle"                blended particles
// Every one has "_BaseColor" (its main colour) and "_Cull"; the textured ones
// "_BaseMap"; the lit ones "_Metallic", "_Smoothness" and "_EmissionColor".
class Shader {
public:
    static constexpr int QueueOpaque = 2000;
    static constexpr int QueueTransparent = 3000;

    // Null, with an error logged, for a name that is not built in.
    static std::shared_ptr<const Shader> Find(std::string_view _name);

    // The number that stands for a property name in this process; the same name
    // always gives the same number. Main thread only.
    static int PropertyToID(std::string_view _name);
    static const std::string& PropertyName(int _id);

    const std::string& name() const { return m_name; }
    ShadingModel shading() const { return m_shading; }
    BlendMode blend() const { return m_blend; }
    bool zWrite() const { return m_blend == BlendMode::Opaque; }
    // Opaque draws come first, front to back; transparent ones after, back to front.
    int renderQueue() const { return m_blend == BlendMode::Opaque ? QueueOpaque : QueueTransparent; }
    const std::vector<ShaderProperty>& properties() const { return m_properties; }
    // Null when the shader does not declare _id.
    const ShaderProperty* FindProperty(int _id) const;

    Shader(std::string _name, ShadingModel _shading, BlendMode _blend, std::vector<ShaderProperty> _properties);

private:
    std::string m_name;
    ShadingModel m_shading;
    BlendMode m_blend;
    std::vector<ShaderProperty> m_properties;
};

} // namespace Platform
