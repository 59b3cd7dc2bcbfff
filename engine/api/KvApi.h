/*
 * Declares the calls through which a caller builds shared records, places them in worlds and reads
 * back the simulated state. Records such as trusses, rigids and meshes are created without naming
 * a world, sized by a count call and filled by range calls. Attaching a truss or rigid to an
 * object writes a separate instance handle, and the instance families take that handle together
 * with the world's. A typical run creates a world, a truss and an object, attaches the truss,
 * advances the world and reads the nodes back. Results travel through reference or pointer
 * outputs, which leaves the return value free for the status.
 */
#pragma once

// The one door into the physics core. Every function but ErrorDescription
// returns a status: 0 for success, else the first failed check (see KvStatus).
// A failed call changes nothing and writes none of its outputs. Handles are
// 32-bit pool handles passed as signed ints, -1 meaning none. Matrices are 16
// floats column by column, translation in floats 12 to 14. Range functions
// take the first element of each caller buffer, then `_offset` and `_count`:
// record elements `_offset` onward, caller elements from 0. Ranges are the
// caller's to keep valid.

#include <cstdint>

#include "engine/api/KvTypes.h"
#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

using Platform::Mat4;
using Platform::Quat;
using Platform::Vec3;
using Platform::Vec4;

// The values run from 0 to 15 without a gap and are what callers compare against, so renumbering
// one changes the meaning of every stored or logged status. A new code also has to extend the
// range that ErrorDescription covers, or its text comes out as "Unknown".
enum KvStatus : int32_t {
    KvOk = 0,
    // The instance families test the world before the instance. With both handles stale the answer
    // is therefore 1, not the code of the missing instance.
    KvNoWorld = 1,
    KvNoObject = 2,
    // One code serves both the record and the instance: a truss instance that is not found in its
    // world answers 3 as well. The same doubling holds for 4 (rigid), 8 (joint) and 9 (motor), so
    // the function called tells which of the two was missing.
    KvNoTruss = 3,
    KvNoRigid = 4,
    KvNoShape = 5,
    KvNoSkin = 6,
    KvNoMatter = 7,
    KvNoJoint = 8,
    KvNoMotor = 9,
    KvNoMesh = 10,
    KvNoTerrain = 11,
    KvNoConvex = 12,
    // Answered when a shape that is already bound is bound again. The way out is a new shape
    // record, not a second attempt on the old one.
    KvWrongShapeType = 13,
    KvNoGroup = 14,
    KvNoContact = 15,
};

// The text of a status code; "Unknown" outside 0..15.
const char* ErrorDescription(int32_t _error);

// World family. A create whose pool is full writes -1 as the new handle.
[[nodiscard]] int32_t KvCreateWorld(int32_t& _worldID);
// The answer is in `_yes`, not in the return value. A status of 0 means the question was answered,
// so testing the return value as if it were a boolean gives the wrong result.
[[nodiscard]] int32_t KvWorldExists(int32_t _worldID, int32_t& _yes);
// Instance handles are looked up inside a world, so those obtained from this world are of no use
// once it is gone. Records are created outside any world and have their own destroy calls.
[[nodiscard]] int32_t KvDestroyWorld(int32_t _worldID);
// The length of one whole step, which KvWorldStep uses to turn elapsed time into steps. With a
// step of 0.02, an accumulated 0.05 covers two whole steps and leaves 0.01, too little for a
// third.
[[nodiscard]] int32_t KvWorldSetSimulationStep(int32_t _worldID, float _step);
[[nodiscard]] int32_t KvWorldGetSimulationStep(int32_t _worldID, float& _step);
// The power is an exponent, not a count: 0 gives one substep per step, 2 gives four and 3 gives
// eight. Raising it by one doubles the substeps of each KvWorldAdvance, so small changes are
// costly.
[[nodiscard]] int32_t KvWorldSetSimulationSubstepPower(int32_t _worldID, int32_t _power);
[[nodiscard]] int32_t KvWorldGetSimulationSubstepPower(int32_t _worldID, int32_t& _power);
// A plain count, unlike the substep power above, so 8 here means eight iterations and not 256.
[[nodiscard]] int32_t KvWorldSetSolverIterations(int32_t _worldID, int32_t _iterations);
[[nodiscard]] int32_t KvWorldGetSolverIterations(int32_t _worldID, int32_t& _iterations);
// Set per world, so two worlds in the same process can run under different gravity.
[[nodiscard]] int32_t KvWorldSetGlobalGravity(int32_t _worldID, const Vec3& _gravity);
[[nodiscard]] int32_t KvWorldGetGlobalGravity(int32_t _worldID, Vec3& _gravity);
[[nodiscard]] int32_t KvWorldSetGlobalPressure(int32_t _worldID, float _pressure);
[[nodiscard]] int32_t KvWorldGetGlobalPressure(int32_t _worldID, float& _pressure);
// The setting belongs to a pair of layers in the whole world. KvWorldGroupSetColliding takes a
// group as well and works on layers within that group, which is why an object has both a world
// layer and a group layer.
[[nodiscard]] int32_t KvWorldSetColliding(int32_t _worldID, int32_t _layerA, int32_t _layerB, int32_t _yes);
[[nodiscard]] int32_t KvWorldGetColliding(int32_t _worldID, int32_t _layerA, int32_t _layerB, int32_t& _yes);
// One step (2^substepPower substeps), returning when it is done.
[[nodiscard]] int32_t KvWorldAdvance(int32_t _worldID);
// Render state at fraction `_t` of a step: from the snapshot while the world
// renders one, else from the live state.
[[nodiscard]] int32_t KvWorldInterpolate(int32_t _worldID, float _t);
// Accumulates `_deltaTime` and runs whole steps for it.
[[nodiscard]] int32_t KvWorldStep(int32_t _worldID, float _deltaTime);

// Group family.
[[nodiscard]] int32_t KvWorldCreateGroup(int32_t _worldID, int32_t& _groupID);
// Groups live inside a world, so a group handle has meaning only together with the world handle it
// was created under.
[[nodiscard]] int32_t KvWorldGroupExists(int32_t _worldID, int32_t _groupID, int32_t& _yes);
[[nodiscard]] int32_t KvWorldDestroyGroup(int32_t _worldID, int32_t _groupID);
// The layers here are the ones given by KvWorldObjectSetGroupLayer, not the world layers. Passing
// one kind of number where the other is meant compiles without complaint, since both are plain
// int32_t.
[[nodiscard]] int32_t KvWorldGroupSetColliding(int32_t _worldID, int32_t _groupID, int32_t _layerA, int32_t _layerB,
                                               int32_t _yes);
[[nodiscard]] int32_t KvWorldGroupGetColliding(int32_t _worldID, int32_t _groupID, int32_t _layerA, int32_t _layerB,
                                               int32_t& _yes);

// Object family.
[[nodiscard]] int32_t KvWorldCreateObject(int32_t _worldID, const Mat4& _transform, int32_t& _objectID);
// Lets a caller test a kept object handle without treating a destroyed object as a failed
// operation.
[[nodiscard]] int32_t KvWorldObjectExists(int32_t _worldID, int32_t _objectID, int32_t& _yes);
[[nodiscard]] int32_t KvWorldDestroyObject(int32_t _worldID, int32_t _objectID);
// Takes the group handle written by KvWorldCreateGroup for the same world.
[[nodiscard]] int32_t KvWorldObjectSetGroup(int32_t _worldID, int32_t _objectID, int32_t _groupID);
// By the handle convention, a written -1 stands for no group. Check for it before passing the
// value on to the group functions.
[[nodiscard]] int32_t KvWorldObjectGetGroup(int32_t _worldID, int32_t _objectID, int32_t& _groupID);
// Writes an instance handle that differs from `_trussID`. The KvTrussInstance functions expect the
// instance handle, while the KvTruss functions expect the record handle. Both are int32_t, so the
// compiler does not catch a mix-up.
[[nodiscard]] int32_t KvWorldObjectAttachTruss(int32_t _worldID, int32_t _objectID, int32_t _trussID,
                                               int32_t& _instanceID);
// The written handle is the one for the KvRigidInstance functions. It is looked up among the
// world's rigid instances, so it cannot stand in for a truss instance handle.
[[nodiscard]] int32_t KvWorldObjectAttachRigid(int32_t _worldID, int32_t _objectID, int32_t _rigidID,
                                               int32_t& _instanceID);
// Shapes and skins have no detach call here, unlike joints and motors.
[[nodiscard]] int32_t KvWorldObjectAttachShape(int32_t _worldID, int32_t _objectID, int32_t _shapeID,
                                               int32_t& _instanceID);
// The skinned result is asked for by object, through KvWorldObjectComputeSkinning, so this
// instance handle is not needed to read it.
[[nodiscard]] int32_t KvWorldObjectAttachSkin(int32_t _worldID, int32_t _objectID, int32_t _skinID,
                                              int32_t& _instanceID);
// Two more handles follow the object: first the base, then the joint record. They share one type,
// so swapping them compiles and shows up only at run time.
[[nodiscard]] int32_t KvWorldObjectAttachJoint(int32_t _worldID, int32_t _objectID, int32_t _baseID, int32_t _jointID,
                                               int32_t& _instanceID);
// Expects the handle written by KvWorldObjectAttachJoint, not the joint record's handle. Detaching
// is different from KvJointInstanceBreak, which keeps the instance and only marks it as broken.
[[nodiscard]] int32_t KvWorldObjectDetachJoint(int32_t _worldID, int32_t _objectID, int32_t _instanceID);
[[nodiscard]] int32_t KvWorldObjectAttachMotor(int32_t _worldID, int32_t _objectID, int32_t _baseID, int32_t _motorID,
                                               int32_t& _instanceID);
// Expects the instance handle from KvWorldObjectAttachMotor. The motor record is a separate thing
// with its own KvDestroyMotor.
[[nodiscard]] int32_t KvWorldObjectDetachMotor(int32_t _worldID, int32_t _objectID, int32_t _instanceID);
// The matrix follows the layout given at the top, so a translation of (1, 2, 3) sits in floats 12,
// 13 and 14. A row-by-row matrix has to be transposed first, or its translation lands in floats 3,
// 7 and 11.
[[nodiscard]] int32_t KvWorldObjectSetTransform(int32_t _worldID, int32_t _objectID, const Mat4& _transform);
[[nodiscard]] int32_t KvWorldObjectGetTransform(int32_t _worldID, int32_t _objectID, Mat4& _transform);
[[nodiscard]] int32_t KvWorldObjectGetInterpolatedTransform(int32_t _worldID, int32_t _objectID, Mat4& _transform);
[[nodiscard]] int32_t KvWorldObjectGetLinearVelocity(int32_t _worldID, int32_t _objectID, Vec3& _linearVelocity);
[[nodiscard]] int32_t KvWorldObjectGetAngularVelocity(int32_t _worldID, int32_t _objectID, Vec3& _angularVelocity);
[[nodiscard]] int32_t KvWorldObjectSetWorldLayer(int32_t _worldID, int32_t _objectID, int32_t _layer);
[[nodiscard]] int32_t KvWorldObjectGetWorldLayer(int32_t _worldID, int32_t _objectID, int32_t& _layer);
[[nodiscard]] int32_t KvWorldObjectSetGroupLayer(int32_t _worldID, int32_t _objectID, int32_t _layer);
[[nodiscard]] int32_t KvWorldObjectGetGroupLayer(int32_t _worldID, int32_t _objectID, int32_t& _layer);
[[nodiscard]] int32_t KvWorldObjectSetEnabled(int32_t _worldID, int32_t _objectID, int32_t _yes);
[[nodiscard]] int32_t KvWorldObjectGetEnabled(int32_t _worldID, int32_t _objectID, int32_t& _yes);
[[nodiscard]] int32_t KvWorldObjectSetActive(int32_t _worldID, int32_t _objectID, int32_t _yes);
[[nodiscard]] int32_t KvWorldObjectGetActive(int32_t _worldID, int32_t _objectID, int32_t& _yes);
[[nodiscard]] int32_t KvWorldObjectIsActive(int32_t _worldID, int32_t _objectID, int32_t& _yes);

// Contact family.
[[nodiscard]] int32_t KvWorldObjectFirstContact(int32_t _worldID, int32_t _objectID, int32_t& _contactID);
// Continues a walk begun by KvWorldObjectFirstContact: pass the handle just received and stop when
// -1 is written. The object is passed again on each call because a contact joins two objects, and
// the walk has to follow the contacts of this one.
[[nodiscard]] int32_t KvWorldObjectNextContact(int32_t _worldID, int32_t _objectID, int32_t _contactID,
                                               int32_t& _nextID);
[[nodiscard]] int32_t KvWorldContactExists(int32_t _worldID, int32_t _contactID, int32_t& _yes);
// Fills eight outputs in one call. `_empty` is separate from the status, so a contact can exist,
// answer 0 and still be reported as empty; look at it before using the rest. The queried object
// may be either `_objectA` or `_objectB`, so compare handles before relying on the direction of
// the normal or the impulse.
[[nodiscard]] int32_t KvWorldContactGetInfo(int32_t _worldID, int32_t _contactID, int32_t& _empty, int32_t& _objectA,
                                            int32_t& _objectB, Vec3& _avePosition, Vec3& _aveNormal,
                                            float& _minDistance, Vec3& _totalImpulse, Vec3& _relVelocity);

// Skinned output of the object's skin instance, vertices `_offset` onward, in
// the object's frame; tangents too when `_tangents` is given and the skin has them.
[[nodiscard]] int32_t KvWorldObjectComputeSkinning(int32_t _worldID, int32_t _objectID, Vec3* _positions,
                                                   Vec3* _normals, Vec4* _tangents, int32_t _offset, int32_t _count);

// Ray cast: the nearest front-facing soft-body or mesh triangle or terrain cell
// hit by the segment from `_origin` along `_direction` (any length) for
// `_distance` metres, ignoring `_skipObjectID`. `_hit` is always written; the
// other outputs only on a hit.
[[nodiscard]] int32_t KvWorldRayCast(int32_t _worldID, const Vec3& _origin, const Vec3& _direction, float _distance,
                                     int32_t _skipObjectID, int32_t& _hit, int32_t& _hitObjectID, Vec3& _hitPoint,
                                     Vec3& _hitNormal, int32_t& _hitFace);

// Process-wide family.
[[nodiscard]] int32_t KvThreadsStartWorkers(int32_t _count);
// Acts on the whole process, not on one world, so every world is affected by it.
[[nodiscard]] int32_t KvThreadsStopWorkers();
// Read this first to size the three buffers of KvDebugGetLines.
[[nodiscard]] int32_t KvDebugGetLinesCount(int32_t& _count);
// Three parallel buffers, where entry i of each belongs to the same line. Each needs room for
// `_count` entries, counted from its first element whatever `_offset` is.
[[nodiscard]] int32_t KvDebugGetLines(Vec3* _start, Vec3* _end, Vec4* _color, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvDebugClear();
[[nodiscard]] int32_t KvClear();
// The result uses the column layout of all matrices here. With no rotation, a scale of 1 and a
// translation of (1, 2, 3), floats 0, 5, 10 and 15 are 1, floats 12 to 14 are 1, 2, 3 and the rest
// are 0.
[[nodiscard]] int32_t KvComposeMatrix(const Vec3& _translation, const Quat& _rotation, const Vec3& _scale,
                                      Mat4& _matrix);
// The outputs come in the same order as the inputs of KvComposeMatrix: translation, rotation,
// scale.
[[nodiscard]] int32_t KvDecomposeMatrix(const Mat4& _matrix, Vec3& _translation, Quat& _rotation, Vec3& _scale);

// Truss family.
[[nodiscard]] int32_t KvCreateTruss(int32_t& _trussID);
[[nodiscard]] int32_t KvTrussExists(int32_t _trussID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyTruss(int32_t _trussID);
// Set the count before filling the nodes, because KvTrussSetNodes writes into existing elements
// and leaves the range to the caller.
[[nodiscard]] int32_t KvTrussSetNodeCount(int32_t _trussID, int32_t _count);
[[nodiscard]] int32_t KvTrussGetNodeCount(int32_t _trussID, int32_t& _count);
// With `_offset` 10 and `_count` 4, record nodes 10 to 13 are taken from caller elements 0 to 3.
// To upload a slice of a larger array, advance the pointers as well; the offset moves only the
// record side.
[[nodiscard]] int32_t KvTrussSetNodes(int32_t _trussID, const Vec3* _position, const float* _mass, int32_t _offset,
                                      int32_t _count);
[[nodiscard]] int32_t KvTrussGetNodes(int32_t _trussID, Vec3* _position, float* _mass, int32_t _offset, int32_t _count);
// Links are sized separately from nodes, so changing one count does not stand in for setting the
// other.
[[nodiscard]] int32_t KvTrussSetLinkCount(int32_t _trussID, int32_t _count);
[[nodiscard]] int32_t KvTrussGetLinkCount(int32_t _trussID, int32_t& _count);
// The six arrays run in parallel over one range of links, so a single `_offset` and `_count` apply
// to all of them.
[[nodiscard]] int32_t KvTrussSetLinks(int32_t _trussID, const int32_t* _nodes, const float* _length,
                                      const float* _stiffness, const float* _damping, const float* _elastic,
                                      const float* _stretching, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvTrussGetLinks(int32_t _trussID, int32_t* _nodes, float* _length, float* _stiffness,
                                      float* _damping, float* _elastic, float* _stretching, int32_t _offset,
                                      int32_t _count);
// Set before KvTrussSetFaces, for the same reason as the node count.
[[nodiscard]] int32_t KvTrussSetFaceCount(int32_t _trussID, int32_t _count);
[[nodiscard]] int32_t KvTrussGetFaceCount(int32_t _trussID, int32_t& _count);
// `_envelop` matters beyond the truss itself: KvSkinSetup builds its bones from the enveloped
// faces. Store the faces first, then build the skin, or the bones are derived from older data.
[[nodiscard]] int32_t KvTrussSetFaces(int32_t _trussID, const int32_t* _nodes, const int32_t* _matter,
                                      const float* _envelop, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvTrussGetFaces(int32_t _trussID, int32_t* _nodes, int32_t* _matter, float* _envelop,
                                      int32_t _offset, int32_t _count);
// The parameter is a reference to an array of exactly three ints, so an array of another length or
// a bare pointer fails to compile.
[[nodiscard]] int32_t KvTrussSetReferenceNodes(int32_t _trussID, const int32_t (&_nodes)[3]);

// Rigid family.
[[nodiscard]] int32_t KvCreateRigid(int32_t& _rigidID);
[[nodiscard]] int32_t KvRigidExists(int32_t _rigidID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyRigid(int32_t _rigidID);
// `_type` is a KvRigidType.
[[nodiscard]] int32_t KvRigidSetType(int32_t _rigidID, int32_t _type);
[[nodiscard]] int32_t KvRigidGetType(int32_t _rigidID, int32_t& _type);
// The sizes are part of the types: three floats for the centre of mass and nine for the inertia, a
// full 3 by 3 matrix and not just its diagonal.
[[nodiscard]] int32_t KvRigidSetMass(int32_t _rigidID, float _mass, const float (&_com)[3], const float (&_inertia)[9]);
[[nodiscard]] int32_t KvRigidGetMass(int32_t _rigidID, float& _mass, float (&_com)[3], float (&_inertia)[9]);

// Skin family.
[[nodiscard]] int32_t KvCreateSkin(int32_t& _skinID);
[[nodiscard]] int32_t KvSkinExists(int32_t _skinID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroySkin(int32_t _skinID);
// Needed when the bones are supplied by hand through KvSkinSetBones. The other route is
// KvSkinSetup with `_build` set, which derives bones and weights from the truss and the mesh.
[[nodiscard]] int32_t KvSkinSetBoneCount(int32_t _skinID, int32_t _count);
[[nodiscard]] int32_t KvSkinGetBoneCount(int32_t _skinID, int32_t& _count);
// Five parallel arrays, one entry per bone for a range of bones. `_binding` holds whole matrices
// in the column layout, so each bone takes 16 floats there.
[[nodiscard]] int32_t KvSkinSetBones(int32_t _skinID, const int32_t* _face, const float* _width, const float* _height,
                                     const float* _skew, const Mat4* _binding, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvSkinGetBones(int32_t _skinID, int32_t* _face, float* _width, float* _height, float* _skew,
                                     Mat4* _binding, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvSkinSetVertexCount(int32_t _skinID, int32_t _count);
[[nodiscard]] int32_t KvSkinGetVertexCount(int32_t _skinID, int32_t& _count);
// Replaces the bones and weights of a range of vertices. A later KvSkinSetup that builds derives
// the weights anew, so adjustments made by hand belong after it.
[[nodiscard]] int32_t KvSkinSetVertices(int32_t _skinID, const int32_t* _bones, const float* _weights, int32_t _offset,
                                        int32_t _count);
[[nodiscard]] int32_t KvSkinGetVertices(int32_t _skinID, int32_t* _bones, float* _weights, int32_t _offset,
                                        int32_t _count);
// Stores the truss and mesh handles; with `_build` also derives the bones from
// the truss's enveloped faces and the weights of the mesh's vertices (skipped
// while either record is missing).
[[nodiscard]] int32_t KvSkinSetup(int32_t _skinID, int32_t _trussID, int32_t _meshID, int32_t _build);

// Matter family.
[[nodiscard]] int32_t KvCreateMatter(int32_t& _matterID);
[[nodiscard]] int32_t KvMatterExists(int32_t _matterID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyMatter(int32_t _matterID);
// Static and sliding friction are set by separate calls, so changing one does not carry over to
// the other.
[[nodiscard]] int32_t KvMatterSetStaticFriction(int32_t _matterID, float _friction);
[[nodiscard]] int32_t KvMatterGetStaticFriction(int32_t _matterID, float& _friction);
[[nodiscard]] int32_t KvMatterSetSlidingFriction(int32_t _matterID, float _friction);
[[nodiscard]] int32_t KvMatterGetSlidingFriction(int32_t _matterID, float& _friction);

// Shape family. A shape is bound once, for good; rebinding answers 13.
[[nodiscard]] int32_t KvCreateShape(int32_t& _shapeID);
[[nodiscard]] int32_t KvShapeExists(int32_t _shapeID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyShape(int32_t _shapeID);
// `_type` is a KvShapeType.
[[nodiscard]] int32_t KvShapeGetType(int32_t _shapeID, int32_t& _type);
// The four binding calls exclude one another: once a shape has a truss, it can take neither
// another truss nor a mesh, terrain or convex. To change the geometry, create a new shape and
// attach that.
[[nodiscard]] int32_t KvShapeSetTruss(int32_t _shapeID, int32_t _trussID);
[[nodiscard]] int32_t KvShapeSetMesh(int32_t _shapeID, int32_t _meshID);
[[nodiscard]] int32_t KvShapeSetTerrain(int32_t _shapeID, int32_t _terrainID);
[[nodiscard]] int32_t KvShapeSetConvex(int32_t _shapeID, int32_t _convexID);
// Nothing is written on failure, so check the status before using `_trussID`; the variable
// otherwise keeps whatever it held before. The same goes for the three getters that follow.
[[nodiscard]] int32_t KvShapeGetTruss(int32_t _shapeID, int32_t& _trussID);
[[nodiscard]] int32_t KvShapeGetMesh(int32_t _shapeID, int32_t& _meshID);
[[nodiscard]] int32_t KvShapeGetTerrain(int32_t _shapeID, int32_t& _terrainID);
[[nodiscard]] int32_t KvShapeGetConvex(int32_t _shapeID, int32_t& _convexID);
// This margin belongs to the shape record. A convex has one of its own, set by KvConvexSetMargin,
// so changing one is not a way to change the other.
[[nodiscard]] int32_t KvShapeSetMargin(int32_t _shapeID, float _margin);
[[nodiscard]] int32_t KvShapeGetMargin(int32_t _shapeID, float& _margin);
[[nodiscard]] int32_t KvShapeSetMatterCount(int32_t _shapeID, int32_t _count);
[[nodiscard]] int32_t KvShapeGetMatterCount(int32_t _shapeID, int32_t& _count);
// The count has to be set first through KvShapeSetMatterCount. With `_offset` 1 and `_count` 2,
// entries 1 and 2 are replaced and entry 0 is kept.
[[nodiscard]] int32_t KvShapeSetMatters(int32_t _shapeID, const int32_t* _matter, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvShapeGetMatters(int32_t _shapeID, int32_t* _matter, int32_t _offset, int32_t _count);

// Joint family. Snaps are only appended.
[[nodiscard]] int32_t KvCreateJoint(int32_t& _jointID);
[[nodiscard]] int32_t KvJointExists(int32_t _jointID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyJoint(int32_t _jointID);
// These flags apply to the joint as a whole, while each snap call takes `_flags` of its own.
[[nodiscard]] int32_t KvJointSetFlags(int32_t _jointID, int32_t _flags);
[[nodiscard]] int32_t KvJointGetFlags(int32_t _jointID, int32_t& _flags);
// Each call adds one more snap, so repeating it with new limits leaves the earlier snap in place.
// Correcting a snap means building a new joint record. This form ties `_node` to a position, given
// as a vector instead of a second node.
[[nodiscard]] int32_t KvJointSnapToPoint(int32_t _jointID, int32_t _node, float _minLimit, float _maxLimit,
                                         float _strength, int32_t _flags, const Vec3& _position);
// The same limits, strength and flags as the point form, but the target is another node, named by
// its index.
[[nodiscard]] int32_t KvJointSnapToNode(int32_t _jointID, int32_t _node, float _minLimit, float _maxLimit,
                                        float _strength, int32_t _flags, int32_t _nodeB);
// The target is given by two node indices, the two ends of an edge.
[[nodiscard]] int32_t KvJointSnapToEdge(int32_t _jointID, int32_t _node, float _minLimit, float _maxLimit,
                                        float _strength, int32_t _flags, int32_t _nodeB0, int32_t _nodeB1);

// Motor family.
[[nodiscard]] int32_t KvCreateMotor(int32_t& _motorID);
[[nodiscard]] int32_t KvMotorExists(int32_t _motorID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyMotor(int32_t _motorID);
// The axis is named by two node indices and not by a direction, so it can be set on the record
// before any world or object exists.
[[nodiscard]] int32_t KvMotorSetAxis(int32_t _motorID, int32_t _node0, int32_t _node1);
[[nodiscard]] int32_t KvMotorGetAxis(int32_t _motorID, int32_t& _node0, int32_t& _node1);

// Mesh family.
[[nodiscard]] int32_t KvCreateMesh(int32_t& _meshID);
[[nodiscard]] int32_t KvMeshExists(int32_t _meshID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyMesh(int32_t _meshID);
// Vertices and faces are sized by separate calls, each before its own range call.
[[nodiscard]] int32_t KvMeshSetVertexCount(int32_t _meshID, int32_t _count);
[[nodiscard]] int32_t KvMeshGetVertexCount(int32_t _meshID, int32_t& _count);
// Tangents may be null; a first tangent with w == 0 means none.
[[nodiscard]] int32_t KvMeshSetVertices(int32_t _meshID, const Vec3* _positions, const Vec3* _normals,
                                        const Vec4* _tangents, int32_t _offset, int32_t _count);
// The buffers are the caller's and must hold `_count` elements each, counted from their first
// element.
[[nodiscard]] int32_t KvMeshGetVertices(int32_t _meshID, Vec3* _positions, Vec3* _normals, Vec4* _tangents,
                                        int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvMeshSetFaceCount(int32_t _meshID, int32_t _count);
[[nodiscard]] int32_t KvMeshGetFaceCount(int32_t _meshID, int32_t& _count);
// Faces refer to vertices by index, so those indices have to stay below the vertex count set on
// the same mesh.
[[nodiscard]] int32_t KvMeshSetFaces(int32_t _meshID, const int32_t* _vertices, const int32_t* _matter, int32_t _offset,
                                     int32_t _count);
[[nodiscard]] int32_t KvMeshGetFaces(int32_t _meshID, int32_t* _vertices, int32_t* _matter, int32_t _offset,
                                     int32_t _count);

// Terrain family.
[[nodiscard]] int32_t KvCreateTerrain(int32_t& _terrainID);
[[nodiscard]] int32_t KvTerrainExists(int32_t _terrainID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyTerrain(int32_t _terrainID);
// Fixes the grid into which KvTerrainSetHeightmap writes, so it comes first.
[[nodiscard]] int32_t KvTerrainSetHeightmapSize(int32_t _terrainID, int32_t _sizeX, int32_t _sizeY);
[[nodiscard]] int32_t KvTerrainGetHeightmapSize(int32_t _terrainID, int32_t& _sizeX, int32_t& _sizeY);
// Writes a rectangle, not a run of samples: a region of 4 by 2 takes 8 floats. The offset and the
// size together have to stay inside the heightmap size, for each of the two directions.
[[nodiscard]] int32_t KvTerrainSetHeightmap(int32_t _terrainID, const float* _heightmap, int32_t _offsetX,
                                            int32_t _offsetY, int32_t _sizeX, int32_t _sizeY);
[[nodiscard]] int32_t KvTerrainGetHeightmap(int32_t _terrainID, float* _heightmap, int32_t _offsetX, int32_t _offsetY,
                                            int32_t _sizeX, int32_t _sizeY);
// Kept apart from the heightmap size: one is a count of samples, the other a vector of floats.
[[nodiscard]] int32_t KvTerrainSetExtents(int32_t _terrainID, const Vec3& _extents);
[[nodiscard]] int32_t KvTerrainGetExtents(int32_t _terrainID, Vec3& _extents);

// Convex family.
[[nodiscard]] int32_t KvCreateConvex(int32_t& _convexID);
[[nodiscard]] int32_t KvConvexExists(int32_t _convexID, int32_t& _yes);
[[nodiscard]] int32_t KvDestroyConvex(int32_t _convexID);
// The convex family has no getter for this count, so a caller who wants to read the vertices back
// has to remember it.
[[nodiscard]] int32_t KvConvexSetVertexCount(int32_t _convexID, int32_t _count);
[[nodiscard]] int32_t KvConvexSetVertices(int32_t _convexID, const Vec3* _position, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvConvexGetVertices(int32_t _convexID, Vec3* _position, int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvConvexSetMargin(int32_t _convexID, float _margin);
[[nodiscard]] int32_t KvConvexGetMargin(int32_t _convexID, float& _margin);

// Truss instance family: `_instanceID` from KvWorldObjectAttachTruss; a missing
// instance answers 3. To wake is to activate the object and restart its sleep
// countdown. The impulse functions ignore an impulse of squared length 2^-23 or less.
[[nodiscard]] int32_t KvTrussInstanceGetNodes(int32_t _worldID, int32_t _instanceID, Vec3* _position, Vec3* _velocity,
                                              int32_t _offset, int32_t _count);
// Moves nodes keeping their velocities, then wakes.
[[nodiscard]] int32_t KvTrussInstanceSetNodePositions(int32_t _worldID, int32_t _instanceID, const Vec3* _position,
                                                      int32_t _offset, int32_t _count);
// Adds `_linear` + `_angular` x (node - `_center`) to every node, then wakes.
[[nodiscard]] int32_t KvTrussInstanceAddRigidVelocity(int32_t _worldID, int32_t _instanceID, const Vec3& _linear,
                                                      const Vec3& _angular, const Vec3& _center);
// Sets one `_plastic` value per link on this instance, leaving the shared truss record alone. It
// does not wake the object, unlike the calls that move nodes or change their velocities.
[[nodiscard]] int32_t KvTrussInstanceSetLinks(int32_t _worldID, int32_t _instanceID, const float* _plastic,
                                              int32_t _offset, int32_t _count);
[[nodiscard]] int32_t KvTrussInstanceGetLinks(int32_t _worldID, int32_t _instanceID, float* _plastic, int32_t _offset,
                                              int32_t _count);
// Wakes the object without changing the body. Use it after setters that only store a value, such
// as the pressure, when a sleeping body should respond.
[[nodiscard]] int32_t KvTrussInstanceActivate(int32_t _worldID, int32_t _instanceID);
[[nodiscard]] int32_t KvTrussInstanceSetInternalPressure(int32_t _worldID, int32_t _instanceID, float _pressure);
[[nodiscard]] int32_t KvTrussInstanceGetInternalPressure(int32_t _worldID, int32_t _instanceID, float& _pressure);
[[nodiscard]] int32_t KvTrussInstanceSetAdiabaticIndex(int32_t _worldID, int32_t _instanceID, float _adiabat);
[[nodiscard]] int32_t KvTrussInstanceGetAdiabaticIndex(int32_t _worldID, int32_t _instanceID, float& _adiabat);
// Speed and time together govern when the body may fall asleep, and both are held per instance, so
// two instances of one truss can differ.
[[nodiscard]] int32_t KvTrussInstanceSetDeactivationSpeed(int32_t _worldID, int32_t _instanceID, float _speed);
[[nodiscard]] int32_t KvTrussInstanceGetDeactivationSpeed(int32_t _worldID, int32_t _instanceID, float& _speed);
[[nodiscard]] int32_t KvTrussInstanceSetDeactivationTime(int32_t _worldID, int32_t _instanceID, float _time);
[[nodiscard]] int32_t KvTrussInstanceGetDeactivationTime(int32_t _worldID, int32_t _instanceID, float& _time);
// Whole-body impulse spread by the record's node masses; activates without restarting the countdown.
[[nodiscard]] int32_t KvTrussInstanceApplyImpulse(int32_t _worldID, int32_t _instanceID, const Vec3& _impulse);
// The limit of 2^-23 on the squared length corresponds to a length of about 0.000345. An impulse
// of length 0.0003 (squared 0.00000009) is dropped, while one of 0.0004 (squared 0.00000016) is
// applied. A dropped impulse still answers 0.
[[nodiscard]] int32_t KvTrussInstanceApplyNodeImpulse(int32_t _worldID, int32_t _instanceID, const Vec3& _impulse,
                                                      int32_t _node);
// An impulse at the world point `_point` of face `_face`.
[[nodiscard]] int32_t KvTrussInstanceApplyFaceImpulse(int32_t _worldID, int32_t _instanceID, const Vec3& _impulse,
                                                      const Vec3& _point, int32_t _face);
// A factor, whereas KvTrussInstanceAdjustMass takes the total that is wanted. It must not be 0,
// because its reciprocal is stored with it.
[[nodiscard]] int32_t KvTrussInstanceSetMassScale(int32_t _worldID, int32_t _instanceID, float _massScale);
[[nodiscard]] int32_t KvTrussInstanceGetMassScale(int32_t _worldID, int32_t _instanceID, float& _massScale);
// Scales the node masses to a total of `_mass`; at or below 2^-23 nothing changes.
[[nodiscard]] int32_t KvTrussInstanceAdjustMass(int32_t _worldID, int32_t _instanceID, float _mass);
[[nodiscard]] int32_t KvTrussInstanceSetFastRotation(int32_t _worldID, int32_t _instanceID, int32_t _yes);
[[nodiscard]] int32_t KvTrussInstanceGetFastRotation(int32_t _worldID, int32_t _instanceID, int32_t& _yes);

// Rigid instance family: a missing instance answers 4.
[[nodiscard]] int32_t KvRigidInstanceActivate(int32_t _worldID, int32_t _instanceID);
// Only stores the new position and rotation. Follow it with KvRigidInstanceActivate when a
// sleeping object has to take notice.
[[nodiscard]] int32_t KvRigidInstanceSetLocation(int32_t _worldID, int32_t _instanceID, const Vec3& _position,
                                                 const Quat& _rotation);
[[nodiscard]] int32_t KvRigidInstanceGetLocation(int32_t _worldID, int32_t _instanceID, Vec3& _position,
                                                 Quat& _rotation);
// Replaces both velocities at once; to change one, read the pair first and pass the other back
// unchanged.
[[nodiscard]] int32_t KvRigidInstanceSetVelocity(int32_t _worldID, int32_t _instanceID, const Vec3& _linear,
                                                 const Vec3& _angular);
[[nodiscard]] int32_t KvRigidInstanceGetVelocity(int32_t _worldID, int32_t _instanceID, Vec3& _linear, Vec3& _angular);
// Hands out the stored reactions and clears them.
[[nodiscard]] int32_t KvRigidInstanceExtractForces(int32_t _worldID, int32_t _instanceID, Vec3& _force, Vec3& _torque);
[[nodiscard]] int32_t KvRigidInstanceSetDeactivationSpeed(int32_t _worldID, int32_t _instanceID, float _speed);
[[nodiscard]] int32_t KvRigidInstanceGetDeactivationSpeed(int32_t _worldID, int32_t _instanceID, float& _speed);
[[nodiscard]] int32_t KvRigidInstanceSetDeactivationTime(int32_t _worldID, int32_t _instanceID, float _time);
[[nodiscard]] int32_t KvRigidInstanceGetDeactivationTime(int32_t _worldID, int32_t _instanceID, float& _time);

// Joint instance family: a missing instance answers 8. A broken joint stays broken.
[[nodiscard]] int32_t KvJointInstanceBreak(int32_t _worldID, int32_t _instanceID);
// A broken instance still exists and answers 0 here with `_yes` set. Only a missing instance gives
// 8.
[[nodiscard]] int32_t KvJointInstanceIsBroken(int32_t _worldID, int32_t _instanceID, int32_t& _yes);

// Motor instance family: a missing instance answers 9.
[[nodiscard]] int32_t KvMotorInstanceSetRate(int32_t _worldID, int32_t _instanceID, float _rate);
[[nodiscard]] int32_t KvMotorInstanceGetRate(int32_t _worldID, int32_t _instanceID, float& _rate);
// Rate and torque are stored independently, so a motor usually needs both calls to be set up.
[[nodiscard]] int32_t KvMotorInstanceSetTorque(int32_t _worldID, int32_t _instanceID, float _torque);
[[nodiscard]] int32_t KvMotorInstanceGetTorque(int32_t _worldID, int32_t _instanceID, float& _torque);

} // namespace Lattix
