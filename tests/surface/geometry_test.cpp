// Whole-surface geometry: normals, tangent frames, box mapping, winding,
// transforms, merging, slicing and plane tests.
#include <cmath>

#include "engine/core/error.h"
#include "surface_fixture.h"

namespace surface_test {
namespace {

using namespace engine;

TEST_F(SurfaceTest, SmoothedNormalsAverageEveryFaceAtASharedPosition) {
  auto s = MakeCube();
  // Smoothing averages the faces at each position; at the corner (1, 1, 1) three faces meet, which
  // gives (k, k, k) with k = 1/sqrt(3).
  s->UpdateNormals(1);
  // The three vertices at a corner share one unit normal pointing out of the
  // corner; where every face reaches the corner with both its triangles the
  // faces weigh alike.
  for (int v = 0; v < s->CountVertices(); ++v) {
    const TVec3 p = s->GetVertexPosition(v), n = s->GetVertexNormal(v);
    EXPECT_NEAR(n.Length(), 1, 1e-5);
    EXPECT_GT(n.x * p.x, 0);
    EXPECT_GT(n.y * p.y, 0);
    EXPECT_GT(n.z * p.z, 0);
    for (int w = 0; w < s->CountVertices(); ++w)
      if (s->GetVertexPosition(w) == p) {
        EXPECT_EQ(s->GetVertexNormal(w), n);
      }
    const float k = 1 / std::sqrt(3.0f);
    if (p == TVec3{1, 1, 1}) {
      ExpectNear(n, {k, k, k});
    }
  }
  s->UpdateNormals(0);
  for (int v = 0; v < s->CountVertices(); v += 4) {
    // Flat: each vertex takes the normal of its own face (vertex 4f on face f).
    const TVec3 p0 = s->GetVertexPosition(v), p2 = s->GetVertexPosition(v + 2);
    // For a cube of side 2 about the origin, the middle of a face's diagonal is its unit outward
    // normal; face 0, for example, gives (1, 0, 0).
    const TVec3 centre = p0.Blend(p2, 0.5f);
    for (int c = 0; c < 4; ++c) ExpectNear(s->GetVertexNormal(v + c), centre);
  }
}

TEST_F(SurfaceTest, NormalsOfDegenerateTrianglesCreateNoArray) {
  // The first triangle has collinear corners and the second repeats vertex 0, so both have zero
  // area and neither normal mode creates an array.
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 0, 1}});
  s->UpdateNormals(1);
  EXPECT_FALSE(s->normalarray);
  s->UpdateNormals(0);
  EXPECT_FALSE(s->normalarray);
}

TEST_F(SurfaceTest, TangentFramesFollowTheTextureAxes) {
  struct Case {
    // Corner a sits at position (0, 0, 0) with coordinates (0, 0), b at (1, 0, 0) and c at (0, 1,
    // 0), so the tangent follows u along x and the binormal follows v along y.
    TVec2 ub, uc;           // texture coordinates of corners b and c (a at 0, 0)
    TVec3 tangent, binormal;
  } cases[] = {
      {{1, 0}, {0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{-1, 0}, {0, 1}, {-1, 0, 0}, {0, 1, 0}},  // mirrored u
      {{0, 1}, {1, 0}, {0, 1, 0}, {1, 0, 0}},    // swapped axes
      {{2, 0}, {0, -3}, {1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    s->SetVertexTexCoords(1, c.ub, 0);
    s->SetVertexTexCoords(2, c.uc, 0);
    s->UpdateTangentsAndBinormals();
    ASSERT_TRUE(s->tangentarray && s->binormalarray);
    // The test expects tangents on unit 2 and binormals on unit 3, the same units a loaded file
    // gives them.
    EXPECT_EQ(s->tangentarray->textureunit, 2);
    EXPECT_EQ(s->binormalarray->textureunit, 3);
    for (int v = 0; v < 3; ++v) {
      ExpectNear(s->GetVertexTangent(v), c.tangent);
      ExpectNear(s->GetVertexBinormal(v), c.binormal);
    }
  }
}

TEST_F(SurfaceTest, TangentProblemsAreLoggedAsWarnings) {
  auto bare = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  // Without texture coordinates there is nothing to derive a frame from, so no arrays are made.
  bare->UpdateTangentsAndBinormals();
  EXPECT_FALSE(bare->tangentarray || bare->binormalarray);

  // Triangles (0, 0, 1) and (2, 1, 2) repeat a vertex; both are counted into a single warning
  // line, while (0, 1, 2) still gives vertex 0 its tangent.
  auto degenerate = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 0, 1}, {2, 1, 2}});
  degenerate->SetVertexTexCoords(1, {1, 0}, 0);
  degenerate->SetVertexTexCoords(2, {0, 1}, 0);
  degenerate->UpdateTangentsAndBinormals();
  EXPECT_EQ(LogCount("2 mesh errors in surface tangent/binormal calculation."), 1);
  ExpectNear(degenerate->GetVertexTangent(0), {1, 0, 0});

  auto shortCoords = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  shortCoords->SetVertexTexCoords(1, {1, 0}, 0);
  // Coordinates cut to 16 bytes log one mesh error; the tangent array is still sized for all three
  // vertices at 12 bytes each, which is 36 bytes, and vertex 1 gets a zero tangent.
  shortCoords->texcoordarray[0]->data.Resize(16);
  shortCoords->UpdateTangentsAndBinormals();
  EXPECT_EQ(LogCount("Mesh error in surface tangent/binormal calculation."), 1);
  EXPECT_EQ(shortCoords->tangentarray->data.Size(), 36u);
  EXPECT_EQ(shortCoords->GetVertexTangent(1), TVec3{});
}

TEST_F(SurfaceTest, BoxMapProjectsAlongEachTrianglesMainAxis) {
  struct Case {
    TVec3 a, b, c;  // c is the vertex checked
    TVec2 expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 2}, {1, 0, 1}, {1, 1}},     // y facing: (x + 1, z + 1) / 2
      {{0, 0, 0}, {0, 2, 0}, {0, 3, 4}, {2.5f, 1.5f}},  // x facing: (z + 1, y + 0) / 2
      {{0, 0, 0}, {2, 0, 0}, {5, 6, 0}, {3, 3}},     // z facing: (x + 1, y + 0) / 2
  };
  const TVec2 scale{2, 2};
  const TVec3 offset{1, 0, 1};
  for (const Case& c : cases) {
    // With no triangles the three vertices are still mapped as one face, as the expected values
    // show.
    auto s = MakeSurface({c.a, c.b, c.c}, {});
    s->BoxMap(&scale, &offset);
    EXPECT_EQ(s->GetVertexTexCoords(2, 0), c.expected) << c.c.ToString();
  }
  // Indexed surfaces are mapped through their triangles.
  auto indexed = MakeSurface({{0, 0, 0}, {0, 0, 2}, {1, 0, 1}}, {{0, 1, 2}});
  indexed->BoxMap(&scale, &offset);
  EXPECT_EQ(indexed->GetVertexTexCoords(2, 0), (TVec2{1, 1}));
}

TEST_F(SurfaceTest, FlipReversesWindingAndTwiceRestores) {
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
  // Each triangle is reversed: (0, 1, 2) becomes (2, 1, 0) and (1, 3, 2) becomes (2, 3, 1).
  s->Flip();
  EXPECT_EQ(s->TriangleVertex(0, 0), 2);
  EXPECT_EQ(s->TriangleVertex(0, 2), 0);
  EXPECT_EQ(s->TriangleVertex(1, 0), 2);
  s->UpdateNormals(0);
  // The original triangle (0, 1, 2) in the xy plane faces +z, so after the flip its flat normal is
  // (0, 0, -1).
  ExpectNear(s->GetVertexNormal(0), {0, 0, -1});
  s->Flip();
  const int expected[] = {0, 1, 2, 1, 3, 2};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s->IndiceVertex(k), expected[k]);
}

TEST_F(SurfaceTest, TranslateScaleRotateAndTransform) {
  auto s = MakeSurface({{0, 0, 1}, {1, 2, 3}}, {});
  const float move[3] = {1, 2, 3};
  s->Translate(move);
  EXPECT_EQ(s->GetVertexPosition(1), (TVec3{2, 4, 6}));
  // The box's minimum (0, 0, 1) moves by (1, 2, 3) to (1, 2, 4), and its centre is the midpoint of
  // (1, 2, 4) and (2, 4, 6).
  EXPECT_EQ(s->aabb.MinExtent(), (TVec3{1, 2, 4}));
  EXPECT_EQ(s->aabb.Center(), (TVec3{1.5f, 3, 5}));

  const float flip[3] = {-1, 1, 2};
  // (2, 4, 6) scaled by (-1, 1, 2) gives (-2, 4, 12), and the old minimum x of 1 becomes -1, which
  // is now the maximum.
  s->Scale(flip);
  EXPECT_EQ(s->GetVertexPosition(1), (TVec3{-2, 4, 12}));
  // A negative factor keeps the box's minimum below its maximum.
  EXPECT_EQ(s->aabb.MinExtent(), (TVec3{-2, 2, 8}));
  EXPECT_EQ(s->aabb.MaxExtent(), (TVec3{-1, 4, 12}));

  auto r = MakeSurface({{0, 0, 1}}, {});
  r->SetVertexNormal(0, {0, 0, 1});
  r->Rotate_({0, 90, 0});  // yaw +90 turns +z onto -x
  ExpectNear(r->GetVertexPosition(0), {-1, 0, 0});
  ExpectNear(r->GetVertexNormal(0), {-1, 0, 0});

  auto t = MakeSurface({{1, 0, 0}}, {});
  // The scale doubles (1, 0, 0) to (2, 0, 0), and ty then adds 5 to y.
  TMat4 m = TMat4::FromScale({2, 2, 2});
  m.ty = 5;
  t->TForm(m);
  EXPECT_EQ(t->GetVertexPosition(0), (TVec3{2, 5, 0}));
}

TEST_F(SurfaceTest, AddAppendsVerticesAndShiftedTriangles) {
  auto target = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  auto source = MakeSurface({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
  source->UpdateNormals(0);
  // Vertex 0 is then given a tangent by hand, so the tangent array exists for Add to carry over.
  source->UpdateTangentsAndBinormals();  // no texture coordinates: none made
  source->SetVertexTangent(0, {1, 0, 0});
  const TMat4 up = TMat4::FromTranslation({0, 5, 0});
  // Add appends the source to target through the matrix; arrays that only the source has are
  // created in the target with zero values for the target's own vertices.
  EXPECT_EQ(source->Add(*target, &up), 1);
  EXPECT_EQ(target->CountVertices(), 6);
  EXPECT_EQ(target->CountTriangles(), 2);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(target->GetVertexPosition(3 + v), source->GetVertexPosition(v).Plus({0, 5, 0}));
    ExpectNear(target->GetVertexNormal(3 + v), source->GetVertexNormal(v));
    EXPECT_EQ(target->TriangleVertex(1, v), 3 + v);
  }
  EXPECT_EQ(target->GetVertexNormal(0), TVec3{});
  EXPECT_EQ(target->GetVertexTangent(3), (TVec3{1, 0, 0}));
  EXPECT_EQ(target->GetVertexTangent(0), TVec3{});
  EXPECT_EQ(target->Check(), 1);
  // The copied vertices move up 5 in y, so the box's y1 becomes 5.
  EXPECT_EQ(target->aabb.y1, 5);
}

TEST_F(SurfaceTest, AddToItselfAppendsOneCopy) {
  auto s = MakeSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  EXPECT_EQ(s->Add(*s, nullptr), 1);
  EXPECT_EQ(s->CountVertices(), 6);
  EXPECT_EQ(s->CountTriangles(), 2);
  // The copy's triangle is shifted by the original count, 3, giving indices 3 to 5.
  EXPECT_EQ(s->TriangleVertex(1, 2), 5);
  EXPECT_EQ(s->Check(), 1);
}

TEST_F(SurfaceTest, AddRefusesMoreVerticesThanSixteenBitIndicesAddress) {
  auto sized = [](int n) {
    auto s = New<TSurface>();
    for (int i = 0; i < n; ++i) s->AddVertex2(float(i % 7), 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
    s->AddTriangle(0, 1, 2);
    return s;
  };
  auto target = sized(30000);
  // 30000 plus 40000 vertices would exceed what 16-bit indices can address, so the merge is
  // refused and target keeps its vertices and its 3 indices.
  EXPECT_EQ(sized(40000)->Add(*target, nullptr), 0);
  EXPECT_EQ(target->CountVertices(), 30000);
  EXPECT_EQ(target->CountIndices(), 3);
  EXPECT_EQ(LogCount("Surface merge refused"), 1);
  EXPECT_EQ(sized(30000)->Add(*target, nullptr), 1);
  EXPECT_EQ(target->CountVertices(), 60000);
  // 30000 plus 30000 fits; the second triangle's last index is 2 plus 30000.
  EXPECT_EQ(target->TriangleVertex(1, 2), 30002);
}

TEST_F(SurfaceTest, SliceDistributesSplitsAndKeepsWinding) {
  const TPlane plane{0, 1, 0, 0};  // y = 0, front above
  struct Case {
    TVec3 a, b, c;
    int flag, result, frontTriangles, backTriangles;
  } cases[] = {
      {{0, 1, 0}, {1, 1, 0}, {0, -1, 1}, 0, 1, 2, 1},        // two above, one below
      {{0, -1, 0}, {1, 1, 0}, {0, -1, 1}, 0, 1, 1, 2},       // one above, two below
      {{0, 0.0005f, 0}, {1, 1, 0}, {0, 1, 1}, 0, 0, 1, 0},   // near the plane counts as on it
      {{0, 0, 0}, {1, 1, 0}, {1, -1, 1}, 0, 1, 1, 1},        // a corner exactly on the plane
      {{0, 1, 0}, {1, 1, 0}, {0, -1, 1}, 1, 1, 1, 0},        // crossing, whole to front
      {{0, 1, 0}, {1, 1, 0}, {0, -1, 1}, -1, 1, 0, 1},       // crossing, whole to back
      {{0, -1, 0}, {1, -1, 0}, {0, -2, 1}, 1, 0, 0, 1},      // wholly behind
  };
  for (const Case& c : cases) {
    auto s = MakeSurface({c.a, c.b, c.c}, {{0, 1, 2}});
    s->UpdateNormals(0);
    const TVec3 facing = s->GetVertexNormal(0);
    auto front = New<TSurface>(), back = New<TSurface>();
    // Per the rows above, flag 0 splits a crossing triangle, 1 and -1 send it whole to the front
    // or back, and a result of 0 means nothing was split.
    EXPECT_EQ(s->Slice(plane, front.get(), back.get(), c.flag), c.result) << c.a.ToString();
    EXPECT_EQ(front->CountTriangles(), c.frontTriangles) << c.a.ToString();
    EXPECT_EQ(back->CountTriangles(), c.backTriangles) << c.a.ToString();
    // Every piece faces the way the triangle did, and a split leaves each
    // piece on its own side.
    for (TSurface* side : {front.get(), back.get()}) {
      side->UpdateNormals(0);
      for (int v = 0; v < side->CountVertices(); ++v) {
        ExpectNear(side->GetVertexNormal(v), facing);
        if (c.flag == 0 && c.result == 1) {
          // A split must leave every front vertex on or above the plane and every back vertex on
          // or below it, within 1e-5.
          const float d = plane.DistanceToPoint(side->GetVertexPosition(v));
          if (side == front.get()) {
            EXPECT_GE(d, -1e-5f);
          } else {
            EXPECT_LE(d, 1e-5f);
          }
        }
      }
    }
  }
}

TEST_F(SurfaceTest, SliceOfTwoAboveOneBelowGivesFourVerticesInFront) {
  auto s = MakeSurface({{0, 1, 0}, {1, 1, 0}, {0, -1, 1}}, {{0, 1, 2}});
  auto front = New<TSurface>(), back = New<TSurface>();
  s->Slice({0, 1, 0, 0}, front.get(), back.get(), 0);
  EXPECT_EQ(front->CountVertices(), 4);
  EXPECT_EQ(front->CountIndices(), 6);
  EXPECT_EQ(back->CountVertices(), 3);
  EXPECT_EQ(back->GetVertexPosition(0), (TVec3{0, -1, 1}));
  // The edge from (0, 1, 0) to (0, -1, 1) crosses y = 0 halfway along, at (0, 0, 0.5).
  ExpectNear(back->GetVertexPosition(1), {0, 0, 0.5f});
}

TEST_F(SurfaceTest, IntersectsPlaneTellsTheSideOfAllVertices) {
  const TPlane plane{0, 1, 0, 0};
  // 1 means every vertex is in front and -1 means every vertex is behind; a vertex on the plane,
  // vertices on both sides, or no vertices at all give 0.
  EXPECT_EQ(MakeSurface({{0, 1, 0}, {0, 2, 0}}, {})->IntersectsPlane(plane), 1);
  EXPECT_EQ(MakeSurface({{0, -1, 0}, {0, -2, 0}}, {})->IntersectsPlane(plane), -1);
  EXPECT_EQ(MakeSurface({{0, 1, 0}, {0, 0, 0}}, {})->IntersectsPlane(plane), 0);
  EXPECT_EQ(MakeSurface({{0, 1, 0}, {0, -1, 0}}, {})->IntersectsPlane(plane), 0);
  EXPECT_EQ(New<TSurface>()->IntersectsPlane(plane), 0);
}

}  // namespace
}  // namespace surface_test
