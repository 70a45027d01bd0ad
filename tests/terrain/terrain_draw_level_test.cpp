// Which sectors a camera queues and at which patch level: the level table
// (distance, level-of-detail distance, metres per tile and detail offset,
// clamped into the five levels), then the visibility pass over a terrain:
// the levels by distance, the queue order, culled and wholly hidden
// sectors, and what each queued sector records.
#include <cmath>
#include <limits>

#include "engine/terrain/patches.h"
#include "terrain_draw_fixture.h"

namespace terrain_test {
namespace {

TEST(TerrainPatchLevel, OneLevelPerStepPlusTheDetailWithinTheFiveLevels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    float distance, lodDistance, metersPerTile;
    int detail, level;
  };
  for (const Row& r : {Row{"149 units", 149, 150, 1, 0, 0},
                       Row{"151 units", 151, 150, 1, 0, 1},
                       Row{"301 units", 301, 150, 1, 0, 2},
                       Row{"just beyond 600 units", 601, 150, 1, 0, 4},
                       Row{"very far", 1e7f, 150, 1, 0, 4},
                       Row{"two metres per tile, 299 units", 299, 150, 2, 0, 0},
                       Row{"two metres per tile, 301 units", 301, 150, 2, 0, 1},
                       Row{"detail 2 at the viewer", 0, 150, 1, 2, 2},
                       Row{"detail 2 is capped", 449, 150, 1, 2, 4},
                       Row{"a negative detail stops at level 0", 200, 150, 1, -3, 0},
                       Row{"a step of 0", 10, 0, 1, 0, 4},
                       Row{"a step of 0 at the viewer", 0, 0, 1, 0, 0},
                       Row{"a step that is not a number", 10, nan, 1, 0, 0},
                       Row{"a negative step", 10, -150, 1, 0, 0},
                       Row{"a distance that is not a number", nan, 150, 1, 0, 0},
                       Row{"an infinite distance", inf, 150, 1, 0, 4}}) {
    EXPECT_EQ(terrain::PatchLevel(r.distance, r.lodDistance, r.metersPerTile, r.detail), r.level) << r.what;
  }
}

// A 256-tile terrain (4 x 4 sectors from -128 to 128) seen from (0, 10,
// -200) along +z: every sector lies in view.
class VisibleSectors : public TerrainDrawTest {
 protected:
  void SetUp() override {
    TerrainDrawTest::SetUp();
    if (HasFatalFailure()) return;
    t_ = Make(256);
    ASSERT_TRUE(t_);
    t_->LODDistance = 100;
    camera_ = CreateCamera(nullptr);
    camera_->SetPosition({0, 10, -200}, 1);
    camera_->SetViewRange(0.1f, 1000);
  }
  // The visibility pass as the camera's draw runs it, on a fresh batch.
  TTerrainBatch& Collect() {
    t_->terrainbatch->Clear();
    camera_->UpdateViewport();
    camera_->UpdateFrustum();
    Ref<TTerrainBatch> batch = t_->DetermineVisibleSectors(*camera_);
    EXPECT_EQ(batch.get(), t_->terrainbatch.get());
    return *t_->terrainbatch;
  }
  // The sectors queued at a level as "ij" pairs in queue order.
  static std::string Queue(const TTerrainBatch& batch, int level) {
    std::string text;
    const Ref<TContainer>& c = batch.container[static_cast<std::size_t>(level)];
    for (int i = 0; c && i < c->Count(); ++i) {
      const auto* s = static_cast<const TSector*>(c->Item(i));
      text += (text.empty() ? "" : " ") + std::to_string(s->px) + std::to_string(s->py);
    }
    return text;
  }
  void HideTiles(int si, int sj, int count) {
    for (int n = 0; n < count; ++n) t_->SetTileVisibility(si * 64 + n % 64, sj * 64 + n / 64, 0, 0);
  }

  Ref<TTerrain> t_;
  Ref<TCamera> camera_;
};

TEST_F(VisibleSectors, QueuedByLevelInColumnOrder) {
  struct Case {
    const char* what;
    int detail;
    float lodDistance;
    std::vector<std::string> queues;  // levels 0 to 4
  };
  // Rows 0 and 1 lie 109 to 195 units away, rows 2 and 3 234 to 299, but
  // for the two far corners at 311.
  const std::string near = "00 01 10 11 20 21 30 31", far = "02 12 13 22 23 32", corners = "03 33";
  const std::string beyond = "02 03 12 13 22 23 32 33";
  const std::string all = "00 01 02 03 10 11 12 13 20 21 22 23 30 31 32 33";
  for (const Case& c : {Case{"by distance", 0, 100, {"", near, far, corners, ""}},
                        Case{"two levels coarser, capped", 2, 100, {"", "", "", near, beyond}},
                        Case{"a step of 0", 0, 0, {"", "", "", "", all}},
                        Case{"a step that is not a number", 0, std::numeric_limits<float>::quiet_NaN(),
                             {all, "", "", "", ""}}}) {
    SCOPED_TRACE(c.what);
    TerrainDetail(c.detail);
    t_->LODDistance = c.lodDistance;
    TTerrainBatch& batch = Collect();
    for (int level = 0; level < 5; ++level) EXPECT_EQ(Queue(batch, level), c.queues[level]) << "level " << level;
    for (int level = 5; level < TTerrainBatch::kContainers; ++level) EXPECT_EQ(batch.Queued(level), 0);
    EXPECT_EQ(batch.terrain, t_.get());
    EXPECT_EQ(static_cast<int>(batch.pass.size()), 5);
  }
}

TEST_F(VisibleSectors, EachQueuedSectorRecordsItsDistanceAndTheRenderTick) {
  world_->renderticks = 41;
  Collect();
  const TSector& s = *t_->Sector(0, 0);
  // Centre (-96, 0, -96) seen from (0, 10, -200).
  EXPECT_NEAR(s.dist, 96.0f * 96 + 10 * 10 + 104 * 104, 0.5f);
  EXPECT_EQ(s.renderTicks, 41);
}

TEST_F(VisibleSectors, WhollyHiddenAndCulledSectorsAreNotQueued) {
  HideTiles(1, 0, 64 * 64);
  HideTiles(2, 0, 64 * 64 - 1);
  EXPECT_EQ(t_->Sector(1, 0)->counthiddentiles, 4096);
  TTerrainBatch& batch = Collect();
  EXPECT_EQ(Queue(batch, 1), "00 01 11 20 21 30 31") << "sector 10 is skipped, 20 has a visible tile";

  // Turned away, the camera's box holds only the first row, and the
  // frustum culls it.
  camera_->SetRotation(TVec3{0, 180, 0}, 1);
  TTerrainBatch& away = Collect();
  for (int level = 0; level < TTerrainBatch::kContainers; ++level) EXPECT_EQ(away.Queued(level), 0);
}

}  // namespace
}  // namespace terrain_test
