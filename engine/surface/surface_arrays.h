// The attribute arrays a surface makes for itself: their GL target, type,
// components and texture unit, and the bytes each vertex takes.
#pragma once

#include <cstddef>

#include "engine/core/vec3.h"
#include "engine/surface/vertex_array.h"

namespace engine::surface_arrays {

// In the order of the surface file's flag bits (0x001 up to 0x100).
enum Kind : int {
  kPosition,
  kNormal,
  kTexCoords0,
  kTexCoords1,
  kColor,
  kBinormal,
  kTangent,
  kBoneIndices,
  kBoneWeights,
  kKindCount
};

// A new empty array of that kind.
Ref<TVertexArray> Make(int kind);
// Bytes per vertex of an array of that kind (12, 8 or 4).
int BytesOf(int kind);
// Bytes per entry of an array as it is set up.
int BytesPerVertex(const TVertexArray& array);

inline void PokeVec3(ByteBlock& b, std::size_t at, const TVec3& v) {
  b.PokeFloat(at, v.x);
  b.PokeFloat(at + 4, v.y);
  b.PokeFloat(at + 8, v.z);
}
inline TVec3 PeekVec3(const ByteBlock& b, std::size_t at) {
  return {b.PeekFloat(at), b.PeekFloat(at + 4), b.PeekFloat(at + 8)};
}

}  // namespace engine::surface_arrays
