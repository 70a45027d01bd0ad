// Ray casts, convex casts and collide.
#include "physics_fixture.h"

using namespace physics_test;

namespace {

using Queries = PhysicsTest;

// Prefilter for the convex cast. The user pointer carries the body to leave out, and a nonzero
// return lets a body be tested, so every body except that one is swept against.
unsigned SkipBody(const NewtonBody* body, const NewtonCollision*, void* skip) { return body != skip; }

}  // namespace

TEST_F(Queries, ConvexCastHitsAreSortedAndOpposeTheSweep) {
  NewtonBody* floor = Body(Box(20, 1, 20), Translation(0, -0.5f, 0), 0);   // top at y = 0
  NewtonBody* wall = Body(Box(1, 4, 4), Translation(1, 2, 0), 0);          // left face at x = 0.5
  NewtonBody* ledge = Body(Box(0.5f, 0.2f, 0.5f), Translation(-0.4f, 1.5f, 0), 0);  // top at 1.6
  NewtonCollision* probe = Box(1, 1, 1);
  Matrix start = Translation(0, 3, 0);
  // The probe's origin moves from y 3 down to y 0.2, a sweep of 2.8. param receives the fraction
  // of the nearest hit.
  float target[3] = {0, 0.2f, 0}, param = 0;
  NewtonWorldConvexCastReturnInfo info[8];
  // At most 8 hits are written to info, and the number written is returned.
  int n = NewtonWorldConvexCast(world_, start.data(), target, probe, &param, nullptr, nullptr, info, 8, 0);
  ASSERT_GE(n, 2);
  // The wall touches the probe's side at the start but the sweep leaves it alone.
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(info[i].hitBody, wall);
    EXPECT_GT(info[i].normal[1], 0.5f);  // against the downward sweep
    if (i) {
      EXPECT_LE(info[i - 1].hitParam, info[i].hitParam);
    }
  }
  EXPECT_EQ(info[0].hitBody, ledge);
  // The probe's bottom starts at 3 - 0.5 = 2.5 and meets the ledge's top at 1.6 after 0.9 of the
  // 2.8 sweep, about 0.321. The ledge spans x -0.65 to -0.15, inside the probe's x range.
  EXPECT_NEAR(info[0].hitParam, (3 - 0.5f - 1.6f) / 2.8f, 2e-3f);
  // The reported parameter equals that of the first, nearest hit.
  EXPECT_EQ(param, info[0].hitParam);
  EXPECT_EQ(info[n - 1].hitBody, floor);
  // The floor's top at 0 lies 2.5 below the probe's bottom, so 2.5 / 2.8 is about 0.893, the
  // farthest hit.
  EXPECT_NEAR(info[n - 1].hitParam, 2.5f / 2.8f, 2e-3f);

  // A prefilter leaves bodies out; a start already touching and moving in counts at 0.
  n = NewtonWorldConvexCast(world_, start.data(), target, probe, &param, ledge, SkipBody, info, 8, 0);
  // With the ledge passed as the prefilter's user pointer, the floor becomes the nearest hit.
  ASSERT_GE(n, 1);
  EXPECT_EQ(info[0].hitBody, floor);
  // At x -3 the probe clears both the wall and the ledge. Its bottom at 0.45 - 0.5 = -0.05 is sunk
  // 0.05 into the floor.
  Matrix sunk = Translation(-3, 0.45f, 0);
  float down[3] = {-3, -1, 0};
  n = NewtonWorldConvexCast(world_, sunk.data(), down, probe, &param, nullptr, nullptr, info, 8, 0);
  ASSERT_GE(n, 1);
  EXPECT_EQ(info[0].hitParam, 0.0f);
  EXPECT_NEAR(info[0].penetration, 0.05f, 0.01f);
  float up[3] = {-3, 2, 0};
  // Moving up, away from the floor it already touches, reports no hits and leaves param above 1.
  EXPECT_EQ(NewtonWorldConvexCast(world_, sunk.data(), up, probe, &param, nullptr, nullptr, info, 8, 0), 0);
  EXPECT_GT(param, 1.0f);
}

TEST_F(Queries, WorldRayCastReportsNearestFirst) {
  NewtonBody* near = Body(Box(1, 1, 1), Translation(2, 0, 0), 0);
  NewtonBody* mid = Body(Box(1, 1, 1), Translation(4, 0, 0), 0);
  NewtonBody* far = Body(Box(1, 1, 1), Translation(6, 0, 0), 0);
  // Records every body and fraction the filter sees. answer is what the filter returns, and skip
  // is read by the prefilter.
  struct Seen {
    std::vector<const NewtonBody*> bodies;
    std::vector<float> params;
    float answer = 1;
    const NewtonBody* skip = nullptr;
  } seen;
  // Returning 1 keeps the ray at full length, so every box along it is reported. Returning t clips
  // the ray at that hit, so farther boxes are no longer reached.
  auto filter = [](const NewtonBody* body, const float* normal, int, void* user, float t) {
    auto* s = static_cast<Seen*>(user);
    s->bodies.push_back(body);
    s->params.push_back(t);
    // The ray runs along +x, so each face it hits has a normal pointing back along -x.
    EXPECT_NEAR(normal[0], -1.0f, 1e-3f);
    return s->answer < 0 ? t : s->answer;
  };
  float from[3] = {0, 0, 0}, to[3] = {10, 0, 0};
  NewtonWorldRayCast(world_, from, to, filter, &seen, nullptr);
  EXPECT_EQ(seen.bodies, (std::vector<const NewtonBody*>{near, mid, far}));
  // The near box's face at x 1.5 lies 1.5 along a ray of length 10, giving 0.15.
  EXPECT_NEAR(seen.params[0], 0.15f, 1e-3f);

  seen = Seen{};
  seen.answer = -1;  // clip the ray at each hit: only the nearest is reported
  NewtonWorldRayCast(world_, from, to, filter, &seen, nullptr);
  EXPECT_EQ(seen.bodies, (std::vector<const NewtonBody*>{near}));

  seen = Seen{};
  seen.skip = mid;
  NewtonWorldRayCast(world_, from, to, filter, &seen,
                     [](const NewtonBody* b, const NewtonCollision*, void* user) -> unsigned {
                       // mid is left out, so only near and far reach the filter.
                       return b != static_cast<Seen*>(user)->skip;
                     });
  EXPECT_EQ(seen.bodies, (std::vector<const NewtonBody*>{near, far}));
}

TEST_F(Queries, RayCastOnOneCollisionInItsOwnSpace) {
  NewtonCollision* ball = Keep(NewtonCreateSphere(world_, 1, 1, 1, 0, nullptr));
  float from[3] = {-5, 0, 0}, to[3] = {5, 0, 0}, n[3];
  // For a unit sphere at the origin, the ray from x -5 reaches x -1 after 4 of its 10 units,
  // giving 0.4.
  EXPECT_NEAR(NewtonCollisionRayCast(ball, from, to, n, nullptr), 0.4f, 1e-3f);
  EXPECT_NEAR(n[0], -1.0f, 1e-3f);
  Matrix shifted = Translation(0, 3, 0);
  NewtonCollision* box = Box(2, 2, 2, shifted.data());
  // The box's own offset puts it at y 2..4, so the ray at y 0 misses and a value above 1 comes
  // back.
  EXPECT_GT(NewtonCollisionRayCast(box, from, to, n, nullptr), 1.0f);
  float high[3] = {-5, 3, 0}, highTo[3] = {5, 3, 0};
  EXPECT_NEAR(NewtonCollisionRayCast(box, high, highTo, n, nullptr), 0.4f, 1e-3f);
}

TEST_F(Queries, CollideReportsOverlapsWithNormalsFromBToA) {
  NewtonCollision* box = Box(1, 1, 1);
  // b overlaps a by 0.1 along x. apart leaves a gap of 0.2.
  Matrix a = Translation(0, 0, 0), b = Translation(0.9f, 0, 0), apart = Translation(1.2f, 0, 0);
  float points[3 * 16], normals[3 * 16], depth[16];
  int n = NewtonCollisionCollide(world_, 16, box, a.data(), box, b.data(), points, normals, depth, 0);
  ASSERT_GE(n, 1);
  for (int i = 0; i < n; ++i) {
    // B lies on the +x side, so normals from B to A point along -x. Depths equal the 0.1 overlap,
    // and points fall in the overlap band from x 0.4 to 0.5.
    EXPECT_NEAR(normals[3 * i], -1.0f, 1e-3f);
    EXPECT_NEAR(depth[i], 0.1f, 1e-3f);
    EXPECT_NEAR(points[3 * i], 0.45f, 0.06f);
  }
  EXPECT_EQ(NewtonCollisionCollide(world_, 16, box, a.data(), box, apart.data(), points, normals, depth, 0), 0);

  // Against a tree: one contact per touched triangle, normals up out of the floor.
  NewtonCollision* floor = TreeFloor(10);
  // The ball's bottom at 0.4 - 0.5 = -0.1 gives the 0.1 depth expected of the deepest contact.
  NewtonCollision* ball = Keep(NewtonCreateSphere(world_, 0.5f, 0.5f, 0.5f, 0, nullptr));
  Matrix resting = Translation(0.2f, 0.4f, 0.1f), origin = Translation(0, 0, 0);
  n = NewtonCollisionCollide(world_, 16, ball, resting.data(), floor, origin.data(), points, normals, depth, 0);
  ASSERT_GE(n, 1);
  // Several triangles may be touched, so the deepest contact is the one checked.
  int deepest = int(std::max_element(depth, depth + n) - depth);
  EXPECT_NEAR(normals[3 * deepest + 1], 1.0f, 1e-3f);
  EXPECT_NEAR(depth[deepest], 0.1f, 1e-3f);
  // A maximum of 1 caps the contacts written at one.
  EXPECT_EQ(NewtonCollisionCollide(world_, 1, ball, resting.data(), floor, origin.data(), points, normals, depth, 0), 1);
}
