/*
 * Stores a material's values as a list searched by id and type together, over a shared shader that
 * supplies the defaults. Setters go through Slot, which adds an entry the first time; getters go
 * through Find, and colours and floats then fall back to what the shader declares. The shortcuts
 * for main colour, main texture and culling take the same path. The getters use the shader without
 * a null check, which is why setShader ignores null.
 */
#include "platform/render/Material.h"

#include <atomic>

namespace Platform {

namespace {

// Incremented before use, so the first id is 1; being atomic, it gives different ids to materials
// made on different threads.
std::atomic<uint64_t> s_lastMaterialId{0};

// The name is looked up on the first call only; later calls return the kept id.
int BaseColorId() {
    static const int id = Shader::PropertyToID("_BaseColor");
    return id;
}
int BaseMapId() {
    static const int id = Shader::PropertyToID("_BaseMap");
    return id;
}
int CullId() {
    static const int id = Shader::PropertyToID("_Cull");
    return id;
}

} // namespace

Material::Material(std::shared_ptr<const Shader> _shader, std::string _name)
    : name(std::move(_name)), m_id(++s_lastMaterialId),
      m_shader(_shader ? std::move(_shader) : Shader::Find("Bentfold/Lit")) {}

Material::Material(const Material& _other)
    : name(_other.name), m_id(++s_lastMaterialId), m_shader(_other.m_shader), m_values(_other.m_values) {}

// m_id is left alone: assignment changes what this material holds, not which material it is,
// whereas the copy constructor draws a new id.
Material& Material::operator=(const Material& _other) {
    name = _other.name;
    m_shader = _other.m_shader;
    m_values = _other.m_values;
    return *this;
}

void Material::setShader(std::shared_ptr<const Shader> _shader) {
    if (_shader) m_shader = std::move(_shader);
}

const Material::Value* Material::Find(int _id, ShaderPropertyType _type) const {
    for (const Value& value : m_values) {
        if (value.id == _id && value.type == _type) return &value;
    }
    return nullptr;
}

// One id can hold a value of each type side by side. The reference lasts only until another entry
// is added, which may move the vector's storage, so the setters use it at once.
Material::Value& Material::Slot(int _id, ShaderPropertyType _type) {
    for (Value& value : m_values) {
        if (value.id == _id && value.type == _type) return value;
    }
    return m_values.emplace_back(Value{_id, _type, {}, 0.0f, nullptr});
}

void Material::SetColor(int _id, Color _value) { Slot(_id, ShaderPropertyType::Color).color = _value; }

Color Material::GetColor(int _id) const {
    if (const Value* value = Find(_id, ShaderPropertyType::Color)) return value->color;
    const ShaderProperty* declared = m_shader->FindProperty(_id);
    // A property declared with another type counts as undeclared here.
    return declared && declared->type == ShaderPropertyType::Color ? declared->color : Color::Clear();
}

void Material::SetFloat(int _id, float _value) { Slot(_id, ShaderPropertyType::Float).value = _value; }

float Material::GetFloat(int _id) const {
    if (const Value* value = Find(_id, ShaderPropertyType::Float)) return value->value;
    const ShaderProperty* declared = m_shader->FindProperty(_id);
    return declared && declared->type == ShaderPropertyType::Float ? declared->value : 0.0f;
}

void Material::SetTexture(int _id, std::shared_ptr<Texture2D> _texture) {
    Slot(_id, ShaderPropertyType::Texture).texture = std::move(_texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(int _id) const {
    const Value* value = Find(_id, ShaderPropertyType::Texture);
    return value ? value->texture : nullptr;
}

Color Material::color() const { return GetColor(BaseColorId()); }
void Material::setColor(Color _color) { SetColor(BaseColorId(), _color); }
std::shared_ptr<Texture2D> Material::mainTexture() const { return GetTexture(BaseMapId()); }
void Material::setMainTexture(std::shared_ptr<Texture2D> _texture) { SetTexture(BaseMapId(), std::move(_texture)); }

// The whole list is replaced, so values set only on this material are dropped.
void Material::CopyPropertiesFromMaterial(const Material& _other) { m_values = _other.m_values; }

CullMode Material::cull() const {
    // With "_Cull" neither set nor declared as a float this is 0, so nothing is culled; 2 and 0.5
    // both end at Back.
    float cull = GetFloat(CullId());
    if (cull == 0.0f) return CullMode::Off;
    if (cull == 1.0f) return CullMode::Front;
    return CullMode::Back;
}

} // namespace Platform
