#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

class KvMatter;
class KvTruss;

namespace Platform {
class Mesh;
class TerrainData;
class Transform;
} // namespace Platform

// The one door from the scene layer to the physics core. Each wrapper waits for
// an asynchronous advance in flight (unless marked "no wait"), presets its
// result, calls the core function of the same name with the prefix Kv, and
// reports a failure status as one error line with the status text and a
// debugger break request; it then returns normally, with the preset where the
// call failed. Outputs handed through by reference keep the caller's value on
// failure. An array argument that is empty, or shorter than the count it must
// cover, throws std::invalid_argument before the core is called.
//
// It also shares the engine records built from assets (trusses, meshes,
// convexes of meshes, terrains, matters) between everyone who uses the same
// asset object, with reference counts, and converts the scene's values.
// Main thread only; no wrapper takes a lock.
class KvNative {
public:
    using Vec3 = Platform::Vec3;
    using Vec4 = Platform::Vec4;
    using Quat = Platform::Quat;
    using Mat4 = Platform::Mat4;

    enum class ShapeType : int32_t { NONE = 0, TRUSS = 1, MESH = 2, TERRAIN = 3, CONVEX = 4 };

    // One engine record shared by everyone holding the asset it was built from.
    struct SharedResource {
        // The asset's identity; -1 for a missing truss asset, 0 for a missing matter asset.
        int64_t hashCode = 0;
        // The engine handle; -1 when its creation failed.
        int32_t ID = -1;
        int32_t refCount = 0;
    };

    // The process-wide lists, in insertion order.
    static std::vector<SharedResource> sm_sharedTrusses;
    static std::vector<SharedResource> sm_sharedMeshes;
    static std::vector<SharedResource> sm_sharedTerrains;
    static std::vector<SharedResource> sm_sharedConvexes;
    static std::vector<SharedResource> sm_sharedMatters;

    // --- The checked call ---

    // A status above 0: its text as one error line, then a debugger break request.
    static void CheckError(int32_t _status);
    static std::string ErrorGetDescription(int32_t _code);
    // Break requests made so far; the break itself happens only under a debugger.
    static int32_t BreakRequests();

    // --- World ---
    static int32_t CreateWorld();
    static void DestroyWorld(int32_t _world);
    static bool WorldExists(int32_t _world); // no wait
    static void WorldSetSimulationStep(int32_t _world, float _step);
    static float WorldGetSimulationStep(int32_t _world);
    static void WorldSetSimulationSubstepPower(int32_t _world, int32_t _power);
    // The core's status, unchecked and without waiting.
    static int32_t KvWorldGetSimulationSubstepPower(int32_t _world, int32_t& _power);
    static int32_t KvWorldGetSimulationSubstepPower(int32_t _world);
    static void WorldSetSolverIterations(int32_t _world, int32_t _iterations);
    static int32_t WorldGetSolverIterations(int32_t _world);
    static void WorldSetGlobalGravity(int32_t _world, Vec3 _gravity);
    static Vec3 WorldGetGlobalGravity(int32_t _world);
    static void WorldSetGlobalPressure(int32_t _world, float _pressure);
    static float WorldGetGlobalPressure(int32_t _world);
    static void WorldSetColliding(int32_t _world, int32_t _layerA, int32_t _layerB, bool _yes);
    static bool WorldGetColliding(int32_t _world, int32_t _layerA, int32_t _layerB);
    static void WorldAdvance(int32_t _world);
    static void WorldStep(int32_t _world, float _deltaTime);
    static void WorldInterpolate(int32_t _world, float _t); // no wait
    // The hit flag; on a miss the outputs keep the caller's values.
    static bool WorldRayCast(int32_t _world, Vec3 _origin, Vec3 _direction, float _distance, int32_t _skipObject,
                             int32_t& _hitObject, Vec3& _hitPoint, Vec3& _hitNormal, int32_t& _hitFace);

    // --- Group ---
    static int32_t WorldCreateGroup(int32_t _world);
    static bool WorldGroupExists(int32_t _world, int32_t _group);
    static void WorldDestroyGroup(int32_t _world, int32_t _group);
    static void WorldGroupSetColliding(int32_t _world, int32_t _group, int32_t _layerA, int32_t _layerB, bool _yes);
    // The core's status, unchecked and without waiting.
    static int32_t KvWorldGroupGetColliding(int32_t _world, int32_t _group, int32_t _layerA, int32_t _layerB,
                                            bool& _yes);
    static bool KvWorldGroupGetColliding(int32_t _world, int32_t _group, int32_t _layerA, int32_t _layerB);

    // --- Object ---
    static int32_t WorldCreateObject(int32_t _world, const Mat4& _transform);
    static bool WorldObjectExists(int32_t _world, int32_t _object); // no wait
    static void WorldDestroyObject(int32_t _world, int32_t _object);
    static void WorldObjectSetGroup(int32_t _world, int32_t _object, int32_t _group);
    static int32_t WorldObjectGetGroup(int32_t _world, int32_t _object);
    static void WorldObjectSetWorldLayer(int32_t _world, int32_t _object, int32_t _layer);
    static int32_t WorldObjectGetWorldLayer(int32_t _world, int32_t _object);
    static void WorldObjectSetGroupLayer(int32_t _world, int32_t _object, int32_t _layer);
    static int32_t WorldObjectGetGroupLayer(int32_t _world, int32_t _object);
    static void WorldObjectSetEnabled(int32_t _world, int32_t _object, bool _yes);
    static bool WorldObjectGetEnabled(int32_t _world, int32_t _object);
    static void WorldObjectSetActive(int32_t _world, int32_t _object, bool _yes);
    static bool WorldObjectGetActive(int32_t _world, int32_t _object); // no wait
    static bool WorldObjectIsActive(int32_t _world, int32_t _object);
    static void WorldObjectSetTransform(int32_t _world, int32_t _object, const Mat4& _transform);
    // The scene object's world position, world rotation and local scale.
    static void WorldObjectSetTransform(int32_t _world, int32_t _object, const Platform::Transform& _transform);
    // Current matrix; all zeros when the read fails.
    static Mat4 WorldObjectGetTransform(int32_t _world, int32_t _object);
    // Sets the scene object's world position, world rotation and local scale
    // from the current matrix; a failed read leaves the scene object as it was.
    static void WorldObjectGetTransform(int32_t _world, int32_t _object, Platform::Transform& _transform);
    // Render matrix (no wait); the identity when the read fails.
    static Mat4 WorldObjectGetInterpolatedTransform(int32_t _world, int32_t _object);
    // As WorldObjectGetTransform with the render matrix (no wait).
    static void WorldObjectGetInterpolatedTransform(int32_t _world, int32_t _object, Platform::Transform& _transform);
    static Vec3 WorldObjectGetLinearVelocity(int32_t _world, int32_t _object);  // no wait
    static Vec3 WorldObjectGetAngularVelocity(int32_t _world, int32_t _object); // no wait
    static int32_t WorldObjectAttachTruss(int32_t _world, int32_t _object, int32_t _truss);
    static int32_t WorldObjectAttachRigid(int32_t _world, int32_t _object, int32_t _rigid);
    static int32_t WorldObjectAttachShape(int32_t _world, int32_t _object, int32_t _shape);
    static int32_t WorldObjectAttachSkin(int32_t _world, int32_t _object, int32_t _skin);
    static int32_t WorldObjectAttachJoint(int32_t _world, int32_t _object, int32_t _base, int32_t _joint);
    static void WorldObjectDetachJoint(int32_t _world, int32_t _object, int32_t _instance);
    static int32_t WorldObjectAttachMotor(int32_t _world, int32_t _object, int32_t _base, int32_t _motor);
    static void WorldObjectDetachMotor(int32_t _world, int32_t _object, int32_t _instance);
    // No wait. Tangents are filled only when `_tangents` holds exactly `_count` entries.
    static void WorldObjectComputeSkinning(int32_t _world, int32_t _object, std::span<Vec3> _positions,
                                           std::span<Vec3> _normals, std::span<Vec4> _tangents, int32_t _offset,
                                           int32_t _count);
    // The skin stream of the object's skin over a render mesh (no wait): false
    // when the mesh does not suit the skin, or there is no skin or no copy.
    static bool WorldObjectAttachSkinStream(int32_t _world, int32_t _object, const Platform::Mesh* _mesh);
    static bool WorldObjectUploadSkinStream(int32_t _world, int32_t _object, Platform::Mesh* _mesh);

    // --- Contact ---
    static int32_t WorldObjectFirstContact(int32_t _world, int32_t _object);
    static int32_t WorldObjectNextContact(int32_t _world, int32_t _object, int32_t _contact);
    static bool WorldContactExists(int32_t _world, int32_t _contact);
    // False only when the core reports the contact empty; the outputs pass through.
    static bool WorldContactGetInfo(int32_t _world, int32_t _contact, int32_t& _objectA, int32_t& _objectB,
                                    Vec3& _avePosition, Vec3& _aveNormal, float& _minDistance, Vec3& _totalImpulse,
                                    Vec3& _relVelocity);

    // --- Truss ---
    static int32_t CreateTruss();
    // Shared by asset (null allowed); a truss that fails its check stays empty.
    static int32_t CreateTruss(const KvTruss* _truss);
    static void ReleaseTruss(int32_t _truss);
    static bool TrussExists(int32_t _truss);
    static void DestroyTruss(int32_t _truss);
    static void TrussSetNodeCount(int32_t _truss, int32_t _count);
    static int32_t TrussGetNodeCount(int32_t _truss);
    static void TrussSetNodes(int32_t _truss, std::span<const Vec3> _position, std::span<const float> _mass,
                              int32_t _offset, int32_t _count);
    static void TrussGetNodes(int32_t _truss, std::span<Vec3> _position, std::span<float> _mass, int32_t _offset,
                              int32_t _count);
    static void TrussSetLinkCount(int32_t _truss, int32_t _count);
    static int32_t TrussGetLinkCount(int32_t _truss);
    // `_nodes` holds two entries per link.
    static void TrussSetLinks(int32_t _truss, std::span<const int32_t> _nodes, std::span<const float> _length,
                              std::span<const float> _stiffness, std::span<const float> _damping,
                              std::span<const float> _elastic, std::span<const float> _stretching, int32_t _offset,
                              int32_t _count);
    static void TrussGetLinks(int32_t _truss, std::span<int32_t> _nodes, std::span<float> _length,
                              std::span<float> _stiffness, std::span<float> _damping, std::span<float> _elastic,
                              std::span<float> _stretching, int32_t _offset, int32_t _count);
    static float TrussGetLinkLength(int32_t _truss, int32_t _link);
    static void TrussSetFaceCount(int32_t _truss, int32_t _count);
    static int32_t TrussGetFaceCount(int32_t _truss);
    // `_nodes` holds three entries per face.
    static void TrussSetFaces(int32_t _truss, std::span<const int32_t> _nodes, std::span<const int32_t> _matter,
                              std::span<const float> _envelop, int32_t _offset, int32_t _count);
    static void TrussGetFaces(int32_t _truss, std::span<int32_t> _nodes, std::span<int32_t> _matter,
                              std::span<float> _envelop, int32_t _offset, int32_t _count);
    // The first three entries of `_nodes`.
    static void TrussSetReferenceNodes(int32_t _truss, std::span<const int32_t> _nodes);

    // --- Truss instance ---
    // Count: the length of `_positions`; `_velocities` at least as long.
    static void TrussInstanceGetNodes(int32_t _world, int32_t _instance, std::span<Vec3> _positions,
                                      std::span<Vec3> _velocities, int32_t _offset);
    // The node's offset from the object origin on world axes.
    static Vec3 TrussInstanceGetNodePosition(int32_t _world, int32_t _instance, int32_t _node);
    static Vec3 TrussInstanceGetNodeVelocity(int32_t _world, int32_t _instance, int32_t _node);
    static void TrussInstanceSetNodePositions(int32_t _world, int32_t _instance, std::span<const Vec3> _positions,
                                              int32_t _offset, int32_t _count);
    static void TrussInstanceAddRigidVelocity(int32_t _world, int32_t _instance, Vec3 _linear, Vec3 _angular,
                                              Vec3 _center);
    // Count: the length of `_plastic`.
    static void TrussInstanceSetLinks(int32_t _world, int32_t _instance, std::span<const float> _plastic,
                                      int32_t _offset);
    static void TrussInstanceGetLinks(int32_t _world, int32_t _instance, std::span<float> _plastic, int32_t _offset);
    static float TrussInstanceGetLinkPlastic(int32_t _world, int32_t _instance, int32_t _link);
    static void TrussInstanceSetLinkPlastic(int32_t _world, int32_t _instance, int32_t _link, float _plastic);
    static void TrussInstanceActivate(int32_t _world, int32_t _instance);
    static void TrussInstanceSetInternalPressure(int32_t _world, int32_t _instance, float _pressure);
    static float TrussInstanceGetInternalPressure(int32_t _world, int32_t _instance);
    static void TrussInstanceSetAdiabaticIndex(int32_t _world, int32_t _instance, float _adiabat);
    static float TrussInstanceGetAdiabaticIndex(int32_t _world, int32_t _instance);
    static void TrussInstanceSetDeactivationSpeed(int32_t _world, int32_t _instance, float _speed);
    static float TrussInstanceGetDeactivationSpeed(int32_t _world, int32_t _instance);
    static void TrussInstanceSetDeactivationTime(int32_t _world, int32_t _instance, float _time);
    static float TrussInstanceGetDeactivationTime(int32_t _world, int32_t _instance);
    static void TrussInstanceSetMassScale(int32_t _world, int32_t _instance, float _massScale);
    static float TrussInstanceGetMassScale(int32_t _world, int32_t _instance); // 1 when the read fails
    static void TrussInstanceAdjustMass(int32_t _world, int32_t _instance, float _mass);
    static void TrussInstanceSetFastRotation(int32_t _world, int32_t _instance, bool _yes);
    static bool TrussInstanceGetFastRotation(int32_t _world, int32_t _instance);
    static void TrussInstanceApplyImpulse(int32_t _world, int32_t _instance, Vec3 _impulse);
    static void TrussInstanceApplyImpulse(int32_t _world, int32_t _instance, Vec3 _impulse, int32_t _node);
    static void TrussInstanceApplyImpulse(int32_t _world, int32_t _instance, Vec3 _impulse, Vec3 _point, int32_t _face);

    // --- Rigid ---
    static int32_t CreateRigid();
    static bool RigidExists(int32_t _rigid);
    static void DestroyRigid(int32_t _rigid);
    static void RigidSetType(int32_t _rigid, int32_t _type);
    static int32_t RigidGetType(int32_t _rigid);
    // Principal moments about the axes that `_rotation` turns: the tensor R diag(m) R^T.
    static void RigidSetMass(int32_t _rigid, float _mass, Vec3 _centerOfMass, Vec3 _principal, Quat _rotation);
    // The tensor as three columns (it is symmetric, so rows alike).
    static void RigidSetMass(int32_t _rigid, float _mass, Vec3 _centerOfMass, Vec3 _inertia0, Vec3 _inertia1,
                             Vec3 _inertia2);
    static void RigidGetMass(int32_t _rigid, float& _mass, Vec3& _centerOfMass, std::array<float, 9>& _inertia);

    // --- Rigid instance ---
    static void RigidInstanceActivate(int32_t _world, int32_t _instance);
    static void RigidInstanceSetLocation(int32_t _world, int32_t _instance, Vec3 _position, Quat _rotation);
    static void RigidInstanceGetLocation(int32_t _world, int32_t _instance, Vec3& _position, Quat& _rotation);
    static void RigidInstanceSetVelocity(int32_t _world, int32_t _instance, Vec3 _linear, Vec3 _angular);
    static void RigidInstanceGetVelocity(int32_t _world, int32_t _instance, Vec3& _linear, Vec3& _angular);
    static Vec3 RigidInstanceGetLinearVelocity(int32_t _world, int32_t _instance);
    static Vec3 RigidInstanceGetAngularVelocity(int32_t _world, int32_t _instance);
    static void RigidInstanceExtractForces(int32_t _world, int32_t _instance, Vec3& _force, Vec3& _torque);
    static void RigidInstanceSetDeactivationSpeed(int32_t _world, int32_t _instance, float _speed);
    static float RigidInstanceGetDeactivationSpeed(int32_t _world, int32_t _instance);
    static void RigidInstanceSetDeactivationTime(int32_t _world, int32_t _instance, float _time);
    static float RigidInstanceGetDeactivationTime(int32_t _world, int32_t _instance);

    // --- Shape ---
    static int32_t CreateShape();
    static bool ShapeExists(int32_t _shape);
    static void DestroyShape(int32_t _shape);
    // Presets `_type` to 0, then writes the shape's type.
    static void ShapeGetType(int32_t _shape, int32_t& _type);
    static ShapeType ShapeGetType(int32_t _shape);
    static void ShapeSetTruss(int32_t _shape, int32_t _truss);
    static void ShapeGetTruss(int32_t _shape, int32_t& _truss);
    static void ShapeSetMesh(int32_t _shape, int32_t _mesh);
    static void ShapeGetMesh(int32_t _shape, int32_t& _mesh);
    static void ShapeSetTerrain(int32_t _shape, int32_t _terrain);
    static void ShapeGetTerrain(int32_t _shape, int32_t& _terrain);
    static void ShapeSetConvex(int32_t _shape, int32_t _convex);
    static void ShapeGetConvex(int32_t _shape, int32_t& _convex);
    static void ShapeSetMargin(int32_t _shape, float _margin);
    static float ShapeGetMargin(int32_t _shape);
    static void ShapeSetMatterCount(int32_t _shape, int32_t _count);
    static void ShapeGetMatterCount(int32_t _shape, int32_t& _count);
    static void ShapeSetMatters(int32_t _shape, std::span<const int32_t> _matter, int32_t _offset, int32_t _count);
    static void ShapeGetMatters(int32_t _shape, std::span<int32_t> _matter, int32_t _offset, int32_t _count);

    // --- Skin ---
    static int32_t CreateSkin();
    static bool SkinExists(int32_t _skin); // no wait
    static void DestroySkin(int32_t _skin);
    static void SkinSetup(int32_t _skin, int32_t _truss, int32_t _mesh, bool _build);
    static void SkinSetBoneCount(int32_t _skin, int32_t _count);
    static void SkinGetBoneCount(int32_t _skin, int32_t& _count);
    static void SkinSetBones(int32_t _skin, std::span<const int32_t> _face, std::span<const float> _width,
                             std::span<const float> _height, std::span<const float> _skew,
                             std::span<const Mat4> _binding, int32_t _offset, int32_t _count);
    static void SkinGetBones(int32_t _skin, std::span<int32_t> _face, std::span<float> _width, std::span<float> _height,
                             std::span<float> _skew, std::span<Mat4> _binding, int32_t _offset, int32_t _count);
    static void SkinSetVertexCount(int32_t _skin, int32_t _count);
    static void SkinGetVertexCount(int32_t _skin, int32_t& _count);
    // Four bones and four weights per vertex.
    static void SkinSetVertices(int32_t _skin, std::span<const int32_t> _bones, std::span<const float> _weights,
                                int32_t _offset, int32_t _count);
    static void SkinGetVertices(int32_t _skin, std::span<int32_t> _bones, std::span<float> _weights, int32_t _offset,
                                int32_t _count);

    // --- Matter ---
    static int32_t CreateMatter();
    // Shared by asset (null allowed); stores the handle in the asset and sends its frictions.
    static int32_t CreateMatter(KvMatter* _matter);
    // The live shared matter of the asset, or -1; takes no hold.
    static int32_t FindMatter(const KvMatter* _matter);
    static void ReleaseMatter(int32_t _matter);
    static bool MatterExists(int32_t _matter);
    static void DestroyMatter(int32_t _matter);
    static void MatterSetStaticFriction(int32_t _matter, float _friction);
    static void MatterGetStaticFriction(int32_t _matter, float& _friction);
    static void MatterSetSlidingFriction(int32_t _matter, float _friction);
    static void MatterGetSlidingFriction(int32_t _matter, float& _friction);

    // --- Joint ---
    static int32_t CreateJoint();
    static bool JointExists(int32_t _joint);
    static void DestroyJoint(int32_t _joint);
    static void JointSetFlags(int32_t _joint, int32_t _flags);
    static void JointGetFlags(int32_t _joint, int32_t& _flags);
    static void JointSnapToPoint(int32_t _joint, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                                 int32_t _flags, Vec3 _position);
    static void JointSnapToNode(int32_t _joint, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                                int32_t _flags, int32_t _nodeB);
    static void JointSnapToEdge(int32_t _joint, int32_t _node, float _minLimit, float _maxLimit, float _strength,
                                int32_t _flags, int32_t _nodeB0, int32_t _nodeB1);
    static void JointInstanceBreak(int32_t _world, int32_t _instance);
    static bool JointInstanceIsBroken(int32_t _world, int32_t _instance);

    // --- Motor ---
    static int32_t CreateMotor();
    static bool MotorExists(int32_t _motor);
    static void DestroyMotor(int32_t _motor);
    static void MotorSetAxis(int32_t _motor, int32_t _node0, int32_t _node1);
    static void MotorGetAxis(int32_t _motor, int32_t& _node0, int32_t& _node1);
    static void MotorInstanceSetRate(int32_t _world, int32_t _instance, float _rate);
    static float MotorInstanceGetRate(int32_t _world, int32_t _instance);
    static void MotorInstanceSetTorque(int32_t _world, int32_t _instance, float _torque);
    static float MotorInstanceGetTorque(int32_t _world, int32_t _instance);

    // --- Mesh (the ranged forms do not wait: their caller has) ---
    static int32_t CreateMesh();
    // Shared by render mesh: its vertices, and its triangles with the sub-mesh index as matter.
    static int32_t CreateMesh(const Platform::Mesh& _mesh);
    static void ReleaseMesh(int32_t _mesh);
    static bool MeshExists(int32_t _mesh);
    static void DestroyMesh(int32_t _mesh);
    static void MeshSetVertexCount(int32_t _mesh, int32_t _count);
    static void MeshGetVertexCount(int32_t _mesh, int32_t& _count);
    // Tangents are stored only when `_tangents` holds exactly `_count` entries.
    static void MeshSetVertices(int32_t _mesh, std::span<const Vec3> _positions, std::span<const Vec3> _normals,
                                std::span<const Vec4> _tangents, int32_t _offset, int32_t _count);
    // Waits; sets the vertex count to the length of `_positions` and stores them all.
    static void MeshSetVertices(int32_t _mesh, std::span<const Vec3> _positions, std::span<const Vec3> _normals,
                                std::span<const Vec4> _tangents);
    static void MeshGetVertices(int32_t _mesh, std::span<Vec3> _positions, std::span<Vec3> _normals,
                                std::span<Vec4> _tangents, int32_t _offset, int32_t _count);
    static void MeshSetFaceCount(int32_t _mesh, int32_t _count);
    static void MeshGetIndexCount(int32_t _mesh, int32_t& _count);
    static void MeshSetFaces(int32_t _mesh, std::span<const int32_t> _vertices, std::span<const int32_t> _matter,
                             int32_t _offset, int32_t _count);
    // Waits; sets the face count to the length of `_matter` and stores them all.
    static void MeshSetFaces(int32_t _mesh, std::span<const int32_t> _vertices, std::span<const int32_t> _matter);
    static void MeshGetFaces(int32_t _mesh, std::span<int32_t> _vertices, std::span<int32_t> _matter, int32_t _offset,
                             int32_t _count);

    // --- Terrain ---
    static int32_t CreateTerrain();
    // Shared by terrain data: its heights and its size in metres.
    static int32_t CreateTerrain(const Platform::TerrainData& _data);
    static void ReleaseTerrain(int32_t _terrain);
    static bool TerrainExists(int32_t _terrain);
    static void DestroyTerrain(int32_t _terrain);
    static void TerrainSetHeightmapSize(int32_t _terrain, int32_t _sizeX, int32_t _sizeY);
    static void TerrainGetHeightmapSize(int32_t _terrain, int32_t& _sizeX, int32_t& _sizeY);
    static void TerrainSetHeightmap(int32_t _terrain, std::span<const float> _heightmap, int32_t _offsetX,
                                    int32_t _offsetY, int32_t _sizeX, int32_t _sizeY);
    static void TerrainGetHeightmap(int32_t _terrain, std::span<float> _heightmap, int32_t _offsetX, int32_t _offsetY,
                                    int32_t _sizeX, int32_t _sizeY);
    static void TerrainSetExtents(int32_t _terrain, Vec3 _extents);
    static void TerrainGetExtents(int32_t _terrain, Vec3& _extents);

    // --- Convex ---
    static int32_t CreateConvex();
    // Shared by render mesh: its vertex positions with equal points merged.
    static int32_t CreateConvex(const Platform::Mesh& _mesh);
    // Private (destroy with DestroyConvex): a box's corners.
    static int32_t CreateConvex(Vec3 _center, Vec3 _size);
    // Private: a capsule's two axis ends with its radius as margin; `_direction` 0 x, 1 y, else z.
    static int32_t CreateConvex(Vec3 _center, float _radius, float _height, int32_t _direction);
    // Private: a sphere's centre with its radius as margin.
    static int32_t CreateConvex(Vec3 _center, float _radius);
    static void ReleaseConvex(int32_t _convex);
    static bool ConvexExists(int32_t _convex);
    static void DestroyConvex(int32_t _convex);
    static void ConvexSetVertexCount(int32_t _convex, int32_t _count);
    static void ConvexSetVertices(int32_t _convex, std::span<const Vec3> _position, int32_t _offset, int32_t _count);
    static void ConvexGetVertices(int32_t _convex, std::span<Vec3> _position, int32_t _offset, int32_t _count);
    static void ConvexSetMargin(int32_t _convex, float _margin);
    static float ConvexGetMargin(int32_t _convex);

    // --- Process ---
    static void ThreadsStartWorkers(int32_t _count);
    static void ThreadsStopWorkers();
    static int32_t DebugGetLinesCount(); // no wait; -1 when the read fails
    static void DebugGetLines(std::span<Vec3> _start, std::span<Vec3> _end, std::span<Vec4> _color, int32_t _offset,
                              int32_t _count); // no wait
    static void DebugClear();                  // no wait
    // The core's debug lines through the scene's debug drawing, in order (no wait).
    static void DebugDraw();
    static void Clear();
    static void ComposeMatrix(Mat4& _matrix, Vec3 _translation, Quat _rotation, Vec3 _scale);
    static void DecomposeMatrix(const Mat4& _matrix, Vec3& _translation, Quat& _rotation, Vec3& _scale); // no wait

    // --- Asynchronous advance (these wait themselves) ---
    static constexpr bool AsyncSupported() { return true; }
    // Finishes the advance in flight, if any.
    static void AsyncSync();
    // Joins the advance in flight and renders from a new snapshot of the world.
    static void WorldAsyncSnapshot(int32_t _world);
    // Starts one chained advance of the world on the workers.
    static void WorldAdvanceAsync(int32_t _world);
    // Renders the live state again.
    static void WorldAsyncDisable(int32_t _world);
    // Whether an advance is in flight.
    static bool AsyncInFlight();
};
