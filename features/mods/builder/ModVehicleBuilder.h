#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/mods/config/ModConfig.h"
#include "features/mods/kit/ModKit.h"
#include "game/vehicles/GlassPanel.h"
#include "game/vehicles/data/IRuntimeVehicleSource.h"
#include "game/vehicles/data/PaintSlot.h"
#include "game/vehicles/tuning/EngineOption.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Mesh.h"
#include "platform/render/Material.h"
#include "platform/scene/Routine.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/components/KvConstraint.h"

class KvBody;
class KvSoftBody;

namespace Platform {
class AudioSource;
class GameObject;
class MeshRenderer;
class ObjectTemplate;
class ParticleSystem;
} // namespace Platform

namespace Bentfold::Mods {

// Turns one mod folder into a drivable car when the car is spawned: loads the
// mod's models, trusses, textures and sounds once (failures too) and keeps
// them for every copy of the car, then assembles the car's object tree under
// the factory's inactive holder, every component set up before the car first
// runs. Everything it reads is a stranger's file: names are plain file names
// inside the mod's folders, and sizes are capped.
class ModVehicleBuilder final : public Vehicles::IRuntimeVehicleSource,
                                public std::enable_shared_from_this<ModVehicleBuilder> {
public:
    // A sound file above this is not read.
    static constexpr int64_t MaxSoundBytes = 32ll * 1024 * 1024;
    // A config may list any number of parts, wheels, engines and lamps; a car
    // uses at most these (every one is objects and bodies at each spawn).
    static constexpr std::size_t MaxParts = 32;
    static constexpr std::size_t MaxWheelSets = 8;
    static constexpr std::size_t MaxWheels = 16;
    static constexpr std::size_t MaxEngines = 16;
    static constexpr std::size_t MaxLamps = 128;

    struct ModelAsset {
        std::shared_ptr<Platform::Mesh> mesh;
        std::vector<std::shared_ptr<Platform::Material>> materials;
    };

    // The lamp groups of one car; the beacon ones stay null without flashing lights.
    struct LightRig {
        Platform::GameObject* head = nullptr;
        Platform::GameObject* left = nullptr;
        Platform::GameObject* right = nullptr;
        Platform::GameObject* reverse = nullptr;
        Platform::GameObject* brake = nullptr;
        Platform::GameObject* beacons = nullptr;
        Platform::GameObject* beaconLeft = nullptr;
        Platform::GameObject* beaconRight = nullptr;
    };

    // Keeps the config, its lists cut to the caps (a problem line for each cut).
    explicit ModVehicleBuilder(ModConfig _config);

    const ModConfig& config() const { return m_config; }
    bool loaded() const { return m_loaded; }
    // The problems met while loading and assembling, one line each, as logged.
    const std::vector<std::string>& problems() const { return m_problems; }
    // Files read from the mod's folder so far (models, trusses, sounds, textures).
    int filesRead() const { return m_filesRead; }

    // Loads every asset the config names, once; sounds one a frame.
    Platform::Routine LoadAssets();
    // Cached loads; a failure is cached as empty.
    ModelAsset Model(const std::string& _file);
    std::shared_ptr<KvTruss> Truss(const std::string& _file);
    // Loads `_file` of the sound folder `_folder` ("" for the sounds folder itself).
    Platform::Routine Clip(std::string _folder, std::string _file);
    std::shared_ptr<Platform::AudioClip> ClipAt(const std::string& _folder, const std::string& _file) const;
    std::shared_ptr<Platform::Material> BrokenGlass(const std::shared_ptr<Platform::Material>& _template,
                                                    const std::optional<std::string>& _texture);

    // The model on `_go` with its part key's glass, chrome, paint and window slots.
    Platform::MeshRenderer* Visual(Platform::GameObject& _go, const ModelAsset& _model, const std::string& _key,
                                   std::vector<Vehicles::PaintSlot>& _paint, std::vector<Vehicles::GlassPanel>* _glass,
                                   const ModKit& _kit);
    static Platform::AudioSource& Source(Platform::GameObject& _go, bool _loop, float _volume);
    static Platform::ParticleSystem* Effect(const std::shared_ptr<Platform::ObjectTemplate>& _template,
                                            Platform::GameObject& _parent, Platform::Vec3 _position,
                                            Platform::Quat _rotation);
    static Platform::GameObject& Group(const std::string& _name, Platform::GameObject& _parent);

    // A rescan that drops the car while it is being built keeps its builder
    // until the build ends.
    Platform::Routine Build(Platform::Transform& _parent, Platform::Vec3 _position, Platform::Quat _rotation,
                            std::function<void(Platform::GameObject*)> _done) override;
    // The whole car under `_parent`; throws std::logic_error on a fatal problem
    // (no kit, no body truss).
    Platform::GameObject& Assemble(Platform::Transform& _parent, Platform::Vec3 _position, Platform::Quat _rotation);
    KvBody* BaseBody(const std::string& _joint, KvBody* _body, const std::map<std::string, KvSoftBody*>& _parts) const;
    std::vector<KvConstraint::Snap> Snaps(const std::string& _joint) const;
    LightRig Lights(Platform::GameObject& _car, const ModKit& _kit);

private:
    void Problem(const std::string& _line);
    std::optional<std::string> SoundPath(const std::string& _folder, const std::string& _file) const;
    void SetupSoftBody(KvSoftBody& _body, const std::string& _truss, std::vector<std::shared_ptr<KvMatter>> _matters,
                       bool _collision, bool _filling, float _pressure, float _adiabatic, bool _fastRotation,
                       float _massScale);
    std::shared_ptr<Platform::Material> LampMaterial(const ModKit& _kit, Platform::Color _color,
                                                     std::map<uint32_t, std::shared_ptr<Platform::Material>>& _shared);

    // The engine options, one per config engine, each with its own sounds or the kit's.
    std::vector<Vehicles::EngineOption> EngineOptions(const ModKit& _kit) const;
    // The car's sound: the first engine's clips (else the kit's) and the mod's gear pitch.
    void SetupAudio(Platform::GameObject& _root, Platform::AudioSource& _engine, Platform::AudioSource& _effects,
                    const std::vector<Vehicles::EngineOption>& _engines, const ModKit& _kit) const;
    // The car's lamps, with a looping siren on the beacons when the mod has one.
    void SetupLights(Platform::GameObject& _root, const LightRig& _rig) const;

    ModConfig m_config;
    bool m_loaded = false;
    std::map<std::string, ModelAsset> m_models;
    std::map<std::string, std::shared_ptr<KvTruss>> m_trusses;
    std::map<std::string, std::shared_ptr<Platform::AudioClip>> m_clips;
    std::map<std::string, std::shared_ptr<Platform::Material>> m_brokenGlass;
    std::vector<std::string> m_problems;
    int m_filesRead = 0;
};

} // namespace Bentfold::Mods
