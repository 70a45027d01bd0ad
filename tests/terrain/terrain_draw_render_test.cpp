// Terrain through a camera: the sectors drawn in the layers' colour with the
// heights of their own terrain, hidden tiles left to the clear colour, the
// render mask, a mirrored camera, and a light's view drawing depth with the
// shadow programs.
#include <GL/glew.h>

#include "engine/material/material.h"
#include "engine/scene/world.h"
#include "support/test_world.h"
#include "terrain_draw_fixture.h"

namespace terrain_test {
namespace {

const TVec4 kLayer0{0.8f, 0.4f, 0.2f, 1};

// A 64-tile terrain (one sector, -32 to 32) in the layer colour, and a
// camera 16 units above it: the terrain fills the whole view.
class TerrainFrame : public TerrainDrawTest {
 protected:
  void SetUp() override {
    TerrainDrawTest::SetUp();
    if (HasFatalFailure()) return;
    t_ = Painted(64, 0);
    ASSERT_TRUE(t_);
    camera_ = CameraAbove(16);
  }
  // A terrain of that resolution with every sample at `height` (0 to 1).
  Ref<TTerrain> Painted(int resolution, float height) {
    Ref<TTerrain> t = Make(resolution);
    if (!t) return nullptr;
    t->layer[0]->color = kLayer0;
    const auto sample = static_cast<std::uint16_t>(height * 65535);
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(resolution) * resolution, sample);
    t->SetHeightData(samples.data());
    return t;
  }
  // The pixel a world point shows in through the camera.
  Rgba Shown(TCamera& camera, const TVec3& point) {
    const TVec3 p = camera.FromWorld(point);
    return Read().At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  TMaterial* MaterialOf(TTerrain& t) { return dynamic_cast<TMaterial*>(t.material.get()); }

  Ref<TTerrain> t_;
  Ref<TCamera> camera_;
};

TEST_F(TerrainFrame, TheRenderMaskDecidesWhetherTheSectorsAreDrawn) {
  struct Case {
    const char* what;
    int mask, covered, sectors;
  };
  for (const Case& c : {Case{"terrain", 0x10, kSize * kSize, 1}, Case{"everything", 0xB313, kSize * kSize, 1},
                        Case{"vegetation only", 0x8000, 0, 0}}) {
    SCOPED_TRACE(c.what);
    Frame(*camera_, c.mask);
    const Pixels image = Read();
    EXPECT_EQ(image.Count(ToRgba(kLayer0)), c.covered) << image.Map(ToRgba(kLayer0));
    EXPECT_EQ(image.Count(ToRgba(kClear)), kSize * kSize - c.covered);
    EXPECT_EQ(world_->TerrainSectorsDrawn, c.sectors);
    for (int level = 0; level < TTerrainBatch::kContainers; ++level)
      EXPECT_EQ(t_->terrainbatch->Queued(level), 0) << "drawn and cleared";
  }
}

TEST_F(TerrainFrame, AHiddenStripShowsTheClearColour) {
  // Tiles 28 to 35 along x, every row: world x from -4 to 4.
  for (int x = 28; x < 36; ++x)
    for (int y = 0; y < 64; ++y) t_->SetTileVisibility(x, y, 0, 1);
  Frame(*camera_);
  for (float z : {-10.0f, 0.0f, 10.0f}) {
    SCOPED_TRACE(z);
    EXPECT_EQ(Shown(*camera_, {0, 0, z}), ToRgba(kClear)) << Read().Map(ToRgba(kLayer0));
    EXPECT_TRUE(Near(Shown(*camera_, {-10, 0, z}), ToRgba(kLayer0)));
    EXPECT_TRUE(Near(Shown(*camera_, {10, 0, z}), ToRgba(kLayer0)));
  }
  for (int x = 28; x < 36; ++x)
    for (int y = 0; y < 64; ++y) t_->SetTileVisibility(x, y, 1, 1);
  Frame(*camera_);
  EXPECT_EQ(Read().Count(ToRgba(kLayer0)), kSize * kSize) << "shown again";
}

TEST_F(TerrainFrame, TwoTerrainsEachShowTheirOwnHeights) {
  // The first terrain's surface at 200 units (0.4 of 500), seen from 16
  // above it, fills the view; the second, in a world of its own and made
  // last (its maps were bound last), lies flat at 0 and seen from 216 it is
  // a small square in the middle.
  t_->Free();
  t_ = Painted(64, 0.4f);
  ASSERT_TRUE(t_);
  Ref<TCamera> high = CameraAbove(216);
  Ref<TWorld> second = test_support::OpenWorld();
  ASSERT_TRUE(second);
  Ref<TTerrain> flat = Painted(64, 0);
  ASSERT_TRUE(flat);
  Ref<TCamera> low = CameraAbove(216);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Frame(*high);
    EXPECT_EQ(Read().Count(ToRgba(kLayer0)), kSize * kSize) << Read().Map(ToRgba(kLayer0));
    Frame(*low);
    // 64 of the 432 units the view spans at that distance: about 9.5 pixels.
    const int small = Read().Count(ToRgba(kLayer0));
    EXPECT_GT(small, 8 * 8) << Read().Map(ToRgba(kLayer0));
    EXPECT_LT(small, 11 * 11) << Read().Map(ToRgba(kLayer0));
  }
  test_support::CloseWorld(second);
  TWorld::SetCurrent(world_.get());
}

TEST_F(TerrainFrame, AMirroredCameraDrawsWithCullingOff) {
  struct Case {
    const char* what;
    TVec3 scale;
    int cullface;
  };
  // Mirrors across the view direction keep the terrain in view.
  for (const Case& c : {Case{"mirrored in x", {-1, 1, 1}, 0}, Case{"mirrored in y", {1, -1, 1}, 0},
                        Case{"mirrored twice", {-1, -1, 1}, 1}, Case{"plain", {1, 1, 1}, 1}}) {
    SCOPED_TRACE(c.what);
    camera_->SetScale(&c.scale.x);
    Frame(*camera_);
    ASSERT_TRUE(MaterialOf(*t_));
    EXPECT_EQ(MaterialOf(*t_)->reference->cullface, c.cullface);
    if (c.cullface == 0) {
      EXPECT_EQ(Read().Count(ToRgba(kLayer0)), kSize * kSize);
    }
  }
}

TEST_F(TerrainFrame, ALightsViewDrawsDepthWithTheShadowPrograms) {
  camera_->islight = 1;
  t_->castshadows = 1;
  const auto depthAt = [&](const TVec3& point) {
    const TVec3 p = camera_->FromWorld(point);
    return ReadDepth()[static_cast<std::size_t>(p.y) * kSize + static_cast<std::size_t>(p.x)];
  };
  for (int y = 0; y < 64; ++y) t_->SetTileVisibility(31, y, 0, 1);
  Frame(*camera_);
  TShader* shadow = MaterialOf(*t_)->GetShader(1);
  ASSERT_TRUE(shadow);
  EXPECT_FALSE(shadow->reference->fragpath.empty()) << "hidden tiles: the two-stage program";
  EXPECT_LT(depthAt({-10, 0, 0}), 1.0f);
  EXPECT_EQ(depthAt({-0.5f, 0, 0}), 1.0f) << "a hidden tile casts no shadow";

  for (int y = 0; y < 64; ++y) t_->SetTileVisibility(31, y, 1, 1);
  Frame(*camera_);
  shadow = MaterialOf(*t_)->GetShader(1);
  ASSERT_TRUE(shadow);
  EXPECT_TRUE(shadow->reference->fragpath.empty()) << "no hidden tiles: the vertex stage alone";
  EXPECT_LT(depthAt({-0.5f, 0, 0}), 1.0f);

  t_->castshadows = 0;
  Frame(*camera_);
  EXPECT_EQ(depthAt({-10, 0, 0}), 1.0f) << "a terrain that casts no shadow is left out";
}

}  // namespace
}  // namespace terrain_test
