// The surface file: layout, byte-exact round trips, the collision record,
// and files that are short or do not make sense.
#include <cstring>
#include <filesystem>

#include "engine/core/error.h"
#include "engine/core/stream.h"
#include "engine/physics/shape.h"
#include "engine/surface/surface_arrays.h"
#include "surface_fixture.h"

namespace surface_test {
namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

// Five vertices and two triangles make up every surface these tests save, which fixes the expected
// file sizes.
constexpr int kVertices = 5;

// A surface of five vertices and two triangles with the arrays of `flags`
// (positions always), every byte of them distinct from the defaults.
Ref<TSurface> WithArrays(int flags) {
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {2, 3, 4}});
  int seed = 1;
  // Kind 0 is the positions, which MakeSurface already made, so the loop starts at kind 1 and adds
  // only the arrays whose bit is set in flags.
  for (int kind = 1; kind < surface_arrays::kKindCount; ++kind) {
    if (!(flags & (1 << kind))) continue;
    Ref<TVertexArray> a = surface_arrays::Make(kind);
    a->data.Resize(static_cast<std::size_t>(kVertices) * surface_arrays::BytesOf(kind));
    // Each byte takes seed times 7, truncated to eight bits, with seed running on across arrays,
    // so the round trip can catch bytes that are shifted or swapped.
    for (std::size_t i = 0; i < a->data.Size(); ++i) a->data.PokeByte(i, static_cast<std::uint8_t>(seed++ * 7));
    switch (kind) {
      case surface_arrays::kNormal: s->normalarray = a; break;
      case surface_arrays::kTexCoords0: s->texcoordarray[0] = a; break;
      case surface_arrays::kTexCoords1: s->texcoordarray[1] = a; break;
      case surface_arrays::kColor: s->colorarray = a; break;
      case surface_arrays::kBinormal: s->binormalarray = a; break;
      case surface_arrays::kTangent: s->tangentarray = a; break;
      case surface_arrays::kBoneIndices: s->boneindicearray = a; break;
      case surface_arrays::kBoneWeights: s->boneweightarray = a; break;
    }
  }
  return s;
}

Bytes Saved(TSurface& s) {
  auto out = New<MemoryStream>();
  EXPECT_EQ(s.Save(*out), 1);
  return out->Bytes();
}

Ref<TSurface> Loaded(const Bytes& bytes) {
  auto in = New<MemoryStream>(bytes);
  return TSurface::Load(*in);
}

std::int32_t IntAt(const Bytes& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST_F(SurfaceTest, EveryArrayCombinationRoundTripsByteForByte) {
  // Odd values from 1 to 0x1FF keep bit 0, the positions, and try every mix of the other eight
  // bits.
  for (int flags = 1; flags < 0x200; flags += 2) {
    auto s = WithArrays(flags);
    const Bytes first = Saved(*s);
    int perVertex = 0;
    for (int kind = 0; kind < surface_arrays::kKindCount; ++kind)
      if (flags & (1 << kind)) perVertex += surface_arrays::BytesOf(kind);
    // The file holds a 12-byte header (version, flags, vertex count), the vertex data, a 4-byte
    // index count and three 16-bit indices per triangle; positions alone give 12 + 5 times 12 + 4
    // + 12, which is 88 bytes.
    ASSERT_EQ(first.size(), 12u + kVertices * perVertex + 4 + 2 * 6) << flags;
    EXPECT_EQ(IntAt(first, 0), 1);
    EXPECT_EQ(IntAt(first, 4), flags);
    EXPECT_EQ(IntAt(first, 8), kVertices);
    Ref<TSurface> back = Loaded(first);
    ASSERT_TRUE(back) << flags;
    EXPECT_EQ(Saved(*back), first) << flags;
    EXPECT_EQ(back->Check(), 1);
    EXPECT_EQ(back->aabb, s->aabb);
  }
}

TEST_F(SurfaceTest, BinormalsComeBeforeTangentsAndLoadOnTheirUnits) {
  auto s = MakeSurface({{0, 0, 0}}, {});
  s->SetVertexBinormal(0, {1, 2, 3});
  s->SetVertexTangent(0, {4, 5, 6});
  const Bytes b = Saved(*s);
  // 0x61 sets bit 0 for the positions and two more bits for the two arrays added above.
  EXPECT_EQ(IntAt(b, 4), 0x61);
  float first;
  // Offset 24 is the 12-byte header plus the 12 bytes of the single vertex's position, so the
  // first binormal component is read here.
  std::memcpy(&first, b.data() + 24, 4);
  EXPECT_EQ(first, 1);  // after the 12 bytes of the position
  Ref<TSurface> back = Loaded(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->binormalarray->textureunit, 3);
  EXPECT_EQ(back->tangentarray->textureunit, 2);
  EXPECT_EQ(back->GetVertexTangent(0), (TVec3{4, 5, 6}));
  EXPECT_EQ(back->boneindicearray, nullptr);
}

TEST_F(SurfaceTest, LoadedSurfaceHasItsBoxAndBuildsItsTreeOnTheFirstRay) {
  Ref<TSurface> back = Loaded(Saved(*WithArrays(0x1)));
  ASSERT_TRUE(back);
  // The two triangles reach from 0 to 1 on every axis, so the loaded box's maximum is (1, 1, 1).
  EXPECT_EQ(back->aabb.MaxExtent(), (TVec3{1, 1, 1}));
  EXPECT_EQ(back->updateCollisionNeeded, 1);
  TVec3 position, normal;
  // (0.3, 0.1) lies in the first triangle and (0.2, 0.9) in the second, which explains the
  // different results below.
  EXPECT_EQ(back->RayCast({0.3f, 0.1f, 5}, {0.3f, 0.1f, -5}, position, normal, 0, 1), 1);
}

TEST_F(SurfaceTest, EmptySurfaceSavesHeaderAndIndexCount) {
  auto s = New<TSurface>();
  const Bytes b = Saved(*s);
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ(IntAt(b, 4), 0);
  EXPECT_EQ(IntAt(b, 8), 0);
  EXPECT_EQ(IntAt(b, 12), 0);
  // Flags without vertices make no arrays.
  Bytes flagged = b;
  flagged[4] = 0xFF;
  Ref<TSurface> back = Loaded(flagged);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->vertexarray || back->normalarray || back->colorarray);
}

TEST_F(SurfaceTest, OtherVersionsLoadAsNothing) {
  Bytes b = Saved(*WithArrays(0x1));
  // Version 2 is refused after reading only the 4-byte version, which leaves the stream at
  // position 4.
  b[0] = 2;
  auto in = New<MemoryStream>(b);
  EXPECT_FALSE(TSurface::Load(*in));
  EXPECT_EQ(in->Pos(), 4);
  EXPECT_FALSE(TSurface::Load(std::string_view("no/such/file.surf")));
}

TEST_F(SurfaceTest, ShortOrInconsistentFilesFailWithoutASurface) {
  const Bytes whole = Saved(*WithArrays(0x1FF));
  // Every prefix of the file, the empty one included, must throw StreamError rather than return a
  // partial surface.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(Loaded(part), StreamError) << cut;
  }
  struct Case {
    std::size_t at;
    std::int32_t value;
  } corrupt[] = {
      {4, 0x401},             // an unknown array flag
      {8, -1},                // a negative vertex count
      {8, 0x7FFFFFFF},        // more vertices than the file holds
  };
  for (const Case& c : corrupt) {
    Bytes b = whole;
    std::memcpy(b.data() + c.at, &c.value, 4);
    EXPECT_THROW(Loaded(b), StreamError) << c.at;
  }
  // A triangle that names a vertex the file does not hold.
  Bytes b = Saved(*WithArrays(0x1));
  // Five is one past the last valid index, 4; it is written over the final 16-bit index in the
  // file.
  const std::uint16_t beyond = kVertices;
  std::memcpy(b.data() + b.size() - 2, &beyond, 2);
  EXPECT_THROW(Loaded(b), StreamError);
}

TEST_F(SurfaceTest, CollisionRecordIsTakenAsTheTree) {
  auto s = WithArrays(0x1);
  Ref<TShape> tree = s->ToShape(nullptr);
  ASSERT_TRUE(tree);
  auto out = New<MemoryStream>();
  s->Save(*out);
  tree->Save(*out);
  Bytes b = out->Bytes();
  // On a little-endian host byte 5 holds bits 8 to 15 of the flags at offset 4, so OR-ing 0x02
  // into it sets 0x200, which marks the collision record that follows.
  b[5] |= 0x02;  // flag 0x200
  Ref<TSurface> back = Loaded(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->updateCollisionNeeded, 0);
  ASSERT_NE(back->newtonCollision, nullptr);
  TVec3 position, normal;
  EXPECT_EQ(back->RayCast({0.2f, 0.9f, 5}, {0.2f, 0.9f, -5}, position, normal, 0, 1), 2);
  EXPECT_EQ(back->updateCollisionNeeded, 0);

  // A record that does not read leaves the tree to be built on demand.
  Bytes bad = Saved(*s);
  bad[5] |= 0x02;
  // The record is unreadable, yet the load still returns a surface, writes one log line, and the
  // ray still hits the second triangle.
  for (std::uint8_t x : {0xDC, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}) bad.push_back(x);
  Ref<TSurface> rebuilt = Loaded(bad);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(LogCount("collision record"), 1);
  EXPECT_EQ(rebuilt->RayCast({0.2f, 0.9f, 5}, {0.2f, 0.9f, -5}, position, normal, 0, 1), 2);
}

TEST_F(SurfaceTest, SaveRefusesWhatTheFileCannotHold) {
  const std::string path = "refused.surf";
  std::filesystem::remove(path);
  auto wide = MakeSurface({{0, 0, 0}}, {});
  wide->indicearray = TElementArray::Create(4, TElementArray::kUnsignedInt);
  // Index 70000 does not fit in 16 bits; the 70001 vertices added next make it valid, so Check
  // passes but Save must throw and leave no file behind.
  for (std::int32_t v : {0, 0, 70000}) {
    const std::size_t at = wide->indicearray->data.Size();
    wide->indicearray->data.Resize(at + 4);
    wide->indicearray->data.PokeInt(at, v);
  }
  for (std::int32_t v = 1; v < 70001; ++v) wide->AddVertex2(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  ASSERT_EQ(wide->Check(), 1);
  EXPECT_THROW(wide->Save(std::string_view(path)), EngineError);
  EXPECT_FALSE(std::filesystem::exists(path));

  auto inconsistent = WithArrays(0x3);
  // Cutting the normal array to 12 bytes leaves it shorter than five vertices need, so Save throws
  // instead of writing a file.
  inconsistent->normalarray->data.Resize(12);
  EXPECT_THROW(inconsistent->Save(std::string_view(path)), EngineError);
  // A missing folder makes Save return 0 rather than throw.
  EXPECT_EQ(WithArrays(0x1)->Save(std::string_view("no/such/folder/x.surf")), 0);

  ASSERT_EQ(WithArrays(0x13)->Save(std::string_view(path)), 1);
  Ref<TSurface> back = TSurface::Load(std::string_view(path));
  ASSERT_TRUE(back);
  EXPECT_EQ(Saved(*back), Saved(*WithArrays(0x13)));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace surface_test
