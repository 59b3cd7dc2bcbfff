/*
 * Describes the built-in shaders and turns property names into small integers. Building the
 * shaders registers their property names through PropertyToID, and FindProperty then compares
 * plain numbers instead of strings.
 */
#include "platform/render/Shader.h"

#include <unordered_map>

#include "platform/base/Log.h"

namespace Platform {

namespace {

// The two members mirror each other: names[id] is the text and ids[text] is the number. Entries
// are only appended, so a number keeps its meaning while the process runs.
struct PropertyNames {
    std::vector<std::string> names;
    std::unordered_map<std::string, int> ids;
};

// A static inside the function exists from its first use, even when that comes from another source
// file's static initialiser.
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

// These three helpers fill ShaderProperty by position (id, type, color, value, texture), so
// reordering its fields means changing them too.
ShaderProperty ColorProperty(const char* _name, Color _value) {
    return {Shader::PropertyToID(_name), ShaderPropertyType::Color, _value, 0.0f, {}};
}
ShaderProperty FloatProperty(const char* _name, float _value) {
    return {Shader::PropertyToID(_name), ShaderPropertyType::Float, {}, _value, {}};
}
ShaderProperty TextureProperty(const char* _name, const char* _texture) {
    return {Shader::PropertyToID(_name), ShaderPropertyType::Texture, {}, 0.0f, _texture};
}

// _cull is a CullMode value written as a float: 2 leaves out back faces, 0 draws both.
std::vector<ShaderProperty> LitProperties(float _cull, Color _emission) {
    return {ColorProperty("_BaseColor", Color::White()),
            TextureProperty("_BaseMap", "white"),
            FloatProperty("_Metallic", 0.0f),
            FloatProperty("_Smoothness", 0.5f),
            ColorProperty("_EmissionColor", _emission),
            FloatProperty("_Cull", _cull)};
}

std::vector<std::shared_ptr<const Shader>> MakeBuiltins() {
    const Color black = Color::Black();
    const Color white = Color::White();
    auto make = [](const char* _name, ShadingModel _shading, BlendMode _blend, std::vector<ShaderProperty> _p) {
        return std::make_shared<const Shader>(_name, _shading, _blend, std::move(_p));
    };
    return {
        make("Bentfold/Lit", ShadingModel::Lit, BlendMode::Opaque, LitProperties(2.0f, black)),
        make("Bentfold/LitTwoSided", ShadingModel::Lit, BlendMode::Opaque, LitProperties(0.0f, black)),
        make("Bentfold/Emissive", ShadingModel::Lit, BlendMode::Opaque, LitProperties(2.0f, white)),
        make("Bentfold/Unlit", ShadingModel::Unlit, BlendMode::Opaque,
             {ColorProperty("_BaseColor", white), TextureProperty("_BaseMap", "white"), FloatProperty("_Cull", 2.0f)}),
        make("Bentfold/VertexColorTransparent", ShadingModel::Unlit, BlendMode::Alpha,
             {ColorProperty("_BaseColor", white), TextureProperty("_BaseMap", "white"), FloatProperty("_Cull", 0.0f)}),
        make("Bentfold/Ghost", ShadingModel::Ghost, BlendMode::Alpha,
             {ColorProperty("_BaseColor", {0.35f, 0.8f, 1.0f, 0.38f}), FloatProperty("_Cull", 2.0f)}),
        make("Bentfold/Particle", ShadingModel::Particle, BlendMode::Alpha,
             {ColorProperty("_BaseColor", white), TextureProperty("_BaseMap", "particle"),
              FloatProperty("_Cull", 0.0f)}),
    };
}

} // namespace

Shader::Shader(std::string _name, ShadingModel _shading, BlendMode _blend, std::vector<ShaderProperty> _properties)
    : m_name(std::move(_name)), m_shading(_shading), m_blend(_blend), m_properties(std::move(_properties)) {}

std::shared_ptr<const Shader> Shader::Find(std::string_view _name) {
    // Made on the first call and then shared; the shaders are const, so many materials can point
    // at the same one.
    static const std::vector<std::shared_ptr<const Shader>> builtins = MakeBuiltins();
    for (const auto& shader : builtins) {
        if (shader->name() == _name) return shader;
    }
    Log::Error("[Render] no shader is named '" + std::string(_name) + "'");
    return nullptr;
}

int Shader::PropertyToID(std::string_view _name) {
    PropertyNames& names = Names();
    auto found = names.ids.find(std::string(_name));
    if (found != names.ids.end()) return found->second;
    // The size before appending is the new number: the first name gets 0, the next 1. So 0 is a
    // valid id, not a mark for "none", and the numbers depend on the order of first use, which
    // makes them unfit for saving.
    int id = static_cast<int>(names.names.size());
    names.names.emplace_back(_name);
    names.ids.emplace(std::string(_name), id);
    return id;
}

const std::string& Shader::PropertyName(int _id) {
    // Gives unknown ids something lasting to refer to. For known ids the reference points into the
    // growing vector, so copy the string if it must outlive the next new name.
    static const std::string none;
    const PropertyNames& names = Names();
    return _id >= 0 && _id < static_cast<int>(names.names.size()) ? names.names[_id] : none;
}

const ShaderProperty* Shader::FindProperty(int _id) const {
    for (const ShaderProperty& property : m_properties) {
        if (property.id == _id) return &property;
    }
    return nullptr;
}

} // namespace Platform
