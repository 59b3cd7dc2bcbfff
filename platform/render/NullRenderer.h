#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/MeshUploadState.h"
#include "platform/render/RenderBackend.h"

namespace Platform {

// A back end that draws nothing and keeps what it was given, for logic tests:
// the last frame, every draw with a snapshot of its material's values, the
// particle systems with their multipliers, and per mesh the bytes it would
// have uploaded (only the parts that changed, as the GL renderer does).
class NullRenderer final : public RenderBackend {
public:
    struct DrawRecord {
        Ptr<const Renderer> renderer;
        // The drawing object's name; empty for terrain and debug lines.
        std::string objectName;
        std::shared_ptr<const Mesh> mesh;
        int subMesh;
        // The material's values as they were when drawn.
        Material material;
        Mat4 localToWorld;
        bool transparent;
    };

    struct ParticleRecord {
        Ptr<const ParticleSystem> system;
        std::string objectName;
        float emissionRateMultiplier;
        float startSpeedMultiplier;
        float startSizeMultiplier;
        int particleCount;
    };

    // A mesh as the GPU would hold it, and how often each part went up.
    struct UploadedMesh {
        std::array<std::vector<uint8_t>, Mesh::MaxStreams> streams;
        std::vector<uint32_t> indices;
        int layoutUploads = 0;
        std::array<int, Mesh::MaxStreams> streamUploads{};
        int indexUploads = 0;
    };

    explicit NullRenderer(int _width = 1280, int _height = 720) : m_width(_width), m_height(_height) {}

    int outputWidth() const override { return m_width; }
    int outputHeight() const override { return m_height; }
    void Resize(int _width, int _height);
    void Render(const RenderFrame& _frame) override;
    std::optional<Image> ReadPixels() override { return std::nullopt; }

    int framesRendered() const { return m_frames; }
    const RenderFrame& lastFrame() const { return m_lastFrame; }
    // Of the last frame, every view: opaque draws, then transparent ones.
    const std::vector<DrawRecord>& draws() const { return m_draws; }
    const std::vector<ParticleRecord>& particles() const { return m_particles; }
    // The draws of the last frame by objects named _name.
    std::vector<const DrawRecord*> DrawsOf(std::string_view _name) const;
    // Null for a mesh never drawn (or gone).
    const UploadedMesh* uploaded(const Mesh& _mesh) const;

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> mesh;
        MeshUploadState state;
        UploadedMesh data;
    };

    void Upload(const std::shared_ptr<Mesh>& _mesh);
    void Record(const DrawItem& _item, bool _transparent);

    int m_width;
    int m_height;
    int m_frames = 0;
    RenderFrame m_lastFrame;
    std::vector<DrawRecord> m_draws;
    std::vector<ParticleRecord> m_particles;
    std::map<uint64_t, MeshEntry> m_meshes;
};

} // namespace Platform
