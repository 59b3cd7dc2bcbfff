// Engine records shared by asset, and the colliders the scene's simple shapes become.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Mat3.h"
#include "platform/base/Mesh.h"
#include "platform/base/TerrainData.h"
#include "runtime/assets/KvMatter.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/native/KvNativeCall.h"

using Platform::Vec3;
using Shared = KvNative::SharedResource;

// Gives assets their engine records and lets users of the same asset share one. Each of these
// lists holds entries made of an asset key, an engine ID and a hold count. A create call goes
// through Share, which finds the entry or makes and fills a new record; the matching release goes
// through Release, which drops the record with its last hold, so the two must come in pairs.
// Convexes built from a box, capsule or sphere stay out of the lists and belong to their caller.
// The last function turns principal moments of inertia into a full tensor.
std::vector<Shared> KvNative::sm_sharedTrusses;
std::vector<Shared> KvNative::sm_sharedMeshes;
std::vector<Shared> KvNative::sm_sharedTerrains;
std::vector<Shared> KvNative::sm_sharedConvexes;
std::vector<Shared> KvNative::sm_sharedMatters;

namespace {

// Points closer than the smallest positive float are one point: only equal
// points merge.
constexpr float MergeDistance = 1.401298e-45f;

// Compares each point with those already kept, so the cost grows with the square of the count; the
// first of several equal points stays and the order is preserved. A cube mesh with 24 vertices,
// split for its face normals, comes out as 8 points.
std::vector<Vec3> Merged(std::span<const Vec3> _points) {
    std::vector<Vec3> kept;
    for (const Vec3& p : _points) {
        bool equal = false;
        for (const Vec3& q : kept)
            if (Platform::Distance(p, q) < MergeDistance) {
                equal = true;
                break;
            }
        if (!equal) kept.push_back(p);
    }
    return kept;
}

void SetConvexPoints(int32_t _convex, std::span<const Vec3> _points) {
    const std::vector<Vec3> kept = Merged(_points);
    // With no points the convex stays as it was created; callers still get its ID.
    if (kept.empty()) return;
    const int32_t count = static_cast<int32_t>(kept.size());
    KvNative::ConvexSetVertexCount(_convex, count);
    KvNative::ConvexSetVertices(_convex, kept, 0, count);
}

// The live entry of `_key`, taking a hold, or a new one made by `_create` and
// `_fill`; a stale entry (its record destroyed meanwhile) is dropped first.
template <class Fill>
int32_t Share(std::vector<Shared>& _list, int64_t _key, bool (*_exists)(int32_t), int32_t (*_create)(), Fill _fill) {
    KvNative::AsyncSync();
    auto it = std::find_if(_list.begin(), _list.end(), [&](const Shared& _e) { return _e.hashCode == _key; });
    if (it != _list.end()) {
        if (_exists(it->ID)) {
            // The fill is skipped on this path, so edits made to the asset after its first upload
            // do not reach the shared record.
            ++it->refCount;
            return it->ID;
        }
        // Holds counted on the stale entry go with it: a later release of the old ID no longer
        // finds this entry, and the new one starts at a single hold.
        _list.erase(it);
    }
    Shared entry{_key, _create(), 0};
    _fill(entry.ID);
    entry.refCount = 1;
    // The entry joins the list only after the fill has returned, with the creator's own hold
    // already counted.
    _list.push_back(entry);
    return entry.ID;
}

// Gives back one hold, looked up by engine ID rather than asset key. With two holds the first call
// only lowers the count to 1; the second removes the record and its entry. An ID that is not in
// the list is ignored, which covers the private convexes too.
void Release(std::vector<Shared>& _list, int32_t _id, bool (*_exists)(int32_t), void (*_destroy)(int32_t)) {
    KvNative::AsyncSync();
    auto it = std::find_if(_list.begin(), _list.end(), [&](const Shared& _e) { return _e.ID == _id; });
    if (it == _list.end()) return;
    if (--it->refCount > 0) return;
    // The record may have been destroyed directly in the meantime; the entry has to go either way.
    if (_exists(_id)) _destroy(_id);
    _list.erase(it);
}

// Needs at least one node, one link (2 indices) and one face (3 indices), and a truss that passes
// the check. Otherwise nothing is uploaded, but Share does not learn of it: the record stays in
// the list, unfilled, and later callers get that same ID.
void UploadTruss(int32_t _id, const KvTruss& _truss) {
    if (_truss.nodeCount() < 1 || _truss.linkNodes.size() < 2 || _truss.faceNodes.size() < 3) return;
    const std::string problem = KvTrussCheck::Problem(_truss);
    if (!problem.empty()) {
        Platform::Log::Error("ERROR: Truss Data '" + _truss.name + "' - " + problem + "; the truss is not uploaded.");
        return;
    }
    const int32_t nodes = _truss.nodeCount();
    KvNative::TrussSetNodeCount(_id, nodes);
    KvNative::TrussSetNodes(_id, _truss.nodePosition, _truss.nodeMass, 0, nodes);

    const int32_t links = _truss.linkCount();
    // A truss without stretching values gets 1.0 for each link, so the array passed on always has
    // one value per link.
    const std::vector<float> stretching = _truss.linkStretching.empty()
                                              ? std::vector<float>(static_cast<std::size_t>(links), 1.0f)
                                              : _truss.linkStretching;
    KvNative::TrussSetLinkCount(_id, links);
    KvNative::TrussSetLinks(_id, _truss.linkNodes, _truss.linkLength, _truss.linkStiffness, _truss.linkDamping,
                            _truss.linkElastic, stretching, 0, links);

    const int32_t faces = _truss.faceCount();
    // Without matter indices every face uses index 0.
    const std::vector<int32_t> matter =
        _truss.faceMatter.empty() ? std::vector<int32_t>(static_cast<std::size_t>(faces), 0) : _truss.faceMatter;
    KvNative::TrussSetFaceCount(_id, faces);
    KvNative::TrussSetFaces(_id, _truss.faceNodes, matter, _truss.faceEnvelope, 0, faces);

    // The set is optional and stays silent when absent. One of another size than 3 only brings a
    // warning; the nodes, links and faces sent above remain.
    if (const std::vector<int32_t>* reference = _truss.FindNodeSet("Reference")) {
        if (reference->size() == 3)
            KvNative::TrussSetReferenceNodes(_id, *reference);
        else
            Platform::Log::Warning("WARNING: Truss Data '" + _truss.name +
                                   "' - Node set 'Reference' should contain 3 nodes.");
    }
}

void FillMesh(int32_t _id, const Platform::Mesh& _mesh) {
    const std::vector<Vec3> positions = _mesh.GetVertices();
    if (positions.empty()) return;
    std::vector<Vec3> normals = _mesh.GetNormals();
    // Normals must match the positions one to one, so missing or mismatched ones are replaced as a
    // whole by zero vectors.
    if (normals.size() != positions.size()) normals.assign(positions.size(), Vec3{0.0f, 0.0f, 0.0f});
    KvNative::MeshSetVertices(_id, positions, normals, _mesh.GetTangents());

    std::vector<int32_t> faces, matter;
    for (int s = 0; s < _mesh.subMeshCount(); ++s) {
        if (_mesh.GetTopology(s) != Platform::MeshTopology::Triangles) continue;
        const std::vector<uint32_t> indices = _mesh.GetIndices(s);
        if (indices.size() < 3) continue;
        // Takes whole triangles only: with 7 indices, i = 0 and 1 pass (2 and 5 are below 7), i =
        // 2 fails (8 is not), and the last index is left out.
        for (std::size_t i = 0; 3 * i + 2 < indices.size(); ++i) {
            for (std::size_t k = 0; k < 3; ++k) faces.push_back(static_cast<int32_t>(indices[3 * i + k]));
            // One entry per triangle, holding the submesh number. Skipped submeshes keep their
            // number, so if submesh 0 holds lines and submesh 1 triangles, the faces get 1, not 0.
            matter.push_back(s);
        }
    }
    if (!matter.empty()) KvNative::MeshSetFaces(_id, faces, matter);
}

void FillTerrain(int32_t _id, const Platform::TerrainData& _data) {
    const int32_t x = _data.sizeX(), z = _data.sizeZ();
    if (x > 0 && z > 0) {
        KvNative::TerrainSetHeightmapSize(_id, x, z);
        KvNative::TerrainSetHeightmap(_id, _data.heights(), 0, 0, x, z);
    }
    // The extents are set even when there is no heightmap to upload.
    KvNative::TerrainSetExtents(_id, _data.extents());
}

// Writes the engine ID back into the asset, which is why the matter is not const here. Sliding
// friction is capped at static friction: 0.6 sliding with 0.4 static is sent as 0.4.
void FillMatter(int32_t _id, KvMatter& _matter) {
    _matter.setMatterID(_id);
    KvNative::MatterSetStaticFriction(_id, _matter.staticFriction());
    KvNative::MatterSetSlidingFriction(_id, std::min(_matter.slidingFriction(), _matter.staticFriction()));
}

// Null maps to key 0, so callers without a matter share one record, which CreateMatter leaves
// unfilled.
int64_t MatterKey(const KvMatter* _matter) { return _matter ? _matter->identity() : 0; }

} // namespace

// --- Shared creation and release ---

int32_t KvNative::CreateTruss(const KvTruss* _truss) {
    // Null shares a single empty record under key -1. The bare CreateTruss argument resolves to
    // the overload without parameters, because Share expects a pointer to such a function.
    return Share(sm_sharedTrusses, _truss ? _truss->identity() : -1, TrussExists, CreateTruss, [&](int32_t _id) {
        if (_truss) UploadTruss(_id, *_truss);
    });
}
void KvNative::ReleaseTruss(int32_t _truss) { Release(sm_sharedTrusses, _truss, TrussExists, DestroyTruss); }

int32_t KvNative::CreateMesh(const Platform::Mesh& _mesh) {
    return Share(sm_sharedMeshes, static_cast<int64_t>(_mesh.id()), MeshExists, CreateMesh,
                 [&](int32_t _id) { FillMesh(_id, _mesh); });
}
void KvNative::ReleaseMesh(int32_t _mesh) { Release(sm_sharedMeshes, _mesh, MeshExists, DestroyMesh); }

// Uses the same mesh ID as CreateMesh but a separate list, so one mesh can have both a mesh record
// and a convex record, each with its own holds.
int32_t KvNative::CreateConvex(const Platform::Mesh& _mesh) {
    return Share(sm_sharedConvexes, static_cast<int64_t>(_mesh.id()), ConvexExists, CreateConvex,
                 [&](int32_t _id) { SetConvexPoints(_id, _mesh.GetVertices()); });
}
void KvNative::ReleaseConvex(int32_t _convex) { Release(sm_sharedConvexes, _convex, ConvexExists, DestroyConvex); }

int32_t KvNative::CreateTerrain(const Platform::TerrainData& _data) {
    return Share(sm_sharedTerrains, static_cast<int64_t>(_data.id()), TerrainExists, CreateTerrain,
                 [&](int32_t _id) { FillTerrain(_id, _data); });
}
void KvNative::ReleaseTerrain(int32_t _terrain) { Release(sm_sharedTerrains, _terrain, TerrainExists, DestroyTerrain); }

int32_t KvNative::CreateMatter(KvMatter* _matter) {
    return Share(sm_sharedMatters, MatterKey(_matter), MatterExists, CreateMatter, [&](int32_t _id) {
        if (_matter) FillMatter(_id, *_matter);
    });
}
void KvNative::ReleaseMatter(int32_t _matter) { Release(sm_sharedMatters, _matter, MatterExists, DestroyMatter); }

// Looks up without taking a hold, so the result must not be released on its account. A stale entry
// is erased and reported as -1, like a matter that was never created.
int32_t KvNative::FindMatter(const KvMatter* _matter) {
    AsyncSync();
    const int64_t key = MatterKey(_matter);
    for (auto it = sm_sharedMatters.begin(); it != sm_sharedMatters.end(); ++it) {
        if (it->hashCode != key) continue;
        if (MatterExists(it->ID)) return it->ID;
        sm_sharedMatters.erase(it);
        break;
    }
    return -1;
}

// --- Private convexes ---

int32_t KvNative::CreateConvex(Vec3 _center, Vec3 _size) {
    // Half sizes, since the corners lie on both sides of the center. A box flat along one axis,
    // such as size (2, 4, 0), has pairs of equal corners and ends up with 4 points.
    const float x = _size.x / 2.0f, y = _size.y / 2.0f, z = _size.z / 2.0f;
    const Vec3 corners[8] = {
        _center + Vec3{x, y, z},  _center + Vec3{-x, y, z},  _center + Vec3{x, -y, z},  _center + Vec3{-x, -y, z},
        _center + Vec3{x, y, -z}, _center + Vec3{-x, y, -z}, _center + Vec3{x, -y, -z}, _center + Vec3{-x, -y, -z},
    };
    const int32_t convex = CreateConvex();
    SetConvexPoints(convex, corners);
    return convex;
}

// A capsule is the two centers of its end caps plus a margin of the radius. Height 2 and radius
// 0.5 give a = 0.5, so the points lie 0.5 from the center and the margin adds the rest. When the
// height is at most twice the radius, a is 0, both ends merge and a sphere remains. Directions
// other than 0 and 1 mean the z axis.
int32_t KvNative::CreateConvex(Vec3 _center, float _radius, float _height, int32_t _direction) {
    const Vec3 axis = _direction == 0   ? Vec3{1.0f, 0.0f, 0.0f}
                      : _direction == 1 ? Vec3{0.0f, 1.0f, 0.0f}
                                        : Vec3{0.0f, 0.0f, 1.0f};
    const float a = std::max(_height / 2.0f - _radius, 0.0f);
    const Vec3 ends[2] = {_center + axis * a, _center - axis * a};
    const int32_t convex = CreateConvex();
    SetConvexPoints(convex, ends);
    ConvexSetMargin(convex, _radius);
    return convex;
}

// A sphere is a single point with the radius as margin.
int32_t KvNative::CreateConvex(Vec3 _center, float _radius) {
    const int32_t convex = CreateConvex();
    SetConvexPoints(convex, {&_center, 1});
    ConvexSetMargin(convex, _radius);
    return convex;
}

// --- Inertia ---

void KvNative::RigidSetMass(int32_t _rigid, float _mass, Vec3 _centerOfMass, Vec3 _principal, Quat _rotation) {
    const Platform::Mat3 r = Platform::Mat3::FromQuat(_rotation);
    // Scaling the columns of the rotation by the moments and multiplying by its transpose gives R
    // * D * R^T. Moments (1, 2, 3) turned 90 degrees about z give a diagonal of (2, 1, 3): the x
    // and y moments trade places.
    const Platform::Mat3 scaled{r.c0 * _principal.x, r.c1 * _principal.y, r.c2 * _principal.z};
    const Platform::Mat3 tensor = scaled * Platform::Transpose(r);
    // Row by row: rounding may leave the two halves a bit apart.
    RigidSetMass(_rigid, _mass, _centerOfMass, {tensor.c0.x, tensor.c1.x, tensor.c2.x},
                 {tensor.c0.y, tensor.c1.y, tensor.c2.y}, {tensor.c0.z, tensor.c1.z, tensor.c2.z});
}
