/*
 * Keeps one layout row per surface array kind, in Kind order, and serves both array creation and
 * byte sizes from it. Of checks the kind's range before any row is read, so Make and BytesOf share
 * that check.
 */
#include "engine/surface/surface_arrays.h"

#include "engine/core/error.h"

namespace engine::surface_arrays {

namespace {

struct Layout {
  int target, type, coordinates, unit, bytes;
};

// The bytes column is components times component size: three floats give 12, two floats 8 and four
// unsigned bytes 4.
constexpr Layout kLayouts[kKindCount] = {
    {TVertexArray::kVertexArray, TVertexArray::kFloat, 3, 0, 12},
    {TVertexArray::kNormalArray, TVertexArray::kFloat, 3, 0, 12},
    {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 2, 0, 8},
    {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 2, 1, 8},
    {TVertexArray::kColorArray, TVertexArray::kUnsignedByte, 4, 0, 4},
    {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 3, 3, 12},
    {TVertexArray::kTexCoordArray, TVertexArray::kFloat, 3, 2, 12},
    {TVertexArray::kBoneIndexAttribute, TVertexArray::kUnsignedByte, 4, 0, 4},
    {TVertexArray::kColorArray, TVertexArray::kUnsignedByte, 4, 0, 4},
};

const Layout& Of(int kind) {
  if (kind < 0 || kind >= kKindCount) RuntimeError("Unknown surface array kind " + std::to_string(kind));
  return kLayouts[kind];
}

}  // namespace

Ref<TVertexArray> Make(int kind) {
  const Layout& l = Of(kind);
  return TVertexArray::Create(l.target, l.type, l.coordinates, l.unit, 0);
}

int BytesOf(int kind) { return Of(kind).bytes; }

int BytesPerVertex(const TVertexArray& array) {
  // Works from the array's own type, not from the table: unsigned bytes count one byte per
  // component and any other type four, so a 3-component float array gives 12.
  return array.type_ == TVertexArray::kUnsignedByte ? array.coordinates : 4 * array.coordinates;
}

}  // namespace engine::surface_arrays
