#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/assets/ObjectTemplate.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Color.h"
#include "platform/base/Mesh.h"
#include "platform/json/Json.h"
#include "platform/render/Material.h"
#include "runtime/assets/KvMatter.h"

namespace Bentfold::Mods {

// What every mod car gets from the game rather than from its folder: surface
// matters, materials, the lamp mesh, effect templates and the default sounds.
// The built-in resource "ModKit" describes them; they are made once, when the
// resource is read.
class ModKit final : public Platform::Asset {
public:
    static constexpr const char* ResourcePath = "ModKit";

    // A material as the content describes it: a built-in shader, its base
    // colour and float properties ("_Metallic", "_Smoothness").
    struct Rgba {
        float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
        Platform::Color color() const { return {r, g, b, a}; }
    };

    struct MaterialSpec {
        std::string shader = "Bentfold/Lit";
        Rgba color;
        Rgba emission{0.0f, 0.0f, 0.0f, 1.0f};
        std::map<std::string, float> properties;
    };

    struct MatterSpec {
        float staticFriction = 0.7f;
        float slidingFriction = 0.5f;
    };

    // The resource's text: materials by description, templates by asset key,
    // sounds by the path of a built-in WAV resource ("Audio/Skid"); an empty
    // key or path is none.
    struct Description {
        MatterSpec bodyMatter;
        MatterSpec wheelMatter{2.0f, 1.5f};
        MaterialSpec litTemplate;
        MaterialSpec glass;
        MaterialSpec chrome;
        MaterialSpec glassCracked;
        MaterialSpec glassShattered;
        MaterialSpec lamp;
        float lampMeshSize = 1.0f;
        MaterialSpec skidMark;
        MaterialSpec defaultFinish;
        std::string headlight;
        std::string engineSmoke;
        std::string exhaust;
        std::string wheelSmoke;
        std::string engineLoop;
        std::string engineStart;
        std::string engineStop;
        std::string shift;
        std::string skid;
        std::string crashWeak;
        std::string crashMedium;
        std::string crashStrong;
        std::string lightsBreak;
    };

    std::shared_ptr<KvMatter> bodyMatter;
    std::shared_ptr<KvMatter> wheelMatter;
    std::shared_ptr<Platform::Material> litTemplate;
    std::shared_ptr<Platform::Material> glass;
    std::shared_ptr<Platform::Material> chrome;
    std::shared_ptr<Platform::Material> glassCracked;
    std::shared_ptr<Platform::Material> glassShattered;
    std::shared_ptr<Platform::Material> lamp;
    std::shared_ptr<Platform::Mesh> lampMesh;
    std::shared_ptr<Platform::Material> skidMark;
    std::shared_ptr<Platform::Material> defaultFinish;
    std::shared_ptr<Platform::ObjectTemplate> headlight;
    std::shared_ptr<Platform::ObjectTemplate> engineSmoke;
    std::shared_ptr<Platform::ObjectTemplate> exhaust;
    std::shared_ptr<Platform::ObjectTemplate> wheelSmoke;
    std::shared_ptr<Platform::AudioClip> engineLoop;
    std::shared_ptr<Platform::AudioClip> engineStart;
    std::shared_ptr<Platform::AudioClip> engineStop;
    std::shared_ptr<Platform::AudioClip> shift;
    std::shared_ptr<Platform::AudioClip> skid;
    std::shared_ptr<Platform::AudioClip> crashWeak;
    std::shared_ptr<Platform::AudioClip> crashMedium;
    std::shared_ptr<Platform::AudioClip> crashStrong;
    std::shared_ptr<Platform::AudioClip> lightsBreak;

    // The kit, read from its resource on first use and kept; read again when
    // the kept one was let go; none without the resource.
    static std::shared_ptr<ModKit> instance();

    static std::shared_ptr<ModKit> FromSource(const Platform::AssetSource& _source);
    // The kit the description makes; what does not exist stays none.
    static std::shared_ptr<ModKit> Make(const Description& _description);

private:
    static std::weak_ptr<ModKit> s_instance;
};

BENTFOLD_JSON_RECORD(ModKit::Rgba, r, g, b, a)
BENTFOLD_JSON_RECORD(ModKit::MaterialSpec, shader, color, emission, properties)
BENTFOLD_JSON_RECORD(ModKit::MatterSpec, staticFriction, slidingFriction)
BENTFOLD_JSON_RECORD(ModKit::Description, bodyMatter, wheelMatter, litTemplate, glass, chrome, glassCracked,
                     glassShattered, lamp, lampMeshSize, skidMark, defaultFinish, headlight, engineSmoke, exhaust,
                     wheelSmoke, engineLoop, engineStart, engineStop, shift, skid, crashWeak, crashMedium, crashStrong,
                     lightsBreak)

} // namespace Bentfold::Mods
