#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// The shared structure of a soft body: nodes, links and faces in the truss's
// own frame, plus data derived when they are stored.
struct KvTruss {
    uint32_t ID;
    KvArray<Platform::Vec4> nodePosition; // rest positions, w = 0
    KvArray<float> nodeMass;              // kg
    KvArray<float> nodeIMass;             // 1 / mass (+inf for a zero mass)
    KvArray<uint32_t> linkNodes;          // two node indices per link
    KvArray<float> linkLength;            // rest length, m
    KvArray<float> linkStiffness;
    KvArray<float> linkDamping;
    KvArray<float> linkElastic;    // largest deviation from the plastic offset that does not yield
    KvArray<float> linkStretching; // bound of the plastic offset, multiple of the rest length
    KvArray<uint32_t> faceNodes;   // three node indices per face
    KvArray<uint32_t> faceMatter;  // index into the shape's matter table
    KvArray<float> faceEnvelop;    // skinning envelope
    uint32_t reference[3];         // nodes spanning the body frame
    uint32_t simdLinks;            // links solvable four at a time without shared nodes
    float volume;                  // rest volume enclosed by the faces, m^3
    KvRecordLife life;

    int32_t NodeCount() const { return nodePosition.Length; }
    int32_t LinkCount() const { return linkLength.Length; }
    int32_t FaceCount() const { return faceMatter.Length; }

    void AllocateNodes(int32_t _count);
    void AllocateLinks(int32_t _count);
    void AllocateFaces(int32_t _count);

    void SetNodes(const Platform::Vec3* _position, const float* _mass, int32_t _offset, int32_t _count);
    void GetNodes(Platform::Vec3* _position, float* _mass, int32_t _offset, int32_t _count) const;
    void SetLinks(const uint32_t* _nodes, const float* _length, const float* _stiffness, const float* _damping,
                  const float* _elastic, const float* _stretching, int32_t _offset, int32_t _count);
    void GetLinks(uint32_t* _nodes, float* _length, float* _stiffness, float* _damping, float* _elastic,
                  float* _stretching, int32_t _offset, int32_t _count) const;
    void SetFaces(const uint32_t* _nodes, const uint32_t* _matter, const float* _envelop, int32_t _offset,
                  int32_t _count);
    void GetFaces(uint32_t* _nodes, uint32_t* _matter, float* _envelop, int32_t _offset, int32_t _count) const;

    void Dispose();

private:
    void PickReference(int32_t _count);
    void MeasureSimdLinks();
    void ComputeVolume();
};

} // namespace Lattix
