// The terrain's patch meshes: one sector of 64 x 64 tiles at five levels of
// detail. Level 1 is the full grid; levels 2 to 5 keep a coarser grid of
// inner points (spacing 2, 4, 8 and 16) inside a border that always holds all
// 256 points of the square at unit spacing, so two sectors drawn at any two
// levels share the same vertices along their common edge.
//
// The meshes are built in code at start-up and registered as the embedded
// files "patch<N>.vertexarray" (three 32-bit floats per vertex: x, 0, z) and
// "patch<N>.indicearray" (unsigned 16-bit indices, three per triangle, each
// triangle wound to face +y). The shared patch surfaces every terrain draws
// with are made from those files by the first terrain.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class TSurface;

namespace terrain {

inline constexpr int kPatchLevels = 5;
inline constexpr int kSectorTiles = 64;

struct PatchMesh {
  std::vector<float> positions;  // x, 0, z per vertex
  std::vector<std::uint16_t> indices;
};

// Patch N (1 to 5), with the vertex and index counts of the embedded files:
// 4,225 / 24,576; 1,536 / 6,906; 2,298 / 2,298; 588 / 1,146; 272 / 858.
PatchMesh BuildPatch(int n);

// Builds the five patches once and registers their ten embedded files.
void RegisterPatchFiles();

// The five shared patch surfaces (level L is TerrainPatches()[L], made from
// the files of patch L + 1); empty until MakePatchSurfaces.
std::vector<Ref<TSurface>>& TerrainPatches();
// Reads the ten embedded files into the five surfaces, once, and locks them
// for drawing. An embedded file that is missing or of the wrong size is an
// engine error.
void MakePatchSurfaces();

}  // namespace terrain
}  // namespace engine
