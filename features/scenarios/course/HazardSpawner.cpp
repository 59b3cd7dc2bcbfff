/*
 * Runs a stage's hazard rules on the session's object. Begin seeds the generator from the stage id
 * and lines up one prop and one due time per rule; Update then spawns what is due and removes what
 * has expired. A prop arrives through a callback and joins m_live, FixedUpdate launches it, and
 * KeepSpeed may push it before later steps. Step listeners hold raw pointers to the entries, so an
 * entry whose body still exists must be unhooked before it is erased.
 */
#include "features/scenarios/course/HazardSpawner.h"

#include <algorithm>
#include <cmath>

#include "features/scenarios/data/ScenarioStage.h"
#include "game/gameplay/content/PropCatalog.h"
#include "platform/base/Log.h"
#include "platform/base/Quat.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Scenarios {

namespace {

bool Finite(Platform::Vec3 _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }

} // namespace

uint32_t HazardSpawner::Seed(std::string_view _stageId) {
    uint32_t hash = 2166136261u;
    for (const char c : _stageId) {
        // Through uint8_t, so a byte above 127 mixes the same whether char is signed or not.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

HazardSpawner* HazardSpawner::Begin(const SessionExtras& _extras, const ScenarioStage& _stage,
                                    const Gameplay::PropCatalog& _props) {
    Platform::Component* session = _extras.session.get();
    if (!session) return nullptr;
    HazardSpawner& spawner = session->gameObject().AddComponent<HazardSpawner>();
    spawner.m_session = _extras;
    spawner.m_stage = &_stage;
    spawner.m_random.seed(Seed(_stage.id));
    for (const ScenarioHazard& rule : _stage.hazards) {
        const auto found = std::find_if(_props.props.begin(), _props.props.end(),
                                        [&](const Gameplay::PropDefinition& _p) { return _p.id == rule.propId; });
        if (found == _props.props.end()) {
            Platform::Log::Warning("[Scenarios] " + _stage.id + ": unknown hazard prop " + rule.propId);
            // A null keeps m_defs and m_next in step with the stage's hazards, since all three
            // share one index; Update skips the rule.
            spawner.m_defs.push_back(nullptr);
        } else {
            spawner.m_defs.push_back(&*found);
        }
        spawner.m_next.push_back(rule.firstDelay);
    }
    return &spawner;
}

double HazardSpawner::NextDouble() {
    // 53 bits from two raw draws: the standard fixes mt19937's sequence but not
    // its distributions' arithmetic, so a stage spreads alike everywhere.
    const uint32_t high = m_random() >> 5, low = m_random() >> 6;
    // high has 27 bits and low 26; moving high up by 2^26 and dividing by 2^53 gives a value from
    // 0 up to but not including 1.
    return (static_cast<double>(high) * 67108864.0 + static_cast<double>(low)) / 9007199254740992.0;
}

float HazardSpawner::Random(float _half) {
    if (_half <= 0.0f) return 0.0f;
    // With u = 0.75 and _half = 4 the offset is (1.5 - 1) * 4 = 2.
    return static_cast<float>(NextDouble() * 2.0 - 1.0) * _half;
}

int HazardSpawner::Alive(int _hazard) const {
    return static_cast<int>(std::count_if(m_live.begin(), m_live.end(), [&](const std::unique_ptr<Live>& _l) {
        return _l->hazard == _hazard && _l->go;
    }));
}

Platform::Vec3 HazardSpawner::Centre(const Platform::GameObject& _go) {
    if (const auto* renderer = _go.GetComponentInChildren<Platform::Renderer>()) return renderer->bounds().center;
    return _go.transform().position();
}

void HazardSpawner::Spawn(int _index, const ScenarioHazard& _h) {
    if (!m_session.spawnProp) return;
    // Drawn in axis order.
    const float x = Random(_h.spread.x);
    const float y = Random(_h.spread.y);
    const float z = Random(_h.spread.z);
    // The prop may arrive after the spawner is gone, so the callback holds a weak handle and its
    // own copy of destroyExtra, not this.
    std::weak_ptr<HazardSpawner*> self = m_self;
    auto destroy = m_session.destroyExtra;
    m_session.spawnProp(*m_defs[static_cast<size_t>(_index)], _h.position + Platform::Vec3{x, y, z},
                        Platform::Quat::Euler(_h.euler), [self, destroy, _index](Platform::GameObject* _go) {
                            if (!_go) return;
                            const auto owner = self.lock();
                            if (!owner) {
                                if (destroy) destroy(*_go);
                                return;
                            }
                            auto entry = std::make_unique<Live>();
                            entry->go = *_go;
                            // Age counts from arrival, not from the request, so a slow spawn does
                            // not shorten the lifetime.
                            entry->born = (*owner)->m_time;
                            entry->hazard = _index;
                            (*owner)->m_live.push_back(std::move(entry));
                        });
}

void HazardSpawner::Update() {
    if (!m_stage) return;
    m_time += Platform::Time::deltaTime();
    for (size_t i = 0; i < m_defs.size() && i < m_stage->hazards.size(); ++i) {
        if (!m_defs[i] || m_time < m_next[i]) continue;
        // The next due time counts from now, so a long frame yields one spawn and no burst: with
        // interval 3, a spawn due at 2.0 but seen at 2.1 is followed by one at 5.1.
        const ScenarioHazard& rule = m_stage->hazards[i];
        // A spawn refused by the cap waits a full interval.
        m_next[i] = m_time + std::max(MinInterval, rule.interval);
        if (rule.maxAlive <= 0 || Alive(static_cast<int>(i)) < rule.maxAlive) Spawn(static_cast<int>(i), rule);
    }
    // Backwards, so erasing entry k leaves the entries still to visit in place.
    for (size_t k = m_live.size(); k-- > 0;) {
        Live& entry = *m_live[k];
        if (!entry.go) {
            m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        const ScenarioHazard& rule = m_stage->hazards[static_cast<size_t>(entry.hazard)];
        const Platform::Vec3 c = Centre(*entry.go);
        // A NaN height would compare false with killBelow, so a non-finite centre needs its own
        // test.
        if (entry.broken || !Finite(c) || m_time - entry.born > rule.lifetime || c.y < rule.killBelow) {
            Unhook(entry);
            if (m_session.destroyExtra) m_session.destroyExtra(*entry.go);
            m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

void HazardSpawner::FixedUpdate() {
    if (!m_stage) return;
    for (const std::unique_ptr<Live>& pointer : m_live) {
        Live& entry = *pointer;
        if (entry.launched || !entry.go) continue;
        // Set before the checks below, so a hazard gets its launch at most once.
        entry.launched = true;
        const ScenarioHazard& rule = m_stage->hazards[static_cast<size_t>(entry.hazard)];
        // A rule with neither launch nor spin also gets no keep-speed listener.
        if (Platform::LengthSquared(rule.launch) < 1e-10f && Platform::LengthSquared(rule.spin) < 1e-10f) continue;
        const Platform::Vec3 c = Centre(*entry.go);
        for (KvSoftBody* body : entry.go->GetComponentsInChildren<KvSoftBody>()) {
            if (!body->exists() || body->nodeCount() <= 0) continue;
            // Several bodies of one prop get the same centre of spin, so they start off as one
            // rigid piece.
            body->AddRigidVelocity(rule.launch, rule.spin, c);
            if (rule.keepSpeed > 0.0f && !entry.body) {
                entry.body = *body;
                // The address stays valid while m_live grows, because the vector holds unique_ptrs
                // and not the entries themselves.
                Live* kept = &entry;
                entry.push = body->onBeforeStep.Add([this, kept] { KeepSpeed(*kept); });
            }
        }
    }
}

void HazardSpawner::KeepSpeed(Live& _l) {
    KvSoftBody* body = _l.body.get();
    if (!body || !body->exists() || !m_stage) return;
    const int32_t count = body->nodeCount();
    if (count <= 0) return;
    if (_l.vel.size() != static_cast<size_t>(count)) {
        _l.pos.assign(static_cast<size_t>(count), Platform::Vec3{0.0f, 0.0f, 0.0f});
        _l.vel.assign(static_cast<size_t>(count), Platform::Vec3{0.0f, 0.0f, 0.0f});
    }
    KvNative::TrussInstanceGetNodes(body->worldID(), body->trussInstanceID(), _l.pos, _l.vel, 0);
    Platform::Vec3 v{0.0f, 0.0f, 0.0f};
    for (const Platform::Vec3& node : _l.vel) v += node;
    v /= static_cast<float>(count);
    if (!Finite(v)) {
        // The next frame removes it.
        _l.broken = true;
        return;
    }
    const ScenarioHazard& rule = m_stage->hazards[static_cast<size_t>(_l.hazard)];
    const float length = Platform::Length(rule.launch);
    // A launch of nearly zero gives no direction; d is then zero and the push adds nothing.
    const Platform::Vec3 d = length > 1e-5f ? rule.launch / length : Platform::Vec3{0.0f, 0.0f, 0.0f};
    const float along = Platform::Dot(v, d);
    if (along < rule.keepSpeed) {
        // A fifth of the shortfall, capped: 10 m/s short at a 0.02 s step would be 2 m/s but gives
        // 0.3, while 1 m/s short gives 0.2. Speed above keepSpeed is not braked, and sideways
        // speed is left alone.
        const float push = std::min((rule.keepSpeed - along) * 0.2f, Platform::Time::fixedDeltaTime() * MaxPull);
        body->AddRigidVelocity(d * push, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    }
}

void HazardSpawner::Unhook(Live& _l) {
    if (KvSoftBody* body = _l.body.get(); body && _l.push != 0) body->onBeforeStep.Remove(_l.push);
    // Zero marks it as unhooked, so a second call does nothing.
    _l.push = 0;
}

void HazardSpawner::OnDestroy() {
    // When the whole scene goes, the session releases its extra objects itself.
    const bool release = m_session.session && m_session.destroyExtra;
    for (const std::unique_ptr<Live>& entry : m_live) {
        // The listeners capture this and the entry, so they come off before the list is cleared.
        Unhook(*entry);
        if (release && entry->go) m_session.destroyExtra(*entry->go);
    }
    m_live.clear();
}

} // namespace Bentfold::Scenarios
