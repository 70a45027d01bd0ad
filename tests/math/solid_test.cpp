// Convex solids: the builders, outward faces and their flip on reversed
// winding, edges, the box, and the point, segment, box and solid tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/solid.h"
#include "math_test_util.h"

using namespace engine;
using mathtest::Box;
using mathtest::VecNear;

namespace {

// IntersectsAABB spelled out as its chain of tests, to hold the fast answer
// of the real one against.
int ChainIntersectsAABB(const TSolid& s, const TAABB& box) {
  auto corner = [&box](int c) { return TVec3{c & 1 ? box.x1 : box.x0, c & 2 ? box.y1 : box.y0, c & 4 ? box.z1 : box.z0}; };
  if (!s.aabb.IntersectsAABB(box, 0)) return 0;
  if (s.IntersectsPoint(box.Center(), 0)) return 1;
  for (int c = 0; c < 8; ++c)
    if (s.IntersectsPoint(corner(c), 0)) return 1;
  for (const TVec3& v : s.vertex)
    if (box.IntersectsPoint(v, 0)) return 1;
  for (int c = 0; c < 8; ++c)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(c & bit) && s.IntersectsRay(corner(c), corner(c | bit))) return 1;
  for (const TSolidEdge& e : s.solidedge)
    if (box.IntersectsRay(s.vertex[e.a], s.vertex[e.b])) return 1;
  return 0;
}
}  // namespace

TEST(Solid, BoxBuilderHasOutwardFacesAndTwelveEdges) {
  const Ref<TSolid> s = SolidBox(2, 4, 6);
  ASSERT_EQ(s->vertex.size(), 8u);
  ASSERT_EQ(s->face.size(), 6u);
  EXPECT_EQ(s->solidedge.size(), 12u);
  for (const TSolidEdge& e : s->solidedge) {
    EXPECT_EQ(e.face1, -1);
    EXPECT_GE(e.face0, 0);
    EXPECT_EQ(s->face[e.face0].ContainsVertex(e.a) && s->face[e.face0].ContainsVertex(e.b), true);
  }
  EXPECT_EQ(s->face[0], (TFace{Plane(0, -1, 0, -2), {0, 1, 2, 3}}));  // bottom: d = -h/2
  const TPlane expect[] = {Plane(0, -1, 0, -2), Plane(0, 1, 0, -2), Plane(0, 0, -1, -3),
                           Plane(1, 0, 0, -1),  Plane(0, 0, 1, -3), Plane(-1, 0, 0, -1)};
  for (std::size_t f = 0; f < 6; ++f) EXPECT_EQ(static_cast<const TPlane&>(s->face[f]), expect[f]) << f;
  EXPECT_NO_THROW(s->Check());
  EXPECT_EQ(s->FindEdge(1, 0), s->FindEdge(0, 1));
  EXPECT_EQ(s->FindEdge(0, 6), -1);

  const Ref<TSolid> p = SolidPyramid(2, 2, 2);
  EXPECT_EQ(p->vertex.size(), 5u);
  EXPECT_EQ(p->face.size(), 5u);
  EXPECT_EQ(p->solidedge.size(), 8u);
  EXPECT_NO_THROW(p->Check());
  EXPECT_TRUE(VecNear(p->face[4].Normal(), {0, -1, 0}));  // the base faces down
}

TEST(Solid, FacesWithReversedWindingFlipOutward) {
  const Ref<TSolid> ref = SolidBox(2, 2, 2);
  Ref<TSolid> s = New<TSolid>();
  for (const TVec3& v : ref->vertex) s->AddVertex(v.x, v.y, v.z);
  for (const TFace& f : ref->face) {
    std::vector<int> reversed(f.indices.rbegin(), f.indices.rend());
    const std::vector<int> given = reversed;
    const int index = s->AddFace(reversed);
    ASSERT_GE(index, 0);
    const TFace& added = s->face[index];
    EXPECT_EQ(static_cast<const TPlane&>(added), static_cast<const TPlane&>(f));  // the same outward plane
    std::vector<int> back(given.rbegin(), given.rend());
    EXPECT_EQ(added.indices, back);  // and the winding reversed once more
  }
  EXPECT_NO_THROW(s->Check());
  // A face turned inward by hand is caught.
  s->face[2].Invert();
  try {
    s->Check();
    ADD_FAILURE() << "no error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Bad solid");
  }
}

TEST(Solid, BoxFollowsTheVertices) {
  Ref<TSolid> s = New<TSolid>();
  s->AddVertex(5, 1, 1);
  s->AddVertex(6, 2, 2);
  EXPECT_EQ(s->aabb.x0, 0);  // grown from the all-zero start
  s->Translate(0, 0, 0);
  EXPECT_EQ(s->aabb.x0, 5);
  EXPECT_EQ(s->aabb.x1, 6);

  const Ref<TSolid> box = SolidBox(2, 4, 6);
  box->Rotate(0, 90, 0);
  EXPECT_TRUE(VecNear({box->aabb.w, box->aabb.h, box->aabb.d}, {6, 4, 2}, 1e-5));
  EXPECT_NO_THROW(box->Check());
  box->Scale(2, 1, 1);
  EXPECT_NEAR(box->aabb.w, 12, 1e-5);
  box->SetVertex(0, 100, 0, 0, 1);
  EXPECT_EQ(box->aabb.x1, 100);

  // A solid without vertices keeps a zero box instead of reading vertex 0.
  Ref<TSolid> empty = New<TSolid>();
  empty->Update();
  empty->Translate(1, 2, 3);
  EXPECT_EQ(empty->aabb.MinExtent(), TVec3{});
  EXPECT_EQ(empty->aabb.MaxExtent(), TVec3{});
  EXPECT_THROW(empty->SetVertex(0, 1, 1, 1, 0), EngineError);
}

TEST(Solid, AddFaceRejectsTooFewOrUnknownVertices) {
  const Ref<TSolid> s = SolidBox(2, 2, 2);
  for (const std::vector<int>& bad : {std::vector<int>{0, 1}, std::vector<int>{0, 1, 8}, std::vector<int>{-1, 1, 2}}) {
    EXPECT_EQ(s->AddFace(bad), -1);
    EXPECT_EQ(s->face.size(), 6u);
    EXPECT_EQ(s->solidedge.size(), 12u);
  }
  // A face changed by hand to name a missing vertex keeps its plane.
  TFace broken = s->face[0];
  broken.indices = {0, 1, 99};
  broken.Update(s->vertex);
  EXPECT_EQ(static_cast<const TPlane&>(broken), static_cast<const TPlane&>(s->face[0]));

  // A face across the box records only its new edges; face1 names the last
  // earlier face that holds both ends.
  EXPECT_EQ(s->AddFace({0, 1, 6}), 6);
  EXPECT_EQ(s->solidedge.size(), 14u);
  const TSolidEdge& diagonal = s->solidedge[s->FindEdge(0, 6)];
  EXPECT_EQ(diagonal.face0, 6);
  EXPECT_EQ(diagonal.face1, -1);
  const TSolidEdge& across = s->solidedge[s->FindEdge(1, 6)];
  EXPECT_EQ(across.face0, 6);
  EXPECT_EQ(across.face1, 3);  // 1 and 6 both lie on face (1, 2, 6, 5)
}

TEST(Solid, PointsSegmentsAndContainment) {
  const Ref<TSolid> s = SolidBox(2, 2, 2);
  struct PointCase {
    TVec3 p;
    float tolerance;
    int inside;
  } points[] = {{{0, 0, 0}, 0, 1}, {{1, 1, 1}, 0, 1}, {{1.01f, 0, 0}, 0, 0}, {{1.01f, 0, 0}, 0.02f, 1}};
  for (const PointCase& c : points) EXPECT_EQ(s->IntersectsPoint(c.p, c.tolerance), c.inside) << c.p.ToString();

  struct RayCase {
    TVec3 p0, p1;
    int hit;
    const char* what;
  } rays[] = {
      {{-5, 0, 0}, {5, 0, 0}, 1, "through"},
      {{0, 0, 0}, {9, 9, 9}, 1, "starts inside"},
      {{-5, 3, 0}, {5, 3, 0}, 0, "above"},
      {{-5, 0, 0}, {-2, 0, 0}, 0, "stops short"},
      {{-1.8f, 0, 0}, {0, 0, -1.8f}, 1, "cuts a corner"},
  };
  for (const RayCase& c : rays) EXPECT_EQ(s->IntersectsRay(c.p0, c.p1), c.hit) << c.what;

  EXPECT_EQ(s->ContainsAABB(s->aabb), 1);
  EXPECT_EQ(s->ContainsAABB(Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)), 1);
  EXPECT_EQ(s->ContainsAABB(Box(0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f)), 0);
}

TEST(Solid, SolidAgainstSolid) {
  struct Case {
    float dx;
    int touch;
  } cases[] = {{0, 1}, {0.5f, 1}, {1, 1}, {1.5f, 0}};
  for (const Case& c : cases) {
    const Ref<TSolid> a = SolidBox(1, 1, 1), b = SolidBox(1, 1, 1);
    b->Translate(c.dx, 0, 0);
    EXPECT_EQ(a->IntersectsSolid(*b), c.touch) << c.dx;
    EXPECT_EQ(b->IntersectsSolid(*a), c.touch) << c.dx;
  }
  // Crossed bars: no vertex of either lies inside the other, the edges meet.
  const Ref<TSolid> bar = SolidBox(4, 0.5f, 0.5f), cross = SolidBox(1, 1, 4);
  EXPECT_EQ(bar->IntersectsSolid(*cross), 1);
}

TEST(Solid, SolidAgainstBox) {
  const Ref<TSolid> s = SolidBox(2, 2, 2);
  EXPECT_EQ(s->IntersectsAABB(Box(-5, -5, -5, 5, 5, 5)), 1);       // encloses the solid
  EXPECT_EQ(s->IntersectsAABB(Box(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f)), 1);
  EXPECT_EQ(s->IntersectsAABB(Box(2, 2, 2, 3, 3, 3)), 0);

  // A diamond: the box turned 45° about y, an edge standing out at x = √2.
  const Ref<TSolid> diamond = SolidBox(2, 2, 2);
  diamond->Rotate(0, 45, 0);
  // A slab that only clips that edge: no corner, centre or vertex inside.
  const TAABB clip = Box(1.39f, -0.5f, -0.05f, 2, 0.5f, 0.05f);
  EXPECT_EQ(diamond->IntersectsPoint(clip.Center(), 0), 0);
  EXPECT_EQ(diamond->IntersectsAABB(clip), 1);
  EXPECT_EQ(diamond->IntersectsAABB(Box(1.45f, -0.5f, -0.05f, 2, 0.5f, 0.05f)), 0);

  // Inside the pyramid's box, but above its slanted side.
  const Ref<TSolid> pyramid = SolidPyramid(2, 2, 2);
  EXPECT_EQ(pyramid->IntersectsAABB(Box(0.7f, 0.7f, 0.7f, 1, 1, 1)), 0);
  EXPECT_EQ(pyramid->IntersectsAABB(Box(-0.1f, 0.5f, -0.1f, 0.1f, 2, 0.1f)), 1);
}

TEST(Solid, BoxTestAgreesWithItsChainOfSteps) {
  std::mt19937 rng(7);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  Ref<TSolid> frustum = New<TSolid>();
  for (float z : {1.0f, 30.0f})
    for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) frustum->AddVertex(x * z * 0.7f, y * z * 0.5f, z);
  for (const std::vector<int>& f : {std::vector<int>{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                    {2, 3, 7, 6}, {3, 0, 4, 7}})
    frustum->AddFace(f);
  frustum->Update();
  frustum->Rotate(10, 35, -20);
  const Ref<TSolid> pyramid = SolidPyramid(3, 2, 5);
  pyramid->Rotate(30, 10, 0);
  // A twenty-sided prism: more faces than the box test keeps without
  // allocating.
  Ref<TSolid> prism = New<TSolid>();
  constexpr int kSides = 20;
  for (float y : {-1.0f, 1.0f})
    for (int n = 0; n < kSides; ++n)
      prism->AddVertex(1.5f * std::cos(n * 2 * 3.14159265f / kSides), y, 1.5f * std::sin(n * 2 * 3.14159265f / kSides));
  std::vector<int> bottom, top;
  for (int n = 0; n < kSides; ++n) {
    bottom.push_back(n), top.push_back(kSides + n);
    prism->AddFace({n, (n + 1) % kSides, kSides + (n + 1) % kSides, kSides + n});
  }
  prism->AddFace(bottom);
  prism->AddFace(top);
  prism->Update();
  prism->Rotate(20, 0, 40);
  const Ref<TSolid> solids[] = {frustum, pyramid, SolidBox(1, 2, 3), prism};
  int hits = 0, misses = 0;
  for (const Ref<TSolid>& s : solids) {
    const TAABB& a = s->aabb;
    std::vector<TAABB> boxes;
    std::vector<int> expected;
    for (int n = 0; n < 3000; ++n) {
      TAABB b;
      b.x0 = uniform(a.x0 - 2, a.x1), b.y0 = uniform(a.y0 - 2, a.y1), b.z0 = uniform(a.z0 - 2, a.z1);
      b.x1 = b.x0 + uniform(0, n % 3 ? 2 : 0.01f), b.y1 = b.y0 + uniform(0, 2), b.z1 = b.z0 + uniform(0, 2);
      if (n % 5 == 0) {  // a box resting on a vertex of the solid
        const TVec3& v = s->vertex[n % s->vertex.size()];
        b.x0 = v.x, b.y0 = v.y - uniform(0, 2), b.y1 = v.y, b.z0 = v.z;
      }
      if (n % 7 == 0) std::swap(b.x0, b.x1);  // a few with the minimum above the maximum
      b.Update();
      const int expect = ChainIntersectsAABB(*s, b);
      ASSERT_EQ(s->IntersectsAABB(b), expect) << b.ToString();
      (expect ? hits : misses)++;
      boxes.push_back(b);
      expected.push_back(expect);
    }
    // The same boxes in one call, with the solid's part prepared once.
    std::vector<int> got(boxes.size(), -1);
    s->IntersectsAABBs(boxes, got);
    for (std::size_t n = 0; n < boxes.size(); ++n) ASSERT_EQ(got[n], expected[n]) << boxes[n].ToString();
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 500);
}
