// Bodies built on surfaces: on the triangles or on the convex hull, and
// none at all when the surface yields no collision.
#include <cstdlib>

#include "engine/core/object.h"
#include "engine/scene/body.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "support/test_world.h"
#include "surface_fixture.h"

using namespace engine;
using namespace surface_test;

namespace {

class BodySurface : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    world_ = test_support::OpenWorld();
    ASSERT_TRUE(world_);
  }
  void TearDown() override {
    test_support::CloseWorld(world_);
    SurfaceTest::TearDown();
  }
  Ref<TWorld> world_;
};

TEST_F(BodySurface, TreeAndHullBodiesOfACube) {
  Ref<TSurface> cube = MakeCube();
  for (Ref<TBody> b : {CreateBodyTree(*cube, nullptr), CreateBodyHull(*cube, nullptr)}) {
    ASSERT_TRUE(b && b->newtonBody);
    b->SetPositionf(0, 3, 0, 1);
    TVec3 hit, normal;
    ASSERT_EQ(b->RayCast({0, 10, 0}, {0, -10, 0}, hit, normal), 1);
    ExpectNear(hit, {0, 4, 0}, 1e-3f);
  }
}

TEST_F(BodySurface, ASurfaceWithoutCollisionGivesNoBody) {
  Ref<TSurface> empty = New<TSurface>();
  EXPECT_FALSE(CreateBodyTree(*empty, nullptr));
  EXPECT_FALSE(CreateBodyHull(*empty, nullptr));
}

}  // namespace
