// TSurface: the tree collision of its triangles (each face carries its
// triangle number as the face attribute), ray casts, and shapes made from
// the triangles or from the convex hull of the positions.
#include <cmath>
#include <vector>

#include "engine/core/line.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/physics/shape_world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// The nine floats of a triangle's corners.
void Corners(const TSurface& s, int t, float out[9]) {
  // Fills the nine floats corner by corner, so each corner's x, y and z sit at 3c, 3c+1 and 3c+2.
  for (int c = 0; c < 3; ++c) {
    const TVec3 p = s.GetVertexPosition(s.TriangleVertex(t, c));
    out[3 * c] = p.x, out[3 * c + 1] = p.y, out[3 * c + 2] = p.z;
  }
}

}  // namespace

int TSurface::UpdateCollision() {
  // The flag is cleared before the rebuild because NewtonUpdateCollision may set it again when no
  // physics world exists.
  updateCollisionNeeded = 0;
  NewtonUpdateCollision();
  return 0;
}

int TSurface::NewtonUpdateCollision() {
  // The old tree is released first, so a surface with no triangles ends up with no tree at all.
  ReleaseCollision();
  const int triangles = CountTriangles();
  if (triangles == 0) return 0;
  // Without the physics library there is no tree; the next change or a
  // later load of the library builds it.
  NewtonWorld* world = shapes::World();
  if (!world) {
    updateCollisionNeeded = 1;
    return 0;
  }
  // When creation fails, the surface is left with no tree and the rebuild flag cleared.
  NewtonCollision* tree = physics::NewtonCreateTreeCollision(world, 0);
  if (!tree) return 0;
  newtonCollision = tree;
  // The generation is recorded so CollisionLive can later tell whether this tree came from the
  // current physics library.
  collisionGeneration = shapes::Generation();
  physics::NewtonTreeCollisionBeginBuild(tree);
  float corners[9];
  for (int t = 0; t < triangles; ++t) {
    Corners(*this, t, corners);
    // Stride 12 is three floats per corner. The face attribute is the triangle number, which
    // NewtonRayCast returns and Extract reads back.
    physics::NewtonTreeCollisionAddFace(tree, 3, corners, 12, t);
  }
  physics::NewtonTreeCollisionEndBuild(tree, 0);
  physics::NewtonCollisionMakeUnique(world, tree);
  return 0;
}

int TSurface::RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius,
                      int closest) {
  // A tree from a physics library that has since been unloaded is gone.
  if (newtonCollision && !CollisionLive()) {
    // The stale pointer is only dropped, not released, and the flag makes the next step rebuild
    // the tree.
    newtonCollision = nullptr;
    updateCollisionNeeded = 1;
  }
  if (updateCollisionNeeded) UpdateCollision();
  return NewtonRayCast(start, end, position, normal, radius, closest);
}

int TSurface::NewtonRayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float,
                            int) {
  if (!CollisionLive()) return 0;
  int attribute = 0;
  float hitNormal[3] = {0, 0, 0};
  const float t = physics::NewtonCollisionRayCast(newtonCollision, &start.x, &end.x, hitNormal, &attribute);
  // Accepts only fractions up to 1; a miss, or a NaN from the library, fails this test.
  if (!(t <= 1)) return 0;
  position = start.Blend(end, t);
  normal = {hitNormal[0], hitNormal[1], hitNormal[2]};
  // Returns the triangle number plus one, so a hit on triangle 0 gives 1 and 0 is kept for no hit.
  return attribute + 1;
}

// Tests every triangle against the segment without the tree. With closest set, each hit pulls the
// segment end in to that hit, so later triangles can only replace it with a nearer one. The normal
// is never written.
int TSurface::ThornbeamRaycast(const TVec3& start, const TVec3& end, TVec3& position, TVec3&, float radius,
                               int closest) {
  TVec3 workingEnd = end;
  bool hit = false;
  float corners[9];
  const int triangles = CountTriangles();
  for (int t = 0; t < triangles; ++t) {
    Corners(*this, t, corners);
    if (LineIntersectsTriangle(&start.x, &workingEnd.x, corners, corners + 3, corners + 6, radius, position)) {
      if (!closest) return 1;
      hit = true;
      workingEnd = position;
    }
  }
  return hit ? 1 : 0;
}

int TSurface::TriangleNormal(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2,
                             float z2, TVec3& out) {
  // Edges run from corner 0 to 1 and from 1 to 2 in double precision. For (0,0,0), (1,0,0),
  // (1,1,0) the edges are (1,0,0) and (0,1,0), giving normal (0,0,1).
  const double e1x = double(x1) - x0, e1y = double(y1) - y0, e1z = double(z1) - z0;
  const double e2x = double(x2) - x1, e2y = double(y2) - y1, e2z = double(z2) - z1;
  const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A triangle without area has no facing: its normal is zero.
  if (!(len > 0)) {
    out = {};
    return 0;
  }
  out = {static_cast<float>(nx / len), static_cast<float>(ny / len), static_cast<float>(nz / len)};
  return 0;
}

int TSurface::AddToShape(TShape& shape, const TMat4* matrix) {
  // Adds faces only to a shape whose tree exists and belongs to the live library generation. The
  // caller brackets the call with the begin and end of the tree build.
  if (!shape.newtonCollision || !shapes::Live(shape.generation)) return 0;
  const int triangles = CountTriangles();
  float corners[9];
  for (int t = 0; t < triangles; ++t) {
    Corners(*this, t, corners);
    // Each corner goes through the matrix as a point before it is added; without a matrix the
    // corners are added untransformed.
    if (matrix) {
      for (int c = 0; c < 3; ++c) {
        const TVec3 p = TFormPointMat({corners[3 * c], corners[3 * c + 1], corners[3 * c + 2]}, matrix, nullptr);
        corners[3 * c] = p.x, corners[3 * c + 1] = p.y, corners[3 * c + 2] = p.z;
      }
    }
    physics::NewtonTreeCollisionAddFace(shape.newtonCollision, 3, corners, 12, t);
  }
  return 0;
}

Ref<TShape> TSurface::ToShape(const TMat4* matrix) {
  if (CountTriangles() == 0) return nullptr;
  NewtonWorld* world = shapes::World();
  if (!world) return nullptr;
  NewtonCollision* tree = physics::NewtonCreateTreeCollision(world, 0);
  if (!tree) return nullptr;
  auto shape = New<TShape>();
  // The shape adopts the tree before the build, so the shape owns it from creation on.
  shape->Adopt(tree);
  physics::NewtonTreeCollisionBeginBuild(tree);
  AddToShape(*shape, matrix);
  physics::NewtonTreeCollisionEndBuild(tree, 0);
  shape->MakeUnique();
  return shape;
}

Ref<TShape> TSurface::ToHull(const TMat4* matrix) {
  const int n = CountVertices();
  // Fewer than four positions cannot enclose a volume, so no hull is attempted.
  if (n < 4) return nullptr;
  NewtonWorld* world = shapes::World();
  if (!world) return nullptr;
  std::vector<float> points(static_cast<std::size_t>(n) * 3);
  for (int v = 0; v < n; ++v) {
    TVec3 p = GetVertexPosition(v);
    if (matrix) p = TFormPointMat(p, matrix, nullptr);
    points[3 * v] = p.x, points[3 * v + 1] = p.y, points[3 * v + 2] = p.z;
  }
  NewtonCollision* hull = physics::NewtonCreateConvexHull(world, n, points.data(), 12, 0.002f, 0, nullptr);
  // Flat or degenerate clouds have no hull.
  if (!hull) return nullptr;
  auto shape = New<TShape>();
  shape->Adopt(hull);
  shape->MakeUnique();
  return shape;
}

}  // namespace engine
