/*
 * Gives tests a scene in which soft bodies fall on or rest against static boxes, and the
 * measurements to judge them by. The constructor points the content folder at the fixtures and
 * registers the component types, which has to happen before a truss is loaded or a scene is built.
 * Bodies and ground are configured on inactive objects and activated last, so they are enabled
 * with their final values. The measuring helpers all read the body's current node or link data. A
 * separate function builds a cube mesh in either of two vertex layouts.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ComponentScene.h"
#include "platform/assets/Resources.h"
#include "platform/base/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/files/Folder.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "runtime/components/KvComponentTypes.h"
#include "runtime/components/KvRigidBody.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/components/KvStaticBody.h"
#include "runtime/native/KvNative.h"

// Soft bodies over static ground, from the fixture truss "Trusses/SoftBox" (a
// 1 m cube of 8 nodes of 2 kg, every node pair linked, 12 faces).
namespace ComponentTest {

class SoftScene : public ComponentScene {
protected:
    SoftScene() {
        Platform::Folder::Content().SetPath(std::string(BENTFOLD_FIXTURES_DIR) + "/content");
        Platform::PhysicsComponentTypes::Register();
        KvComponentTypes::Register();
    }

    static std::shared_ptr<KvTruss> BoxTruss() { return Platform::Resources::Load<KvTruss>("Trusses/SoftBox"); }

    // Builds a scene file of the fixture content into a new scene.
    static void LoadScene(const std::string& _name) {
        std::ifstream file(std::string(BENTFOLD_FIXTURES_DIR) + "/content/scenes/" + _name + ".json");
        std::stringstream text;
        text << file.rdbuf();
        auto tree = Platform::ObjectTree::ParseScene(text.str(), "scenes/" + _name + ".json");
        // A failed assertion returns from this function only, so the calling test goes on unless
        // it checks for a fatal failure itself.
        ASSERT_TRUE(tree);
        tree->Build(Platform::Scenes::activeScene());
    }

    // World settings for steps of the engine's 0.02 s in four substeps.
    static KvSceneSettings& StepSettings(bool _async = false) {
        // Call this before making bodies, since the first component creates the world with the
        // settings it finds. A power of 2 means 2^2 = 4 substeps, so 0.02 s is solved in pieces of
        // 0.005 s.
        KvSceneSettings& settings = Settings(_async);
        settings.simulationStep = 0.02f;
        settings.substepPower = 2;
        return settings;
    }

    // A soft body made in code: `_setup` runs before it is enabled.
    template <class S = KvSoftBody, class F>
    static S& MakeSoftBody(std::string _name, Platform::Vec3 _position, F _setup,
                           Platform::GameObject* _parent = nullptr) {
        Platform::GameObject& object = Platform::GameObject::Create(std::move(_name));
        // Inactive until the end: adding a component to an active object would enable it before
        // Setup has given it a truss.
        object.SetActive(false);
        if (_parent) object.SetParent(_parent, false);
        // Set after the parent, so the position is relative to the parent when there is one.
        object.transform().localPosition = _position;
        S& body = object.AddComponent<S>();
        body.Setup(BoxTruss(), {nullptr}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, true, 0.2f, 2.0f);
        // Runs after the default Setup and may call Setup again with another truss or other
        // values; the last call counts.
        _setup(body);
        object.SetActive(true);
        return body;
    }
    static KvSoftBody& MakeSoftBox(std::string _name, Platform::Vec3 _position,
                                   Platform::GameObject* _parent = nullptr) {
        return MakeSoftBody(
            std::move(_name), _position, [](KvSoftBody&) {}, _parent);
    }

    // A static box of _size with its top face at y = 0.
    static KvStaticBody& Ground(Platform::Vec3 _size = {20.0f, 1.0f, 20.0f}) {
        Platform::GameObject& object = Platform::GameObject::Create("Ground");
        object.SetActive(false);
        // The box is centred on its object, so it is lowered by half its height: a height of 1
        // puts the centre at -0.5 and the top at 0.
        object.transform().localPosition = {0.0f, -_size.y / 2.0f, 0.0f};
        KvStaticBody& ground = object.AddComponent<KvStaticBody>();
        ground.collision = KvStaticBody::CollisionType::Box;
        ground.shapeSize = _size;
        object.SetActive(true);
        return ground;
    }

    static std::vector<Platform::Vec3> Nodes(const KvSoftBody& _body) {
        std::vector<Platform::Vec3> nodes;
        const auto view = _body.nodeLocalPosition();
        // Adds only the translation of the body's transform; no rotation or scale is applied here.
        // The result keeps the node order of the truss.
        for (int32_t i = 0; i < view.Count(); ++i) nodes.push_back(view[i] + _body.transform().position());
        return nodes;
    }

    static float LowestY(const KvSoftBody& _body) {
        // Start value above any height used in tests. A body without nodes would return it
        // unchanged.
        float lowest = 1e9f;
        for (const Platform::Vec3& node : Nodes(_body)) lowest = std::min(lowest, node.y);
        return lowest;
    }
    static float Height(const KvSoftBody& _body) {
        float lowest = 1e9f, highest = -1e9f;
        for (const Platform::Vec3& node : Nodes(_body)) {
            lowest = std::min(lowest, node.y);
            highest = std::max(highest, node.y);
        }
        return highest - lowest;
    }
    static float TotalPlastic(const KvSoftBody& _body) {
        const auto plastic = _body.linkPlastic();
        float total = 0.0f;
        // Sums magnitudes, so a stretched and a shortened link do not cancel: 0.01 and -0.01 give
        // 0.02.
        for (int32_t i = 0; i < plastic.Count(); ++i) total += std::abs(plastic[i]);
        return total;
    }
};

} // namespace ComponentTest

namespace ComponentTest {

// A 1 m cube mesh of 24 vertices with normals and tangents: interleaved in one
// stream (the layout the skin stream takes) or with the normals and tangents
// in a second stream (which it does not).
inline std::shared_ptr<Platform::Mesh> CubeMesh(bool _interleaved) {
    using Platform::Vec3;
    using Platform::Vec4;
    using Platform::VertexAttribute;
    using Platform::VertexAttributeFormat;
    std::vector<Vec3> positions, normals;
    std::vector<Vec4> tangents;
    std::vector<uint32_t> indices;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const Vec3 n = axes[axis] * sign;
            // Taking the next two axes in cyclic order makes u cross v point along the positive
            // axis, so the corners below run counter-clockwise seen from that side.
            const Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            // Index of this side's first vertex, taken before its four are added. Sides share no
            // vertices, which lets each corner keep its own normal: 6 * 4 = 24.
            const auto base = static_cast<uint32_t>(positions.size());
            for (auto [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                // For the +x side, corner (-1, -1) becomes (0.5, -0.5, -0.5), so the cube is
                // centred on the origin.
                positions.push_back((n + u * a + v * b) * 0.5f);
                normals.push_back(n);
                tangents.push_back({u.x, u.y, u.z, 1.0f});
            }
            const bool flip = sign < 0.0f;
            // On negative sides the normal is reversed, so the corners are taken backwards to keep
            // the winding outward: 0, 1, 2 and 0, 2, 3 become 3, 2, 1 and 3, 1, 0.
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + (flip ? (3u - i) % 4u : i));
        }
    auto mesh = std::make_shared<Platform::Mesh>(_interleaved ? "cube" : "cube (two streams)");
    // Positions stay in stream 0 either way. Interleaved, a vertex takes 40 bytes (3 + 3 + 4
    // floats); split, 12 bytes in the first stream and 28 in the second.
    const int second = _interleaved ? 0 : 1;
    const Platform::VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        {VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, second},
        {VertexAttribute::Tangent, VertexAttributeFormat::Float32, 4, second}};
    mesh->SetVertexBufferParams(static_cast<int>(positions.size()), layout);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTangents(tangents);
    mesh->SetTriangles(indices);
    return mesh;
}

} // namespace ComponentTest
