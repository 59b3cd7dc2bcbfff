/*
 * Cuts a height field into chunks of at most ChunkCells cells a side and builds a ground mesh and,
 * where the density asks for it, a grass mesh for each. Build checks the size of the data before
 * calling the other two, which divide by the number of cells. Blades are placed from a seed made
 * of the cell's coordinates, so the same data and look give the same grass on each rebuild.
 */
#include "platform/render/TerrainMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Scalar.h"
#include "platform/render/MeshArrays.h"

namespace Platform {

namespace {

// A small hash so that each cell grows the same blades on every machine.
uint32_t CellSeed(int _x, int _z) {
    uint32_t h = static_cast<uint32_t>(_x) * 73856093u ^ static_cast<uint32_t>(_z) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Next01 only shifts and xors its state, so a seed of 0 would give 0 for ever.
    return h != 0 ? h : 1u;
}

// Advances _state, so the order of the calls decides what each blade looks like. The top 24 bits
// divided by 2^24 fit a float exactly and stay below 1.
float Next01(uint32_t& _state) {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state >> 8) / 16777216.0f;
}

} // namespace

std::shared_ptr<Mesh> TerrainMesh::BuildGround(const TerrainData& _data, int _x0, int _z0, int _x1, int _z1) {
    // Both end corners are included: cells 0 to 4 need 5 columns. Neighbouring chunks therefore
    // repeat their border vertices, with the same points and normals, and meet without a gap.
    int columns = _x1 - _x0 + 1;
    MeshArrays ground;
    for (int z = _z0; z <= _z1; ++z) {
        for (int x = _x0; x <= _x1; ++x) {
            ground.positions.push_back(_data.Point(x, z));
            ground.normals.push_back(_data.Normal(x, z));
            // Measured over the whole terrain, not the chunk, so a texture runs on across chunk
            // borders.
            ground.uvs.push_back({static_cast<float>(x) / static_cast<float>(_data.sizeX() - 1),
                                  static_cast<float>(z) / static_cast<float>(_data.sizeZ() - 1)});
        }
    }
    for (int z = 0; z < _z1 - _z0; ++z) {
        for (int x = 0; x < _x1 - _x0; ++x) {
            // With 5 columns, the cell at x = 1, z = 2 has a = 11, b = 12, c = 16 and d = 17.
            uint32_t a = static_cast<uint32_t>(x + z * columns);
            uint32_t b = a + 1, c = a + static_cast<uint32_t>(columns), d = c + 1;
            // The collision triangles (a, b, d) and (a, d, c), wound to face up.
            ground.indices.insert(ground.indices.end(), {a, d, b, a, c, d});
        }
    }
    return ground.Make("Terrain");
}

std::shared_ptr<Mesh> TerrainMesh::BuildGrass(const TerrainData& _data, const GrassLook& _grass, int _x0, int _z0,
                                              int _x1, int _z1) {
    const std::vector<float>& density = _data.detailDensity();
    if (density.empty() || _grass.density <= 0.0f || _grass.height <= 0.0f) return nullptr;
    float cellX = _data.extents().x / static_cast<float>(_data.sizeX() - 1);
    float cellZ = _data.extents().z / static_cast<float>(_data.sizeZ() - 1);
    float area = std::fabs(cellX * cellZ);
    MeshArrays grass;
    std::vector<Vec3>& positions = grass.positions;
    Color root{_grass.color.r * 0.55f, _grass.color.g * 0.55f, _grass.color.b * 0.55f, 1.0f};
    for (int z = _z0; z < _z1; ++z) {
        for (int x = _x0; x < _x1; ++x) {
            // Samples lie row by row along x. The loops stop before _x1 and _z1, so x + 1 and z +
            // 1 are still corners of this chunk.
            auto at = [&](int _sx, int _sz) { return density[static_cast<std::size_t>(_sx + _sz * _data.sizeX())]; };
            float d = (at(x, z) + at(x + 1, z) + at(x, z + 1) + at(x + 1, z + 1)) * 0.25f;
            if (d <= 0.0f) continue;
            uint32_t state = CellSeed(x, z);
            // Adding a random fraction before cutting off the decimals keeps the average right:
            // 2.3 expected blades become 3 in about 30% of cells and 2 in the rest. Plain
            // truncation would leave cells expecting 0.4 blades bare.
            int blades = static_cast<int>(std::clamp(d, 0.0f, 1.0f) * _grass.density * area + Next01(state));
            for (int i = 0; i < blades; ++i) {
                float px = (static_cast<float>(x) + Next01(state)) * cellX;
                float pz = (static_cast<float>(z) + Next01(state)) * cellZ;
                float turn = Next01(state) * 2.0f * Pi;
                // Height varies from 0.7 to 1.3 times the set one, and the lean below reaches up
                // to 0.2 of the blade's height either way.
                float height = _grass.height * (0.7f + 0.6f * Next01(state));
                float lean = (Next01(state) - 0.5f) * 0.4f * height;
                Vec3 base{px, _data.SampleHeight(px, pz), pz};
                Vec3 facing{std::cos(turn), 0.0f, std::sin(turn)};
                Vec3 across = facing * 0.04f;
                // The lean is at right angles to the blade's width, so it tips over its flat side.
                Vec3 tip = base + Vec3{-facing.z * lean, height, facing.x * lean};
                // Both faces, each lit like the ground under it rather than like a thin blade.
                positions.insert(positions.end(),
                                 {base - across, tip, base + across, base - across, base + across, tip});
                grass.normals.insert(grass.normals.end(), 6, Vec3{0.0f, 1.0f, 0.0f});
                Color tipColor = _grass.color * (0.85f + 0.3f * Next01(state));
                tipColor.a = 1.0f;
                // Must follow the order of the positions above, where the tip is the second and
                // the sixth vertex.
                grass.colors.insert(grass.colors.end(), {root, tipColor, root, root, root, tipColor});
            }
        }
    }
    // Even with some density, the random rounding can leave a chunk without a single blade.
    if (positions.empty()) return nullptr;
    // Blades share no vertices, so the indices simply count up.
    grass.indices.resize(positions.size());
    for (std::size_t i = 0; i < grass.indices.size(); ++i) grass.indices[i] = static_cast<uint32_t>(i);
    return grass.Make("Grass");
}

std::vector<TerrainMesh::Chunk> TerrainMesh::Build(const TerrainData& _data, const GrassLook& _grass) {
    std::vector<Chunk> chunks;
    // A single row or column of samples encloses no cell.
    if (_data.sizeX() < 2 || _data.sizeZ() < 2) return chunks;
    int cellsX = _data.sizeX() - 1, cellsZ = _data.sizeZ() - 1;
    for (int z0 = 0; z0 < cellsZ; z0 += ChunkCells) {
        for (int x0 = 0; x0 < cellsX; x0 += ChunkCells) {
            // The last chunk of a row or column may be smaller: with chunks of 4, 10 cells split
            // into 0 to 4, 4 to 8 and 8 to 10.
            int x1 = std::min(x0 + ChunkCells, cellsX), z1 = std::min(z0 + ChunkCells, cellsZ);
            Chunk chunk;
            chunk.ground = BuildGround(_data, x0, z0, x1, z1);
            chunk.grass = BuildGrass(_data, _grass, x0, z0, x1, z1);
            chunk.bounds = chunk.ground->bounds();
            // Blades rise above the ground, so its box alone would be too low.
            if (chunk.grass) chunk.bounds.Encapsulate(chunk.grass->bounds());
            chunks.push_back(std::move(chunk));
        }
    }
    return chunks;
}

} // namespace Platform
