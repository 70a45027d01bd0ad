// Terrains of any resolution from one sector up: heights, elevation, picks
// and collisions cover every sample, while the sectors are the whole
// 64-tile ones from the terrain's corner; a sample beyond the last of them
// is in no sector (and not drawn), one on its far edge is in that sector.
#include "engine/physics/collision_table.h"
#include "engine/scene/body.h"
#include "engine/scene/pick.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

class Resolutions : public TerrainTest {
 protected:
  void TearDown() override {
    scene::ClearCollisions();
    TerrainTest::TearDown();
  }
};

TEST_F(Resolutions, EverySampleIsHeldAndTheSectorsAreTheWholeOnes) {
  // 513 and 1025 end on the far edge of their last sector; 100 has 36
  // samples a side beyond its only one.
  for (int resolution : {64, 100, 513, 1025}) {
    SCOPED_TRACE(resolution);
    Ref<TTerrain> t = Make(resolution);
    ASSERT_TRUE(t);
    const int sectors = resolution / 64;
    const float half = static_cast<float>(resolution) / 2;
    EXPECT_EQ(t->sectors, sectors);
    EXPECT_EQ(t->sector.size(), static_cast<std::size_t>(sectors * sectors));
    EXPECT_EQ(t->size, resolution);
    EXPECT_EQ(t->sectorsize, 64);
    EXPECT_EQ(t->newtonHeightFieldCollisionTag.width, resolution);
    // The sectors lie 64 tiles apart from the terrain's corner, the last
    // one ending 64 x sectors tiles from it.
    TSector* last = t->Sector(sectors - 1, sectors - 1);
    ASSERT_TRUE(last);
    const float lastCorner = 64.0f * static_cast<float>(sectors - 1) - half;
    ExpectNear(last->offset, {lastCorner, 0, lastCorner}, 0);
    EXPECT_EQ(last->aabb.x1, lastCorner + 64);
    EXPECT_EQ(last->aabb.z1, lastCorner + 64);

    // The last sample: stored, read, and held by the last sector when it
    // lies on that sector's far edge (its box grows with it).
    const int end = resolution - 1;
    const bool inLastSector = end <= 64 * sectors;
    TSector* holders[4] = {};
    EXPECT_EQ(t->GetSectorAtPoints(end, end, holders), inLastSector ? 1 : 0);
    t->SetHeight(end, end, 0.2f, 1);
    EXPECT_EQ(Sample(*t, end, end), 13107);
    EXPECT_FLOAT_EQ(t->GetHeight(end + 5, resolution), 13107 / 65535.0f);
    EXPECT_NEAR(last->aabb.y1, inLastSector ? 100 : 0, 1e-3f);

    // A plateau 100 units high over the last 8 x 8 samples: the elevation,
    // a pick and a falling body all find it.
    for (int x = resolution - 8; x < resolution; ++x)
      for (int y = resolution - 8; y < resolution; ++y) t->SetHeight(x, y, 0.2f, 0);
    t->UpdateHeightmap(-1, -1, 1, 1);
    const float corner = static_cast<float>(end) - half;  // world x and z of the last sample
    EXPECT_NEAR(t->GetElevation(corner, corner), 100, 1e-3f);
    EXPECT_NEAR(t->GetElevation(corner - 3.5f, corner - 2), 100, 1e-3f);
    EXPECT_NEAR(t->GetElevation(half, half), 100, 1e-3f) << "the far edge reads the last samples";
    EXPECT_EQ(t->GetElevation(half + 0.01f, corner), 0) << "outside";

    Ref<TPick> pick = LinePick({corner - 2.5f, 300, corner - 3}, {corner - 2.5f, -10, corner - 3}, 0, 0, nullptr);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->entity.get(), t.get());
    EXPECT_NEAR(pick->position.y, 100, 1e-2f);

    t->SetCollisionType(1, 0);
    scene::Collisions(1, 1, 1);
    Ref<TBody> box = CreateBodyBox(1, 1, 1, nullptr);
    box->SetCollisionType(1, 0);
    box->SetMass(1);
    box->SetPositionf(corner - 3.5f, 103, corner - 3.5f, 1);
    for (int i = 0; i < 300; ++i) world_->Update(1);
    EXPECT_NEAR(box->mat.ty, 100.5f, 0.05f) << "resting on the plateau";
    box->Free();
    t->Free();
  }
}

}  // namespace
}  // namespace terrain_test
