// The GMF model file: node kinds, vertex array kinds and data type codes.
// A file is a tree of nodes; each node is a header of three little-endian
// int32 (id, child count, payload size), its payload, then its children.
#pragma once

#include <cstdint>

// The names sit outside the engine's namespace so that the GMF writer in
// tools/ shares them; the engine reaches them as engine::gmf.
namespace gmf {

enum NodeId : std::int32_t {
  kFile = 1,
  kNode = 2,
  kMesh = 3,
  kBone = 4,
  kVertexArray = 5,
  kIndiceArray = 6,
  kProperties = 7,
  kAnimationKeys = 8,
  kAABB = 9,
  kSurface = 10,
  kCollision = 11,  // a shape-file record; it has no tag name of its own
};

enum VertexKind : std::int32_t {
  kPositions = 1,
  kNormals = 2,
  kTexCoords = 3,
  kColors = 4,
  kTangents = 5,
  kBinormals = 6,
  kBoneIndices = 7,
  kBoneWeights = 8,
};

enum DataType : std::int32_t {
  kUnsignedByte = 2,
  kUnsignedShort = 4,
  kUnsignedInt = 7,
  kFloat = 8,
  kDouble = 9,
};

// Bytes per component of a data type code; any unknown code counts 1.
constexpr int DataTypeSize(std::int32_t type) {
  switch (type) {
    case kUnsignedShort: return 2;
    case kUnsignedInt:
    case kFloat: return 4;
    case kDouble: return 8;
    default: return 1;
  }
}

constexpr int kHeaderSize = 12;
constexpr int kVersion = 1;
// Skinning addresses at most this many bones.
constexpr int kMaxBones = 256;
// Deeper nesting than this is taken for a damaged file.
constexpr int kMaxDepth = 1024;

}  // namespace gmf

namespace engine {
namespace gmf = ::gmf;
}  // namespace engine
