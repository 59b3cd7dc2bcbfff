/*
 * Turns a mod's config into a complete car object. Build waits for LoadAssets, which fills the
 * model and clip caches over several frames, then Assemble makes the object tree in one go;
 * trusses and broken-glass pictures are read during assembly on first use. A missing model costs a
 * problem line and leaves a gap, while a missing ModKit or body truss throws, and Build then
 * reports a null car. Order matters in Assemble: parts exist before their joints are set up, and
 * wheel sets, lamps and sounds before the components that take them.
 */
#include "features/mods/builder/ModVehicleBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "features/mods/assets/ModModel.h"
#include "features/mods/assets/ModPath.h"
#include "features/mods/assets/ModTexture.h"
#include "features/mods/assets/ModTrussFile.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/WheelSkid.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "game/vehicles/cockpit/SteeringWheelVisual.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/assets/ObjectTemplate.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/base/TextFormat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvSoftBody.h"

namespace Bentfold::Mods {

namespace fs = std::filesystem;

namespace {

const char* const BodyTrussFile = "Mod_Body_Truss";
const Platform::Vec3 Up{0.0f, 1.0f, 0.0f};
// Used when the config lists no gears; DefaultGearPitch does the same for an empty gearMaxSpeed.
const std::vector<float> DefaultGears{3.5f, 2.4f, 1.8f, 1.4f, 1.1f};
const std::vector<float> DefaultGearPitch{40.0f, 60.0f, 80.0f, 100.0f, 120.0f};

// A config number may be "Infinity"; poses, sizes and settings never are.
float Finite(float _value, float _fallback) { return std::isfinite(_value) ? _value : _fallback; }
float Positive(float _value, float _fallback) { return std::isfinite(_value) && _value > 0.0f ? _value : _fallback; }
// Mends the components one by one: (infinity, 1, 2) becomes (0, 1, 2), so a single bad number does
// not discard the whole pose.
Platform::Vec3 Finite(Platform::Vec3 _v) { return {Finite(_v.x, 0.0f), Finite(_v.y, 0.0f), Finite(_v.z, 0.0f)}; }
Platform::Quat Rotation(Platform::Vec3 _degrees) { return Platform::Quat::Euler(Finite(_degrees)); }
// 1.4 becomes 1, -0.3 becomes 0 and a non-finite channel becomes 1. LampMaterial relies on this
// range when it packs a colour into bytes.
float Channel(float _value) { return std::isfinite(_value) ? std::clamp(_value, 0.0f, 1.0f) : 1.0f; }

// The error_code overload does not throw on a file system error; a path that cannot be examined
// counts as no file.
bool IsFile(const std::string& _path) {
    std::error_code error;
    return fs::is_regular_file(_path, error);
}

void Place(Platform::GameObject& _object, Platform::Vec3 _position, Platform::Quat _rotation) {
    _object.transform().localPosition = _position;
    _object.transform().localRotation = _rotation;
}

} // namespace

// Cuts the config's lists to their caps up front, so the loading and assembly loops run over
// bounded counts. The first entries survive: with a cap of 4, a set of 6 wheels keeps its first 4
// and adds one problem line.
ModVehicleBuilder::ModVehicleBuilder(ModConfig _config) : m_config(std::move(_config)) {
    const auto cap = [this](auto& _list, std::size_t _most, const std::string& _what) {
        if (_list.size() <= _most) return;
        Problem("[Mods] " + m_config.name + ": " + std::to_string(_list.size()) + " " + _what + "; the first " +
                std::to_string(_most) + " are used");
        _list.resize(_most);
    };
    cap(m_config.parts, MaxParts, "parts");
    cap(m_config.wheelSets, MaxWheelSets, "wheel sets");
    for (ModConfig::WheelSet& set : m_config.wheelSets) cap(set.wheels, MaxWheels, "wheels in " + set.name);
    cap(m_config.engines, MaxEngines, "engines");
    cap(m_config.lamps, MaxLamps, "lamps");
}

// Logs the line and keeps it in m_problems. Model, Truss, Clip and BrokenGlass cache their
// failures, so a bad file is reported once however many objects use it.
void ModVehicleBuilder::Problem(const std::string& _line) {
    Platform::Log::Warning(_line);
    m_problems.push_back(_line);
}

// Assets -------------------------------------------------------------------

Platform::Routine ModVehicleBuilder::LoadAssets() {
    // Models are read in one go, sounds are spread over frames. The returned models are dropped on
    // purpose: the calls are made to fill the caches that Assemble reads from. m_loaded is set at
    // the very end, so a second call made while the first one waits runs through as well, but
    // skips what is cached by then.
    if (m_loaded) co_return;
    Model("modBody");
    for (const ModConfig::Part& part : m_config.parts) {
        // The name must be put together as Assemble does it; under another key the file would be
        // read in the middle of assembly instead.
        if (part.name && (part.type == "BodyPart" || part.type == "SteeringWheel")) Model("mod" + *part.name);
    }
    for (const ModConfig::WheelSet& set : m_config.wheelSets) {
        for (const ModConfig::Wheel& wheel : set.wheels) {
            if (wheel.model) Model("modWheel_" + *wheel.model);
        }
    }
    for (const ModConfig::Engine& engine : m_config.engines) {
        const std::string folder = "Engine_" + engine.name;
        co_await Clip(folder, "Engine_Idle.wav");
        co_await Clip(folder, "Engine_Start.wav");
        co_await Clip(folder, "Engine_Stop.wav");
    }
    co_await Clip("Siren", "Siren.wav");
    m_loaded = true;
}

// Gives a model from the cache, reading its file on first use. The returned struct is a copy, but
// its mesh and materials are shared with the cache, so changing one of them would show on other
// users of the model.
ModVehicleBuilder::ModelAsset ModVehicleBuilder::Model(const std::string& _file) {
    // A wheel without a model asks with an empty name; that is allowed and adds no problem line.
    if (_file.empty()) return {};
    if (auto cached = m_models.find(_file); cached != m_models.end()) return cached->second;
    // The entry is made before the checks, so a failure stays behind as an empty asset and is
    // neither read nor reported again.
    ModelAsset& model = m_models[_file];
    const std::optional<std::string> path = ModPath::File(m_config.modelsFolder(), _file, ".obj");
    if (!path) {
        Problem("[Mods] " + m_config.name + ": the model name " + _file + " is not a plain file name in the mod");
        return model;
    }
    if (!IsFile(*path)) {
        Problem("[Mods] " + m_config.name + ": missing model " + *path);
        return model;
    }
    ++m_filesRead;
    const std::shared_ptr<ModKit> kit = ModKit::instance();
    // Without a kit the template is null, and ModModel makes its own plain lit materials.
    ModModel::Result read = ModModel::Read(*path, kit ? kit->litTemplate.get() : nullptr);
    if (!read.mesh) {
        Problem("[Mods] " + *path + ": " + read.problem);
        return model;
    }
    model.mesh = std::move(read.mesh);
    model.materials = std::move(read.materials);
    return model;
}

// Works like Model: the reference points into m_trusses and stays null until the file has passed
// its checks, which caches a failure too. Callers with the same file name get the same KvTruss
// object, so four wheels can share one.
std::shared_ptr<KvTruss> ModVehicleBuilder::Truss(const std::string& _file) {
    if (auto cached = m_trusses.find(_file); cached != m_trusses.end()) return cached->second;
    std::shared_ptr<KvTruss>& truss = m_trusses[_file];
    const std::optional<std::string> path = ModPath::File(m_config.trussFolder(), _file, ".txt");
    if (!path) {
        Problem("[Mods] " + m_config.name + ": the truss name " + _file + " is not a plain file name in the mod");
        return truss;
    }
    if (!IsFile(*path)) {
        Problem("[Mods] " + m_config.name + ": missing truss " + *path);
        return truss;
    }
    ++m_filesRead;
    ModTrussFile::Result read = ModTrussFile::Read(*path);
    if (!read.truss) {
        Problem("[Mods] " + *path + ": " + read.problem);
        return truss;
    }
    read.truss->name = _file;
    truss = std::move(read.truss);
    return truss;
}

// Runs ModPath::File twice, on the folder and then on the file inside it, because a joined
// "Engine_V8/Engine_Idle.wav" would be refused for its separator. An empty _folder means the
// sounds folder itself.
std::optional<std::string> ModVehicleBuilder::SoundPath(const std::string& _folder, const std::string& _file) const {
    if (_folder.empty()) return ModPath::File(m_config.soundsFolder(), _file);
    const std::optional<std::string> folder = ModPath::File(m_config.soundsFolder(), _folder);
    if (!folder) return std::nullopt;
    return ModPath::File(*folder, _file);
}

// Loads one sound into m_clips. The names are taken by value, so they live in the coroutine's own
// frame across the wait at the end.
Platform::Routine ModVehicleBuilder::Clip(std::string _folder, std::string _file) {
    const std::optional<std::string> path = SoundPath(_folder, _file);
    // A refused name has no path, so folder and file make up the key instead. ClipAt builds its
    // key the same way, and the two must stay alike or loaded sounds would not be found.
    const std::string key = path.value_or(_folder + "/" + _file);
    // Tests for the key, not for a clip: a null entry marks a sound that was already looked for
    // without success.
    if (m_clips.contains(key)) co_return;
    if (!path) {
        Problem("[Mods] " + m_config.name + ": the sound " + key + " is not a plain file name in the mod");
        m_clips[key] = nullptr;
        co_return;
    }
    // A missing sound is no problem: the kit's stands in.
    if (!IsFile(*path)) {
        m_clips[key] = nullptr;
        co_return;
    }
    std::error_code error;
    if (fs::file_size(*path, error) > uint64_t(MaxSoundBytes) || error) {
        Problem("[Mods] " + *path + ": the file is larger than " + std::to_string(MaxSoundBytes) + " bytes");
        m_clips[key] = nullptr;
        co_return;
    }
    ++m_filesRead;
    // The decoder warns about a file it cannot read; one sound a frame.
    m_clips[key] = Platform::AudioClip::LoadWav(*path);
    // The frame is given up after a decode; sounds that are missing, refused or cached return
    // earlier and cost no frame.
    co_await Platform::NextFrame{};
}

// Looks up and does not load. Null covers a sound that was missing, refused or not requested, and
// the caller chooses what stands in.
std::shared_ptr<Platform::AudioClip> ModVehicleBuilder::ClipAt(const std::string& _folder,
                                                               const std::string& _file) const {
    const std::optional<std::string> path = SoundPath(_folder, _file);
    const auto found = m_clips.find(path.value_or(_folder + "/" + _file));
    return found == m_clips.end() ? nullptr : found->second;
}

// Gives the kit's own material when the config names no picture or says "null", otherwise a copy
// of it that carries the mod's picture, cached by the picture's name.
std::shared_ptr<Platform::Material> ModVehicleBuilder::BrokenGlass(const std::shared_ptr<Platform::Material>& _template,
                                                                   const std::optional<std::string>& _texture) {
    if (!_template) return nullptr;
    if (!_texture || _texture->empty() || *_texture == "null") return _template;
    if (auto cached = m_brokenGlass.find(*_texture); cached != m_brokenGlass.end()) return cached->second;
    std::shared_ptr<Platform::Material>& material = m_brokenGlass[*_texture];
    // Set ahead of the checks, so a refused picture leaves the kit's material in the cache and the
    // glass still changes when it breaks.
    material = _template;
    const std::optional<std::string> path = ModPath::File(m_config.modelsFolder(), *_texture);
    if (!path) {
        Problem("[Mods] " + m_config.name + ": the texture name " + *_texture + " is not a plain file name in the mod");
        return material;
    }
    ++m_filesRead;
    const ModTexture::Result read = ModTexture::Read(*path);
    if (!read.texture) {
        Problem("[Mods] " + *path + ": " + read.problem);
        return material;
    }
    // A copy, since setting the picture on the template itself would change the glass of whatever
    // else uses it.
    material = std::make_shared<Platform::Material>(*_template);
    material->name = *_texture;
    material->SetTexture("_BaseMap", read.texture);
    return material;
}

// Visuals ------------------------------------------------------------------

Platform::MeshRenderer* ModVehicleBuilder::Visual(Platform::GameObject& _go, const ModelAsset& _model,
                                                  const std::string& _key, std::vector<Vehicles::PaintSlot>& _paint,
                                                  std::vector<Vehicles::GlassPanel>* _glass, const ModKit& _kit) {
    // Without a mesh the object gets no renderer, paint or glass entry; it stays in the tree for
    // its physics and joints.
    if (!_model.mesh) return nullptr;
    _go.AddComponent<Platform::MeshFilter>().setSharedMesh(_model.mesh);
    Platform::MeshRenderer& renderer = _go.AddComponent<Platform::MeshRenderer>();
    // A copy of the list, so swapping in the kit's glass and chrome leaves the cached model as it
    // was. Chrome comes second and wins a slot named in both lists. Slots outside the model's
    // materials are skipped, as the indices come from the config.
    std::vector<std::shared_ptr<Platform::Material>> materials = _model.materials;
    const auto within = [&](int _slot) { return _slot >= 0 && std::size_t(_slot) < materials.size(); };
    for (const int slot : ModConfig::Indices(m_config.windows, _key)) {
        if (within(slot) && _kit.glass) materials[std::size_t(slot)] = _kit.glass;
    }
    for (const int slot : ModConfig::Indices(m_config.chrome, _key)) {
        if (within(slot) && _kit.chrome) materials[std::size_t(slot)] = _kit.chrome;
    }
    renderer.sharedMaterials = materials;

    std::vector<int> primary = ModConfig::Indices(m_config.paint1, _key);
    std::vector<int> secondary = ModConfig::Indices(m_config.paint2, _key);
    // A renderer with neither paint colour is left out of the list that VehiclePaint receives.
    if (!primary.empty() || !secondary.empty()) {
        _paint.push_back(
            {Platform::Ptr<Platform::Renderer>(&renderer), std::move(primary), std::move(secondary), false});
    }

    // Wheels and the steering wheel pass null and so register no panels.
    if (_glass) {
        const auto entries = m_config.brokenGlass.find(_key);
        if (entries != m_config.brokenGlass.end() && !entries->second.empty()) {
            std::vector<int> slots;
            for (const ModConfig::BrokenGlass& entry : entries->second) {
                if (within(entry.material)) slots.push_back(entry.material);
            }
            if (!slots.empty()) {
                // One panel covers the renderer's valid slots, and its two pictures come from the
                // first entry: entries for slot 2 with a.png and slot 5 with b.png give a panel of
                // slots 2 and 5, both with a.png.
                const ModConfig::BrokenGlass& first = entries->second.front();
                _glass->push_back({Platform::Ptr<Platform::Renderer>(&renderer), std::move(slots),
                                   BrokenGlass(_kit.glassCracked, first.cracked),
                                   BrokenGlass(_kit.glassShattered, first.shattered)});
            }
        }
    }
    return &renderer;
}

Platform::AudioSource& ModVehicleBuilder::Source(Platform::GameObject& _go, bool _loop, float _volume) {
    Platform::AudioSource& source = _go.AddComponent<Platform::AudioSource>();
    // Keeps the source quiet on creation; the components that receive it decide when it plays.
    source.playOnAwake = false;
    source.setLoop(_loop);
    source.volume = _volume;
    source.spatialBlend = 1.0f;
    source.minDistance = 3.0f;
    source.maxDistance = 300.0f;
    return source;
}

Platform::ParticleSystem* ModVehicleBuilder::Effect(const std::shared_ptr<Platform::ObjectTemplate>& _template,
                                                    Platform::GameObject& _parent, Platform::Vec3 _position,
                                                    Platform::Quat _rotation) {
    if (!_template) return nullptr;
    Platform::GameObject& effect = _template->Instantiate(_position, _rotation, &_parent);
    // Written again as the local pose, so the effect sits at _position relative to its parent
    // whatever Instantiate made of the values.
    Place(effect, _position, _rotation);
    return effect.GetComponentInChildren<Platform::ParticleSystem>(true);
}

// Makes an empty child in the parent's scene, at the parent's origin and without a turn; callers
// that need a pose set it afterwards.
Platform::GameObject& ModVehicleBuilder::Group(const std::string& _name, Platform::GameObject& _parent) {
    Platform::GameObject& group = Platform::GameObject::Create(_name, _parent.scene());
    group.SetParent(&_parent, false);
    Place(group, {0.0f, 0.0f, 0.0f}, Platform::Quat::Identity());
    return group;
}

// Assembly -----------------------------------------------------------------

Platform::Routine ModVehicleBuilder::Build(Platform::Transform& _parent, Platform::Vec3 _position,
                                           Platform::Quat _rotation, std::function<void(Platform::GameObject*)> _done) {
    // The holder may be gone by the time the assets are in.
    const Platform::Ptr<Platform::GameObject> holder(&_parent.gameObject());
    // Holds the builder over the frames that LoadAssets waits, since the routine goes on using its
    // members. It is null when no shared_ptr owns the builder, and then the caller has to keep it
    // alive.
    const std::shared_ptr<ModVehicleBuilder> keep = weak_from_this().lock();
    co_await LoadAssets();
    Platform::GameObject* root = nullptr;
    // When Assemble throws, its guard has already removed the half-built tree and root is still
    // null, so _done is called with null and the reason is in m_problems.
    try {
        if (!holder) throw std::logic_error("the car's holder is gone");
        root = &Assemble(holder->transform(), _position, _rotation);
    } catch (const std::exception& _error) {
        Platform::Log::Error(Platform::TextFormat::Format("[Mods] {0}: {1}", {m_config.name, _error.what()}));
        m_problems.push_back("[Mods] " + m_config.name + ": " + _error.what());
    }
    if (_done) _done(root);
}

void ModVehicleBuilder::SetupSoftBody(KvSoftBody& _body, const std::string& _truss,
                                      std::vector<std::shared_ptr<KvMatter>> _matters, bool _collision, bool _filling,
                                      float _pressure, float _adiabatic, bool _fastRotation, float _massScale) {
    // Holds the Setup arguments that body, parts and wheels have in common; a change to these
    // numbers reaches every soft body of the car.
    _body.Setup(Truss(_truss), std::move(_matters), _collision, 0.01f, true, _filling, _pressure, _adiabatic,
                _fastRotation, _massScale, true, 1.0f, 0.5f);
}

Platform::GameObject& ModVehicleBuilder::Assemble(Platform::Transform& _parent, Platform::Vec3 _position,
                                                  Platform::Quat _rotation) {
    const std::shared_ptr<ModKit> kit = ModKit::instance();
    if (!kit) throw std::logic_error("ModKit missing from Resources");

    Platform::GameObject& root = Platform::GameObject::Create(m_config.name, _parent.gameObject().scene());
    root.SetParent(&_parent.gameObject(), false);
    root.transform().SetPositionAndRotation(_position, _rotation);
    // The tree goes if anything below fails, so the holder never keeps half a car.
    struct Guard {
        Platform::GameObject* root;
        ~Guard() {
            if (root) Platform::Object::DestroyImmediate(root);
        }
    } guard{&root};
    std::vector<Vehicles::PaintSlot> paint;
    std::vector<Vehicles::GlassPanel> glass;

    // The body.
    const ModelAsset bodyModel = Model("modBody");
    Visual(root, bodyModel, "part_Body", paint, &glass, *kit);
    const std::shared_ptr<KvTruss> bodyTruss = Truss(BodyTrussFile);
    // A missing body model is tolerated, but a missing body truss ends the build: the car's main
    // soft body is set up from it.
    if (!bodyTruss) throw std::logic_error("no body truss");
    // Brings the truss to the mass in the config: nodes that sum to 400 with a config mass of 1200
    // give a scale of 3. A sum of zero or a non-finite one cannot be divided by and gives 1.
    float nodeMass = 0.0f;
    for (const float mass : bodyTruss->nodeMass) nodeMass += mass;
    const float massScale = nodeMass > 0.0f && std::isfinite(nodeMass) ? m_config.mass / nodeMass : 1.0f;
    KvSoftBody& body = root.AddComponent<KvSoftBody>();
    SetupSoftBody(body, BodyTrussFile, {kit->bodyMatter}, true, false, 0.0f, 1.1f, false, massScale);
    // A box round the body model's bounds at nine tenths of their size: 2 x 1.4 x 4.5 becomes 1.8
    // x 1.26 x 4.05. Without a mesh there are no bounds and no box.
    if (bodyModel.mesh) {
        const Platform::Bounds bounds = bodyModel.mesh->bounds();
        Platform::BoxCollider& box = root.AddComponent<Platform::BoxCollider>();
        box.setCenter(bounds.center);
        box.setSize(bounds.size() * 0.9f);
    }
    Platform::AudioSource& engineSource = Source(root, true, 1.0f);

    // Parts and the cockpit wheel, then their joints.
    std::map<std::string, KvSoftBody*> parts;
    // Collected here and set up after the loop, because a part may hang on another part that comes
    // later in the config.
    std::vector<std::pair<std::string, KvConstraint*>> joints;
    Platform::GameObject* steeringWheel = nullptr;
    for (const ModConfig::Part& part : m_config.parts) {
        if (!part.name) continue;
        const std::string& name = *part.name;
        const std::string truss = "Mod_" + name + "_Truss";
        if (part.type == "BodyPart") {
            Platform::GameObject& object = Group(name, root);
            Visual(object, Model("mod" + name), "part_" + name, paint, &glass, *kit);
            KvSoftBody& soft = object.AddComponent<KvSoftBody>();
            // Parts keep a mass scale of 1; the config's mass is applied to the body's truss
            // alone.
            SetupSoftBody(soft, truss, {kit->bodyMatter}, true, false, 0.0f, 1.1f, false, 1.0f);
            parts[name] = &soft;
            joints.emplace_back(name, &object.AddComponent<KvConstraint>());
        } else if (part.type == "SteeringWheel" && m_config.hasSteeringWheel) {
            Platform::GameObject& object = Group(name, root);
            KvSoftBody& soft = object.AddComponent<KvSoftBody>();
            // Collision is off for the steering wheel. It is also not entered in parts, so a joint
            // that names it as its base falls back to the body.
            SetupSoftBody(soft, truss, {kit->bodyMatter}, false, false, 0.0f, 1.4f, false, 1.0f);
            joints.emplace_back(name, &object.AddComponent<KvConstraint>());
            // "Steering" carries the pose from the config and is what SteeringWheelVisual gets,
            // while "model" below it stays at a zero pose and holds the renderer.
            Platform::GameObject& steering = Group("Steering", object);
            Place(steering, Finite(m_config.steeringWheelPosition), Rotation(m_config.steeringWheelRotation));
            Platform::GameObject& model = Group("model", steering);
            Visual(model, Model("mod" + name), "part_" + name, paint, nullptr, *kit);
            steeringWheel = &steering;
        }
    }
    for (const auto& [name, constraint] : joints)
        constraint->Setup(BaseBody(name, &body, parts), Snaps(name), true, false, std::string(), 0.0f);

    // Wheel sets: wheel poses are given in a frame turned half round.
    std::vector<Platform::Ptr<Platform::GameObject>> wheelSets;
    Platform::GameObject& wheels = Group("Wheels", root);
    // The half turn about Y flips x and z: a wheel given at (0.8, 0.3, 1.4) stands at (-0.8, 0.3,
    // -1.4) in the car.
    wheels.transform().localRotation = Platform::Quat::AngleAxis(180.0f, Up);
    for (std::size_t s = 0; s < m_config.wheelSets.size(); ++s) {
        const ModConfig::WheelSet& set = m_config.wheelSets[s];
        Platform::GameObject& setObject = Group(set.name, wheels);
        for (const ModConfig::Wheel& wheel : set.wheels) {
            Platform::GameObject& object = Group(wheel.part, setObject);
            Place(object, Finite(wheel.position), Rotation(wheel.rotation));
            // The config's material lists know a wheel as set name, underscore, part name, where
            // body parts use "part_" and their name. A wheel without a model gets an empty asset
            // and no renderer.
            Visual(object, Model(wheel.model ? "modWheel_" + *wheel.model : std::string()), set.name + "_" + wheel.part,
                   paint, nullptr, *kit);
            // A new matter per wheel, as friction is given per wheel; body and parts share the
            // kit's.
            auto matter = std::make_shared<KvMatter>();
            matter->setStaticFriction(Finite(wheel.staticFriction, 2.0f));
            matter->setSlidingFriction(Finite(wheel.slidingFriction, 1.5f));
            KvSoftBody& soft = object.AddComponent<KvSoftBody>();
            // Wheels differ from the other soft bodies by filling, pressure and fast rotation, all
            // of which are off or zero elsewhere.
            SetupSoftBody(soft, "Mod_Wheel_" + wheel.truss.value_or(std::string()) + "_Truss", {matter}, true, true,
                          750000.0f, 1.1f, true, 1.0f);
            // Can be set up at once, unlike the parts' joints: the map of parts is complete by
            // now.
            object.AddComponent<KvConstraint>().Setup(BaseBody(wheel.part, &body, parts), Snaps(wheel.part), true, true,
                                                      "Axis", 0.0f);
            Platform::AudioSource& audio = Source(object, false, 0.2f);
            Platform::ParticleSystem* smoke =
                Effect(kit->wheelSmoke, object, {0.0f, 0.0f, 0.0f}, Platform::Quat::Euler(90.0f, 0.0f, 0.0f));
            object.AddComponent<Vehicles::WheelSkid>().Setup(5.0f, 0.01f, kit->skidMark, smoke, &audio, kit->skid);
        }
        // The sets are all built but just the first is left active; VehicleTuning gets them in
        // config order.
        setObject.SetActive(s == 0);
        wheelSets.emplace_back(&setObject);
    }

    // Effects, lamps and camera anchors.
    Platform::GameObject& effects = Group("Effects", root);
    Platform::AudioSource& effectsSource = Source(effects, false, 1.0f);
    Platform::ParticleSystem* engineSmoke =
        Effect(kit->engineSmoke, effects, Finite(m_config.engineSmoke.value_or(Platform::Vec3{0.0f, 0.95f, 1.55f})),
               Platform::Quat::Identity());
    const LightRig lights = Lights(root, *kit);
    Platform::GameObject& chase = Group("ChasePivot", root);
    // The chase pivot stays on the car's middle line and takes height and depth from the body's
    // bounds, or a fixed point when there is no body mesh.
    const Platform::Vec3 centre = bodyModel.mesh ? bodyModel.mesh->bounds().center : Platform::Vec3{0.0f, 0.8f, 0.0f};
    chase.transform().localPosition = {0.0f, centre.y, centre.z};
    Platform::GameObject* cockpitAnchor = nullptr;
    if (!m_config.cockpitCameras.empty()) {
        Platform::GameObject& cockpit = Group("CockpitAnchor", root);
        // Uses the first cockpit camera, raised by 1: (0.3, 0.2, 0) becomes (0.3, 1.2, 0).
        cockpit.transform().localPosition = Finite(m_config.cockpitCameras.front()) + Up;
        cockpitAnchor = &cockpit;
    }

    // The vehicle components.
    auto drivetrain = std::make_shared<Vehicles::VehicleController::Drivetrain>();
    // Drops whatever gears a new Drivetrain holds. A bad ratio becomes 1 instead of being left
    // out, so the gears after it keep their places.
    drivetrain->gears.clear();
    for (const float ratio : m_config.gears) drivetrain->gears.push_back(Positive(ratio, 1.0f));
    if (drivetrain->gears.empty()) drivetrain->gears = DefaultGears;
    drivetrain->diffGear = Positive(m_config.diffGear, 4.5f);
    drivetrain->minRpm = Positive(m_config.minRpm, 5000.0f);
    drivetrain->maxRpm = Positive(m_config.maxRpm, 8000.0f);
    drivetrain->targetRpm = Positive(m_config.targetRpm, 15000.0f);
    // Taken from the first engine: -50 gives 0, an infinite power gives 100, and a config without
    // engines gives 120. EngineOptions uses the same rule per engine, so the two agree.
    drivetrain->enginePower =
        m_config.engines.empty() ? 120.0f : std::max(0.0f, Finite(m_config.engines.front().power, 100.0f));
    drivetrain->wheelDrive = Vehicles::VehicleController::WheelDrive::AWD;
    drivetrain->throttleSpeed = 1.0f;
    auto steering = std::make_shared<Vehicles::VehicleController::Steering>();
    steering->baseLength = 100.0f;
    steering->baseWidth = 50.0f;
    steering->speed = 1.0f;
    steering->angle = 0.52f;
    Vehicles::VehicleController& controller = root.AddComponent<Vehicles::VehicleController>();
    controller.Configure(drivetrain, steering, false);

    // One list serves both audio and tuning, so the first engine's sounds belong to the first
    // option.
    const std::vector<Vehicles::EngineOption> engines = EngineOptions(*kit);
    SetupAudio(root, engineSource, effectsSource, engines, *kit);
    root.AddComponent<Vehicles::VehicleTuning>().Setup(std::move(wheelSets), engines, 0, 0);
    // The paint list is moved out here, and the glass list below; a Visual call added after this
    // point would no longer reach these components.
    root.AddComponent<Vehicles::VehiclePaint>().Setup(std::move(paint),
                                                      {kit->defaultFinish, m_config.color1, m_config.color2});
    root.AddComponent<Vehicles::VehicleDamage>().Setup(m_config.lightsForce, m_config.weakForce, m_config.mediumForce,
                                                       m_config.strongForce, std::move(glass), engineSmoke);
    SetupLights(root, lights);
    // Six tenths of the config's distance, at least 2.5: 5 gives 3, while 3 would give 1.8 and so
    // becomes 2.5.
    root.AddComponent<Vehicles::VehicleCameraAnchors>().Setup(
        &chase.transform(), std::max(Positive(m_config.cameraDistance, 5.0f) * 0.6f, 2.5f),
        cockpitAnchor ? &cockpitAnchor->transform() : nullptr);
    if (steeringWheel)
        steeringWheel->AddComponent<Vehicles::SteeringWheelVisual>().Setup(&controller, &steeringWheel->transform(),
                                                                           nullptr);
    // Assembly is through: with root cleared the guard destroys nothing, and the tree stays with
    // the holder.
    guard.root = nullptr;
    return root;
}

// Finds what a joint hangs on. No joint entry, no base name, an empty one, "Body" and a part that
// was not built all lead to the car's body, so the result is null just when _body is.
KvBody* ModVehicleBuilder::BaseBody(const std::string& _joint, KvBody* _body,
                                    const std::map<std::string, KvSoftBody*>& _parts) const {
    const auto joint = m_config.joints.find(_joint);
    if (joint == m_config.joints.end() || !joint->second.baseBody || joint->second.baseBody->empty() ||
        *joint->second.baseBody == "Body")
        return _body;
    const auto part = _parts.find(*joint->second.baseBody);
    return part == _parts.end() ? _body : part->second;
}

// Copies the config's snaps into the constraint's own form, in order; a name without a joint entry
// gives an empty list.
std::vector<KvConstraint::Snap> ModVehicleBuilder::Snaps(const std::string& _joint) const {
    std::vector<KvConstraint::Snap> snaps;
    const auto joint = m_config.joints.find(_joint);
    if (joint == m_config.joints.end()) return snaps;
    for (const ModConfig::Snap& source : joint->second.snaps) {
        KvConstraint::Snap snap;
        snap.node = source.node.value_or(std::string());
        snap.featureB = source.featureB.value_or(std::string());
        snap.minLimit = source.minLimit;
        snap.maxLimit = source.maxLimit;
        snap.strength = source.strength;
        snap.master = source.master;
        // An unset type equals neither text, so it becomes Node just as an unknown word does.
        snap.type = source.type == "Edge"    ? KvConstraint::SnapType::Edge
                    : source.type == "Point" ? KvConstraint::SnapType::Point
                                             : KvConstraint::SnapType::Node;
        // Has to come after both limits are copied, since it works on the filled snap.
        KvConstraint::ClampLimits(snap);
        snaps.push_back(std::move(snap));
    }
    return snaps;
}

// Lamps --------------------------------------------------------------------

std::shared_ptr<Platform::Material>
ModVehicleBuilder::LampMaterial(const ModKit& _kit, Platform::Color _color,
                                std::map<uint32_t, std::shared_ptr<Platform::Material>>& _shared) {
    const auto byte = [](float _channel) { return uint32_t(std::lround(_channel * 255.0f)); };
    // Packs the colour into one key: (1, 0.5, 0) gives 255, 128, 0 and so 0xFF8000. Channels must
    // lie in 0..1, or a byte would spill into its neighbour.
    const uint32_t rgb = (byte(_color.r) << 16) | (byte(_color.g) << 8) | byte(_color.b);
    // Lamps whose colours round to the same key share one material, made from the first of them.
    // Without a lamp material in the kit the entry stays null.
    std::shared_ptr<Platform::Material>& material = _shared[rgb];
    if (material || !_kit.lamp) return material;
    // Room for six hex digits and the end mark; the key never has more than 24 bits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", unsigned(rgb));
    material = std::make_shared<Platform::Material>(*_kit.lamp);
    material->name = std::string("Lamp ") + hex;
    material->SetColor("_BaseColor", _color);
    // Emission is four times the colour, so (1, 0.5, 0) glows with (4, 2, 0); alpha is not raised.
    material->SetColor("_EmissionColor", {4.0f * _color.r, 4.0f * _color.g, 4.0f * _color.b, _color.a});
    return material;
}

// Makes the lamp groups first, then hangs the config's lamps into them by type. SetupLights later
// hands the groups to VehicleLights, so a group is there even when it holds no lamp. Front and
// back groups sit in an inner "Lights" object, the others directly in the outer one.
ModVehicleBuilder::LightRig ModVehicleBuilder::Lights(Platform::GameObject& _car, const ModKit& _kit) {
    LightRig rig;
    Platform::GameObject& outer = Group("Lights", _car);
    Platform::GameObject& inner = Group("Lights", outer);
    rig.head = &Group("Front", inner);
    rig.reverse = &Group("Back", inner);
    rig.brake = &Group("Lights Brake", outer);
    rig.left = &Group("LightsTurnLeft", outer);
    rig.right = &Group("LightsTurnRight", outer);
    // Beacon groups are made for cars with flashing lights; SetupLights takes rig.beacons as the
    // sign that a siren may be needed.
    if (m_config.flashingLights) {
        rig.beacons = &Group("FlashingLights", outer);
        rig.beaconLeft = &Group("Left", *rig.beacons);
        rig.beaconRight = &Group("Right", *rig.beacons);
    }
    std::map<uint32_t, std::shared_ptr<Platform::Material>> shared;
    for (const ModConfig::Lamp& lamp : m_config.lamps) {
        const std::string type = lamp.type.value_or(std::string());
        Platform::GameObject* group = nullptr;
        if (type == "frontLightPoint" || type == "frontLightBeam")
            group = rig.head;
        else if (type == "backLight")
            group = rig.reverse;
        else if (type == "brakeLight")
            group = rig.brake;
        else if (type == "turnLeftLight")
            group = rig.left;
        else if (type == "turnRightLight")
            group = rig.right;
        else if (type == "flashingLights_Left")
            group = rig.beaconLeft;
        else if (type == "flashingLights_Right")
            group = rig.beaconRight;
        // Skips lamps of an unknown type and beacon lamps whose group was not made.
        if (!group) continue;
        const Platform::Color color{Channel(lamp.color.r), Channel(lamp.color.g), Channel(lamp.color.b), 1.0f};
        const Platform::Vec3 position = Finite(lamp.position);
        const Platform::Quat rotation = Rotation(lamp.rotation);
        if (type == "frontLightBeam") {
            // A beam comes from the kit's headlight template and not from a lamp mesh; without the
            // template it is left out.
            if (!_kit.headlight) continue;
            Platform::GameObject& beam = _kit.headlight->Instantiate(position, rotation, group);
            Place(beam, position, rotation);
            if (Platform::Light* light = beam.GetComponentInChildren<Platform::Light>(true)) {
                light->color = color;
                // The lamp's size multiplies the template's own range: a range of 20 with size 1.5
                // gives 30, and a bad size leaves 20.
                light->range *= Positive(lamp.size, 1.0f);
            }
            continue;
        }
        Platform::GameObject& object = Group("Lamp", *group);
        Place(object, position, rotation);
        // Width and length come from the config, with 0.02 for a zero, negative or non-finite
        // size, so the lamp does not collapse or turn inside out.
        object.transform().localScale = {Positive(lamp.sizeX, 0.02f), 1.0f, Positive(lamp.sizeZ, 0.02f)};
        object.AddComponent<Platform::MeshFilter>().setSharedMesh(_kit.lampMesh);
        Platform::MeshRenderer& renderer = object.AddComponent<Platform::MeshRenderer>();
        renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
        renderer.setSharedMaterial(LampMaterial(_kit, color, shared));
    }
    return rig;
}

// The car's sound, tuning and lamp components -----------------------------

std::vector<Vehicles::EngineOption> ModVehicleBuilder::EngineOptions(const ModKit& _kit) const {
    // Gives one option per engine in config order, with the engine's own clips where LoadAssets
    // found them.
    std::vector<Vehicles::EngineOption> options;
    for (const ModConfig::Engine& engine : m_config.engines) {
        const std::string folder = "Engine_" + engine.name;
        const auto clip = [&](const char* _file, const std::shared_ptr<Platform::AudioClip>& _fallback) {
            // Chosen sound by sound: an engine that brings just its idle clip gets start and stop
            // from the kit.
            std::shared_ptr<Platform::AudioClip> found = ClipAt(folder, _file);
            return found ? found : _fallback;
        };
        options.push_back({engine.name, std::max(0.0f, Finite(engine.power, 100.0f)),
                           clip("Engine_Idle.wav", _kit.engineLoop), clip("Engine_Start.wav", _kit.engineStart),
                           clip("Engine_Stop.wav", _kit.engineStop)});
    }
    return options;
}

void ModVehicleBuilder::SetupAudio(Platform::GameObject& _root, Platform::AudioSource& _engine,
                                   Platform::AudioSource& _effects, const std::vector<Vehicles::EngineOption>& _engines,
                                   const ModKit& _kit) const {
    const Vehicles::EngineOption* first = _engines.empty() ? nullptr : &_engines.front();
    std::vector<float> gearPitch;
    // The config's gearMaxSpeed values are what VehicleAudio gets as gear pitches. A bad entry
    // becomes 40 and keeps its place in the list.
    for (const float speed : m_config.gearMaxSpeed) gearPitch.push_back(Positive(speed, 40.0f));
    if (gearPitch.empty()) gearPitch = DefaultGearPitch;
    _root.AddComponent<Vehicles::VehicleAudio>().Setup(
        &_engine, &_effects, &_effects, first ? first->loop : _kit.engineLoop, first ? first->start : _kit.engineStart,
        first ? first->stop : _kit.engineStop, _kit.shift, nullptr, std::move(gearPitch), _kit.crashWeak,
        _kit.crashMedium, _kit.crashStrong, _kit.lightsBreak);
}

// Passes the groups from Lights on to the component. The siren stays null without beacons or
// without a loaded clip, as the kit has no sound to stand in for this one.
void ModVehicleBuilder::SetupLights(Platform::GameObject& _root, const LightRig& _rig) const {
    Platform::AudioSource* siren = nullptr;
    if (_rig.beacons) {
        if (std::shared_ptr<Platform::AudioClip> clip = ClipAt("Siren", "Siren.wav")) {
            // The source sits on the beacon group and is added when there is a clip for it, so a
            // car without a siren carries no idle source.
            siren = &Source(*_rig.beacons, false, 1.0f);
            siren->setClip(std::move(clip));
            siren->setLoop(true);
        }
    }
    _root.AddComponent<Vehicles::VehicleLights>().Setup({_rig.head}, {_rig.left}, {_rig.right}, _rig.reverse,
                                                        _rig.brake, _rig.beacons, _rig.beaconLeft, _rig.beaconRight,
                                                        siren, {}, 0.0f);
}

} // namespace Bentfold::Mods
