// Wrappers of the process-wide resource records (the shared creations from
// assets are in KvNativeShared.cpp).
#include "runtime/native/KvNativeCall.h"

using namespace Lattix;
using Call = KvNativeCall;

namespace {

// Stands in for a missing tangent array in MeshSetVertices. It lives at namespace scope, so its
// address stays valid throughout the core call.
const KvNative::Vec4 NoTangent{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

// --- Truss ---

int32_t KvNative::CreateTruss() { return Call::Get<int32_t>(-1, KvCreateTruss); }
// A failed query also reads as false, after being logged by CheckError.
bool KvNative::TrussExists(int32_t _truss) { return Call::GetYes(KvTrussExists, _truss); }
void KvNative::DestroyTruss(int32_t _truss) { Call::Run(KvDestroyTruss, _truss); }
void KvNative::TrussSetNodeCount(int32_t _truss, int32_t _count) { Call::Run(KvTrussSetNodeCount, _truss, _count); }
// The preset of -1 separates a failed call from a truss with no nodes. Test for a negative value
// before sizing arrays from the result.
int32_t KvNative::TrussGetNodeCount(int32_t _truss) { return Call::Get<int32_t>(-1, KvTrussGetNodeCount, _truss); }
void KvNative::TrussSetNodes(int32_t _truss, std::span<const Vec3> _position, std::span<const float> _mass,
                             int32_t _offset, int32_t _count) {
    // Both spans are checked against _count only; _offset goes to the core and is not added to the
    // pointers. The spans therefore begin with the first node transferred: offset 100 and count 10
    // need 10 entries, not 110.
    Call::Run(KvTrussSetNodes, _truss, Call::First(_position, "position", _count), Call::First(_mass, "mass", _count),
              _offset, _count);
}
void KvNative::TrussGetNodes(int32_t _truss, std::span<Vec3> _position, std::span<float> _mass, int32_t _offset,
                             int32_t _count) {
    // The span sizes are lower bounds. Entries past _count are not covered by the call, so a
    // larger reusable buffer can be passed.
    Call::Run(KvTrussGetNodes, _truss, Call::First(_position, "position", _count), Call::First(_mass, "mass", _count),
              _offset, _count);
}
void KvNative::TrussSetLinkCount(int32_t _truss, int32_t _count) { Call::Run(KvTrussSetLinkCount, _truss, _count); }
int32_t KvNative::TrussGetLinkCount(int32_t _truss) { return Call::Get<int32_t>(-1, KvTrussGetLinkCount, _truss); }
void KvNative::TrussSetLinks(int32_t _truss, std::span<const int32_t> _nodes, std::span<const float> _length,
                             std::span<const float> _stiffness, std::span<const float> _damping,
                             std::span<const float> _elastic, std::span<const float> _stretching, int32_t _offset,
                             int32_t _count) {
    // Each link has two node indices, hence the width of 2: 5 links need 10 entries in _nodes and
    // 5 in each of the other arrays. All six arrays are required, even to change one property. If
    // several are too short, which one the exception names depends on the compiler's argument
    // evaluation order.
    Call::Run(KvTrussSetLinks, _truss, Call::First(_nodes, "nodes", _count, 2), Call::First(_length, "length", _count),
              Call::First(_stiffness, "stiffness", _count), Call::First(_damping, "damping", _count),
              Call::First(_elastic, "elastic", _count), Call::First(_stretching, "stretching", _count), _offset,
              _count);
}
void KvNative::TrussGetLinks(int32_t _truss, std::span<int32_t> _nodes, std::span<float> _length,
                             std::span<float> _stiffness, std::span<float> _damping, std::span<float> _elastic,
                             std::span<float> _stretching, int32_t _offset, int32_t _count) {
    // The same sizes apply as in TrussSetLinks. A caller interested in one property still has to
    // supply buffers for the other five, as TrussGetLinkLength does.
    Call::Run(KvTrussGetLinks, _truss, Call::First(_nodes, "nodes", _count, 2), Call::First(_length, "length", _count),
              Call::First(_stiffness, "stiffness", _count), Call::First(_damping, "damping", _count),
              Call::First(_elastic, "elastic", _count), Call::First(_stretching, "stretching", _count), _offset,
              _count);
}
float KvNative::TrussGetLinkLength(int32_t _truss, int32_t _link) {
    // Scratch storage for one link: two node indices and one value per property. Everything but
    // the length is thrown away, and is there only because First rejects empty spans.
    int32_t nodes[2] = {0, 0};
    float length = 0.0f, stiffness = 0.0f, damping = 0.0f, elastic = 0.0f, stretching = 0.0f;
    TrussGetLinks(_truss, nodes, {&length, 1}, {&stiffness, 1}, {&damping, 1}, {&elastic, 1}, {&stretching, 1}, _link,
                  1);
    // Still 0 when the read failed, so the result cannot tell a bad link index from a link of zero
    // length.
    return length;
}
void KvNative::TrussSetFaceCount(int32_t _truss, int32_t _count) { Call::Run(KvTrussSetFaceCount, _truss, _count); }
int32_t KvNative::TrussGetFaceCount(int32_t _truss) { return Call::Get<int32_t>(-1, KvTrussGetFaceCount, _truss); }
void KvNative::TrussSetFaces(int32_t _truss, std::span<const int32_t> _nodes, std::span<const int32_t> _matter,
                             std::span<const float> _envelop, int32_t _offset, int32_t _count) {
    // Each face has three node indices: 4 faces need 12 entries in _nodes, and 4 each in _matter
    // and _envelop.
    Call::Run(KvTrussSetFaces, _truss, Call::First(_nodes, "nodes", _count, 3), Call::First(_matter, "matter", _count),
              Call::First(_envelop, "envelop", _count), _offset, _count);
}
void KvNative::TrussGetFaces(int32_t _truss, std::span<int32_t> _nodes, std::span<int32_t> _matter,
                             std::span<float> _envelop, int32_t _offset, int32_t _count) {
    Call::Run(KvTrussGetFaces, _truss, Call::First(_nodes, "nodes", _count, 3), Call::First(_matter, "matter", _count),
              Call::First(_envelop, "envelop", _count), _offset, _count);
}
void KvNative::TrussSetReferenceNodes(int32_t _truss, std::span<const int32_t> _nodes) {
    // Checking for three entries makes the reads of first[0] to first[2] valid. A shorter span
    // throws, and entries after the third are ignored.
    const int32_t* first = Call::First(_nodes, "nodes", 3);
    // Passed through Run, an array would decay to a pointer. The direct call keeps its type, so
    // the wait and the status check that Run normally supplies are written out here and must stay
    // in this order.
    const int32_t nodes[3] = {first[0], first[1], first[2]};
    AsyncSync();
    CheckError(KvTrussSetReferenceNodes(_truss, nodes));
}

// --- Rigid ---

int32_t KvNative::CreateRigid() { return Call::Get<int32_t>(-1, KvCreateRigid); }
bool KvNative::RigidExists(int32_t _rigid) { return Call::GetYes(KvRigidExists, _rigid); }
void KvNative::DestroyRigid(int32_t _rigid) { Call::Run(KvDestroyRigid, _rigid); }
void KvNative::RigidSetType(int32_t _rigid, int32_t _type) { Call::Run(KvRigidSetType, _rigid, _type); }
// Unlike the count getters, this one presets 0, so a failed call cannot be told from a rigid whose
// type is 0.
int32_t KvNative::RigidGetType(int32_t _rigid) { return Call::Get<int32_t>(0, KvRigidGetType, _rigid); }
void KvNative::RigidSetMass(int32_t _rigid, float _mass, Vec3 _centerOfMass, Vec3 _inertia0, Vec3 _inertia1,
                            Vec3 _inertia2) {
    const float com[3] = {_centerOfMass.x, _centerOfMass.y, _centerOfMass.z};
    // Lays the three vectors end to end: _inertia0 fills entries 0 to 2, _inertia1 entries 3 to 5
    // and _inertia2 entries 6 to 8, so _inertia1.y lands at index 4.
    const float inertia[9] = {_inertia0.x, _inertia0.y, _inertia0.z, _inertia1.x, _inertia1.y,
                              _inertia1.z, _inertia2.x, _inertia2.y, _inertia2.z};
    // Same steps as Run, written out because com and inertia are passed as arrays.
    AsyncSync();
    CheckError(KvRigidSetMass(_rigid, _mass, com, inertia));
}
void KvNative::RigidGetMass(int32_t _rigid, float& _mass, Vec3& _centerOfMass, std::array<float, 9>& _inertia) {
    // The local arrays start with the caller's values, so an entry the core leaves alone on
    // success is copied back unchanged and not as garbage.
    float com[3] = {_centerOfMass.x, _centerOfMass.y, _centerOfMass.z};
    float inertia[9];
    std::copy(_inertia.begin(), _inertia.end(), inertia);
    AsyncSync();
    // _mass is handed to the core directly, so the early return below protects only the center of
    // mass and the inertia.
    const int32_t status = KvRigidGetMass(_rigid, _mass, com, inertia);
    CheckError(status);
    // CheckError reports a failure but returns normally, so the status has to be tested again.
    // With any status other than KvOk the caller's center of mass and inertia keep their old
    // values.
    if (status != KvOk) return;
    _centerOfMass = {com[0], com[1], com[2]};
    std::copy(inertia, inertia + 9, _inertia.begin());
}

// --- Shape ---

int32_t KvNative::CreateShape() { return Call::Get<int32_t>(-1, KvCreateShape); }
bool KvNative::ShapeExists(int32_t _shape) { return Call::GetYes(KvShapeExists, _shape); }
void KvNative::DestroyShape(int32_t _shape) { Call::Run(KvDestroyShape, _shape); }
void KvNative::ShapeGetType(int32_t _shape, int32_t& _type) {
    // Run has no preset of its own, so the output is cleared here. The overload below depends on
    // the reference form giving a defined value after a failure.
    _type = 0;
    Call::Run(KvShapeGetType, _shape, std::ref(_type));
}
KvNative::ShapeType KvNative::ShapeGetType(int32_t _shape) {
    int32_t type = 0;
    ShapeGetType(_shape, type);
    // The cast does not check the range: the core's number becomes the enum value as it is, and a
    // failed call gives the enumerator value 0.
    return static_cast<ShapeType>(type);
}
void KvNative::ShapeSetTruss(int32_t _shape, int32_t _truss) { Call::Run(KvShapeSetTruss, _shape, _truss); }
// Unlike ShapeGetType, this getter and the mesh, terrain, convex and matter count getters below do
// not clear their output first. After a failure the variable may still hold the caller's old
// value, so initialise it when that matters.
void KvNative::ShapeGetTruss(int32_t _shape, int32_t& _truss) { Call::Run(KvShapeGetTruss, _shape, std::ref(_truss)); }
void KvNative::ShapeSetMesh(int32_t _shape, int32_t _mesh) { Call::Run(KvShapeSetMesh, _shape, _mesh); }
void KvNative::ShapeGetMesh(int32_t _shape, int32_t& _mesh) { Call::Run(KvShapeGetMesh, _shape, std::ref(_mesh)); }
void KvNative::ShapeSetTerrain(int32_t _shape, int32_t _terrain) { Call::Run(KvShapeSetTerrain, _shape, _terrain); }
void KvNative::ShapeGetTerrain(int32_t _shape, int32_t& _terrain) {
    Call::Run(KvShapeGetTerrain, _shape, std::ref(_terrain));
}
void KvNative::ShapeSetConvex(int32_t _shape, int32_t _convex) { Call::Run(KvShapeSetConvex, _shape, _convex); }
void KvNative::ShapeGetConvex(int32_t _shape, int32_t& _convex) {
    Call::Run(KvShapeGetConvex, _shape, std::ref(_convex));
}
void KvNative::ShapeSetMargin(int32_t _shape, float _margin) { Call::Run(KvShapeSetMargin, _shape, _margin); }
// A margin of 0 may be the stored value or the result of a failed call.
float KvNative::ShapeGetMargin(int32_t _shape) { return Call::Get(0.0f, KvShapeGetMargin, _shape); }
void KvNative::ShapeSetMatterCount(int32_t _shape, int32_t _count) { Call::Run(KvShapeSetMatterCount, _shape, _count); }
void KvNative::ShapeGetMatterCount(int32_t _shape, int32_t& _count) {
    Call::Run(KvShapeGetMatterCount, _shape, std::ref(_count));
}
void KvNative::ShapeSetMatters(int32_t _shape, std::span<const int32_t> _matter, int32_t _offset, int32_t _count) {
    // Writes _count entries starting at slot _offset; _matter itself is read from its first entry.
    // Even a _count of 0 needs a span with one entry, or First throws.
    Call::Run(KvShapeSetMatters, _shape, Call::First(_matter, "matter", _count), _offset, _count);
}
void KvNative::ShapeGetMatters(int32_t _shape, std::span<int32_t> _matter, int32_t _offset, int32_t _count) {
    Call::Run(KvShapeGetMatters, _shape, Call::First(_matter, "matter", _count), _offset, _count);
}

// --- Skin ---

int32_t KvNative::CreateSkin() { return Call::Get<int32_t>(-1, KvCreateSkin); }
// Answers without waiting for the advance in flight, while the other existence checks in this file
// wait first. Switching it to GetYes would make callers block until the advance ends.
bool KvNative::SkinExists(int32_t _skin) { return Call::GetYesNoWait(KvSkinExists, _skin); }
void KvNative::DestroySkin(int32_t _skin) { Call::Run(KvDestroySkin, _skin); }
void KvNative::SkinSetup(int32_t _skin, int32_t _truss, int32_t _mesh, bool _build) {
    // The core receives _build as 1 or 0.
    Call::Run(KvSkinSetup, _skin, _truss, _mesh, Call::Flag(_build));
}
void KvNative::SkinSetBoneCount(int32_t _skin, int32_t _count) { Call::Run(KvSkinSetBoneCount, _skin, _count); }
void KvNative::SkinGetBoneCount(int32_t _skin, int32_t& _count) {
    Call::Run(KvSkinGetBoneCount, _skin, std::ref(_count));
}
void KvNative::SkinSetBones(int32_t _skin, std::span<const int32_t> _face, std::span<const float> _width,
                            std::span<const float> _height, std::span<const float> _skew,
                            std::span<const Mat4> _binding, int32_t _offset, int32_t _count) {
    // Five parallel arrays with one entry per bone, so 20 bones need 20 entries in each, matrices
    // included. The spans are reduced to pointers, so no matrix is copied on the way to the core
    // call.
    Call::Run(KvSkinSetBones, _skin, Call::First(_face, "face", _count), Call::First(_width, "width", _count),
              Call::First(_height, "height", _count), Call::First(_skew, "skew", _count),
              Call::First(_binding, "binding", _count), _offset, _count);
}
void KvNative::SkinGetBones(int32_t _skin, std::span<int32_t> _face, std::span<float> _width, std::span<float> _height,
                            std::span<float> _skew, std::span<Mat4> _binding, int32_t _offset, int32_t _count) {
    // All five buffers are needed even when only one is of interest, and each must hold at least
    // _count entries.
    Call::Run(KvSkinGetBones, _skin, Call::First(_face, "face", _count), Call::First(_width, "width", _count),
              Call::First(_height, "height", _count), Call::First(_skew, "skew", _count),
              Call::First(_binding, "binding", _count), _offset, _count);
}
void KvNative::SkinSetVertexCount(int32_t _skin, int32_t _count) { Call::Run(KvSkinSetVertexCount, _skin, _count); }
void KvNative::SkinGetVertexCount(int32_t _skin, int32_t& _count) {
    Call::Run(KvSkinGetVertexCount, _skin, std::ref(_count));
}
void KvNative::SkinSetVertices(int32_t _skin, std::span<const int32_t> _bones, std::span<const float> _weights,
                               int32_t _offset, int32_t _count) {
    // Each vertex has four bone indices and four weights: 100 vertices need 400 entries in each
    // span, and vertex 2 starts at entry 8. A span sized by vertices alone is rejected.
    Call::Run(KvSkinSetVertices, _skin, Call::First(_bones, "bones", _count, 4),
              Call::First(_weights, "weights", _count, 4), _offset, _count);
}
void KvNative::SkinGetVertices(int32_t _skin, std::span<int32_t> _bones, std::span<float> _weights, int32_t _offset,
                               int32_t _count) {
    // The buffers need four entries per vertex, as in SkinSetVertices; _count stays in vertices,
    // not entries.
    Call::Run(KvSkinGetVertices, _skin, Call::First(_bones, "bones", _count, 4),
              Call::First(_weights, "weights", _count, 4), _offset, _count);
}

// --- Matter ---

int32_t KvNative::CreateMatter() { return Call::Get<int32_t>(-1, KvCreateMatter); }
bool KvNative::MatterExists(int32_t _matter) { return Call::GetYes(KvMatterExists, _matter); }
void KvNative::DestroyMatter(int32_t _matter) { Call::Run(KvDestroyMatter, _matter); }
void KvNative::MatterSetStaticFriction(int32_t _matter, float _friction) {
    // No range check is made here; a negative or very large value reaches the core as given.
    Call::Run(KvMatterSetStaticFriction, _matter, _friction);
}
void KvNative::MatterGetStaticFriction(int32_t _matter, float& _friction) {
    // The output is not preset, so after a failed call it may still hold the value the caller put
    // in.
    Call::Run(KvMatterGetStaticFriction, _matter, std::ref(_friction));
}
void KvNative::MatterSetSlidingFriction(int32_t _matter, float _friction) {
    Call::Run(KvMatterSetSlidingFriction, _matter, _friction);
}
void KvNative::MatterGetSlidingFriction(int32_t _matter, float& _friction) {
    Call::Run(KvMatterGetSlidingFriction, _matter, std::ref(_friction));
}

// --- Joint ---

int32_t KvNative::CreateJoint() { return Call::Get<int32_t>(-1, KvCreateJoint); }
bool KvNative::JointExists(int32_t _joint) { return Call::GetYes(KvJointExists, _joint); }
void KvNative::DestroyJoint(int32_t _joint) { Call::Run(KvDestroyJoint, _joint); }
void KvNative::JointSetFlags(int32_t _joint, int32_t _flags) { Call::Run(KvJointSetFlags, _joint, _flags); }
void KvNative::JointGetFlags(int32_t _joint, int32_t& _flags) { Call::Run(KvJointGetFlags, _joint, std::ref(_flags)); }
void KvNative::JointSnapToPoint(int32_t _joint, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                                int32_t _flags, Vec3 _position) {
    // The three snap calls share the node, limits, strength and flags, and differ only in the
    // target: a fixed position, one other node, or a pair of nodes. The limits are passed on
    // without checking that _minLimit is below _maxLimit.
    Call::Run(KvJointSnapToPoint, _joint, _node, _minLimit, _maxLimit, _strength, _flags, _position);
}
void KvNative::JointSnapToNode(int32_t _joint, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                               int32_t _flags, int32_t _nodeB) {
    Call::Run(KvJointSnapToNode, _joint, _node, _minLimit, _maxLimit, _strength, _flags, _nodeB);
}
void KvNative::JointSnapToEdge(int32_t _joint, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                               int32_t _flags, int32_t _nodeB0, int32_t _nodeB1) {
    Call::Run(KvJointSnapToEdge, _joint, _node, _minLimit, _maxLimit, _strength, _flags, _nodeB0, _nodeB1);
}

// --- Motor ---

int32_t KvNative::CreateMotor() { return Call::Get<int32_t>(-1, KvCreateMotor); }
bool KvNative::MotorExists(int32_t _motor) { return Call::GetYes(KvMotorExists, _motor); }
void KvNative::DestroyMotor(int32_t _motor) { Call::Run(KvDestroyMotor, _motor); }
void KvNative::MotorSetAxis(int32_t _motor, int32_t _node0, int32_t _node1) {
    Call::Run(KvMotorSetAxis, _motor, _node0, _node1);
}
void KvNative::MotorGetAxis(int32_t _motor, int32_t& _node0, int32_t& _node1) {
    // One core call fills both outputs. Neither is preset, so initialise them if a failure must be
    // recognisable.
    Call::Run(KvMotorGetAxis, _motor, std::ref(_node0), std::ref(_node1));
}

// --- Mesh ---

int32_t KvNative::CreateMesh() { return Call::Get<int32_t>(-1, KvCreateMesh); }
bool KvNative::MeshExists(int32_t _mesh) { return Call::GetYes(KvMeshExists, _mesh); }
void KvNative::DestroyMesh(int32_t _mesh) { Call::Run(KvDestroyMesh, _mesh); }
void KvNative::MeshSetVertexCount(int32_t _mesh, int32_t _count) {
    // The mesh's count, vertex and face wrappers do not wait on their own. Code that calls them
    // directly and needs the advance to be finished must call AsyncSync first, as the whole-array
    // overloads below do.
    Call::RunNoWait(KvMeshSetVertexCount, _mesh, _count);
}
void KvNative::MeshGetVertexCount(int32_t _mesh, int32_t& _count) {
    Call::RunNoWait(KvMeshGetVertexCount, _mesh, std::ref(_count));
}
void KvNative::MeshSetVertices(int32_t _mesh, std::span<const Vec3> _positions, std::span<const Vec3> _normals,
                               std::span<const Vec4> _tangents, int32_t _offset, int32_t _count) {
    // Positions and normals are mandatory and throw when short, in that order. Tangents are
    // optional and never throw.
    const Vec3* positions = Call::First(_positions, "positions", _count);
    const Vec3* normals = Call::First(_normals, "normals", _count);
    // A first tangent with w = 0 tells the core there are none.
    const Vec4* tangents = _tangents.size() == static_cast<std::size_t>(_count) ? _tangents.data() : &NoTangent;
    // The tangents pointer covers _count entries only when the span's size matches exactly;
    // otherwise it points at the single NoTangent. With 100 vertices, 99 or 101 tangents both
    // count as none, with no error.
    Call::RunNoWait(KvMeshSetVertices, _mesh, positions, normals, tangents, _offset, _count);
}
void KvNative::MeshSetVertices(int32_t _mesh, std::span<const Vec3> _positions, std::span<const Vec3> _normals,
                               std::span<const Vec4> _tangents) {
    // One wait up front serves both steps below, since neither MeshSetVertexCount nor the ranged
    // MeshSetVertices waits.
    AsyncSync();
    const int32_t count = static_cast<int32_t>(_positions.size());
    // These two checks discard their results and look redundant, because the ranged overload
    // repeats them. They have to run before the resize: a short normals array then throws while
    // the mesh still has its old vertex count, and not after it has been resized but not filled.
    Call::First(_positions, "positions", count);
    Call::First(_normals, "normals", count);
    // The count is set first so that the range from 0 to count fits the mesh when the vertices are
    // written.
    MeshSetVertexCount(_mesh, count);
    MeshSetVertices(_mesh, _positions, _normals, _tangents, 0, count);
}
void KvNative::MeshGetVertices(int32_t _mesh, std::span<Vec3> _positions, std::span<Vec3> _normals,
                               std::span<Vec4> _tangents, int32_t _offset, int32_t _count) {
    Vec3* positions = Call::First(_positions, "positions", _count);
    Vec3* normals = Call::First(_normals, "normals", _count);
    // Missing tangents are nullptr here, not NoTangent, because this is an output and the shared
    // constant must not be written. A span whose size differs from _count is left untouched, so
    // size it exactly to receive tangents.
    Vec4* tangents = _tangents.size() == static_cast<std::size_t>(_count) ? _tangents.data() : nullptr;
    Call::RunNoWait(KvMeshGetVertices, _mesh, positions, normals, tangents, _offset, _count);
}
void KvNative::MeshSetFaceCount(int32_t _mesh, int32_t _count) { Call::RunNoWait(KvMeshSetFaceCount, _mesh, _count); }
void KvNative::MeshGetIndexCount(int32_t _mesh, int32_t& _count) {
    // Passes on the value of KvMeshGetFaceCount unscaled; nothing here multiplies it by the three
    // vertex indices of a face.
    Call::RunNoWait(KvMeshGetFaceCount, _mesh, std::ref(_count));
}
void KvNative::MeshSetFaces(int32_t _mesh, std::span<const int32_t> _vertices, std::span<const int32_t> _matter,
                            int32_t _offset, int32_t _count) {
    // Three vertex indices per face and one matter entry: 12 faces need 36 and 12 entries.
    Call::RunNoWait(KvMeshSetFaces, _mesh, Call::First(_vertices, "vertices", _count, 3),
                    Call::First(_matter, "matter", _count), _offset, _count);
}
void KvNative::MeshSetFaces(int32_t _mesh, std::span<const int32_t> _vertices, std::span<const int32_t> _matter) {
    AsyncSync();
    // The face count comes from _matter, with one entry per face. With 12 matter entries,
    // _vertices must hold at least 36; any beyond that are ignored.
    const int32_t count = static_cast<int32_t>(_matter.size());
    // Checked before MeshSetFaceCount for the same reason as in MeshSetVertices: a short array
    // must throw before the mesh is resized.
    Call::First(_vertices, "vertices", count, 3);
    Call::First(_matter, "matter", count);
    MeshSetFaceCount(_mesh, count);
    MeshSetFaces(_mesh, _vertices, _matter, 0, count);
}
void KvNative::MeshGetFaces(int32_t _mesh, std::span<int32_t> _vertices, std::span<int32_t> _matter, int32_t _offset,
                            int32_t _count) {
    Call::RunNoWait(KvMeshGetFaces, _mesh, Call::First(_vertices, "vertices", _count, 3),
                    Call::First(_matter, "matter", _count), _offset, _count);
}

// --- Terrain ---

int32_t KvNative::CreateTerrain() { return Call::Get<int32_t>(-1, KvCreateTerrain); }
bool KvNative::TerrainExists(int32_t _terrain) { return Call::GetYes(KvTerrainExists, _terrain); }
void KvNative::DestroyTerrain(int32_t _terrain) { Call::Run(KvDestroyTerrain, _terrain); }
void KvNative::TerrainSetHeightmapSize(int32_t _terrain, int32_t _sizeX, int32_t _sizeY) {
    Call::Run(KvTerrainSetHeightmapSize, _terrain, _sizeX, _sizeY);
}
void KvNative::TerrainGetHeightmapSize(int32_t _terrain, int32_t& _sizeX, int32_t& _sizeY) {
    Call::Run(KvTerrainGetHeightmapSize, _terrain, std::ref(_sizeX), std::ref(_sizeY));
}
void KvNative::TerrainSetHeightmap(int32_t _terrain, std::span<const float> _heightmap, int32_t _offsetX,
                                   int32_t _offsetY, int32_t _sizeX, int32_t _sizeY) {
    // The sizes are passed as count and width, so First requires _sizeX times _sizeY heights: a 64
    // by 32 block needs 2048. First multiplies them as std::size_t, not int32_t. If either size is
    // zero or negative the count becomes 0, and the span needs just one entry.
    const float* heights =
        Call::First(_heightmap, "heightmap", _sizeX > 0 && _sizeY > 0 ? _sizeX : 0, _sizeY > 0 ? _sizeY : 1);
    // The sizes go on as given, even when not positive, so the core decides what such a block
    // means. The offsets are not included in the check above.
    Call::Run(KvTerrainSetHeightmap, _terrain, heights, _offsetX, _offsetY, _sizeX, _sizeY);
}
void KvNative::TerrainGetHeightmap(int32_t _terrain, std::span<float> _heightmap, int32_t _offsetX, int32_t _offsetY,
                                   int32_t _sizeX, int32_t _sizeY) {
    // Same size rule as in TerrainSetHeightmap: the buffer covers only the requested block, not
    // the whole heightmap.
    float* heights =
        Call::First(_heightmap, "heightmap", _sizeX > 0 && _sizeY > 0 ? _sizeX : 0, _sizeY > 0 ? _sizeY : 1);
    Call::Run(KvTerrainGetHeightmap, _terrain, heights, _offsetX, _offsetY, _sizeX, _sizeY);
}
void KvNative::TerrainSetExtents(int32_t _terrain, Vec3 _extents) {
    Call::Run(KvTerrainSetExtents, _terrain, _extents);
}
void KvNative::TerrainGetExtents(int32_t _terrain, Vec3& _extents) {
    Call::Run(KvTerrainGetExtents, _terrain, std::ref(_extents));
}

// --- Convex ---

int32_t KvNative::CreateConvex() { return Call::Get<int32_t>(-1, KvCreateConvex); }
bool KvNative::ConvexExists(int32_t _convex) { return Call::GetYes(KvConvexExists, _convex); }
void KvNative::DestroyConvex(int32_t _convex) { Call::Run(KvDestroyConvex, _convex); }
void KvNative::ConvexSetVertexCount(int32_t _convex, int32_t _count) {
    Call::Run(KvConvexSetVertexCount, _convex, _count);
}
void KvNative::ConvexSetVertices(int32_t _convex, std::span<const Vec3> _position, int32_t _offset, int32_t _count) {
    // Nothing here resizes the convex to fit _offset plus _count; the vertex count is set by its
    // own call. There is no whole-array overload that does both, as there is for meshes.
    Call::Run(KvConvexSetVertices, _convex, Call::First(_position, "position", _count), _offset, _count);
}
void KvNative::ConvexGetVertices(int32_t _convex, std::span<Vec3> _position, int32_t _offset, int32_t _count) {
    // The buffer receives the vertices from its first entry on, whatever _offset is.
    Call::Run(KvConvexGetVertices, _convex, Call::First(_position, "position", _count), _offset, _count);
}
void KvNative::ConvexSetMargin(int32_t _convex, float _margin) { Call::Run(KvConvexSetMargin, _convex, _margin); }
// Gives 0 after a failed call, the same as a stored margin of 0.
float KvNative::ConvexGetMargin(int32_t _convex) { return Call::Get(0.0f, KvConvexGetMargin, _convex); }
