// Vegetation as something to bump into and point at: one scene collision per
// layer with a proxy per instance under a static body, picks that stop on an
// instance's model, and box and solid queries over the instances.
#include <vector>

#include "engine/core/solid.h"
#include "engine/physics/collision_table.h"
#include "engine/scene/body.h"
#include "engine/scene/pick.h"
#include "vegetation_fixture.h"

namespace terrain_test {
namespace {

// A flat 128-tile terrain (x and z from -64 to 64) of collision type 1 whose
// layer 2 holds 4 x 4 x 4 boxes at (10, 0, 10) and (-20, 0, 30).
class Planted : public VegetationTest {
 protected:
  void SetUp() override {
    VegetationTest::SetUp();
    if (HasFatalFailure()) return;
    t_ = Make(128);
    ASSERT_TRUE(t_);
    t_->SetCollisionType(1, 0);
    scene::Collisions(1, 1, 1);
    ASSERT_EQ(SetVegetationModel(*t_, WriteBoxModel("crate.gmf", 1, 4), 2), 1);
    ASSERT_EQ(AddVegetationInstance(*t_, At(10, 0, 10), 2, 0), 1);
    ASSERT_EQ(AddVegetationInstance(*t_, At(-20, 0, 30), 2, 0), 1);
  }
  void TearDown() override {
    scene::ClearCollisions();
    VegetationTest::TearDown();
  }
  TVegetationLayer& Layer() { return *GetVegetationLayer(*t_, 2); }
  int Proxies() {
    int n = 0;
    t_->quadtree->root->ForEachLeafDo(
        [](TQuadTreeLeaf& leaf, void* count) {
          for (NewtonSceneProxy* p : leaf.instanceproxy[2]) *static_cast<int*>(count) += p ? 1 : 0;
        },
        &n);
    return n;
  }
  // The height a 1-unit box dropped at (x, z) comes to rest at.
  float DropAt(float x, float z) {
    Ref<TBody> box = CreateBodyBox(1, 1, 1, nullptr);
    box->SetCollisionType(1, 0);
    box->SetMass(1);
    box->SetPositionf(x, 8, z, 1);
    for (int i = 0; i < 300; ++i) world_->Update(1);
    const float y = box->mat.ty;
    box->Free();
    return y;
  }
  Ref<TTerrain> t_;
};

TEST_F(Planted, AFallingBodyStopsOnAnInstance) {
  SetVegetationCollisionType(*t_, 2, 1);
  ASSERT_TRUE(Layer().body);
  EXPECT_EQ(Proxies(), 2);
  EXPECT_NEAR(DropAt(10, 10), 4.5f, 0.1f) << "on the box";
  EXPECT_NEAR(DropAt(0, -10), 0.5f, 0.1f) << "on the ground beside it";
  // An instance planted later collides at once.
  ASSERT_EQ(AddVegetationInstance(*t_, At(-30, 0, -30), 2, 0), 1);
  EXPECT_EQ(Proxies(), 3);
  EXPECT_NEAR(DropAt(-30, -30), 4.5f, 0.1f);
  // A freed one no longer does.
  TQuadTreeLeaf& leaf = *t_->quadtree->root->FindLeafAtPoint({-30, 0, -30});
  ASSERT_EQ(leaf.FreeInstance(2, 0), 1);
  EXPECT_EQ(Proxies(), 2);
  EXPECT_NEAR(DropAt(-30, -30), 0.5f, 0.1f);
}

TEST_F(Planted, CollisionTypeZeroTakesProxiesAndBodyAway) {
  EXPECT_NEAR(DropAt(10, 10), 0.5f, 0.1f) << "no collision before a type is set";
  SetVegetationCollisionType(*t_, 2, 1);
  Ref<TBody> body = Layer().body;
  ASSERT_TRUE(body);
  // The same type again does nothing: the same body, the same proxies.
  std::vector<NewtonSceneProxy*> before = t_->quadtree->root->FindLeafAtPoint({10, 0, 10})->instanceproxy[2];
  SetVegetationCollisionType(*t_, 2, 1);
  EXPECT_EQ(Layer().body, body);
  EXPECT_EQ(t_->quadtree->root->FindLeafAtPoint({10, 0, 10})->instanceproxy[2], before);

  SetVegetationCollisionType(*t_, 2, 0);
  EXPECT_FALSE(Layer().body);
  EXPECT_EQ(Proxies(), 0);
  EXPECT_NEAR(DropAt(10, 10), 0.5f, 0.1f);
  // An empty model path frees the layer's instances too.
  SetVegetationCollisionType(*t_, 2, 1);
  EXPECT_EQ(SetVegetationModel(*t_, "", 2), 0);
  EXPECT_EQ(CountVegetationInstances(*t_, 2), 0);
  EXPECT_EQ(Proxies(), 0);
  EXPECT_FALSE(Layer().body);
}

TEST_F(Planted, APickStopsOnAnInstance) {
  struct Case {
    const char* what;
    TVec3 start, end;
    int type;
    bool vegetation;  // else the terrain
    float y;
  };
  scene::Collisions(5, 1, 1);
  for (const Case& c : {Case{"straight down onto the box", {10, 50, 10}, {10, -50, 10}, 0, true, 4},
                        Case{"beside it", {0, 50, -10}, {0, -50, -10}, 0, false, 0},
                        Case{"sideways into its face", {-60, 2, 10}, {60, 2, 10}, 0, true, 2},
                        Case{"a type that answers the terrain", {10, 50, 10}, {10, -50, 10}, 5, true, 4},
                        Case{"stopping short of it", {10, 50, 10}, {10, 5, 10}, 0, false, -1}}) {
    SCOPED_TRACE(c.what);
    Ref<TPick> pick = LinePick(c.start, c.end, 0, c.type, nullptr);
    if (c.y < 0) {
      EXPECT_FALSE(pick);
      continue;
    }
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->entity.get(), t_.get());
    if (c.vegetation) {
      EXPECT_EQ(pick->vegetationindex, 2);
      EXPECT_TRUE(pick->surface);
      EXPECT_GE(pick->triangle, 0);
      if (c.start.y > c.end.y) {
        EXPECT_NEAR(pick->y, c.y, 1e-3);
        ExpectNear(pick->normal, {0, 1, 0}, 1e-3f);
      } else {
        EXPECT_NEAR(pick->x, 8, 1e-3) << "the face nearest the start";
      }
    } else {
      EXPECT_EQ(pick->vegetationindex, -1);
      EXPECT_NEAR(pick->y, c.y, 1e-3);
    }
  }
}

TEST_F(Planted, BoxAndSolidQueriesFindTheInstancesTheyMeet) {
  ASSERT_EQ(SetVegetationModel(*t_, WriteBoxModel("bush.gmf"), 4), 1);
  ASSERT_EQ(AddVegetationInstance(*t_, At(12, 0, 12), 4, 0), 1);
  TQuadTreeNode& root = *t_->quadtree->root;
  struct Found {
    int layer;
    float x;
  };
  auto query = [&](const TAABB& box, int layerplusone, int stopAfter) {
    std::vector<Found> found;
    root.ForEachInstanceInAABBDo(
        box,
        [&](const TMat4& m, int layer, int) {
          found.push_back({layer, m.tx});
          return static_cast<int>(found.size()) < stopAfter ? 1 : 0;
        },
        layerplusone);
    return found;
  };
  const TAABB nearFirst = TAABB::FromCorners(5, 0, 5, 15, 10, 15);
  EXPECT_EQ(query(nearFirst, 0, 10).size(), 2u) << "both layers";
  ASSERT_EQ(query(nearFirst, 3, 10).size(), 1u);
  EXPECT_EQ(query(nearFirst, 3, 10)[0].x, 10);
  EXPECT_EQ(query(nearFirst, 5, 10)[0].layer, 4);
  EXPECT_EQ(query(nearFirst, 0, 1).size(), 1u) << "0 from the callback stops";
  EXPECT_TRUE(query(TAABB::FromCorners(-5, 0, -5, 0, 10, 0), 0, 10).empty());
  EXPECT_EQ(query(TAABB::FromCorners(-64, -1, -64, 64, 1, 64), 3, 10).size(), 2u);

  // A solid around the second instance only.
  Ref<TSolid> solid = SolidBox(6, 6, 6);
  solid->Translate(-20, 0, 30);
  solid->Update();
  std::vector<float> xs;
  root.ForEachInstanceInSolidDo(*solid, [&](const TMat4& m, int, int) { return xs.push_back(m.tx), 1; }, 0);
  EXPECT_EQ(xs, (std::vector<float>{-20}));
}

}  // namespace
}  // namespace terrain_test
