/*
 * Builds the set of physics matters, materials, templates, sounds and the lamp mesh that mods
 * share. FromSource parses a JSON description and Make turns each entry into a ready object, while
 * instance hands out one kit for as long as somebody holds it. An entry that cannot be built is
 * left null and does not stop the rest.
 */
#include "features/mods/kit/ModKit.h"

#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/Shader.h"

namespace Bentfold::Mods {

// Weak, so this does not keep the kit alive by itself; once the last holder lets go, the next
// instance() call loads again.
std::weak_ptr<ModKit> ModKit::s_instance;

namespace {

std::shared_ptr<KvMatter> Matter(const ModKit::MatterSpec& _spec) {
    auto matter = std::make_shared<KvMatter>();
    matter->setStaticFriction(_spec.staticFriction);
    matter->setSlidingFriction(_spec.slidingFriction);
    return matter;
}

// Returns null, after a warning, when the shader is not found, so the kit's materials have to be
// checked before use.
std::shared_ptr<Platform::Material> Material(const ModKit::MaterialSpec& _spec, const char* _name) {
    std::shared_ptr<const Platform::Shader> shader = Platform::Shader::Find(_spec.shader);
    if (!shader) {
        Platform::Log::Warning(std::string("[Mods] ModKit: ") + _name + ": no shader " + _spec.shader);
        return nullptr;
    }
    auto material = std::make_shared<Platform::Material>(std::move(shader), _name);
    material->setColor(_spec.color.color());
    if (material->HasProperty("_EmissionColor")) material->SetColor("_EmissionColor", _spec.emission.color());
    // Properties the shader does not have are skipped without a warning, so a description may list
    // more than one shader uses.
    for (const auto& [property, value] : _spec.properties) {
        if (material->HasProperty(property)) material->SetFloat(property, value);
    }
    return material;
}

std::shared_ptr<Platform::ObjectTemplate> Template(const std::string& _path) {
    // An empty path means that no template is wanted and gives null silently; only a path that
    // fails to load is logged.
    if (_path.empty()) return nullptr;
    auto found = Platform::Resources::Load<Platform::ObjectTemplate>(_path);
    if (!found) Platform::Log::Warning("[Mods] ModKit: no template " + _path);
    return found;
}

std::shared_ptr<Platform::AudioClip> Clip(const std::string& _path) {
    if (_path.empty()) return nullptr;
    // The clip decoder warns about a file it cannot read.
    return Platform::AudioClip::LoadWav(Platform::Folder::Content().File("resources/" + _path + ".wav"));
}

} // namespace

std::shared_ptr<ModKit> ModKit::instance() {
    if (std::shared_ptr<ModKit> kept = s_instance.lock()) return kept;
    std::shared_ptr<ModKit> kit = Platform::Resources::Load<ModKit>(ResourcePath);
    // After a failed load this stores nothing usable, so the next call tries again.
    s_instance = kit;
    return kit;
}

std::shared_ptr<ModKit> ModKit::FromSource(const Platform::AssetSource& _source) {
    std::optional<Description> description = Platform::Json::Read<Description>(_source.text, _source.file);
    if (!description) return nullptr;
    return Make(*description);
}

// Reports no failure of its own: the kit is returned even if some members are null, and the
// helpers above log a missing shader or template.
std::shared_ptr<ModKit> ModKit::Make(const Description& _d) {
    auto kit = std::make_shared<ModKit>();
    kit->bodyMatter = Matter(_d.bodyMatter);
    kit->wheelMatter = Matter(_d.wheelMatter);
    kit->litTemplate = Material(_d.litTemplate, "Mod Lit");
    kit->glass = Material(_d.glass, "Mod Glass");
    kit->chrome = Material(_d.chrome, "Mod Chrome");
    kit->glassCracked = Material(_d.glassCracked, "Mod Glass Cracked");
    kit->glassShattered = Material(_d.glassShattered, "Mod Glass Shattered");
    kit->lamp = Material(_d.lamp, "Mod Lamp");
    kit->lampMesh = Platform::MeshPrimitives::Cube(_d.lampMeshSize);
    kit->skidMark = Material(_d.skidMark, "Mod Skid Mark");
    kit->defaultFinish = Material(_d.defaultFinish, "Mod Finish");
    kit->headlight = Template(_d.headlight);
    kit->engineSmoke = Template(_d.engineSmoke);
    kit->exhaust = Template(_d.exhaust);
    kit->wheelSmoke = Template(_d.wheelSmoke);
    kit->engineLoop = Clip(_d.engineLoop);
    kit->engineStart = Clip(_d.engineStart);
    kit->engineStop = Clip(_d.engineStop);
    kit->shift = Clip(_d.shift);
    kit->skid = Clip(_d.skid);
    kit->crashWeak = Clip(_d.crashWeak);
    kit->crashMedium = Clip(_d.crashMedium);
    kit->crashStrong = Clip(_d.crashStrong);
    kit->lightsBreak = Clip(_d.lightsBreak);
    return kit;
}

} // namespace Bentfold::Mods
