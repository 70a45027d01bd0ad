/*
 * Gives each mesh test a fresh world: SetUp redirects logging to a private log, makes sure a
 * window exists and opens a world, stopping the test if none comes back, and TearDown closes that
 * world before dropping the log. FakeLight sets a box from -10 to 10 on each axis before
 * UpdateAABB derives its world box, then joins the world's root group.
 */
#include "mesh_fixture.h"

#include <cstdlib>

#include "engine/scene/group.h"
#include "engine/scene/world_commands.h"
#include "engine/surface/surface.h"
#include "support/test_log.h"
#include "support/test_world.h"

namespace mesh_test {

void MeshTest::SetUp() {
  test_support::UseOwnLog("mesh");
  test_support::EnsureWindow();
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
}

void MeshTest::TearDown() {
  test_support::CloseWorld(world_);
  test_support::RemoveOwnLog();
}

TVec3 FaceNormal(const TSurface& s, int triangle) {
  const TVec3 a = s.GetVertexPosition(s.TriangleVertex(triangle, 0));
  const TVec3 b = s.GetVertexPosition(s.TriangleVertex(triangle, 1));
  const TVec3 c = s.GetVertexPosition(s.TriangleVertex(triangle, 2));
  return b.Minus(a).Cross(c.Minus(b));
}

FakeLight::FakeLight() {
  localaabb = TAABB::FromCorners(-10, -10, -10, 10, 10, 10);
  haslocalaabb = 1;
  UpdateAABB();
  SetGroup(world->root.get(), 0);
}

LinkRef FakeLight::AddToGroup(TGroup& g) { return g.pointlights->AddFirst(this); }

int CountWorldMeshes(const TWorld& w) { return w.meshes->Count(); }

}  // namespace mesh_test
