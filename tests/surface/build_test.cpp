// Vertex and index arrays, and building and reading a surface.
#include <climits>
#include <cmath>
#include <utility>

#include "engine/core/error.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/render/batch.h"
#include "engine/surface/byte_block.h"
#include "engine/surface/element_array.h"
#include "engine/surface/surface_arrays.h"
#include "engine/surface/vertex_array.h"
#include "surface_fixture.h"

namespace surface_test {
namespace {

using namespace engine;

// Growth takes the larger of 1.5 times the old capacity and the request: from 100 to 120 gives
// 150. Shrinking keeps that capacity, but reads and writes are checked against the size of 10, so
// the four bytes at 8 and the byte at 10 are both refused.
TEST_F(SurfaceTest, ByteBlockGrowsByHalfAndRefusesAccessOutside) {
  ByteBlock b;
  b.Resize(100);
  // Written near the end so the test can show that growing keeps existing bytes.
  b.PokeInt(96, 0x12345678);
  b.Resize(120);
  EXPECT_EQ(b.Capacity(), 150u);  // the larger of 1.5 x 100 and 120
  EXPECT_EQ(b.PeekInt(96), 0x12345678);
  b.Resize(10);
  EXPECT_EQ(b.Capacity(), 150u);
  EXPECT_THROW(b.PeekFloat(8), EngineError);
  EXPECT_THROW(b.PokeByte(10, 1), EngineError);
}

TEST_F(SurfaceTest, IndexCountFollowsTheIndexType) {
  // For 12 bytes of data: 12 one-byte indices, 6 two-byte indices or 3 four-byte indices. A type
  // that is none of the three counts 0.
  const std::pair<int, int> cases[] = {{TElementArray::kUnsignedByte, 12},
                                       {TElementArray::kUnsignedShort, 6},
                                       {TElementArray::kUnsignedInt, 3},
                                       {0x1406, 0}};
  for (auto [type, count] : cases) {
    auto a = TElementArray::Create(4, type);
    a->data.Resize(12);
    EXPECT_EQ(a->Count(), count) << std::hex << type;
  }
}

TEST_F(SurfaceTest, FillAndEmptySetEveryByte) {
  // Fill sets each byte to 255 and Empty sets each to 0, whatever the component layout.
  auto a = TVertexArray::Create(TVertexArray::kColorArray, TVertexArray::kUnsignedByte, 4, 0, 0);
  a->data.Resize(4);
  a->Fill();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->data.PeekByte(i), 255);
  a->Empty();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->data.PeekByte(i), 0);
}

// With no arrays, reads fall back to defaults: zero normal, white colour, zero texture
// coordinates. A vertex carrying only default values still creates none of these arrays.
TEST_F(SurfaceTest, NewSurfaceReadsDefaultsForMissingArrays) {
  auto s = New<TSurface>();
  EXPECT_EQ(s->CountVertices(), 0);
  EXPECT_EQ(s->CountIndices(), 0);
  EXPECT_EQ(s->CountTriangles(), 0);
  // The batch of a fresh surface has no instances.
  EXPECT_EQ(BatchOf(*s).instance_count, 0);
  s->AddVertex2(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  EXPECT_EQ(s->GetVertexNormal(0), TVec3{});
  EXPECT_EQ(s->GetVertexColor(0), (TVec4{1, 1, 1, 1}));
  EXPECT_EQ(s->GetVertexTexCoords(0, 1), TVec2{});
  EXPECT_EQ(s->VertexRed(0), 255);
  EXPECT_FALSE(s->normalarray || s->texcoordarray[0] || s->texcoordarray[1] || s->colorarray);
}

// The first vertex with a non-default normal or colour creates those arrays, and earlier vertices
// read back as the defaults.
TEST_F(SurfaceTest, AttributeArraysAppearAtTheFirstValueThatIsNotTheDefault) {
  auto s = New<TSurface>();
  for (int i = 0; i < 2; ++i) s->AddVertex2(float(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  EXPECT_FALSE(s->normalarray);
  s->AddVertex2(2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 10, 20, 30, 40);
  ASSERT_TRUE(s->normalarray);
  ASSERT_TRUE(s->colorarray);
  EXPECT_EQ(s->GetVertexNormal(0), TVec3{});
  EXPECT_EQ(s->GetVertexNormal(2), (TVec3{0, 1, 0}));
  EXPECT_EQ(s->VertexRed(0), 255);
  EXPECT_EQ(s->VertexAlpha(1), 255);
  EXPECT_EQ(s->VertexBlue(2), 30);
  EXPECT_FALSE(s->texcoordarray[0]);
  // Check returns 1 when every array matches the vertex count and every index is in range.
  EXPECT_EQ(s->Check(), 1);
}

// A single point gives a zero-size box of radius 0, and a duplicate point changes nothing. Adding
// x = 3 spans x from 1 to 3, so cx is 2 and w is 2, with a half-diagonal of about 1.
TEST_F(SurfaceTest, BoxFollowsAddedVerticesAndSetPositionOnlyGrowsIt) {
  auto s = New<TSurface>();
  s->AddVertex2(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  EXPECT_EQ(s->aabb.MinExtent(), (TVec3{1, 2, 3}));
  EXPECT_EQ(s->aabb.Center(), (TVec3{1, 2, 3}));
  EXPECT_EQ(s->aabb.radius, 0);
  const TAABB one = s->aabb;
  s->AddVertex2(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  EXPECT_EQ(s->aabb, one);
  s->AddVertex2(3, 2, 3, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  EXPECT_EQ(s->aabb.MaxExtent(), (TVec3{3, 2, 3}));
  EXPECT_EQ(s->aabb.cx, 2);
  EXPECT_EQ(s->aabb.w, 2);
  EXPECT_NEAR(s->aabb.radius, 1, 0.02);  // the box's fast square root

  // Moving x from 3 to 2 leaves x1 at 3; only UpdateAABB recomputes the box from all vertices.
  s->SetVertexPosition(2, {2, 2, 3});
  EXPECT_EQ(s->aabb.x1, 3);  // moved inward: the box keeps its size
  s->UpdateAABB();
  EXPECT_EQ(s->aabb.x1, 2);
}

// An exact match on all fourteen values returns the existing index; otherwise the vertex is
// appended. Alpha 5 instead of 4 therefore adds vertex 1.
TEST_F(SurfaceTest, FindVertexMatchesAllFourteenValuesExactly) {
  auto s = New<TSurface>();
  EXPECT_EQ(s->FindVertex(1, 2, 3, 0, 1, 0, 0.5f, 0.5f, 0.25f, 0.75f, 1, 2, 3, 4), 0);
  EXPECT_EQ(s->FindVertex(1, 2, 3, 0, 1, 0, 0.5f, 0.5f, 0.25f, 0.75f, 1, 2, 3, 4), 0);
  EXPECT_EQ(s->FindVertex(1, 2, 3, 0, 1, 0, 0.5f, 0.5f, 0.25f, 0.75f, 1, 2, 3, 5), 1);
  EXPECT_EQ(s->GetVertexTexCoords(1, 1), (TVec2{0.25f, 0.75f}));
  EXPECT_EQ(s->VertexAlpha(1), 5);
  EXPECT_EQ(s->CountVertices(), 2);
}

// AddTriangle returns 0, 1 and 2, and three triangles hold 9 indices. The index array starts as
// 16-bit.
TEST_F(SurfaceTest, TrianglesCountFromZero) {
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
  for (int t = 0; t < 3; ++t) EXPECT_EQ(s->AddTriangle(0, 1, 2), t);
  EXPECT_EQ(s->CountIndices(), 9);
  EXPECT_EQ(s->TriangleVertex(2, 1), 1);
  EXPECT_EQ(s->indicearray->type_, TElementArray::kUnsignedShort);
  // Triangles past the end, also those whose first index position would
  // wrap around to one that exists.
  for (const auto& [triangle, corner] : {std::pair{3, 0}, {-1, 2}, {1431655766, 0}, {INT_MAX, 2}, {0, INT_MIN}})
    EXPECT_THROW(s->TriangleVertex(triangle, corner), ArgumentError) << triangle << ", " << corner;
}

// 65535 is the largest 16-bit index, so 65536 and -1 throw. The refused triangle leaves the count
// at the single earlier index.
TEST_F(SurfaceTest, IndicesThatSixteenBitsCannotHoldAreRefused) {
  auto s = MakeSurface({{0, 0, 0}}, {});
  EXPECT_EQ(s->AddIndice(65535), 0);
  EXPECT_THROW(s->AddIndice(65536), EngineError);
  EXPECT_THROW(s->AddIndice(-1), EngineError);
  // A refused triangle writes none of its three indices.
  EXPECT_THROW(s->AddTriangle(0, 0, 70000), EngineError);
  EXPECT_EQ(s->CountIndices(), 1);
}

// The colour array is created at vertex 3 of 10, sized 10 * 4 = 40 bytes. Components keep their
// low byte, so 263 reads as 7 and -1 as 255, while the other vertices stay white.
TEST_F(SurfaceTest, ColourArrayMadeLateHoldsWhiteForEarlierVertices) {
  auto s = New<TSurface>();
  for (int i = 0; i < 10; ++i) s->AddVertex2(float(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  s->SetVertexColor(3, 256 + 7, -1, 0, 255);
  ASSERT_TRUE(s->colorarray);
  EXPECT_EQ(s->colorarray->data.Size(), 40u);
  EXPECT_EQ(s->VertexRed(3), 7);
  EXPECT_EQ(s->VertexGreen(3), 255);
  EXPECT_EQ(s->VertexRed(9), 255);
  EXPECT_EQ(s->Check(), 1);
}

// Eight bytes for two vertices makes four bytes per vertex. Adding a vertex extends both arrays:
// vertex 1's byte at 4 keeps 3, and the new vertex's byte at 8 is 0.
TEST_F(SurfaceTest, AddingVerticesKeepsBoneArraysInStep) {
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}}, {});
  s->boneindicearray = surface_arrays::Make(surface_arrays::kBoneIndices);
  s->boneweightarray = surface_arrays::Make(surface_arrays::kBoneWeights);
  s->boneindicearray->data.Resize(8);
  s->boneweightarray->data.Resize(8);
  s->boneindicearray->data.FillBytes(3);
  ASSERT_EQ(s->Check(), 1);
  s->AddVertex2(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  EXPECT_EQ(s->Check(), 1);
  EXPECT_EQ(s->boneindicearray->data.PeekByte(4), 3);
  EXPECT_EQ(s->boneindicearray->data.PeekByte(8), 0);
}

// Index 3 on a three-vertex surface fails Check, and so does a normal array resized to 24 bytes.
TEST_F(SurfaceTest, CheckFindsIndicesAndArraysThatDoNotFit) {
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  EXPECT_EQ(s->Check(), 1);
  s->AddTriangle(0, 1, 3);
  EXPECT_EQ(s->Check(), 0);
  auto t = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  t->SetVertexNormal(0, {0, 0, 1});
  t->normalarray->data.Resize(24);
  EXPECT_EQ(t->Check(), 0);
}

// Vertex 1 of a one-vertex surface, vertex -1 and texture coordinate set 2 are all outside the
// surface.
TEST_F(SurfaceTest, VertexNumbersOutsideTheSurfaceAreErrors) {
  auto s = MakeSurface({{0, 0, 0}}, {});
  EXPECT_THROW(s->GetVertexPosition(1), EngineError);
  EXPECT_THROW(s->SetVertexNormal(-1, {0, 1, 0}), EngineError);
  EXPECT_THROW(s->GetVertexTexCoords(0, 2), EngineError);
}

// Only the first Paint sets preferredMaterialName, while each Paint replaces the material. Clear
// empties the geometry and resets the box, but keeps the material and the same batch object;
// Paint(nullptr) removes the material.
TEST_F(SurfaceTest, PaintKeepsTheFirstPreferredNameAndClearKeepsMaterialAndBatch) {
  auto first = CreateMaterial();
  first->reference->name = "first.mat";
  auto second = CreateMaterial();
  second->reference->name = "second.mat";
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  s->Paint(first.get());
  s->Paint(second.get());
  EXPECT_EQ(s->preferredMaterialName, "first.mat");
  EXPECT_EQ(s->material.get(), second.get());
  TBatch* batch = &BatchOf(*s);
  s->Clear();
  EXPECT_EQ(s->CountVertices(), 0);
  EXPECT_EQ(s->CountTriangles(), 0);
  EXPECT_EQ(s->material.get(), second.get());
  EXPECT_EQ(&BatchOf(*s), batch);
  EXPECT_EQ(s->aabb, TAABB{});
  s->Paint(nullptr);
  EXPECT_FALSE(s->material);
}

}  // namespace
}  // namespace surface_test
