// Picking the terrain and hiding its tiles: picks hit the height field in
// world space, pass through hidden tiles to the next visible hit, always
// end, and leave the caller's start point alone; tile counts per terrain
// and sector; standing entities on the terrain.
#include <cmath>

#include "engine/scene/hooks.h"
#include "engine/scene/pick.h"
#include "engine/scene/pivot.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

// A 128-tile terrain (world x and z from -64 to 64) with two ridges across
// x, 20 units high, each three samples deep: the first over samples y 40 to
// 42 (world z -24 to -22), the second over y 80 to 82 (world z 16 to 18).
class Ridges : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    if (HasFatalFailure()) return;
    t_ = Make(128);
    ASSERT_TRUE(t_);
    for (int x = 0; x < 128; ++x)
      for (int y : {40, 41, 42, 80, 81, 82}) t_->SetHeight(x, y, 20.0f / 500, 0);
  }
  // Hides the cells of the first ridge (rows 39 to 42 hold its slopes).
  void HideFirstRidge() {
    for (int x = 0; x < 128; ++x)
      for (int y = 39; y <= 42; ++y) t_->SetTileVisibility(x, y, 0, 1);
  }
  Ref<TTerrain> t_;
};

TEST_F(Ridges, APickHitsTheHeightFieldInWorldSpace) {
  Ref<TPick> down = LinePick({3.5f, 100, -23}, {3.5f, -100, -23}, 0, 0, nullptr);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->entity.get(), t_.get());
  EXPECT_FALSE(down->surface);
  EXPECT_EQ(down->triangle, -1);
  EXPECT_EQ(down->vegetationindex, -1);
  ExpectNear(down->position, {3.5f, t_->GetElevation(3.5f, -23), -23}, 1e-2f);
  ExpectNear(down->normal, {0, 1, 0}, 1e-4f);
  // Level with the ridges, the first one stops the line.
  Ref<TPick> along = LinePick({0, 10, -60}, {0, 10, 60}, 0, 0, nullptr);
  ASSERT_TRUE(along);
  EXPECT_NEAR(along->position.z, -24.5f, 0.01f) << "half way up the first ridge's slope";
  EXPECT_LT(along->normal.z, 0);
}

TEST_F(Ridges, APickPassesThroughHiddenTilesToTheNextVisibleHit) {
  HideFirstRidge();
  EXPECT_EQ(t_->counthiddentiles, 128 * 4);
  const TVec3 start{0, 10, -60}, end{0, 10, 60};
  TVec3 from = start;
  TVec3 hit, normal;
  ASSERT_EQ(t_->RayCast(from, end, hit, normal, 0, 0), 1);
  EXPECT_NEAR(hit.z, 15.5f, 0.01f) << "half way up the second ridge's slope";
  // The caller's start stays where it was.
  ExpectNear(from, start, 0);
  Ref<TPick> pick = LinePick(start, end, 0, 0, nullptr);
  ASSERT_TRUE(pick);
  EXPECT_NEAR(pick->position.z, 15.5f, 0.01f);
  // Down through a hidden tile there is nothing below.
  EXPECT_FALSE(LinePick({3.5f, 100, -23}, {3.5f, -100, -23}, 0, 0, nullptr));
  // Shown again, the first ridge stops the line once more.
  for (int x = 0; x < 128; ++x)
    for (int y = 39; y <= 42; ++y) t_->SetTileVisibility(x, y, 1, 1);
  EXPECT_EQ(t_->counthiddentiles, 0);
  ASSERT_EQ(t_->RayCast(start, end, hit, normal, 0, 0), 1);
  EXPECT_NEAR(hit.z, -24.5f, 0.01f);
}

TEST_F(Ridges, ACastThatStartsOnAHiddenTileEnds) {
  t_->SetTileVisibility(10, 10, 0, 1);
  // World (x, z) of sample (10, 10) is (-54, -54); the start lies on the
  // ground of the hidden cell, where the first hit is at the very start.
  TVec3 hit{1, 2, 3}, normal;
  EXPECT_EQ(t_->RayCast({-53.5f, 0, -53.5f}, {-53.5f, -50, -53.5f}, hit, normal, 0, 0), 0);
  EXPECT_EQ(t_->RayCast({-53.5f, 0, -53.5f}, {-20, -1, -53.5f}, hit, normal, 0, 0), 0);
  ExpectNear(hit, {1, 2, 3}, 0);  // no hit, nothing written
  // From above, the visible cell next to it is still hit.
  EXPECT_EQ(t_->RayCast({-52.5f, 5, -53.5f}, {-52.5f, -5, -53.5f}, hit, normal, 0, 0), 1);
  EXPECT_NEAR(hit.y, 0, 1e-4f);
}

TEST_F(Ridges, HidingTilesCountsThemAndKeepsTheVisibilityMapOnlyWhileNeeded) {
  EXPECT_FALSE(t_->visibilitytexture);
  t_->SetTileVisibility(0, 0, 0, 1);
  EXPECT_TRUE(t_->visibilitytexture) << "the first hidden tile makes the map";
  EXPECT_EQ(t_->counthiddentiles, 1);
  EXPECT_EQ(t_->Sector(0, 0)->counthiddentiles, 1);
  t_->SetTileVisibility(0, 0, 0, 1);
  EXPECT_EQ(t_->counthiddentiles, 1) << "hiding a hidden tile changes nothing";
  t_->SetTileVisibility(70, 3, 0, 1);
  EXPECT_EQ(t_->Sector(1, 0)->counthiddentiles, 1);
  t_->SetTileVisibility(128, 0, 0, 1);
  EXPECT_EQ(t_->counthiddentiles, 2) << "outside the terrain: nothing";
  EXPECT_EQ(t_->GetTileVisibility(0, 0), 0);
  EXPECT_EQ(t_->GetTileVisibility(-5, -5), 0) << "clamped to tile (0, 0)";
  // The tile under a world point: point / scale + half the resolution,
  // rounded with halves going up.
  EXPECT_EQ(t_->GetVisibilityAtPoint(-64, -64), 0);
  EXPECT_EQ(t_->GetVisibilityAtPoint(-63.6f, -64), 0);
  EXPECT_EQ(t_->GetVisibilityAtPoint(-63.5f, -64), 1) << "-63.5 rounds up to tile 1";
  EXPECT_EQ(scene::TerrainPointVisible(*t_, {6.1f, 0, -61.2f}), 0);
  EXPECT_EQ(scene::TerrainPointVisible(*t_, {6.1f, 0, -60}), 1);
  t_->SetTileVisibility(0, 0, 1, 1);
  t_->SetTileVisibility(70, 3, 1, 1);
  EXPECT_EQ(t_->counthiddentiles, 0);
  EXPECT_FALSE(t_->visibilitytexture) << "the last shown tile drops the map";
  EXPECT_EQ(t_->Sector(1, 0)->counthiddentiles, 0);
}

TEST_F(Ridges, AlignToTerrainStandsAnEntityOnTheGround) {
  Ref<TPivot> p = CreatePivot(nullptr);
  p->SetPositionf(5, 300, -23, 1);
  p->SetRotationf(0, 45, 0, 1);
  AlignToTerrain(*p, *t_);
  ExpectNear(p->mat.Translation(), {5, t_->GetElevation(5, -23), -23}, 1e-4f);
  EXPECT_NEAR(p->GetRotation(1).y, 45, 1e-3f) << "the rotation does not change";
  // Within 0.01 of the ground it stays where it is.
  p->SetPositionf(5, 20.005f, -23, 1);
  AlignToTerrain(*p, *t_);
  EXPECT_EQ(p->mat.Translation().y, 20.005f);
}

}  // namespace
}  // namespace terrain_test
