/*
 * Plays the part of a GPU back end in memory. Render starts the draw and particle lists afresh,
 * walks the views, and sends each drawn or shadow-casting mesh through Upload, which copies just
 * the parts its MeshUploadState reports as changed. Mesh entries outlast the frame, keyed by mesh
 * id, so the upload counters add up over frames; they hold the mesh weakly and do not keep it
 * alive.
 */
#include "platform/render/NullRenderer.h"

#include "platform/scene/GameObject.h"

namespace Platform {

void NullRenderer::Resize(int _width, int _height) {
    m_width = _width;
    m_height = _height;
}

void NullRenderer::Upload(const std::shared_ptr<Mesh>& _mesh) {
    MeshEntry& entry = m_meshes[_mesh->id()];
    entry.mesh = _mesh;
    // Update remembers the stamps it sees, so a mesh drawn several times in a frame is copied and
    // counted once unless it changes in between.
    MeshUploadPlan plan = entry.state.Update(*_mesh);
    if (plan.layout) ++entry.data.layoutUploads;
    for (int s = 0; s < Mesh::MaxStreams; ++s) {
        if (!plan.streams[s]) continue;
        std::span<const uint8_t> bytes = _mesh->GetVertexData(s);
        entry.data.streams[s].assign(bytes.begin(), bytes.end());
        ++entry.data.streamUploads[s];
    }
    // The plan never marks a stream with stride 0, so bytes from an earlier layout would stay
    // behind without this.
    if (plan.layout) {
        for (int s = 0; s < Mesh::MaxStreams; ++s) {
            if (_mesh->GetVertexBufferStride(s) == 0) entry.data.streams[s].clear();
        }
    }
    if (plan.indices) {
        std::span<const uint32_t> indices = _mesh->indexData();
        entry.data.indices.assign(indices.begin(), indices.end());
        ++entry.data.indexUploads;
    }
}

// The item's mesh and material must not be null, as both are dereferenced; a null renderer just
// gives an empty name.
void NullRenderer::Record(const DrawItem& _item, bool _transparent) {
    Upload(_item.mesh);
    const Renderer* renderer = _item.renderer.get();
    m_draws.push_back({_item.renderer, renderer ? renderer->gameObject().name : std::string(), _item.mesh,
                       _item.subMesh, *_item.material, _item.localToWorld, _transparent});
}

void NullRenderer::Render(const RenderFrame& _frame) {
    ++m_frames;
    m_draws.clear();
    m_particles.clear();
    for (const ViewItem& view : _frame.views) {
        for (const DrawItem& item : view.opaque) Record(item, false);
        for (const DrawItem& item : view.transparent) Record(item, true);
        // Shadow casters leave no draw record, but their meshes still have to be uploaded.
        for (const DrawItem& item : view.shadowCasters) Upload(item.mesh);
        for (const ParticleBatch& batch : view.particles) {
            const ParticleSystem* system = batch.system.get();
            m_particles.push_back({batch.system, system ? system->gameObject().name : std::string(),
                                   batch.emissionRateMultiplier, batch.startSpeedMultiplier, batch.startSizeMultiplier,
                                   static_cast<int>(batch.quads.size())});
        }
    }
    std::erase_if(m_meshes, [](const auto& _entry) { return _entry.second.mesh.expired(); });
    m_lastFrame = _frame;
}

// The pointers lead into the list of draws and hold only until the next Render, which clears it.
std::vector<const NullRenderer::DrawRecord*> NullRenderer::DrawsOf(std::string_view _name) const {
    std::vector<const DrawRecord*> found;
    for (const DrawRecord& draw : m_draws) {
        if (draw.objectName == _name) found.push_back(&draw);
    }
    return found;
}

// Expiry is checked here too, because a mesh can die between frames, before Render has dropped its
// entry.
const NullRenderer::UploadedMesh* NullRenderer::uploaded(const Mesh& _mesh) const {
    auto found = m_meshes.find(_mesh.id());
    return found != m_meshes.end() && !found->second.mesh.expired() ? &found->second.data : nullptr;
}

} // namespace Platform
