/*
 * Builds the surfaces the tests share and sets up their fixtures. MakeSurface adds positions
 * through AddVertex with null attributes, and MakeCube places each face's four corners using a
 * table of axes. SetUp and TearDown run the collector on both sides of every test, around a
 * per-test log. The GL fixture first runs that setup and then makes sure a window exists.
 */
#include "surface_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/graphics.h"

namespace surface_test {
Ref<TSurface> MakeSurface(std::initializer_list<TVec3> points, std::initializer_list<std::array<int, 3>> triangles) {
  auto s = engine::New<TSurface>();
  for (const TVec3& p : points) s->AddVertex(&p.x, nullptr, nullptr, nullptr);
  for (const auto& t : triangles) s->AddTriangle(t[0], t[1], t[2]);
  return s;
}

Ref<TSurface> MakeCube() {
  auto s = engine::New<TSurface>();
  // Each face: its normal axis and two in-plane axes whose cross product
  // points outward, so its triangles (0, 1, 2) and (0, 2, 3) face out.
  const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
  const float sides[6] = {1, -1, 1, -1, 1, -1};
  for (int f = 0; f < 6; ++f) {
    const int n = faces[f][0], u = faces[f][1], v = faces[f][2];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int base = s->CountVertices();
    for (const auto& c : corners) {
      float p[3];
      // For face 0 the corner (-1, -1) becomes the point (1, -1, -1).
      p[n] = sides[f], p[u] = c[0], p[v] = c[1];
      s->AddVertex(p, nullptr, nullptr, nullptr);
    }
    s->AddTriangle(base, base + 1, base + 2);
    s->AddTriangle(base, base + 2, base + 3);
  }
  return s;
}

void ExpectNear(const TVec3& actual, const TVec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.ToString() << " vs " << expected.ToString();
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.ToString() << " vs " << expected.ToString();
}

void SurfaceTest::SetUp() {
  engine::log::SetMode(1);
  test_support::UseOwnLog("surface");
  // The collector runs before each test so nothing pending from an earlier test is counted in it.
  engine::Collector::Collect();
}

void SurfaceTest::TearDown() {
  engine::Collector::Collect();
  test_support::RemoveOwnLog();
}

void SurfaceGLTest::SetUp() {
  SurfaceTest::SetUp();
  test_support::EnsureWindow();
}

}  // namespace surface_test
