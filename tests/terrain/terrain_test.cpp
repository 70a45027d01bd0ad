// The terrain entity: creation and the resolutions it refuses, samples
// (quantised, clamped, kept in the physics library's own array), bilinear
// elevation, normals on flat and sloped ground, sector boxes, scaling, and a
// terrain that has no height field at all.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/group.h"
#include "engine/scene/pick.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(TerrainTest, ANewTerrainOf1024HasSixteenSectorsASideAndItsDefaults) {
  Ref<TTerrain> t = Make(1024);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetClass(), ENGINE_CLASS_TERRAIN);
  EXPECT_EQ(t->GetKey("class", ""), "Terrain");
  EXPECT_EQ(t->sectors, 16);
  EXPECT_EQ(t->sector.size(), 256u);
  EXPECT_EQ(t->size, 1024);
  EXPECT_EQ(t->sectorsize, 64);
  EXPECT_EQ(t->sectorresolution, 64);
  EXPECT_EQ(t->detaillevels, 5);
  EXPECT_EQ(t->LODDistance, 150);
  EXPECT_EQ(t->castshadows, 0);
  ExpectNear(t->scale, {1, 500, 1}, 0);
  EXPECT_EQ(t->layer.size(), 5u);
  EXPECT_EQ(t->layer[4]->maxheight, 8388610.0f);
  // Centred on the origin whatever its position says.
  ExpectNear(t->mat.Translation(), {-512, 0, -512}, 0);
  t->SetPositionf(10, 20, 30, 1);
  ExpectNear(t->mat.Translation(), {-512, 0, -512}, 0);
  EXPECT_EQ(t->aabb.x0, -512);
  EXPECT_EQ(t->aabb.y1, 500);
  // Every sample 0, every tile visible; the samples are the library's array.
  ASSERT_TRUE(t->HasHeightField());
  EXPECT_EQ(t->newtonHeightFieldCollisionTag.width, 1024);
  EXPECT_FLOAT_EQ(t->newtonHeightFieldCollisionTag.verticalScale, 500.0f / 65535.0f);
  const std::vector<std::uint16_t> samples = AllSamples(*t);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::uint16_t s) { return s == 0; }));
  EXPECT_EQ(t->GetTileVisibility(0, 0), 1);
  EXPECT_EQ(t->GetTileVisibility(1023, 1023), 1);
  // Sector (i, j): offset at its corner, box of 64 tiles around its centre.
  TSector* s = t->Sector(3, 5);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->px, 3);
  EXPECT_EQ(s->py, 5);
  ExpectNear(s->offset, {-320, 0, -192}, 0);
  EXPECT_EQ(s->aabb.x0, -320);
  EXPECT_EQ(s->aabb.x1, -256);
  EXPECT_EQ(s->aabb.y1, 0);
  // A member of the world's terrains and its root group's terrains.
  EXPECT_FALSE(world_->terrains->IsEmpty());
  EXPECT_FALSE(world_->root->terrains->IsEmpty());
}

struct Refused {
  const char* name;
  int resolution;
};

TEST_F(TerrainTest, ResolutionsBelowOneSectorOrAboveTheLargestTextureAreRefused) {
  const int largest = MaxTextureSize();
  const Refused cases[] = {{"zero", 0},
                           {"negative", -64},
                           {"half a sector", 32},
                           {"below 64", 63},
                           {"just above the largest texture", largest + 1},
                           {"above the largest texture", largest + 64}};
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = LogCount("Warning: Terrain resolution " + std::to_string(c.resolution) + " refused");
    EXPECT_FALSE(engine::CreateTerrain(c.resolution));
    EXPECT_EQ(LogCount("Warning: Terrain resolution " + std::to_string(c.resolution) + " refused"), before + 1);
    EXPECT_TRUE(world_->terrains->IsEmpty()) << "nothing half-made stays";
    EXPECT_TRUE(world_->root->terrains->IsEmpty());
  }
  // The export answers 0 and the process goes on.
  EXPECT_EQ(::CreateTerrain(63), nullptr);
  EXPECT_NE(::CreateTerrain(64), nullptr);
}

TEST_F(TerrainTest, HeightsAreTruncatedClampedAndIndicesChecked) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  struct Write {
    float height;
    std::uint16_t stored;
  };
  for (const Write& w : {Write{1.5f, 65535}, Write{-0.2f, 0}, Write{0.5f, 32767}, Write{1.0f, 65535}}) {
    t->SetHeight(7, 9, w.height, 0);
    EXPECT_EQ(Sample(*t, 7, 9), w.stored) << w.height;
  }
  // Not a number: the sample keeps its value.
  t->SetHeight(7, 9, kNaN, 1);
  t->SetHeight(7, 9, kInf, 1);
  EXPECT_EQ(Sample(*t, 7, 9), 65535);
  // Writes outside are ignored; reads clamp into the terrain.
  t->SetHeight(63, 0, 0.25f, 0);
  t->SetHeight(64, 0, 0.75f, 0);
  t->SetHeight(-1, 0, 0.75f, 0);
  EXPECT_FLOAT_EQ(t->GetHeight(64 + 10, -3), Sample(*t, 63, 0) / 65535.0f);
  EXPECT_EQ(Sample(*t, 63, 0), 16383);
  // The export always passes update 1 and reads back the same.
  ::SetTerrainHeight(t.get(), 2, 3, 0.5f);
  EXPECT_FLOAT_EQ(::TerrainHeight(t.get(), 2, 3), 32767 / 65535.0f);
}

TEST_F(TerrainTest, ElevationIsBilinearAndZeroOutsideOrForPointsThatAreNotNumbers) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  // Sample (x, y) stands at world (x - 32, z - 32).
  t->SetHeight(10, 10, 0.0f, 0);
  t->SetHeight(11, 10, 0.2f, 0);
  t->SetHeight(10, 11, 0.4f, 0);
  t->SetHeight(11, 11, 0.6f, 0);
  const auto h = [&](int x, int y) { return Sample(*t, x, y) / 65535.0f * 500; };
  EXPECT_NEAR(t->GetElevation(-22, -22), h(10, 10), 1e-3f);
  EXPECT_NEAR(t->GetElevation(-21, -22), h(11, 10), 1e-3f);
  EXPECT_NEAR(t->GetElevation(-21.5f, -21.5f), (h(10, 10) + h(11, 10) + h(10, 11) + h(11, 11)) / 4, 1e-2f);
  EXPECT_NEAR(t->GetElevation(-21.75f, -22), 0.75f * h(10, 10) + 0.25f * h(11, 10), 1e-2f);
  // The far edge uses the last samples twice; just beyond it is outside.
  t->SetHeight(63, 63, 0.5f, 0);
  EXPECT_NEAR(t->GetElevation(32, 32), h(63, 63), 1e-3f);
  EXPECT_EQ(t->GetElevation(32.01f, 0), 0);
  EXPECT_EQ(t->GetElevation(-32.01f, 0), 0);
  for (float bad : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(t->GetElevation(bad, 0), 0);
    EXPECT_EQ(t->GetElevation(0, bad), 0);
    ExpectNear(t->CalcNormal(bad, 0), {0, 1, 0}, 0);
  }
  EXPECT_NEAR(::TerrainElevation(t.get(), -22, -22), h(10, 10), 1e-3f);
}

TEST_F(TerrainTest, NormalsAreUpOnFlatGroundAndLeanDownhillOnSlopes) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 64; ++y) t->SetHeight(x, y, 0.1f, 0);
  TVec3 n;
  t->GetNormal(20, 20, n);
  ExpectNear(n, {0, 1, 0});
  ExpectNear(t->CalcNormal(3.3f, -7.9f), {0, 1, 0});
  ExpectNear(t->CalcNormal(100, 0), {0, 1, 0}, 0);
  // Out of range leaves the output alone.
  TVec3 untouched{7, 8, 9};
  t->GetNormal(64, 0, untouched);
  ExpectNear(untouched, {7, 8, 9}, 0);

  // Ground at 45 degrees, rising one unit per tile along +x (scale.y 500).
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 64; ++y) t->SetHeight(x, y, static_cast<float>(x) / 500, 0);
  for (float wx : {-10.0f, 0.5f, 12.25f}) EXPECT_NEAR(t->GetElevation(wx, 3), wx + 32, 0.01f) << wx;
  // The normal's lean: its horizontal part over its vertical part is the
  // height step over two tiles (in samples of 0..1) times the normal scale
  // 100 * scale.y / meterspertile / 255, that is 2 / 500 * 196.08.
  const float step = static_cast<float>(Sample(*t, 21, 20) - Sample(*t, 19, 20)) / 65535;
  const float lean = step * 100 * 500 / 255.0f;
  t->GetNormal(20, 20, n);
  EXPECT_NEAR(n.Length(), 1, 1e-5f);
  EXPECT_LT(n.x, 0) << "leans downhill, toward -x";
  EXPECT_NEAR(n.z, 0, 1e-6f);
  EXPECT_NEAR(-n.x / n.y, lean, 1e-3f);
  EXPECT_NEAR(std::atan2(-n.x, n.y) * 180 / 3.14159265f, std::atan(200.0f / 255) * 180 / 3.14159265f, 0.2f);
  ExpectNear(t->CalcNormal(-11.6f, 4.2f), n, 1e-3f);
  float out[3];
  ::TerrainNormal(t.get(), -11.6f, 4.2f, out);
  ExpectNear({out[0], out[1], out[2]}, n, 1e-3f);

  // The same slope along +z leans toward -z.
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 64; ++y) t->SetHeight(x, y, static_cast<float>(y) / 500, 0);
  t->GetNormal(20, 20, n);
  EXPECT_NEAR(n.x, 0, 1e-6f);
  EXPECT_NEAR(-n.z / n.y, lean, 1e-3f);
}

TEST_F(TerrainTest, ACornerSampleGrowsTheBoxesOfItsFourSectors) {
  Ref<TTerrain> t = Make(256);
  ASSERT_TRUE(t);
  TSector* out[4] = {};
  struct Case {
    int x, y, count;
  };
  for (const Case& c : {Case{64, 64, 4}, Case{64, 10, 2}, Case{10, 64, 2}, Case{10, 10, 1}, Case{0, 0, 1},
                        Case{255, 255, 1}, Case{256, 0, 0}, Case{-1, 3, 0}}) {
    EXPECT_EQ(t->GetSectorAtPoints(c.x, c.y, out), c.count) << c.x << ", " << c.y;
    EXPECT_EQ(t->VertexIsSeam(c.x, c.y), c.count > 1 ? 1 : 0);
  }
  t->SetHeight(64, 64, 0.5f, 1);
  const float stored = 32767 / 65535.0f * 500;
  for (auto [i, j] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) EXPECT_NEAR(t->Sector(i, j)->aabb.y1, stored, 1e-3f);
  EXPECT_EQ(t->Sector(2, 2)->aabb.y1, 0);
  EXPECT_EQ(t->Sector(0, 2)->aabb.y1, 0);
  // Boxes grow by the stored, clamped height, not the height asked for.
  t->SetHeight(100, 100, 3.0f, 0);
  EXPECT_NEAR(t->Sector(1, 1)->aabb.y1, 500, 1e-3f);
  // They never shrink on a write; UpdateSectorAABBs makes them exact.
  t->SetHeight(100, 100, 0.0f, 0);
  t->SetHeight(64, 64, 0.0f, 0);
  EXPECT_NEAR(t->Sector(1, 1)->aabb.y1, 500, 1e-3f);
  t->UpdateSectorAABBs();
  EXPECT_EQ(t->Sector(1, 1)->aabb.y1, 0);
  EXPECT_NEAR(t->Sector(1, 1)->aabb.cy, 0, 1e-6f);
}

TEST_F(TerrainTest, ExactSectorBoxesSpanTheLowestAndHighestOfTheirSamples) {
  // Heights that differ on either side of every sector edge: each box holds
  // its (64 + 1)² samples, its far edge and corner shared with its neighbours,
  // and the last row and column of the field clamped as GetHeight reads them.
  Ref<TTerrain> t = Make(128);
  ASSERT_TRUE(t);
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) t->SetHeight(x, y, static_cast<float>((x * 31 + y * 17) % 97 + 2) / 200.0f, 0);
  t->SetHeight(64, 64, 0.9f, 0);
  t->SetHeight(127, 0, 0.001f, 0);
  t->UpdateSectorAABBs();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      float lo = kInf, hi = -kInf;
      for (int x = i * 64; x <= i * 64 + 64; ++x)
        for (int y = j * 64; y <= j * 64 + 64; ++y) {
          lo = std::min(lo, t->GetHeight(x, y) * t->scale.y);
          hi = std::max(hi, t->GetHeight(x, y) * t->scale.y);
        }
      EXPECT_EQ(t->Sector(i, j)->aabb.y0, lo) << i << ", " << j;
      EXPECT_EQ(t->Sector(i, j)->aabb.y1, hi) << i << ", " << j;
    }
  EXPECT_NEAR(t->Sector(0, 0)->aabb.y1, 0.9f * 500, 0.01f) << "the shared corner belongs to all four";
  EXPECT_NEAR(t->Sector(1, 0)->aabb.y0, 0.001f * 500, 0.01f);
}

TEST_F(TerrainTest, ScalingKeepsTheExactSamplesAndScalesEverythingElse) {
  Ref<TTerrain> t = Make(128);
  ASSERT_TRUE(t);
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) t->SetHeight(x, y, static_cast<float>((x * 7 + y * 13) % 101) / 100.0f, 0);
  t->UpdateHeightmap(-1, -1, 1, 1);
  t->UpdateSectorAABBs();
  const std::vector<std::uint16_t> before = AllSamples(*t);
  const TAABB box = t->Sector(1, 0)->aabb;
  const float elevation = t->GetElevation(10.5f, -20.25f);
  t->SetTileVisibility(5, 6, 0, 1);

  const float v[3] = {2, 250, 2};
  t->SetScale(v);
  EXPECT_EQ(t->size, 256);
  EXPECT_EQ(t->sectorsize, 128);
  EXPECT_EQ(t->meterspertile, 2);
  EXPECT_EQ(AllSamples(*t), before) << "no sample is rounded on the way";
  EXPECT_EQ(t->GetTileVisibility(5, 6), 0) << "hidden tiles stay hidden";
  EXPECT_FLOAT_EQ(t->newtonHeightFieldCollisionTag.verticalScale, 250.0f / 65535.0f);
  EXPECT_EQ(t->newtonHeightFieldCollisionTag.horizontalScale, 2);
  EXPECT_NEAR(t->GetElevation(21, -40.5f), elevation / 2, 1e-3f);
  ExpectNear(t->mat.Translation(), {-128, 0, -128}, 0);
  EXPECT_NEAR(t->Sector(1, 0)->aabb.x0, box.x0 * 2, 1e-3f);
  EXPECT_NEAR(t->Sector(1, 0)->aabb.y1, box.y1 / 2, 1e-3f);
  EXPECT_EQ(t->aabb.x1, 128);

  // A scale of zero, below zero or not a number is ignored.
  for (const TVec3& bad : {TVec3{0, 250, 2}, TVec3{2, -1, 2}, TVec3{2, 250, kNaN}}) {
    const int warnings = LogCount("Warning: Terrain scale");
    t->SetScale(&bad.x);
    EXPECT_EQ(LogCount("Warning: Terrain scale"), warnings + 1);
    EXPECT_EQ(t->size, 256);
    ExpectNear(t->scale, {2, 250, 2}, 0);
  }
  EXPECT_EQ(AllSamples(*t), before);
}

TEST_F(TerrainTest, SmoothingAveragesNeighboursAndReportsItsProgress) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  t->SetHeight(30, 30, 1, 0);
  static std::vector<float> reports;
  reports.clear();
  t->Smooth(2, [](float p) { reports.push_back(p); });
  EXPECT_LT(Sample(*t, 30, 30), 65535);
  EXPECT_GT(Sample(*t, 31, 30), 0);
  ASSERT_FALSE(reports.empty());
  EXPECT_FLOAT_EQ(reports.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(std::adjacent_find(reports.begin(), reports.end()), reports.end()) << "each share once";
  // Shifting and scaling every sample.
  t->Translatet(0.25f);
  EXPECT_EQ(Sample(*t, 0, 0), 16383);
  t->Scalet(2);
  EXPECT_EQ(Sample(*t, 0, 0), 32766);
}

TEST_F(TerrainTest, LayerCommandsSetTheirLayerAndWarnOnIndicesThatDoNotExist) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  Ref<TTexture> texture = engine::CreateTexture(4, 4, ENGINE_TEXTURE_RGBA8);
  ::SetTerrainTexture(t.get(), texture.get(), 1, 3);
  ::SetTerrainTextureScale(t.get(), 4, 3);
  ::SetTerrainTextureRotation(t.get(), 30, 3);
  ::SetTerrainTextureMappingMode(t.get(), 1, 3);
  ::SetTerrainTextureConstraints(t.get(), 10, 40, 5, 200, 3);
  const TTerrainLayer& l = *t->layer[3];
  EXPECT_EQ(l.texture[1].get(), texture.get());
  EXPECT_FALSE(l.texture[0]);
  EXPECT_EQ(l.scale, 4);
  EXPECT_EQ(l.rotation, 30);
  EXPECT_EQ(l.verticalMapping, 1);
  EXPECT_EQ(l.minslope, 10);
  EXPECT_EQ(l.maxslope, 40);
  EXPECT_EQ(l.minheight, 5);
  EXPECT_EQ(l.maxheight, 200);
  ::SetTerrainTexture(t.get(), nullptr, 1, 3);
  EXPECT_FALSE(l.texture[1]) << "0 empties the slot";

  const int warnings = LogCount("Warning: Terrain");
  ::SetTerrainTexture(t.get(), texture.get(), 2, 0);
  ::SetTerrainTexture(t.get(), texture.get(), -1, 0);
  ::SetTerrainTexture(t.get(), texture.get(), 0, 5);
  ::SetTerrainTextureScale(t.get(), 2, -1);
  ::SetTerrainTextureRotation(t.get(), 2, 5);
  ::SetTerrainTextureMappingMode(t.get(), 1, 7);
  ::SetTerrainTextureConstraints(t.get(), 1, 2, 3, 4, 5);
  EXPECT_EQ(LogCount("Warning: Terrain"), warnings + 7);
  for (const Ref<TTerrainLayer>& each : t->layer) {
    EXPECT_FALSE(each->texture[0]);
    EXPECT_EQ(each->minslope, each.get() == &l ? 10 : 0);
  }
  // The detail offset: 0 or more.
  ::TerrainDetail(2);
  EXPECT_EQ(GetTerrainDetail(), 2);
  ::TerrainDetail(-1);
  EXPECT_EQ(GetTerrainDetail(), 2);
  ::TerrainDetail(0);
}

TEST_F(TerrainTest, AFreedTerrainLeavesItsWorldAndItsGroup) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  EXPECT_FALSE(world_->terrains->IsEmpty());
  t->Free();
  EXPECT_TRUE(world_->terrains->IsEmpty());
  EXPECT_TRUE(world_->root->terrains->IsEmpty());
  EXPECT_FALSE(t->HasHeightField());
  EXPECT_FALSE(t->heightmap);
  EXPECT_EQ(t->GetElevation(0, 0), 0);
  EXPECT_FALSE(LinePick({0, 10, 0}, {0, -10, 0}, 0, 0, nullptr));
}

TEST_F(TerrainTest, ATerrainWithoutAHeightFieldAnswersZeroAndChangesNothing) {
  Ref<TTerrain> t = New<TTerrain>();  // as a script constructor makes it
  EXPECT_FALSE(t->HasHeightField());
  EXPECT_EQ(t->GetHeight(0, 0), 0);
  EXPECT_EQ(t->GetElevation(0, 0), 0);
  ExpectNear(t->CalcNormal(0, 0), {0, 1, 0}, 0);
  TVec3 n{7, 8, 9};
  t->GetNormal(0, 0, n);
  ExpectNear(n, {7, 8, 9}, 0);
  EXPECT_EQ(t->GetTileVisibility(0, 0), 0);
  EXPECT_EQ(t->GetVisibilityAtPoint(0, 0), 0);
  t->SetHeight(0, 0, 1, 1);
  t->SetTileVisibility(0, 0, 0, 1);
  t->Smooth(1, nullptr);
  t->AddNoise(1, 1);
  t->UpdateNormals(-1, -1, 1, 1);
  t->SetAlpha(0, 0, 1, 1);
  EXPECT_EQ(t->counthiddentiles, 0);
  TVec3 hit, normal;
  EXPECT_EQ(t->RayCast({0, 10, 0}, {0, -10, 0}, hit, normal, 0, 0), 0);
  EXPECT_EQ(t->SaveHeightmap(TempPath("none.raw"), 75), 0);
  t->Free();
}

}  // namespace
}  // namespace terrain_test
