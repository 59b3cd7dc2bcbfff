// Resource families of the handle API: the shared records every world spawns
// its instances from.
#include "engine/api/KvApi.h"
#include "engine/world/KvApiLookup.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvMatter.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvMotor.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvSkin.h"
#include "engine/records/KvTerrain.h"
#include "engine/records/KvTruss.h"

namespace Lattix {

namespace {

// Turns the integer ids of the public API into records held in the pools of KvGlobals and answers
// each request with a status code, while results travel through reference or pointer parameters.
// The generated family functions go to CreateRecord, RecordExists or DestroyRecord; the field and
// array accessors go through WithRecord, which finds the record and runs a small lambda on it;
// shape bindings use BindShape and BoundResource instead. An id is looked up only in the pool of
// its own family, and a resource has to exist before a shape can be bound to it.
template <typename R>
int32_t CreateRecord(KvPool<KvPtr<R>>& _pool, int32_t& _id) {
    R* record = KvRecordCreate(_pool);
    // A full pool has no status code of its own: the caller receives KvOk together with id -1, so
    // the id has to be tested after every create.
    if (!record) {
        _id = -1; // the pool is full
        return KvOk;
    }
    // Decided at compile time for each record type: one with a callable Init() gets it run before
    // its id is handed out, one without it still builds and skips the step. Renaming Init in a
    // record would therefore drop the call silently instead of breaking the build.
    if constexpr (requires { record->Init(); }) record->Init();
    _id = int32_t(record->ID);
    return KvOk;
}

// An id that isn't live is a normal answer here, not an error: the result is in _yes and the
// status is KvOk either way.
template <typename R>
int32_t RecordExists(KvPool<KvPtr<R>>& _pool, int32_t _id, int32_t& _yes) {
    _yes = Flag(KvRecordLive(_pool, uint32_t(_id)));
    return KvOk;
}

template <typename R>
int32_t DestroyRecord(KvPool<KvPtr<R>>& _pool, int32_t _id, int32_t _missing) {
    // The live test comes first so that an id without a record gives the status of its family,
    // such as KvNoTruss from KvDestroyTruss, and KvRecordDestroy is reached only with a live one.
    if (!KvRecordLive(_pool, uint32_t(_id))) return _missing;
    KvRecordDestroy(_pool, uint32_t(_id));
    return KvOk;
}

// Looks the record up and runs `_action` on it, or answers `_missing`.
template <typename R, typename Action>
int32_t WithRecord(KvPool<KvPtr<R>>& _pool, int32_t _id, int32_t _missing, Action&& _action) {
    R* record = FindRecord(_pool, _id);
    // Leaving before _action runs keeps the caller's output parameters as they were, so a getter's
    // outputs mean something only together with KvOk.
    if (!record) return _missing;
    // Whatever _action does or returns has no influence on the status: KvOk says that the record
    // was found, not that its values were accepted. The call also ends before this function
    // returns, which is what lets the lambdas below capture their parameters by reference; storing
    // _action for later would leave those captures dangling.
    _action(*record);
    return KvOk;
}

// Gives a reference so that the family macro can write G().pool with the pool name pasted in. The
// pointer from Get() is used without a test and must not be null.
KvGlobals& G() { return *KvGlobals::Get(); }

// The API speaks int32_t and the records uint32_t. These casts reread the same buffer without
// copying it, which the language allows between the signed and unsigned form of one type; a -1
// from the caller reads as 4294967295, and a null pointer stays null.
const uint32_t* U(const int32_t* _p) { return reinterpret_cast<const uint32_t*>(_p); }
uint32_t* U(int32_t* _p) { return reinterpret_cast<uint32_t*>(_p); }

} // namespace

// The create, exists and destroy every resource family has.
#define KV_RECORD_FAMILY(Name, pool, missing)                                                                          \
    int32_t KvCreate##Name(int32_t& _id) { return CreateRecord(G().pool, _id); }                                       \
    int32_t Kv##Name##Exists(int32_t _id, int32_t& _yes) { return RecordExists(G().pool, _id, _yes); }                 \
    int32_t KvDestroy##Name(int32_t _id) { return DestroyRecord(G().pool, _id, missing); }

// Truss family.
KV_RECORD_FAMILY(Truss, trusses, KvNoTruss)

int32_t KvTrussSetNodeCount(int32_t _trussID, int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) { t.AllocateNodes(_count); });
}
int32_t KvTrussGetNodeCount(int32_t _trussID, int32_t& _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) { _count = t.NodeCount(); });
}
int32_t KvTrussSetNodes(int32_t _trussID, const Vec3* _position, const float* _mass, int32_t _offset, int32_t _count) {
    // One _offset and one _count serve both arrays, so position and mass are passed as parallel
    // data: element i of each belongs to the same node.
    return WithRecord(G().trusses, _trussID, KvNoTruss,
                      [&](KvTruss& t) { t.SetNodes(_position, _mass, _offset, _count); });
}
int32_t KvTrussGetNodes(int32_t _trussID, Vec3* _position, float* _mass, int32_t _offset, int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss,
                      [&](KvTruss& t) { t.GetNodes(_position, _mass, _offset, _count); });
}
int32_t KvTrussSetLinkCount(int32_t _trussID, int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) { t.AllocateLinks(_count); });
}
int32_t KvTrussGetLinkCount(int32_t _trussID, int32_t& _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) { _count = t.LinkCount(); });
}
int32_t KvTrussSetLinks(int32_t _trussID, const int32_t* _nodes, const float* _length, const float* _stiffness,
                        const float* _damping, const float* _elastic, const float* _stretching, int32_t _offset,
                        int32_t _count) {
    // Five of these pointers are const float*, so swapping two of them in the call would still
    // compile. Keep the order length, stiffness, damping, elastic, stretching the same here, in
    // the signature and in KvTrussGetLinks.
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) {
        t.SetLinks(U(_nodes), _length, _stiffness, _damping, _elastic, _stretching, _offset, _count);
    });
}
int32_t KvTrussGetLinks(int32_t _trussID, int32_t* _nodes, float* _length, float* _stiffness, float* _damping,
                        float* _elastic, float* _stretching, int32_t _offset, int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) {
        // The node buffer is the caller's own memory seen as unsigned, so no temporary array or
        // conversion pass is needed on the way out.
        t.GetLinks(U(_nodes), _length, _stiffness, _damping, _elastic, _stretching, _offset, _count);
    });
}
int32_t KvTrussSetFaceCount(int32_t _trussID, int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) { t.AllocateFaces(_count); });
}
int32_t KvTrussGetFaceCount(int32_t _trussID, int32_t& _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) { _count = t.FaceCount(); });
}
int32_t KvTrussSetFaces(int32_t _trussID, const int32_t* _nodes, const int32_t* _matter, const float* _envelop,
                        int32_t _offset, int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss,
                      [&](KvTruss& t) { t.SetFaces(U(_nodes), U(_matter), _envelop, _offset, _count); });
}
int32_t KvTrussGetFaces(int32_t _trussID, int32_t* _nodes, int32_t* _matter, float* _envelop, int32_t _offset,
                        int32_t _count) {
    return WithRecord(G().trusses, _trussID, KvNoTruss,
                      [&](KvTruss& t) { t.GetFaces(U(_nodes), U(_matter), _envelop, _offset, _count); });
}
// Taking a reference to an array of exactly three fixes the length at compile time, which is why
// the loop needs no count. All three entries are replaced together; they are stored as given,
// without a comparison with NodeCount.
int32_t KvTrussSetReferenceNodes(int32_t _trussID, const int32_t (&_nodes)[3]) {
    return WithRecord(G().trusses, _trussID, KvNoTruss, [&](KvTruss& t) {
        for (int i = 0; i < 3; ++i) t.reference[i] = uint32_t(_nodes[i]);
    });
}

// Rigid family.
KV_RECORD_FAMILY(Rigid, rigids, KvNoRigid)
int32_t KvRigidSetType(int32_t _rigidID, int32_t _type) {
    // The type is stored unsigned and cast back in KvRigidGetType, so even a negative number
    // returns unchanged: -1 is held as 4294967295 and reads as -1 again. The value isn't compared
    // with a list of known types here.
    return WithRecord(G().rigids, _rigidID, KvNoRigid, [&](KvRigid& r) { r.type = uint32_t(_type); });
}
int32_t KvRigidGetType(int32_t _rigidID, int32_t& _type) {
    return WithRecord(G().rigids, _rigidID, KvNoRigid, [&](KvRigid& r) { _type = int32_t(r.type); });
}
int32_t KvRigidSetMass(int32_t _rigidID, float _mass, const float (&_com)[3], const float (&_inertia)[9]) {
    // Mass, centre and inertia are replaced as one set, so a caller who wants to change only one
    // of them has to read the others with KvRigidGetMass and pass them back.
    return WithRecord(G().rigids, _rigidID, KvNoRigid, [&](KvRigid& r) {
        r.mass = _mass;
        r.com = Vec3{_com[0], _com[1], _com[2]};
        // The nine floats are read column by column: the entry in row r of column c is _inertia[3
        // * c + r]. Row 2 of column 1, for example, is _inertia[5] and lands in c1.z. A matrix
        // stored by rows would arrive transposed, which makes no difference only when it is
        // symmetric.
        r.inertia.c0 = Vec3{_inertia[0], _inertia[1], _inertia[2]};
        r.inertia.c1 = Vec3{_inertia[3], _inertia[4], _inertia[5]};
        r.inertia.c2 = Vec3{_inertia[6], _inertia[7], _inertia[8]};
    });
}
int32_t KvRigidGetMass(int32_t _rigidID, float& _mass, float (&_com)[3], float (&_inertia)[9]) {
    return WithRecord(G().rigids, _rigidID, KvNoRigid, [&](KvRigid& r) {
        _mass = r.mass;
        const float com[3] = {r.com.x, r.com.y, r.com.z};
        // Lists the columns in the same order in which KvRigidSetMass reads them, so passing the
        // result of a get to a set restores the same matrix. A change of order in one has to be
        // made in the other.
        const float inertia[9] = {r.inertia.c0.x, r.inertia.c0.y, r.inertia.c0.z, r.inertia.c1.x, r.inertia.c1.y,
                                  r.inertia.c1.z, r.inertia.c2.x, r.inertia.c2.y, r.inertia.c2.z};
        for (int i = 0; i < 3; ++i) _com[i] = com[i];
        for (int i = 0; i < 9; ++i) _inertia[i] = inertia[i];
    });
}

// Skin family.
KV_RECORD_FAMILY(Skin, skins, KvNoSkin)
int32_t KvSkinSetBoneCount(int32_t _skinID, int32_t _count) {
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) { s.AllocateBones(_count); });
}
int32_t KvSkinGetBoneCount(int32_t _skinID, int32_t& _count) {
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) { _count = s.BoneCount(); });
}
int32_t KvSkinSetBones(int32_t _skinID, const int32_t* _face, const float* _width, const float* _height,
                       const float* _skew, const Mat4* _binding, int32_t _offset, int32_t _count) {
    // The bone data lives in five parallel arrays, and element i of each describes bone i. They
    // are written with the same _offset and _count because a different range for one of them would
    // pair a bone with another bone's face, size, skew or binding.
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) {
        s.boneFace.Write(_offset, U(_face), _count);
        s.boneWidth.Write(_offset, _width, _count);
        s.boneHeight.Write(_offset, _height, _count);
        s.boneSkew.Write(_offset, _skew, _count);
        s.boneBinding.Write(_offset, _binding, _count);
    });
}
int32_t KvSkinGetBones(int32_t _skinID, int32_t* _face, float* _width, float* _height, float* _skew, Mat4* _binding,
                       int32_t _offset, int32_t _count) {
    // Reads the arrays in the order KvSkinSetBones writes them; each of the five buffers needs
    // room for _count elements.
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) {
        s.boneFace.Read(_offset, U(_face), _count);
        s.boneWidth.Read(_offset, _width, _count);
        s.boneHeight.Read(_offset, _height, _count);
        s.boneSkew.Read(_offset, _skew, _count);
        s.boneBinding.Read(_offset, _binding, _count);
    });
}
int32_t KvSkinSetVertexCount(int32_t _skinID, int32_t _count) {
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) { s.AllocateVertices(_count); });
}
int32_t KvSkinGetVertexCount(int32_t _skinID, int32_t& _count) {
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) { _count = s.VertexCount(); });
}
int32_t KvSkinSetVertices(int32_t _skinID, const int32_t* _bones, const float* _weights, int32_t _offset,
                          int32_t _count) {
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) {
        // _offset and _count are in vertices, while the arrays are flat with four entries for each
        // vertex, so both are multiplied by 4. With _offset 10 and _count 3 the write starts at
        // entry 40 and covers 12 entries, 40 to 51.
        s.vertexBones.Write(4 * _offset, U(_bones), 4 * _count);
        s.vertexWeights.Write(4 * _offset, _weights, 4 * _count);
    });
}
int32_t KvSkinGetVertices(int32_t _skinID, int32_t* _bones, float* _weights, int32_t _offset, int32_t _count) {
    return WithRecord(G().skins, _skinID, KvNoSkin, [&](KvSkin& s) {
        // Has to use the same factor of 4 as KvSkinSetVertices. For _count vertices the caller
        // provides 4 * _count ints and 4 * _count floats.
        s.vertexBones.Read(4 * _offset, U(_bones), 4 * _count);
        s.vertexWeights.Read(4 * _offset, _weights, 4 * _count);
    });
}

// Matter family.
KV_RECORD_FAMILY(Matter, matters, KvNoMatter)
int32_t KvMatterSetStaticFriction(int32_t _matterID, float _friction) {
    // Static and sliding friction are independent fields: setting one leaves the other alone, and
    // neither is clamped or compared with the other here.
    return WithRecord(G().matters, _matterID, KvNoMatter, [&](KvMatter& m) { m.staticFriction = _friction; });
}
int32_t KvMatterGetStaticFriction(int32_t _matterID, float& _friction) {
    return WithRecord(G().matters, _matterID, KvNoMatter, [&](KvMatter& m) { _friction = m.staticFriction; });
}
int32_t KvMatterSetSlidingFriction(int32_t _matterID, float _friction) {
    return WithRecord(G().matters, _matterID, KvNoMatter, [&](KvMatter& m) { m.slidingFriction = _friction; });
}
int32_t KvMatterGetSlidingFriction(int32_t _matterID, float& _friction) {
    return WithRecord(G().matters, _matterID, KvNoMatter, [&](KvMatter& m) { _friction = m.slidingFriction; });
}

// Shape family.
namespace {

// Binds once, for good: a bound shape answers 13, even for the same resource.
template <typename R>
int32_t BindShape(int32_t _shapeID, KvPool<KvPtr<R>>& _pool, int32_t _resourceID, int32_t _missing, uint32_t _type) {
    KvShape* shape = FindRecord(G().shapes, _shapeID);
    if (!shape) return KvNoShape;
    // The resource is tested before the binding state, and this decides which status wins. A shape
    // that is already bound answers KvNoMesh when given a mesh id that doesn't exist, and
    // KvWrongShapeType when the mesh does exist.
    if (!FindRecord(_pool, _resourceID)) return _missing;
    if (shape->type != KvShapeUnbound) return KvWrongShapeType;
    // Reached only when all tests have passed, so a refused call leaves the shape as it was. The
    // shape is given the type along with the id because ids are looked up per pool: the number
    // alone wouldn't tell which pool it belongs to.
    shape->Bind(_type, uint32_t(_resourceID));
    return KvOk;
}

// Reverse of BindShape: hands out the bound id, but only to a caller who asks for the type that
// was bound.
int32_t BoundResource(int32_t _shapeID, uint32_t _type, int32_t& _resourceID) {
    KvShape* shape = FindRecord(G().shapes, _shapeID);
    if (!shape) return KvNoShape;
    // A shape bound to a mesh answers KvWrongShapeType to KvShapeGetTruss, and so does a shape
    // with nothing bound, since its type is still KvShapeUnbound. _resourceID isn't touched in
    // either case.
    if (shape->type != _type) return KvWrongShapeType;
    // The stored id is returned without looking the resource up again, so KvOk confirms the
    // binding and not that the resource is still live.
    _resourceID = int32_t(shape->resourceID);
    return KvOk;
}

} // namespace

// Adds KvCreateShape, KvShapeExists and KvDestroyShape. The create function takes no resource;
// binding is a separate step through one of the four setters below.
KV_RECORD_FAMILY(Shape, shapes, KvNoShape)
int32_t KvShapeGetType(int32_t _shapeID, int32_t& _type) {
    // Works for an unbound shape too and then gives KvShapeUnbound, which lets a caller find out
    // which of the typed getters will succeed.
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { _type = int32_t(s.type); });
}
// The pool, the missing status and the type constant have to name the same kind of resource. Only
// the pool is checked by its C++ type; a wrong status or type constant would compile and make the
// typed getters disagree with what was bound.
int32_t KvShapeSetTruss(int32_t _shapeID, int32_t _trussID) {
    return BindShape(_shapeID, G().trusses, _trussID, KvNoTruss, KvShapeTruss);
}
int32_t KvShapeSetMesh(int32_t _shapeID, int32_t _meshID) {
    return BindShape(_shapeID, G().meshes, _meshID, KvNoMesh, KvShapeMesh);
}
int32_t KvShapeSetTerrain(int32_t _shapeID, int32_t _terrainID) {
    return BindShape(_shapeID, G().terrains, _terrainID, KvNoTerrain, KvShapeTerrain);
}
int32_t KvShapeSetConvex(int32_t _shapeID, int32_t _convexID) {
    return BindShape(_shapeID, G().convexes, _convexID, KvNoConvex, KvShapeConvex);
}
int32_t KvShapeGetTruss(int32_t _shapeID, int32_t& _trussID) { return BoundResource(_shapeID, KvShapeTruss, _trussID); }
int32_t KvShapeGetMesh(int32_t _shapeID, int32_t& _meshID) { return BoundResource(_shapeID, KvShapeMesh, _meshID); }
int32_t KvShapeGetTerrain(int32_t _shapeID, int32_t& _terrainID) {
    return BoundResource(_shapeID, KvShapeTerrain, _terrainID);
}
int32_t KvShapeGetConvex(int32_t _shapeID, int32_t& _convexID) {
    return BoundResource(_shapeID, KvShapeConvex, _convexID);
}
int32_t KvShapeSetMargin(int32_t _shapeID, float _margin) {
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { s.margin = _margin; });
}
int32_t KvShapeGetMargin(int32_t _shapeID, float& _margin) {
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { _margin = s.margin; });
}
int32_t KvShapeSetMatterCount(int32_t _shapeID, int32_t _count) {
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { s.AllocateMatters(_count); });
}
int32_t KvShapeGetMatterCount(int32_t _shapeID, int32_t& _count) {
    // Takes the length straight from the matters array, so the count can't drift from what the
    // array holds.
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { _count = s.matters.Length; });
}
int32_t KvShapeSetMatters(int32_t _shapeID, const int32_t* _matter, int32_t _offset, int32_t _count) {
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { s.SetMatters(U(_matter), _offset, _count); });
}
int32_t KvShapeGetMatters(int32_t _shapeID, int32_t* _matter, int32_t _offset, int32_t _count) {
    return WithRecord(G().shapes, _shapeID, KvNoShape, [&](KvShape& s) { s.GetMatters(U(_matter), _offset, _count); });
}

// Joint family.
KV_RECORD_FAMILY(Joint, joints, KvNoJoint)
int32_t KvJointSetFlags(int32_t _jointID, int32_t _flags) {
    // Replaces the whole flag word. To switch one bit and keep the rest, read the word with
    // KvJointGetFlags, change the bit and write it back.
    return WithRecord(G().joints, _jointID, KvNoJoint, [&](KvJoint& j) { j.flags = uint32_t(_flags); });
}
int32_t KvJointGetFlags(int32_t _jointID, int32_t& _flags) {
    return WithRecord(G().joints, _jointID, KvNoJoint, [&](KvJoint& j) { _flags = int32_t(j.flags); });
}
int32_t KvJointSnapToPoint(int32_t _jointID, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                           int32_t _flags, const Vec3& _position) {
    // The _flags given here go to AddPSnap with the other limits and belong to this one call,
    // whereas KvJointSetFlags writes j.flags of the joint itself. The three snap functions share
    // their leading parameters and differ only in the target: a position, one node or two nodes.
    return WithRecord(G().joints, _jointID, KvNoJoint, [&](KvJoint& j) {
        j.AddPSnap(uint32_t(_node), _minLimit, _maxLimit, _strength, uint32_t(_flags), _position);
    });
}
int32_t KvJointSnapToNode(int32_t _jointID, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                          int32_t _flags, int32_t _nodeB) {
    return WithRecord(G().joints, _jointID, KvNoJoint, [&](KvJoint& j) {
        j.AddNSnap(uint32_t(_node), _minLimit, _maxLimit, _strength, uint32_t(_flags), uint32_t(_nodeB));
    });
}
int32_t KvJointSnapToEdge(int32_t _jointID, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                          int32_t _flags, int32_t _nodeB0, int32_t _nodeB1) {
    // Both target nodes are passed in the caller's order, B0 and then B1; nothing here sorts them
    // or rejects two equal ones.
    return WithRecord(G().joints, _jointID, KvNoJoint, [&](KvJoint& j) {
        j.AddESnap(uint32_t(_node), _minLimit, _maxLimit, _strength, uint32_t(_flags), uint32_t(_nodeB0),
                   uint32_t(_nodeB1));
    });
}

// Motor family.
KV_RECORD_FAMILY(Motor, motors, KvNoMotor)
int32_t KvMotorSetAxis(int32_t _motorID, int32_t _node0, int32_t _node1) {
    // The two nodes are kept in the order given, and KvMotorGetAxis returns them in that order, so
    // the pairs (3, 7) and (7, 3) stay distinct.
    return WithRecord(G().motors, _motorID, KvNoMotor, [&](KvMotor& m) {
        m.axis0 = uint32_t(_node0);
        m.axis1 = uint32_t(_node1);
    });
}
int32_t KvMotorGetAxis(int32_t _motorID, int32_t& _node0, int32_t& _node1) {
    return WithRecord(G().motors, _motorID, KvNoMotor, [&](KvMotor& m) {
        _node0 = int32_t(m.axis0);
        _node1 = int32_t(m.axis1);
    });
}

// Mesh family.
KV_RECORD_FAMILY(Mesh, meshes, KvNoMesh)
int32_t KvMeshSetVertexCount(int32_t _meshID, int32_t _count) {
    return WithRecord(G().meshes, _meshID, KvNoMesh, [&](KvMesh& m) { m.AllocateVertices(_count); });
}
int32_t KvMeshGetVertexCount(int32_t _meshID, int32_t& _count) {
    return WithRecord(G().meshes, _meshID, KvNoMesh, [&](KvMesh& m) { _count = m.VertexCount(); });
}
int32_t KvMeshSetVertices(int32_t _meshID, const Vec3* _positions, const Vec3* _normals, const Vec4* _tangents,
                          int32_t _offset, int32_t _count) {
    // A caller without tangents passes a buffer whose first w is zero.
    const Vec4* tangents = (_tangents && _tangents[0].w != 0.0f) ? _tangents : nullptr;
    // The test above reads element 0 of the caller's buffer whatever _offset is, and decides for
    // the whole batch: with a first w of 1 all tangents are passed on, with a first w of 0 the
    // mesh receives null even if later elements are filled. A non-null buffer therefore needs at
    // least one element, even for a _count of zero.
    return WithRecord(G().meshes, _meshID, KvNoMesh,
                      [&](KvMesh& m) { m.SetVertices(_positions, _normals, tangents, _offset, _count); });
}
int32_t KvMeshGetVertices(int32_t _meshID, Vec3* _positions, Vec3* _normals, Vec4* _tangents, int32_t _offset,
                          int32_t _count) {
    // Here _tangents goes through as it came: the rule about the first w applies to input only.
    return WithRecord(G().meshes, _meshID, KvNoMesh,
                      [&](KvMesh& m) { m.GetVertices(_positions, _normals, _tangents, _offset, _count); });
}
int32_t KvMeshSetFaceCount(int32_t _meshID, int32_t _count) {
    return WithRecord(G().meshes, _meshID, KvNoMesh, [&](KvMesh& m) { m.AllocateFaces(_count); });
}
int32_t KvMeshGetFaceCount(int32_t _meshID, int32_t& _count) {
    return WithRecord(G().meshes, _meshID, KvNoMesh, [&](KvMesh& m) { _count = m.FaceCount(); });
}
int32_t KvMeshSetFaces(int32_t _meshID, const int32_t* _vertices, const int32_t* _matter, int32_t _offset,
                       int32_t _count) {
    return WithRecord(G().meshes, _meshID, KvNoMesh,
                      [&](KvMesh& m) { m.SetFaces(U(_vertices), U(_matter), _offset, _count); });
}
int32_t KvMeshGetFaces(int32_t _meshID, int32_t* _vertices, int32_t* _matter, int32_t _offset, int32_t _count) {
    return WithRecord(G().meshes, _meshID, KvNoMesh,
                      [&](KvMesh& m) { m.GetFaces(U(_vertices), U(_matter), _offset, _count); });
}

// Terrain family.
KV_RECORD_FAMILY(Terrain, terrains, KvNoTerrain)
int32_t KvTerrainSetHeightmapSize(int32_t _terrainID, int32_t _sizeX, int32_t _sizeY) {
    // The X size comes first; KvTerrainGetHeightmapSize relies on it being in size[0] and the Y
    // size in size[1].
    return WithRecord(G().terrains, _terrainID, KvNoTerrain,
                      [&](KvTerrain& t) { t.AllocateHeightmap(uint32_t(_sizeX), uint32_t(_sizeY)); });
}
int32_t KvTerrainGetHeightmapSize(int32_t _terrainID, int32_t& _sizeX, int32_t& _sizeY) {
    return WithRecord(G().terrains, _terrainID, KvNoTerrain, [&](KvTerrain& t) {
        _sizeX = int32_t(t.size[0]);
        _sizeY = int32_t(t.size[1]);
    });
}
int32_t KvTerrainSetHeightmap(int32_t _terrainID, const float* _heightmap, int32_t _offsetX, int32_t _offsetY,
                              int32_t _sizeX, int32_t _sizeY) {
    // Offset and size describe a rectangle in heightmap samples, not a flat range as in the other
    // families: sizes 4 and 5 ask for 20 heights. The values are cast to unsigned, so a negative
    // offset doesn't count backwards; -1 becomes 4294967295.
    return WithRecord(G().terrains, _terrainID, KvNoTerrain, [&](KvTerrain& t) {
        t.SetHeightmap(_heightmap, uint32_t(_offsetX), uint32_t(_offsetY), uint32_t(_sizeX), uint32_t(_sizeY));
    });
}
int32_t KvTerrainGetHeightmap(int32_t _terrainID, float* _heightmap, int32_t _offsetX, int32_t _offsetY,
                              int32_t _sizeX, int32_t _sizeY) {
    // Takes the same rectangle as KvTerrainSetHeightmap, so the caller's buffer needs room for
    // _sizeX * _sizeY floats.
    return WithRecord(G().terrains, _terrainID, KvNoTerrain, [&](KvTerrain& t) {
        t.GetHeightmap(_heightmap, uint32_t(_offsetX), uint32_t(_offsetY), uint32_t(_sizeX), uint32_t(_sizeY));
    });
}
int32_t KvTerrainSetExtents(int32_t _terrainID, const Vec3& _extents) {
    // Only the extents change here; the sample counts and the heights stay as they are, so the two
    // can be set in either order.
    return WithRecord(G().terrains, _terrainID, KvNoTerrain, [&](KvTerrain& t) { t.extents = _extents; });
}
int32_t KvTerrainGetExtents(int32_t _terrainID, Vec3& _extents) {
    return WithRecord(G().terrains, _terrainID, KvNoTerrain, [&](KvTerrain& t) { _extents = t.extents; });
}

// Convex family.
KV_RECORD_FAMILY(Convex, convexes, KvNoConvex)
int32_t KvConvexSetVertexCount(int32_t _convexID, int32_t _count) {
    return WithRecord(G().convexes, _convexID, KvNoConvex, [&](KvConvex& c) { c.AllocateVertices(_count); });
}
int32_t KvConvexSetVertices(int32_t _convexID, const Vec3* _position, int32_t _offset, int32_t _count) {
    // The range is given in whole vertices, with no factor as for the skin, because each element
    // is already a Vec3.
    return WithRecord(G().convexes, _convexID, KvNoConvex,
                      [&](KvConvex& c) { c.SetVertices(_position, _offset, _count); });
}
int32_t KvConvexGetVertices(int32_t _convexID, Vec3* _position, int32_t _offset, int32_t _count) {
    return WithRecord(G().convexes, _convexID, KvNoConvex,
                      [&](KvConvex& c) { c.GetVertices(_position, _offset, _count); });
}
int32_t KvConvexSetMargin(int32_t _convexID, float _margin) {
    // Stored in the convex record and separate from the margin that KvShapeSetMargin stores in a
    // shape: setting one doesn't change the other, even when the shape is bound to this convex.
    return WithRecord(G().convexes, _convexID, KvNoConvex, [&](KvConvex& c) { c.margin = _margin; });
}
int32_t KvConvexGetMargin(int32_t _convexID, float& _margin) {
    return WithRecord(G().convexes, _convexID, KvNoConvex, [&](KvConvex& c) { _margin = c.margin; });
}

#undef KV_RECORD_FAMILY

} // namespace Lattix
