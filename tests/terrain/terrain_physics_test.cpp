// The terrain as physics sees it: the height field reads the terrain's own
// samples, so a body dropped on it comes to rest at its elevation, even on
// heights written after the height field was made; a character controller
// walks up its slopes; hidden tiles hold nothing up.
#include <algorithm>
#include <cmath>

#include "engine/physics/collision_table.h"
#include "engine/scene/body.h"
#include "engine/scene/controller.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

// A 128-tile terrain of collision type 1 with a gentle hill: flat ground at
// 5 units with, from sample x 64 on, a rise of 0.25 units per tile.
class Ground : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    if (HasFatalFailure()) return;
    t_ = Make(128);
    ASSERT_TRUE(t_);
    for (int x = 0; x < 128; ++x)
      for (int y = 0; y < 128; ++y) t_->SetHeight(x, y, (5.0f + 0.25f * std::max(0, x - 64)) / 500, 0);
    t_->UpdateSectorAABBs();
    t_->SetCollisionType(1, 0);
    scene::Collisions(1, 1, 1);
  }
  void TearDown() override {
    scene::ClearCollisions();
    TerrainTest::TearDown();
  }
  void Run(int updates) {
    for (int i = 0; i < updates; ++i) world_->Update(1);
  }
  Ref<TTerrain> t_;
};

TEST_F(Ground, ADroppedBodyComesToRestAtTheElevation) {
  struct Drop {
    const char* where;
    float x, z;
  };
  for (const Drop& d : {Drop{"flat ground", -30.5f, 10.5f}, Drop{"the slope", 20.5f, -10.5f}}) {
    SCOPED_TRACE(d.where);
    Ref<TBody> box = CreateBodyBox(1, 1, 1, nullptr);
    box->SetCollisionType(1, 0);
    box->SetMass(1);
    box->SetPositionf(d.x, t_->GetElevation(d.x, d.z) + 2, d.z, 1);
    Run(600);
    const TVec3 p = box->mat.Translation();
    // Resting on a face: the centre stands half a side off the ground
    // along the ground's normal (the terrain's normal leans less than the
    // slope, so the slope's own is used).
    const float slope = d.x > 0 ? 0.25f : 0.0f;
    EXPECT_NEAR(p.y - t_->GetElevation(p.x, p.z), 0.5f * std::sqrt(1 + slope * slope), 0.05f);
    EXPECT_LT(std::abs(box->GetVelocity(1).y), 0.05f) << "at rest";
    box->Free();
  }
}

TEST_F(Ground, TheHeightFieldSeesSamplesWrittenAfterItWasMade) {
  // A plateau 10 units higher under the drop point, written in place.
  for (int x = 20; x < 40; ++x)
    for (int y = 20; y < 40; ++y) t_->SetHeight(x, y, 15.0f / 500, 0);
  Ref<TBody> box = CreateBodyBox(1, 1, 1, nullptr);
  box->SetCollisionType(1, 0);
  box->SetMass(1);
  box->SetPositionf(-34, 17, -34, 1);
  Run(600);
  EXPECT_NEAR(box->mat.Translation().y, 15.5f, 0.05f);
}

TEST_F(Ground, HiddenTilesHoldNothingUp) {
  for (int x = 20; x < 40; ++x)
    for (int y = 20; y < 40; ++y) t_->SetTileVisibility(x, y, 0, 0);
  Ref<TBody> box = CreateBodyBox(1, 1, 1, nullptr);
  box->SetCollisionType(1, 0);
  box->SetMass(1);
  box->SetPositionf(-34, 10, -34, 1);
  Run(120);
  EXPECT_LT(box->mat.Translation().y, 0) << "fell through the hole";
}

TEST_F(Ground, AControllerWalksUpTheSlope) {
  Ref<TController> c = CreateController(2, 0.5f, 0.5f, 45, 1);
  c->SetCollisionType(1, 0);
  c->SetMass(1);
  c->SetPositionf(-10, 6, 0, 1);
  // Heading -90 walks along +x.
  for (int i = 0; i < 60; ++i) {
    c->Update(-90, 0, 0, 0, 1000, 4, 0);
    world_->Update(1);
  }
  EXPECT_EQ(c->IsAirborne(), 0);
  EXPECT_NEAR(c->mat.Translation().y, 5, 0.05f) << "standing on the flat ground";
  for (int i = 0; i < 600; ++i) {
    c->Update(-90, 4, 0, 0, 1000, 4, 0);
    world_->Update(1);
  }
  const TVec3 p = c->mat.Translation();
  EXPECT_GT(p.x, 15) << "walked onto the slope";
  // The upright cylinder stands on the uphill edge of its base.
  EXPECT_NEAR(p.y, t_->GetElevation(p.x + 0.5f, p.z), 0.03f) << "its feet on the ground";
  EXPECT_EQ(c->IsAirborne(), 0);
}

}  // namespace
}  // namespace terrain_test
