#pragma once

#include <memory>
#include <vector>

#include "platform/base/Bounds.h"
#include "platform/base/Color.h"
#include "platform/base/Mesh.h"
#include "platform/base/TerrainData.h"

namespace Platform {

// How grass looks where a terrain's detail density asks for it.
struct GrassLook {
    Color color{0.32f, 0.5f, 0.18f, 1.0f};
    // Metres, before each blade's own variation.
    float height = 0.35f;
    // Blades per square metre where the density is 1.
    float density = 8.0f;
};

// The render meshes of a terrain, in square chunks of cells so that the renderer
// can skip what the camera does not see and draw grass only near it. The ground
// uses the collision surface's triangles (each cell split from sample (x, z) to
// (x + 1, z + 1)), facing up. Grass blades are placed by a hash of their cell, so
// the same data always grows the same grass.
class TerrainMesh {
public:
    static constexpr int ChunkCells = 32;

    struct Chunk {
        std::shared_ptr<Mesh> ground;
        // Null where the chunk has no grass.
        std::shared_ptr<Mesh> grass;
        // Of ground and grass together, in the terrain's frame.
        Bounds bounds;
    };

    static std::vector<Chunk> Build(const TerrainData& _data, const GrassLook& _grass);
    // Cells _x0.._x1 - 1 by _z0.._z1 - 1.
    static std::shared_ptr<Mesh> BuildGround(const TerrainData& _data, int _x0, int _z0, int _x1, int _z1);
    // Null when no blade grows there.
    static std::shared_ptr<Mesh> BuildGrass(const TerrainData& _data, const GrassLook& _grass, int _x0, int _z0,
                                            int _x1, int _z1);
};

} // namespace Platform
