// Tree collisions of surfaces: ray casts report triangle numbers, trees
// follow changes, shapes and hulls.
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/physics/shape_world.h"
#include "surface_fixture.h"

namespace surface_test {
namespace {

using namespace engine;

// Two squares of two triangles each, one at y = 0 and one at y = 1, both
// over x and z from 0 to 1. Triangles 0 and 1 are the lower square.
Ref<TSurface> TwoFloors() {
  // The lower floor is wound (0, 2, 1), (0, 3, 2) and the upper floor (4, 6, 5), (4, 7, 6), so the
  // upper floor holds triangles 2 and 3.
  return MakeSurface({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
                     {{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {4, 7, 6}});
}

// RayCast returns the triangle number plus 1. Every hit in these cases is the nearer floor, so
// closest 0 and closest 1 must agree.
TEST_F(SurfaceTest, RayCastReportsTheNearerTriangleWhateverTheClosestFlag) {
  // No world exists in this process: the shape world comes with the first
  // tree.
  auto s = TwoFloors();
  struct Case {
    TVec3 start, end;
    int triangle;  // plus 1; 0 for a miss
    float y;
  } cases[] = {
      {{0.75f, 5, 0.25f}, {0.75f, -5, 0.25f}, 3, 1},    // from above: upper floor, first triangle
      {{0.25f, 5, 0.75f}, {0.25f, -5, 0.75f}, 4, 1},    // upper floor, second triangle
      {{0.25f, -5, 0.75f}, {0.25f, 5, 0.75f}, 2, 0},    // from below: lower floor
      {{0.75f, 0.5f, 0.25f}, {0.75f, 0, 0.25f}, 1, 0},  // ending exactly on a triangle
      {{2, 5, 2}, {2, -5, 2}, 0, 0},                    // beside both
  };
  for (const Case& c : cases) {
    for (int closest : {0, 1}) {
      TVec3 position{7, 7, 7}, normal;
      EXPECT_EQ(s->RayCast(c.start, c.end, position, normal, 0, closest), c.triangle) << c.start.ToString();
      if (c.triangle == 0) {
        // On a miss the output position is left as it was.
        EXPECT_EQ(position, (TVec3{7, 7, 7}));
        continue;
      }
      ExpectNear(position, {c.start.x, c.y, c.start.z});
      // The normal faces the start of the ray.
      EXPECT_NEAR(normal.y, c.start.y > c.y ? 1 : -1, 1e-5);
    }
  }
  EXPECT_NE(shapes::Existing(), nullptr);
  // The ray cast built the tree, which clears the update flag.
  EXPECT_EQ(s->updateCollisionNeeded, 0);
}

// Lowering the upper floor to y = -2 sets the update flag, so the next RayCast rebuilds the tree.
// The ray from above now meets lower-floor triangle 0 at y = 0 and returns 1.
TEST_F(SurfaceTest, RayCastSeesMovedVerticesAndNewTriangles) {
  auto s = TwoFloors();
  TVec3 position, normal;
  ASSERT_EQ(s->RayCast({0.75f, 5, 0.25f}, {0.75f, -5, 0.25f}, position, normal, 0, 1), 3);
  for (int v = 4; v < 8; ++v) {
    TVec3 p = s->GetVertexPosition(v);
    p.y = -2;
    s->SetVertexPosition(v, p);
  }
  EXPECT_EQ(s->updateCollisionNeeded, 1);
  EXPECT_EQ(s->RayCast({0.75f, 5, 0.25f}, {0.75f, -5, 0.25f}, position, normal, 0, 1), 1);
  EXPECT_FLOAT_EQ(position.y, 0);

  auto empty = New<TSurface>();
  // A surface without triangles misses every ray and yields no shape.
  EXPECT_EQ(empty->RayCast({0, 5, 0}, {0, -5, 0}, position, normal, 0, 1), 0);
  EXPECT_FALSE(empty->ToShape(nullptr));
}

// This cast returns 1 for any hit rather than the triangle number; here the hit is on the upper
// floor at y = 1.
TEST_F(SurfaceTest, ThornbeamRaycastTestsEveryTriangle) {
  auto s = TwoFloors();
  TVec3 position, normal;
  EXPECT_EQ(s->ThornbeamRaycast({0.75f, 5, 0.25f}, {0.75f, -5, 0.25f}, position, normal, 0, 1), 1);
  ExpectNear(position, {0.75f, 1, 0.25f});
  EXPECT_EQ(s->ThornbeamRaycast({3, 5, 3}, {3, -5, 3}, position, normal, 0, 1), 0);
}

// The normal follows the winding: edges (1, 0, 0) and (1, 0, 1) cross to (0, -1, 0). Collinear or
// coincident points overwrite the output with zero.
TEST_F(SurfaceTest, TriangleNormalFollowsTheWindingAndIsZeroWithoutArea) {
  struct Case {
    float p[9];
    TVec3 normal;
  } cases[] = {
      {{0, 0, 0, 1, 0, 0, 1, 0, 1}, {0, -1, 0}},
      {{0, 0, 0, 0, 0, 1, 1, 0, 1}, {0, 1, 0}},
      {{0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0}},
      {{1, 2, 3, 1, 2, 3, 1, 2, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    TVec3 out{9, 9, 9};
    TSurface::TriangleNormal(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], c.p[8], out);
    EXPECT_EQ(out, c.normal);
  }
}

// The shape is moved 10 along x. A ray from y = 5 to y = -5 meets the upper floor at y = 1, so t =
// 4 / 10 = 0.4. The attribute is the bare triangle number 3, where RayCast would report 4. The
// same ray at the untranslated x misses, and a miss shows as t > 1.
TEST_F(SurfaceTest, ShapesCarryTriangleNumbersAndTheMatrix) {
  auto s = TwoFloors();
  const TMat4 m = TMat4::FromTranslation({10, 0, 0});
  Ref<TShape> shape = s->ToShape(&m);
  ASSERT_TRUE(shape && shape->newtonCollision);
  NewtonCollisionInfoRecord info{};
  physics::NewtonCollisionGetInfo(shape->newtonCollision, &info);
  EXPECT_EQ(info.collisionType, NEWTON_COLLISION_TREE);
  const float start[3] = {10.25f, 5, 0.75f}, end[3] = {10.25f, -5, 0.75f};
  float normal[3];
  int attribute = -1;
  const float t = physics::NewtonCollisionRayCast(shape->newtonCollision, start, end, normal, &attribute);
  EXPECT_NEAR(t, 0.4f, 1e-5);
  EXPECT_EQ(attribute, 3);
  const float before[3] = {0.25f, 5, 0.75f}, below[3] = {0.25f, -5, 0.75f};
  EXPECT_GT(physics::NewtonCollisionRayCast(shape->newtonCollision, before, below, normal, &attribute), 1);
}

// Three points, and four points in one plane, give no hull; a tetrahedron gives one.
TEST_F(SurfaceTest, HullsNeedFourPointsThatAreNotFlat) {
  EXPECT_FALSE(MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {})->ToHull(nullptr));
  EXPECT_FALSE(MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {})->ToHull(nullptr));
  Ref<TShape> hull = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {})->ToHull(nullptr);
  ASSERT_TRUE(hull && hull->newtonCollision);
  NewtonCollisionInfoRecord info{};
  physics::NewtonCollisionGetInfo(hull->newtonCollision, &info);
  EXPECT_EQ(info.collisionType, NEWTON_COLLISION_CONVEX_HULL);
}

// The box from y = 0.5 to 1.5 catches triangles 2 and 3. Each triangle is appended as three
// unindexed vertices, so the one-vertex target reaches 7. Copied vertices take defaults: zero
// normal, and red 255 from the colourless source. The target's box grows from (5, 5, 5) down to
// the upper floor.
TEST_F(SurfaceTest, ExtractCopiesTheTrianglesInTheBox) {
  auto s = TwoFloors();
  s->SetVertexTangent(0, {1, 0, 0});
  auto target = MakeSurface({{5, 5, 5}}, {});
  target->SetVertexNormal(0, {0, 1, 0});
  target->SetVertexColor(0, 1, 2, 3, 4);
  TAABB upper;
  upper.x0 = -1, upper.y0 = 0.5f, upper.z0 = -1, upper.x1 = 2, upper.y1 = 1.5f, upper.z1 = 2;
  EXPECT_EQ(s->Extract(upper, *target, 0), 2);
  ASSERT_EQ(target->CountVertices(), 7);
  EXPECT_EQ(target->CountIndices(), 0);
  // Triangle 2 (4, 6, 5) and triangle 3 (4, 7, 6), corner by corner.
  const int corners[] = {4, 6, 5, 4, 7, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(target->GetVertexPosition(1 + k), s->GetVertexPosition(corners[k]));
  EXPECT_EQ(target->GetVertexNormal(3), TVec3{});
  EXPECT_EQ(target->VertexRed(4), 255);
  EXPECT_EQ(target->VertexRed(0), 1);
  EXPECT_EQ(target->Check(), 1);
  EXPECT_EQ(target->aabb.MinExtent(), (TVec3{0, 1, 0}));
  EXPECT_EQ(target->aabb.MaxExtent(), (TVec3{5, 5, 5}));

  // At most one triangle; and into an empty surface the box is that of the
  // copied points alone.
  auto single = New<TSurface>();
  // A limit of 1 stops after one triangle, and the empty target's box covers only its three points
  // at y = 1.
  EXPECT_EQ(s->Extract(upper, *single, 1), 1);
  EXPECT_EQ(single->CountVertices(), 3);
  EXPECT_EQ(single->aabb.y0, 1);

  TAABB nowhere;
  nowhere.x0 = nowhere.y0 = nowhere.z0 = 10;
  nowhere.x1 = nowhere.y1 = nowhere.z1 = 11;
  // A box that touches no triangle copies nothing and returns 0.
  EXPECT_EQ(s->Extract(nowhere, *single, 0), 0);
}

// Only the 4 triangles present before copying are extracted, so 12 unindexed vertices are appended
// and the triangle count stays 4. The tangent array set on vertex 0 is gone afterwards.
TEST_F(SurfaceTest, ExtractIntoItselfAppendsWhatItFoundBefore) {
  auto s = TwoFloors();
  s->SetVertexTangent(0, {1, 0, 0});
  TAABB all;
  all.x0 = all.y0 = all.z0 = -1;
  all.x1 = all.y1 = all.z1 = 2;
  EXPECT_EQ(s->Extract(all, *s, 0), 4);
  EXPECT_EQ(s->CountVertices(), 8 + 12);
  EXPECT_EQ(s->CountTriangles(), 4);
  EXPECT_FALSE(s->tangentarray);
  EXPECT_EQ(s->Check(), 1);
}

}  // namespace
}  // namespace surface_test
