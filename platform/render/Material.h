#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace Platform {

// A shader with values for its properties, by name ("_BaseColor", "_Cull",
// "_EmissionColor", "_BaseMap", ...) or by the number Shader::PropertyToID gives.
// Renderers share materials through std::shared_ptr; a private variant is a copy.
// A property that was never set reads as the shader's default; one the shader
// does not declare can be set and read but draws nothing.
class Material {
public:
    // A null shader is replaced by "Bentfold/Lit".
    explicit Material(std::shared_ptr<const Shader> _shader, std::string _name = "material");
    // The same shader and values under a new identity.
    Material(const Material& _other);
    Material& operator=(const Material& _other);

    std::string name;

    uint64_t id() const { return m_id; }
    const std::shared_ptr<const Shader>& shader() const { return m_shader; }
    // Keeps the values set so far. A null shader is ignored.
    void setShader(std::shared_ptr<const Shader> _shader);

    // Whether the shader declares the property.
    bool HasProperty(int _id) const { return m_shader->FindProperty(_id) != nullptr; }
    bool HasProperty(std::string_view _name) const { return HasProperty(Shader::PropertyToID(_name)); }

    void SetColor(int _id, Color _value);
    void SetColor(std::string_view _name, Color _value) { SetColor(Shader::PropertyToID(_name), _value); }
    Color GetColor(int _id) const;
    Color GetColor(std::string_view _name) const { return GetColor(Shader::PropertyToID(_name)); }

    void SetFloat(int _id, float _value);
    void SetFloat(std::string_view _name, float _value) { SetFloat(Shader::PropertyToID(_name), _value); }
    float GetFloat(int _id) const;
    float GetFloat(std::string_view _name) const { return GetFloat(Shader::PropertyToID(_name)); }

    void SetTexture(int _id, std::shared_ptr<Texture2D> _texture);
    void SetTexture(std::string_view _name, std::shared_ptr<Texture2D> _texture) {
        SetTexture(Shader::PropertyToID(_name), std::move(_texture));
    }
    // The texture set, or null (the renderer then draws the shader's default texture).
    std::shared_ptr<Texture2D> GetTexture(int _id) const;
    std::shared_ptr<Texture2D> GetTexture(std::string_view _name) const {
        return GetTexture(Shader::PropertyToID(_name));
    }

    // The main colour, "_BaseColor".
    Color color() const;
    void setColor(Color _color);
    // The main texture, "_BaseMap".
    std::shared_ptr<Texture2D> mainTexture() const;
    void setMainTexture(std::shared_ptr<Texture2D> _texture);

    // Every property reads afterwards as it does on _other (the shader stays).
    void CopyPropertiesFromMaterial(const Material& _other);

    int renderQueue() const { return m_shader->renderQueue(); }
    // "_Cull" as a mode; values other than 0, 1 and 2 cull back faces.
    CullMode cull() const;

    struct Value {
        int id;
        ShaderPropertyType type;
        Color color;
        float value;
        std::shared_ptr<Texture2D> texture;
    };
    // The values set, in the order first set.
    const std::vector<Value>& values() const { return m_values; }

private:
    const Value* Find(int _id, ShaderPropertyType _type) const;
    Value& Slot(int _id, ShaderPropertyType _type);

    uint64_t m_id;
    std::shared_ptr<const Shader> m_shader;
    std::vector<Value> m_values;
};

} // namespace Platform
