// Terrain blocks: the terrain and its texture layers from the block's keys,
// and the side files named after the scene: heights, the alpha map, hidden
// tiles and vegetation instances.
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/list.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/vegetation_commands.h"
#include "scenefile_fixture.h"
#include "support/test_math.h"

namespace scenefile_test {
namespace {

// The resolution of most terrains here; Heights, WriteTexture and the visibility files are made
// with it so the side files fit the block. With meterspertile 2 the world is 64 * 2 = 128 across.
constexpr int kResolution = 64;

class SceneTerrainTest : public SceneFileTest {
 protected:
  // The world's terrains.
  std::vector<Ref<TTerrain>> Terrains() const {
    // Only valid entities are kept, and the static_cast rests on the class id check just before
    // it.
    std::vector<Ref<TTerrain>> out;
    for (const Ref<TEntity>& e : world_->entities->Items<TEntity>())
      if (e->valid && e->GetClass() == kClassTerrain) out.push_back(Ref<TTerrain>(static_cast<TTerrain*>(e.get())));
    return out;
  }
  Ref<TTerrain> OnlyTerrain() const {
    const std::vector<Ref<TTerrain>> t = Terrains();
    // A count other than one is a test failure, yet the first terrain is still returned; with none
    // it is nullptr, so callers ASSERT_TRUE on it.
    EXPECT_EQ(t.size(), 1u);
    return t.empty() ? nullptr : t[0];
  }
  // Sample (x, y) = x * 1000 + y.
  static std::vector<std::uint16_t> Heights(int resolution = kResolution) {
    // Row-major by y: sample (x, y) is at index x + y * resolution, the layout Sample reads back.
    // Values are cast to 16 bits, so at 64 the largest is 63063, but at 1025 the value 1024 * 1000
    // + 1024 wraps to 41984.
    std::vector<std::uint16_t> s(static_cast<std::size_t>(resolution * resolution));
    for (int y = 0; y < resolution; ++y)
      for (int x = 0; x < resolution; ++x)
        s[static_cast<std::size_t>(x + y * resolution)] = static_cast<std::uint16_t>(x * 1000 + y);
    return s;
  }
  static std::uint16_t Sample(const TTerrain& t, int x, int y) {
    // The terrain's own resolution gives the row length, so a wrong resolution reads the wrong
    // samples.
    return t.Samples()[static_cast<std::size_t>(x + y * t.resolution)];
  }
  // A scene "land.zne" of one terrain block made by `fill`, and a model
  // after it (to see that reading goes on).
  template <class F>
  void WriteLand(F&& fill, int resolution = kResolution) {
    // Written first because the model block after the terrain names crate.gmf.
    WriteModel("crate.gmf");
    zne::Scene scene;
    // fill adds its keys to the terrain block before the scene is written.
    fill(scene.Add(zne::Terrain(resolution)));
    // The model after the terrain lets LoadLand see that reading went on past the terrain block.
    scene.Add(zne::Model("crate.gmf").Id("after"));
    WriteScene("land.zne", scene);
  }
  // Loads "land.zne" and checks that the model after the terrain is there.
  Ref<TPivot> LoadLand() {
    Ref<TPivot> root = Load("abstract::land.zne");
    EXPECT_TRUE(root);
    if (root) {
      // Exactly one child model: the crate after the terrain.
      EXPECT_EQ(ChildModels(*root).size(), 1u);
    }
    return root;
  }
};

TEST_F(SceneTerrainTest, KeysAndSideFilesMakeTheTerrain) {
  // The side files are named after the scene "land": land_height.raw, land_alpha.dds and land.vis.
  WriteBytes("land_height.raw", zne::HeightFile(Heights()));
  WriteTexture("land_alpha.dds", kResolution);
  WriteTexture("ground.dds");
  // Tiles (1, 2) and (5, 0) are hidden.
  WriteBytes("land.vis", zne::VisibilityFile(kResolution, {{1, 2}, {5, 0}}));
  WriteLand([](zne::Block& t) {
    t.Key("meterspertile", "2").Key("altitude", "100").Key("basetexture", "ground.dds");
    // The heightmap key names a file that is never written; the samples checked below still come
    // from land_height.raw, and no heightmap warning is logged.
    t.Key("heightmap", "elsewhere.raw").Key("detaillevels", "5").Key("hiddentiles", "1");
    t.Key("texture0", "ground.dds").Key("bumpmap0", "missingbump.dds").Key("textureblend0", "0.5");
    t.Key("triplanarmapping0", "1").Key("texturescale0", "4").Key("texturerotation0", "30");
    t.Key("layercolor0", "0.5,0.25,1,0.75").Key("constraints0", "10,20,30,40");
    // Found by the file name; three numbers leave the colour as it was.
    t.Key("texture1", "textures\\ground.dds").Key("layercolor1", "0.1,0.2,0.3");
    // Without texture2 the other keys of layer 2 are not read.
    t.Key("texturescale2", "7");
  });
  Ref<TPivot> root = LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);

  EXPECT_EQ(t->resolution, kResolution);
  // The scale is (meterspertile, altitude, meterspertile), and the world is 64 samples * 2 = 128
  // on each axis.
  test_support::ExpectNear(t->scale, {2, 100, 2});
  test_support::ExpectNear(world_->size, {128, 128, 128});
  EXPECT_EQ(static_cast<int>(t->collisiontype), 1);
  EXPECT_EQ(t->parent.get(), root.get());
  // From Heights: 3 * 1000 + 5 = 3005.
  EXPECT_EQ(Sample(*t, 3, 5), 3005);
  EXPECT_EQ(Sample(*t, 63, 63), 63063);

  EXPECT_TRUE(t->basetexture);
  const TTerrainLayer& l0 = *t->layer[0];
  EXPECT_TRUE(l0.texture[0]);
  // The bump map failed, so the layer's second texture stays empty, with one log line for it.
  EXPECT_FALSE(l0.texture[1]);
  EXPECT_EQ(LogCount("Failed to load texture \"missingbump.dds\"."), 1);
  EXPECT_FLOAT_EQ(l0.blend, 0.5f);
  EXPECT_EQ(l0.verticalMapping, 1);
  EXPECT_FLOAT_EQ(l0.scale, 4);
  EXPECT_FLOAT_EQ(l0.rotation, 30);
  EXPECT_FLOAT_EQ(l0.color.x, 0.5f);
  EXPECT_FLOAT_EQ(l0.color.w, 0.75f);
  // constraints0 fills minheight, maxheight, minslope and maxslope in that order.
  EXPECT_FLOAT_EQ(l0.minheight, 10);
  EXPECT_FLOAT_EQ(l0.maxheight, 20);
  EXPECT_FLOAT_EQ(l0.minslope, 30);
  EXPECT_FLOAT_EQ(l0.maxslope, 40);
  const TTerrainLayer& l1 = *t->layer[1];
  EXPECT_TRUE(l1.texture[0]);
  // The three-number layercolor1 was not used, so x keeps 1 and not 0.1.
  EXPECT_FLOAT_EQ(l1.color.x, 1);
  EXPECT_FLOAT_EQ(l1.scale, 0) << "a missing texturescale reads as 0";
  // Layer 2 keeps a scale of 1 because its texturescale2 was not read without texture2.
  EXPECT_FLOAT_EQ(t->layer[2]->scale, 1);

  EXPECT_EQ(t->counthiddentiles, 2);
  // Hidden tiles read 0 and shown ones 1; (2, 1), the swapped (1, 2), is shown, so x and y are not
  // mixed up.
  EXPECT_EQ(t->GetTileVisibility(1, 2), 0);
  EXPECT_EQ(t->GetTileVisibility(5, 0), 0);
  EXPECT_EQ(t->GetTileVisibility(2, 1), 1);

  EXPECT_EQ(LogCount("alphamap"), 0);
  EXPECT_EQ(LogCount("heightmap \""), 0);
  EXPECT_TRUE(t->colormapbuffer);
}

TEST_F(SceneTerrainTest, ATerrainOfAResolutionThatIsNoMultipleOf64LoadsWithItsSideFiles) {
  // 1025 is 16 * 64 + 1, which gives 16 sectors below.
  constexpr int n = 1025;
  WriteBytes("land_height.raw", zne::HeightFile(Heights(n)));
  WriteTexture("land_alpha.dds", n);
  // Hidden tiles on index 1024, the last row and column.
  WriteBytes("land.vis", zne::VisibilityFile(n, {{1024, 3}, {7, 1024}}));
  WriteLand([](zne::Block& t) { t.Key("hiddentiles", "1"); }, n);
  LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->resolution, n);
  EXPECT_EQ(t->sectors, 16);
  // No meterspertile key, so each of the 1025 samples spans 1 and the world is 1025 across.
  test_support::ExpectNear(world_->size, {n, n, n});
  // Both sides are cast to 16 bits the same way, so the wrapped value 41984 is what is compared.
  EXPECT_EQ(Sample(*t, 1024, 1024), static_cast<std::uint16_t>(1024 * 1000 + 1024)) << "the last sample";
  EXPECT_EQ(Sample(*t, 3, 1024), static_cast<std::uint16_t>(3 * 1000 + 1024));
  EXPECT_EQ(t->counthiddentiles, 2);
  EXPECT_EQ(t->GetTileVisibility(1024, 3), 0);
  EXPECT_EQ(t->GetTileVisibility(7, 1024), 0);
  EXPECT_EQ(LogCount("heightmap \""), 0);
  EXPECT_EQ(LogCount("refused"), 0);
  // The alpha map's DDS file has sides of 1028 (multiples of 4), as the
  // engine writes them too: its first 1025 rows and columns are the map.
  EXPECT_EQ(LogCount("alphamap"), 0);
  EXPECT_TRUE(t->colormapbuffer);
  Ref<TPixmap> alpha = t->GetAlphamap();
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->width, n);
  // WriteTexture gave pixel (x, y) the value x * 16 + y under an opaque alpha; the mask drops the
  // alpha, e.g. (1024, 3) gives 16387.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1024, 3}, std::pair{5, 1024}, std::pair{1024, 1024}})
    EXPECT_EQ(alpha->GetARGB(x, y) & 0xFFFFFFu, static_cast<std::uint32_t>(x * 16 + y) & 0xFFFFFFu) << x << ", " << y;
}

// ---- hidden tiles ---------------------------------------------------------------------

struct VisibilityCase {
  const char* name;
  // A right-sized file has one byte per tile, 64 * 64 = 4096.
  int bytes;           // size of "land.vis"; -1: no file
  const char* hidden;  // "hiddentiles" value
  // The expected counthiddentiles.
  int hiddenTiles;
  const char* warning;  // "" for none
};

class SceneVisibilityTest : public SceneTerrainTest, public testing::WithParamInterface<VisibilityCase> {};

TEST_P(SceneVisibilityTest, VisibilityFile) {
  const VisibilityCase& c = GetParam();
  if (c.bytes >= 0) {
    // Three hidden tiles, then the file is cut or zero-padded to the case's size.
    std::vector<std::uint8_t> vis = zne::VisibilityFile(kResolution, {{0, 0}, {10, 63}, {63, 10}});
    vis.resize(static_cast<std::size_t>(c.bytes), 0);
    WriteBytes("land.vis", vis);
  }
  WriteLand([&](zne::Block& t) { t.Key("hiddentiles", c.hidden); });
  LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->counthiddentiles, c.hiddenTiles);
  // A non-empty warning text means exactly that line is logged once.
  if (*c.warning) {
    EXPECT_EQ(LogCount(c.warning), 1) << test_support::LogText();
  }
  // Besides the expected warning, no other visibility or load failure is logged.
  EXPECT_EQ(LogCount("Visibility file") + LogCount("Failed to load file"), *c.warning ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SceneVisibilityTest,
    testing::Values(VisibilityCase{"RightSize", kResolution * kResolution, "1", 3, ""},
                    VisibilityCase{"OneByteShort", kResolution * kResolution - 1, "1", 0,
                                   "Visibility file is wrong size."},
                    VisibilityCase{"OneRowLong", kResolution * (kResolution + 1), "1", 0,
                                   "Visibility file is wrong size."},
                    VisibilityCase{"Empty", 0, "1", 0, "Visibility file is wrong size."},
                    VisibilityCase{"Missing", -1, "1", 0, "Failed to load file \"abstract::land.vis\"."},
                    VisibilityCase{"NotAskedFor", kResolution * kResolution, "0", 0, ""}),
    [](const testing::TestParamInfo<VisibilityCase>& info) { return info.param.name; });

// ---- heights and alpha maps -------------------------------------------------------------

TEST_F(SceneTerrainTest, SideFilesOfTheWrongSizeAreSkipped) {
  std::vector<std::uint16_t> heights = Heights();
  // One sample short of 64 * 64, so the height file is the wrong size.
  heights.pop_back();
  WriteBytes("land_height.raw", zne::HeightFile(heights));
  // Half the terrain's resolution, so the alpha map is refused.
  WriteTexture("land_alpha.dds", kResolution / 2);
  WriteLand([](zne::Block&) {});
  LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);
  EXPECT_EQ(LogCount("Failed to load heightmap \"abstract::land_height.raw\"."), 1);
  // The refused heights leave the samples at 0.
  EXPECT_EQ(Sample(*t, 3, 5), 0);
  EXPECT_EQ(LogCount("Wrong size alphamap \"abstract::land_alpha.dds\"."), 1);
}

TEST_F(SceneTerrainTest, MissingSideFilesAreWarnings) {
  // No side files at all: each missing one is a warning, and the terrain is still made.
  WriteLand([](zne::Block&) {});
  LoadLand();
  ASSERT_TRUE(OnlyTerrain());
  EXPECT_EQ(LogCount("Failed to load heightmap \"abstract::land_height.raw\"."), 1);
  EXPECT_EQ(LogCount("Failed to load alphamap \"abstract::land_alpha.dds\"."), 1);
}

// ---- checked keys --------------------------------------------------------------------------

class SceneTileSizeTest : public SceneTerrainTest, public testing::WithParamInterface<const char*> {};

TEST_P(SceneTileSizeTest, ATileSizeThatIsNoPositiveNumberIsOne) {
  // Each bad meterspertile value, even empty, NaN and infinities, is logged once and replaced by
  // 1.
  WriteLand([](zne::Block& t) { t.Key("meterspertile", GetParam()).Key("altitude", "50"); });
  LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);
  EXPECT_EQ(LogCount("is not a positive number; 1 is used."), 1);
  // A tile size of 1 makes the world 64 across.
  test_support::ExpectNear(t->scale, {1, 50, 1});
  test_support::ExpectNear(world_->size, {64, 64, 64});
}

TEST_F(SceneTerrainTest, AnAltitudeThatIsNoPositiveNumberKeepsTheHeight) {
  WriteLand([](zne::Block& t) { t.Key("meterspertile", "2").Key("altitude", "-5"); });
  LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);
  EXPECT_EQ(LogCount("terrain altitude \"-5\" is not a positive number"), 1);
  // The refused altitude leaves the y scale at 500 while the tile size of 2 still applies.
  test_support::ExpectNear(t->scale, {2, 500, 2});
}

INSTANTIATE_TEST_SUITE_P(Values, SceneTileSizeTest, testing::Values("0", "-3", "nan", "inf", "-inf", "tile", ""));

class SceneResolutionTest : public SceneTerrainTest, public testing::WithParamInterface<const char*> {};

TEST_P(SceneResolutionTest, ABadResolutionEndsTheBlock) {
  WriteModel("crate.gmf");
  zne::Scene scene;
  zne::Block& terrain = scene.Add(zne::Block("terrain"));
  // hiddentiles and vegetationmodel0 would try loads that log "Failed to load", showing whether
  // the block went on after the resolution.
  terrain.Key("resolution", GetParam()).Key("hiddentiles", "1").Key("vegetationmodel0", "crate.gmf");
  scene.Add(zne::Model("crate.gmf"));
  WriteScene("land.zne", scene);
  LoadLand();
  // The refused block makes no terrain, yet LoadLand still finds the model after it, so only this
  // block is dropped.
  EXPECT_TRUE(Terrains().empty());
  EXPECT_EQ(LogCount("refused"), 1);
  EXPECT_EQ(LogCount("Failed to load"), 0) << "nothing after the refused terrain was tried";
}

INSTANTIATE_TEST_SUITE_P(Values, SceneResolutionTest,
                         testing::Values("32", "63", "0", "-64", "terrain", "", "99999999999", "1e9"));

// ---- vegetation ------------------------------------------------------------------------

struct VegetationCase {
  const char* name;
  // Bytes kept from the 20 records of 64 bytes; every case cuts the file, so the 0x7F fill is
  // never used.
  int bytes;  // size of "land_vegetation1.dat"
  int instances;
  bool warned;
};

class SceneVegetationTest : public SceneTerrainTest, public testing::WithParamInterface<VegetationCase> {};

TEST_P(SceneVegetationTest, InstancesComeFrom64ByteRecords) {
  const VegetationCase& c = GetParam();
  WriteModel("bush.gmf", 1);
  std::vector<zne::Matrix> instances;
  // 20 instances at x = -25, -22, ..., 32.
  for (int i = 0; i < 20; ++i) instances.push_back(zne::Translation(static_cast<float>(i * 3 - 25), 0, 5));
  std::vector<std::uint8_t> file = zne::VegetationFile(instances);
  file.resize(static_cast<std::size_t>(c.bytes), 0x7F);
  WriteBytes("land_vegetation1.dat", file);
  // The numbered-0 keys would apply to a layer whose model fails: they are
  // not used.
  WriteBytes("land_vegetation0.dat", zne::VegetationFile({zne::Identity()}));
  WriteLand([](zne::Block& t) {
    // The missing model makes no layer, so these keys numbered 0 are not used.
    t.Key("vegetationmodel0", "missing.gmf").Key("vegetationviewrange0", "11");
    t.Key("vegetationmodel1", "bush.gmf").Key("vegetationviewrange1", "77").Key("vegetationcastshadows1", "2");
    t.Key("vegetationloddistance1", "20").Key("vegetationbillboards1", "0").Key("vegetationcollisiontype1", "0");
  });
  LoadLand();
  Ref<TTerrain> t = OnlyTerrain();
  ASSERT_TRUE(t);

  EXPECT_EQ(LogCount("Failed to set vegetation model \"missing.gmf\"."), 1);
  // The bush takes layer 0, with the values of the keys numbered 1.
  TVegetationLayer* layer = GetVegetationLayer(*t, 0);
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->InUse());
  EXPECT_FLOAT_EQ(layer->viewrange, 77);
  EXPECT_EQ(layer->castshadows, 2);
  EXPECT_FLOAT_EQ(layer->lodDistance, 20);
  // Only whole records count: 650 bytes give 10 and a warning, 63 give 0 and a warning, 0 bytes
  // give 0 and none.
  EXPECT_EQ(CountVegetationInstances(*t, 0), c.instances);
  EXPECT_FALSE(GetVegetationLayer(*t, 1)->InUse());
  EXPECT_EQ(LogCount("not a whole number of 64-byte instances"), c.warned ? 1 : 0);
  EXPECT_EQ(GetVegetationBulkInsert(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SceneVegetationTest,
    testing::Values(VegetationCase{"TenRecords", 640, 10, false}, VegetationCase{"TenAndAPart", 650, 10, true},
                    VegetationCase{"LessThanOne", 63, 0, true}, VegetationCase{"Empty", 0, 0, false}),
    [](const testing::TestParamInfo<VegetationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace scenefile_test
