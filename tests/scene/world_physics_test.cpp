// A world's physics world goes when the world is freed (as EndRender frees
// every world), not only when the world object is destroyed.
#include "engine/physics/physics_binding.h"
#include "engine/scene/body.h"
#include "scene_fixture.h"

namespace scene_test {
namespace {

class WorldPhysicsTest : public SceneTest {};

TEST_F(WorldPhysicsTest, FreeingAWorldDestroysItsPhysicsWorld) {
  Ref<TWorld> spare = scene::CreateWorld();
  ASSERT_TRUE(spare);
  ASSERT_TRUE(spare->newtonWorld);
  Ref<TBody> body = CreateBodyBox(1, 1, 1, nullptr);
  ASSERT_TRUE(body);
  spare->Free();
  EXPECT_EQ(spare->newtonWorld, nullptr);
  EXPECT_FALSE(body->valid);
  // What a freed world is still asked does not reach the physics library.
  spare->SetSize({100, 100, 100});
  spare->ResetPhysics();
  spare.reset();
  body.reset();
  Collector::Collect();
  TWorld::SetCurrent(world_.get());
  EXPECT_TRUE(world_->newtonWorld);
}

}  // namespace
}  // namespace scene_test
