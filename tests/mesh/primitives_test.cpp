// The primitive meshes: vertex and triangle counts per surface, outward
// windings, the sphere's radius and normals, the refused segment counts,
// and that a primitive is ready to draw and pick.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/mesh/primitives.h"
#include "engine/surface/surface.h"
#include "include/engine.h"
#include "mesh_fixture.h"

namespace mesh_test {
namespace {

using Primitives = MeshTest;

// A case for one primitive. It holds a factory, the expected (vertices, triangles) pair for each
// surface in surface order, and a point inside the solid that every face with area must point away
// from. For the plane the point lies below it at y = -1.
struct Shape {
  std::string name;
  std::function<Ref<TMesh>()> make;
  std::vector<std::pair<int, int>> counts;  // vertices, triangles per surface
  TVec3 inside;                             // a point inside the solid
};

// The table is built anew on each call, so each test makes its own meshes. For example, sphere 3
// expects one surface of 60 vertices and 24 triangles. Cylinder 3 with cap flag 1 expects a side
// of 8 and 6 plus a second surface of 6 and 2, while cap flag 2 gives the side only.
std::vector<Shape> Shapes() {
  return {
      {"plane", [] { return engine::CreatePlane(nullptr); }, {{4, 2}}, {0, -1, 0}},
      {"cube", [] { return engine::CreateCube(nullptr); }, {{24, 12}}, {0, 0, 0}},
      {"sphere 2", [] { return engine::CreateSphere(2, nullptr); }, {{16, 8}}, {0, 0, 0}},
      {"sphere 3", [] { return engine::CreateSphere(3, nullptr); }, {{6 * 10, 6 * 2 * 2}}, {0, 0, 0}},
      {"sphere 8", [] { return engine::CreateSphere(8, nullptr); }, {{480, 224}}, {0, 0, 0}},
      {"cylinder 3 capped", [] { return engine::CreateCylinder(3, 1, nullptr); }, {{8, 6}, {6, 2}}, {0, 0, 0}},
      {"cylinder 3 cap flag 2", [] { return engine::CreateCylinder(3, 2, nullptr); }, {{8, 6}}, {0, 0, 0}},
      {"cylinder 16 capped", [] { return engine::CreateCylinder(16, 1, nullptr); }, {{34, 32}, {32, 28}}, {0, 0, 0}},
      {"cone 4 capped", [] { return engine::CreateCone(4, 1, nullptr); }, {{9, 4}, {5, 3}}, {0, -0.5f, 0}},
      {"cone 24 open", [] { return engine::CreateCone(24, 0, nullptr); }, {{49, 24}}, {0, -0.5f, 0}},
  };
}

TEST_F(Primitives, CountsAndOutwardWindingPerSurface) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    Ref<TMesh> m = shape.make();
    ASSERT_TRUE(m);
    // The expected pair count fixes how many surfaces there are. The surfaces list and
    // CountSurfaces must agree with it.
    ASSERT_EQ(m->CountSurfaces(), static_cast<int>(shape.counts.size()));
    ASSERT_EQ(m->surfaces->Count(), m->CountSurfaces());
    for (int i = 0; i < m->CountSurfaces(); ++i) {
      TSurface& s = *m->surfaces_[static_cast<std::size_t>(i)];
      EXPECT_EQ(s.CountVertices(), shape.counts[static_cast<std::size_t>(i)].first) << "surface " << i;
      EXPECT_EQ(s.CountTriangles(), shape.counts[static_cast<std::size_t>(i)].second) << "surface " << i;
      EXPECT_FALSE(s.material);
      EXPECT_FALSE(s.colorarray) << "primitives set no colours";
      EXPECT_FALSE(s.texcoordarray[1]) << "texture set 1 stays unset";
      // Besides the counts, each surface must have no material, colours or second texture set, and
      // its own Check must answer 1.
      EXPECT_EQ(s.Check(), 1);
      for (int t = 0; t < s.CountTriangles(); ++t) {
        const TVec3 n = FaceNormal(s, t);
        // A triangle without area has a zero normal, which would make the dot product 0 and fail
        // the outward test.
        if (n.Length() < 1e-6f) continue;  // the cone base's closing triangle has no area
        const TVec3 a = s.GetVertexPosition(s.TriangleVertex(t, 0));
        // A face points outward when its normal has a positive dot product with the vector from
        // the inside point to its first vertex. For a cube top face, the normal (0,1,0) against a
        // vertex at y = 0.5 with the origin inside gives 0.5.
        EXPECT_GT(n.Dot(a.Minus(shape.inside)), 0) << "triangle " << t << " faces inward";
      }
    }
  }
}

TEST_F(Primitives, PlaneAndCubeFollowTheirTables) {
  Ref<TMesh> plane = engine::CreatePlane(nullptr);
  // The plane spans -1 to 1 in x and z at y = 0, and the mesh's own box takes that extent.
  const TAABB& box = plane->surfaces_[0]->aabb;
  EXPECT_EQ((TVec3{box.x0, box.y0, box.z0}), (TVec3{-1, 0, -1}));
  EXPECT_EQ((TVec3{box.x1, box.y1, box.z1}), (TVec3{1, 0, 1}));
  EXPECT_EQ(plane->localaabb.x1, 1);
  EXPECT_EQ(plane->surfaces_[0]->GetVertexTexCoords(1, 0), (TVec2{0, 1}));

  Ref<TMesh> cube = engine::CreateCube(nullptr);
  const TSurface& c = *cube->surfaces_[0];
  EXPECT_EQ(c.GetVertexPosition(14), (TVec3{0.5f, 0.5f, -0.5f}));
  EXPECT_EQ(c.GetVertexNormal(14), (TVec3{0, 1, 0}));
  EXPECT_EQ(c.GetVertexTexCoords(14, 0), (TVec2{1, 1}));
  // Every face's vertex normals agree with its winding.
  for (int t = 0; t < c.CountTriangles(); ++t) {
    // Each face normal is compared exactly with all three vertex normals. So every cube triangle
    // must use flat, axis-aligned vertex normals that match its winding.
    const TVec3 n = FaceNormal(c, t).Normalize();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.GetVertexNormal(c.TriangleVertex(t, k)), n) << "triangle " << t;
  }
}

TEST_F(Primitives, SphereVerticesLieOnTheRadiusWithOutwardUnitNormals) {
  for (int segments : {2, 5, 8}) {
    Ref<TMesh> m = engine::CreateSphere(segments, nullptr);
    const TSurface& s = *m->surfaces_[0];
    EXPECT_EQ(s.CountVertices(), SphereVertexCount(segments));
    for (int v = 0; v < s.CountVertices(); ++v) {
      const TVec3 p = s.GetVertexPosition(v), n = s.GetVertexNormal(v);
      // The position must lie at radius 0.5 and the normal must have unit length. Their dot
      // product can only reach 0.5 when the two are parallel, so the normal is exactly p / 0.5.
      EXPECT_NEAR(p.Length(), 0.5f, 1e-5f) << segments << " segments, vertex " << v;
      EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
      EXPECT_NEAR(n.Dot(p), 0.5f, 1e-5f) << "the normal points away from the centre";
    }
  }
}

TEST_F(Primitives, RefusedSegmentCountsMakeNothing) {
  // The world's mesh count before and after proves that a refused call leaves no partial mesh
  // behind.
  const int before = CountWorldMeshes(*world_);
  struct Case {
    const char* what;
    std::function<Ref<TMesh>()> make;
  } cases[] = {
      {"sphere 1", [] { return engine::CreateSphere(1, nullptr); }},
      {"sphere 101", [] { return engine::CreateSphere(101, nullptr); }},
      {"sphere 91, past 16-bit indices", [] { return engine::CreateSphere(91, nullptr); }},
      {"cylinder 2", [] { return engine::CreateCylinder(2, 1, nullptr); }},
      {"cylinder past 16-bit indices", [] { return engine::CreateCylinder(kMaxCylinderSegments + 1, 0, nullptr); }},
      {"cylinder -5", [] { return engine::CreateCylinder(-5, 0, nullptr); }},
      {"cone 2", [] { return engine::CreateCone(2, 1, nullptr); }},
      {"cone 101", [] { return engine::CreateCone(101, 1, nullptr); }},
  };
  // Each case must return an empty reference: too few segments, too many, or a vertex count past
  // what 16-bit indices address.
  for (const Case& c : cases) EXPECT_FALSE(c.make()) << c.what;
  EXPECT_EQ(CountWorldMeshes(*world_), before);
  // The exports answer 0 for the same refusals.
  EXPECT_EQ(::CreateSphere(91, nullptr), nullptr);
  EXPECT_EQ(::CreateCylinder(kMaxCylinderSegments + 1, 1, nullptr), nullptr);
  EXPECT_EQ(::CreateCone(101, 0, nullptr), nullptr);
  EXPECT_EQ(CountWorldMeshes(*world_), before);
}

TEST_F(Primitives, LargestSphereFitsSixteenBitIndices) {
  // By the count rule, 90 segments is the last count that 16-bit indices
  // address; 91 and beyond need more.
  EXPECT_LE(SphereVertexCount(kMaxSphereSegments), TSurface::kMaxShortIndexVertices);
  // Every sphere count from one above the maximum through 100 must need more vertices than short
  // indices address. The cylinder has the same boundary at its maximum.
  for (int s = kMaxSphereSegments + 1; s <= 100; ++s) EXPECT_GT(SphereVertexCount(s), TSurface::kMaxShortIndexVertices);
  EXPECT_LE(CylinderSideVertexCount(kMaxCylinderSegments), TSurface::kMaxShortIndexVertices);
  EXPECT_GT(CylinderSideVertexCount(kMaxCylinderSegments + 1), TSurface::kMaxShortIndexVertices);

  Ref<TMesh> big = engine::CreateSphere(kMaxSphereSegments, nullptr);
  ASSERT_TRUE(big);
  const TSurface& s = *big->surfaces_[0];
  // At the maximum the sphere has 64440 vertices and 32040 triangles and keeps 2-byte indices. The
  // last triangle's first vertex is vertex 64439, so the top of the range is actually used.
  EXPECT_EQ(s.CountVertices(), 64440);
  EXPECT_EQ(s.CountTriangles(), 180 * 2 * 89);
  EXPECT_EQ(s.IndiceSize(), 2);
  EXPECT_EQ(s.TriangleVertex(s.CountTriangles() - 1, 0), 64440 - 1) << "the last vertex is addressed";
}

TEST_F(Primitives, ConeApexSharesOneNormalAndCapsHaveTheirOwn) {
  Ref<TMesh> m = engine::CreateCone(4, 1, nullptr);
  const TSurface& side = *m->surfaces_[0];
  const TSurface& base = *m->surfaces_[1];
  const int apex[4] = {0, 3, 5, 7};  // appended as A0, B0, B1, then Ak, Bk+1
  for (int v : apex) {
    EXPECT_EQ(side.GetVertexPosition(v), (TVec3{0, 1, 0}));
    // Every copy of the apex shares vertex 0's normal, so the side is smooth at the tip.
    EXPECT_EQ(side.GetVertexNormal(v), side.GetVertexNormal(0));
  }
  EXPECT_NEAR(side.GetVertexNormal(0).y, 1.0f, 1e-5f) << "the smoothed apex normal points up";
  // The base surface has its own vertices, all facing straight down, separate from the side's.
  for (int v = 0; v < base.CountVertices(); ++v) EXPECT_EQ(base.GetVertexNormal(v), (TVec3{0, -1, 0}));

  // The capped cylinder's caps face up and down; its side normals are
  // horizontal with length 0.5.
  Ref<TMesh> cyl = engine::CreateCylinder(6, 1, nullptr);
  const TSurface& wall = *cyl->surfaces_[0];
  for (int v = 0; v < wall.CountVertices(); ++v) {
    const TVec3 n = wall.GetVertexNormal(v);
    EXPECT_EQ(n.y, 0);
    EXPECT_NEAR(n.Length(), 0.5f, 1e-6f);
  }
  // With 6 segments vertex 6 repeats vertex 0's position: the ring's first position appears twice,
  // once at each side of the seam.
  EXPECT_EQ(wall.GetVertexPosition(0), wall.GetVertexPosition(6)) << "the texture seam";
}

TEST_F(Primitives, ArePickableAndLockedAtOnce) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    Ref<TMesh> m = shape.make();
    for (const Ref<TSurface>& s : m->surfaces_) {
      // Every surface comes locked, with no collision update pending and with tangents and
      // binormals. So a primitive draws and picks as soon as it is made, without another update.
      EXPECT_TRUE(s->vertexarray->Locked());
      EXPECT_TRUE(s->indicearray->Locked());
      EXPECT_EQ(s->updateCollisionNeeded, 0);
      EXPECT_TRUE(s->tangentarray && s->binormalarray);
    }
    // From outside to a point inside every solid (and through the plane).
    TVec3 position, normal;
    // The ray cast must answer 1 for every shape in the table, including the flat plane.
    EXPECT_EQ(m->RayCast({0.3f, 5, 4}, {0, -0.2f, 0}, position, normal, 0, 1), 1);
  }
}

TEST_F(Primitives, ParentIsKeptAndTheMeshJoinsTheWorld) {
  Ref<TPivot> parent = engine::CreatePivot(nullptr);
  parent->SetPositionf(3, 0, 0, 0);
  // The cube is made under a pivot placed at x = 3. Its global position then equals the parent's,
  // which shows the parent was applied.
  Ref<TMesh> m = engine::CreateCube(parent.get());
  EXPECT_EQ(m->parent.get(), parent.get());
  EXPECT_EQ(m->GetPosition(1), (TVec3{3, 0, 0}));
  EXPECT_EQ(m->GetClass(), kClassMesh);
  EXPECT_EQ(m->GetKey("class", ""), "Mesh");
  // The new mesh is listed in the world's meshes and identifies itself as a mesh by both class
  // number and class key.
  EXPECT_TRUE(world_->meshes->Contains(m.get()));
}

}  // namespace
}  // namespace mesh_test
