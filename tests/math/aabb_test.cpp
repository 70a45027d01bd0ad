// Axis-aligned boxes: derived values, the overlap tests with their radius
// rules, plane sides and the segment test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/aabb.h"
#include "engine/core/mat4.h"
#include "math_test_util.h"

using namespace engine;
using mathtest::Box;
using mathtest::VecNear;

namespace {
// The unit box from (0,0,0) to (1,1,1), shared by the point, box, distance and segment tests.
const TAABB kUnit = Box(0, 0, 0, 1, 1, 1);
}  // namespace

// The radius comes from the squared half extents: a 2×4×6 box has half extents 1, 2 and 3, so
// 1+4+9 = 14.
TEST(AABB, UpdateDerivesCentreSizeAndTheFastRadius) {
  const TAABB b = Box(0, 0, 0, 2, 4, 6);
  EXPECT_EQ(b.Center(), (TVec3{1, 2, 3}));
  EXPECT_EQ((TVec3{b.w, b.h, b.d}), (TVec3{2, 4, 6}));
  EXPECT_NEAR(b.radius, 3.70526, 1e-5);  // FastSqrt(14); the true half-diagonal is 3.74166
  // A box of zero size still gets a tiny positive radius, so comparing radius with 0 cannot detect
  // an empty box.
  EXPECT_NEAR(Box(1, 1, 1, 1, 1, 1).radius, 8.01e-20, 0.01e-20);
  // Half extents of 1, 1 and 1 give a value a little below the true half-diagonal √3 ≈ 1.7321.
  EXPECT_NEAR(Box(-1, -1, -1, 1, 1, 1).radius, 1.7276, 1e-4);

  TAABB grown = b;
  // Add only widens the corners. x0 takes the smaller value -5, and y1 takes the larger value 9.
  grown.Add(Box(-5, 0, 0, 1, 9, 1));
  EXPECT_EQ(grown.x0, -5);
  EXPECT_EQ(grown.y1, 9);
  EXPECT_EQ(grown.Center(), b.Center());  // stale until Update
  EXPECT_EQ(grown.radius, b.radius);
  TAABB reset = b;
  // Reset zeroes both corners and the size fields. The radius is checked below to show it is not
  // touched.
  reset.Reset();
  EXPECT_EQ(reset.MaxExtent(), TVec3{});
  EXPECT_EQ(reset.w, 0);
  EXPECT_EQ(reset.radius, b.radius);  // left as it was
  // Every line ends with CR LF except the Size line, which ends with LF alone. The centre is
  // printed with one more digit than the others, and the radius goes through FloatText, so the
  // expected text follows whatever radius the box holds.
  EXPECT_EQ(Box(0, 0, 0, 1, 2, 3).ToString(),
            "Min: 0.00000000, 0.00000000, 0.00000000\r\nMax: 1.00000000, 2.00000000, 3.00000000\r\n"
            "Center: 0.500000000, 1.00000000, 1.50000000\r\nSize: 1.00000000, 2.00000000, 3.00000000\n"
            "Radius: " + FloatText(Box(0, 0, 0, 1, 2, 3).radius));
}

TEST(AABB, PointsBoxesAndRadii) {
  // The point test is inclusive. A point on a face counts, and with radius 1 a point exactly 1
  // beyond the face counts while one 0.01 further does not.
  EXPECT_EQ(kUnit.IntersectsPoint({1, 0.5f, 0.5f}, 0), 1);  // on a face
  EXPECT_EQ(kUnit.IntersectsPoint({2, 0.5f, 0.5f}, 1), 1);  // at the radius
  EXPECT_EQ(kUnit.IntersectsPoint({2.01f, 0.5f, 0.5f}, 1), 0);
  // kMissing is NaN here. Any comparison with NaN is false, so the point is rejected.
  EXPECT_EQ(kUnit.IntersectsPoint({0.5f, kMissing, 0.5f}, 0), 0);

  const TAABB face = Box(1, 0, 0, 2, 1, 1);  // shares the face x = 1
  EXPECT_EQ(kUnit.IntersectsAABB(face, 0), 1);
  EXPECT_EQ(kUnit.Intersects(face, 0), 1);
  // In Intersects a positive radius makes the touching pair fail. In IntersectsAABB, a radius of
  // 0.5 lets a gap of 0.5 pass.
  EXPECT_EQ(kUnit.Intersects(face, 0.1f), 0);
  EXPECT_EQ(kUnit.IntersectsAABB(Box(1.5f, 0, 0, 2, 1, 1), 0), 0);
  EXPECT_EQ(kUnit.IntersectsAABB(Box(1.5f, 0, 0, 2, 1, 1), 0.5f), 1);
  EXPECT_EQ(kUnit.Contains(kUnit), 1);
  EXPECT_EQ(kUnit.Contains(Box(0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f)), 1);
  // Contains is inclusive, so a box contains itself. The face box reaches x = 2 and is rejected.
  EXPECT_EQ(kUnit.Contains(face), 0);
  EXPECT_EQ(kUnit.IsOnEdge(Box(0.5f, 0, 0.5f, 2, 2, 2)), 1);  // equal y0
  // This box shares no minimum or maximum coordinate with the unit box.
  EXPECT_EQ(kUnit.IsOnEdge(Box(0.5f, 0.5f, 0.5f, 2, 2, 2)), 0);

  // DistanceToPoint subtracts the radius and clamps at zero. The point (3,0,0) is 2 from face x =
  // 1, giving 1.5 with radius 0.5 and 0 rather than -3 with radius 5. The point (4,5,1) is 5 from
  // the edge at x = y = 1, since √(3²+4²) = 5. The point (-3,-4,0.5) is also 5 away, and with
  // radius 1 it gives 4.
  struct Distance {
    TVec3 p;
    float radius, expect;
  } distances[] = {{{3, 0, 0}, 0, 2}, {{3, 0, 0}, 0.5f, 1.5f}, {{3, 0, 0}, 5, 0},
                   {{0.5f, 0.5f, 0.5f}, 0, 0}, {{4, 5, 1}, 0, 5}, {{-3, -4, 0.5f}, 1, 4}};
  for (const Distance& d : distances) EXPECT_FLOAT_EQ(kUnit.DistanceToPoint(d.p, d.radius), d.expect) << d.p.ToString();
}

TEST(AABB, PlaneSides) {
  const TAABB b = Box(-1, -1, -1, 1, 1, 1);
  // IntersectsPlane gives 0 for crossing, 1 for in front and -1 for behind. A plane (a,b,c,d)
  // holds the points where ax+by+cz+d = 0. Corners lying on the plane take the side of the others.
  struct Case {
    TPlane plane;
    int side;
  } cases[] = {
      {TPlane::Ground(), 0},          // crosses
      {Plane(0, 1, 0, -2), -1},       // y = 2 facing up: all behind
      {Plane(0, 1, 0, 1), 1},         // y = -1: bottom corners on it, the rest in front
      {Plane(0, 1, 0, -1), -1},       // y = 1 facing up: top corners on it, the rest behind
      {Plane(0, 0, 0, 0), 0},         // every corner on it
  };
  for (const Case& c : cases) EXPECT_EQ(b.IntersectsPlane(c.plane), c.side) << c.plane.ToString();
}

// IntersectsRay takes two end points and tests the segment between them. A segment that stops
// before the box misses, and one that starts on a bound and runs along a face hits.
TEST(AABB, SegmentTest) {
  struct Case {
    TVec3 p0, p1;
    int hit;
    const char* what;
  } cases[] = {
      {{-1, 0.5f, 0.5f}, {-0.1f, 0.5f, 0.5f}, 0, "ends just before the box"},
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 1, "zero length inside"},
      {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 1, "through, outside to outside"},
      {{-1, -1, -1}, {2, 2, 2}, 1, "along the diagonal"},
      {{-1, 0.5f, 0.5f}, {0.5f, 3, 0.5f}, 0, "passes beside a corner"},
      {{-1, 0, 0.5f}, {2, 0, 0.5f}, 1, "along a face, starting on its bound"},
      {{-1, 1.5f, 0.5f}, {2, 1.5f, 0.5f}, 0, "parallel above"},
      {{2, 2, 2}, {3, 3, 3}, 0, "wholly beyond"},
      {{0.5f, 0.5f, -5}, {0.5f, 0.5f, 0.5f}, 1, "ends inside"},
  };
  for (const Case& c : cases) EXPECT_EQ(kUnit.IntersectsRay(c.p0, c.p1), c.hit) << c.what;
}

TEST(AABB, CloudAndTransform) {
  // With no points the box is all zeros, and the null pointer is not read.
  const TAABB none = TAABB::FromCloud(0, nullptr);
  EXPECT_EQ(none.MinExtent(), TVec3{});
  EXPECT_EQ(none.MaxExtent(), TVec3{});
  EXPECT_EQ(none.Center(), TVec3{});
  const float pts[] = {1, 2, 3, -1, 5, 0, 4, -2, 1};
  // The points are packed x, y, z: (1,2,3), (-1,5,0) and (4,-2,1). That gives a minimum of
  // (-1,-2,0) and a maximum of (4,5,3).
  const TAABB cloud = TAABB::FromCloud(3, pts);
  EXPECT_EQ(cloud.MinExtent(), (TVec3{-1, -2, 0}));
  EXPECT_EQ(cloud.MaxExtent(), (TVec3{4, 5, 3}));
  EXPECT_EQ(cloud.Center(), (TVec3{1.5f, 1.5f, 1.5f}));
  const float withNaN[] = {1, 1, 1, kMissing, 2, 2};
  EXPECT_TRUE(std::isnan(TAABB::FromCloud(2, withNaN).x0));  // a NaN replaces the minimum
  // The maximum keeps 1 even though the minimum took the NaN.
  EXPECT_EQ(TAABB::FromCloud(2, withNaN).x1, 1);

  const TAABB b = Box(0, 0, 0, 1, 2, 3);
  const TMat4 yaw = TMat4::FromYaw(90);
  // A yaw of 90 swaps width and depth, so 1, 2, 3 becomes 3, 2, 1, and the box moves to x from -3
  // to 0.
  const TAABB turned = b.TForm(&yaw, nullptr);
  EXPECT_TRUE(VecNear({turned.w, turned.h, turned.d}, {3, 2, 1}));
  EXPECT_TRUE(VecNear(turned.MinExtent(), {-3, 0, 0}));
  const TMat4 move = TMat4::FromTranslation({10, 0, 0});
  // A matrix in the second slot is undone. Translating by +10 there moves the box to x = -10.
  EXPECT_TRUE(VecNear(b.TForm(nullptr, &move).MinExtent(), {-10, 0, 0}));
  EXPECT_EQ(b.TForm(nullptr, nullptr), b);
}
