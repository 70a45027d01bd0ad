/*
 * Implements a Bullet concave shape over a grid of 16-bit samples, in which every cell between
 * four neighbouring samples splits into two triangles along one diagonal chosen for the whole
 * grid. Triangle enumeration, ray casting and surface height all use that same split, so they
 * agree on where the surface is. processAllTriangles hands Bullet the triangles of cells
 * overlapping a box, numbered two per cell, and AttributeOfTriangle maps such a number back to the
 * cell's attribute byte. RayCast walks the cells along the segment and tests their triangles with
 * SegmentTriangle. DropStaleHeightFieldContacts compares cached contacts with SurfaceHeight and
 * drops the ones the edited samples have moved away from.
 */
#include "physics/src/height_field_shape.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace physics {

// Barycentric test: u and v place the crossing within the triangle and t along the segment, each
// scaled by 1/det.
float SegmentTriangle(const btVector3& from, const btVector3& to, const btVector3& a, const btVector3& b,
                      const btVector3& c) {
  const btVector3 d = to - from;
  const btVector3 e1 = b - a, e2 = c - a;
  const btVector3 p = d.cross(e2);
  const float det = e1.dot(p);
  const float scale = e1.length() * e2.length() * d.length();
  // The threshold grows with the edge and segment lengths, so the parallel test does not depend on
  // units; the negated form also rejects a NaN det.
  if (!(std::fabs(det) > 1e-9f * scale)) return -1;
  const float inv = 1.0f / det;
  const btVector3 s = from - a;
  const float u = s.dot(p) * inv;
  constexpr float kEdge = 1e-5f, kEnd = 1e-6f;
  // The kEdge slack lets a hit on a shared edge count for both neighbouring triangles, so a
  // segment along an edge cannot slip between them; kEnd does the same for the ends, and the clamp
  // then pulls t back into 0..1.
  if (u < -kEdge || u > 1 + kEdge) return -1;
  const btVector3 q = s.cross(e1);
  const float v = d.dot(q) * inv;
  if (v < -kEdge || u + v > 1 + kEdge) return -1;
  const float t = e2.dot(q) * inv;
  if (t < -kEnd || t > 1 + kEnd) return -1;
  return std::clamp(t, 0.0f, 1.0f);
}

// elevation must hold width*height samples. Without attributes every cell's attribute is 0, and
// any non-zero diagonals becomes 1.
HeightFieldShape::HeightFieldShape(int width, int height, int diagonals, float horizontalScale,
                                   float verticalScale, const uint16_t* elevation, const uint8_t* attributes)
    : width_(width),
      height_(height),
      diagonals_(diagonals ? 1 : 0),
      horizontalScale_(horizontalScale),
      verticalScale_(verticalScale),
      elevation_(elevation, elevation + size_t(width) * size_t(height)),
      attributes_(size_t(width) * size_t(height), 0) {
  // A concave type Bullet has no special path for (its custom type is taken
  // by signed distance fields).
  m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  if (attributes) attributes_.assign(attributes, attributes + size_t(width) * size_t(height));
}

btVector3 HeightFieldShape::Point(int x, int z) const {
  // Samples are row-major with x varying fastest; x and z must lie inside the grid.
  return btVector3(float(x) * horizontalScale_, float(elevation_[size_t(x) + size_t(z) * width_]) * verticalScale_,
                   float(z) * horizontalScale_);
}

void HeightFieldShape::CellTriangles(int x, int z, btVector3 out[2][3]) const {
  const btVector3 p00 = Point(x, z), p10 = Point(x + 1, z), p01 = Point(x, z + 1), p11 = Point(x + 1, z + 1);
  if (diagonals_ == 0) {
    out[0][0] = p00, out[0][1] = p11, out[0][2] = p10;
    out[1][0] = p00, out[1][1] = p01, out[1][2] = p11;
  } else {
    out[0][0] = p00, out[0][1] = p01, out[0][2] = p10;
    out[1][0] = p10, out[1][1] = p01, out[1][2] = p11;
  }
}

int HeightFieldShape::AttributeOfTriangle(int index) const {
  // Inverts the numbering of processAllTriangles, (z*(width-1)+x)*2 plus 0 or 1. With width 5,
  // index 13 is cell 6, so x = 2, z = 1, and the result is attributes_[7], the byte of the cell's
  // lower corner.
  if (index < 0 || width_ < 2) return 0;
  int cell = index / 2;
  int x = cell % (width_ - 1), z = cell / (width_ - 1);
  if (z >= height_ - 1) return 0;
  return attributes_[size_t(x) + size_t(z) * width_];
}

float HeightFieldShape::SurfaceHeight(float x, float z) const {
  if (width_ < 2 || height_ < 2 || !(horizontalScale_ > 0)) return std::numeric_limits<float>::quiet_NaN();
  const float gx = x / horizontalScale_, gz = z / horizontalScale_;
  // The negated test also rejects NaN coordinates.
  if (!(gx >= 0 && gz >= 0 && gx <= float(width_ - 1) && gz <= float(height_ - 1)))
    return std::numeric_limits<float>::quiet_NaN();
  // The clamp keeps the far edge inside the last cell. With width 3 and scale 2, x = 4 gives gx =
  // 2, cx = 1, fx = 1.
  const int cx = std::min(int(gx), width_ - 2), cz = std::min(int(gz), height_ - 2);
  const float fx = gx - float(cx), fz = gz - float(cz);
  const auto h = [&](int dx, int dz) { return Point(cx + dx, cz + dz).y(); };
  if (diagonals_ == 0) {
    // Each branch interpolates the plane of the triangle that CellTriangles builds for that half
    // of the cell.
    if (fx >= fz) return h(0, 0) + fx * (h(1, 0) - h(0, 0)) + fz * (h(1, 1) - h(1, 0));
    return h(0, 0) + fz * (h(0, 1) - h(0, 0)) + fx * (h(1, 1) - h(0, 1));
  }
  if (fx + fz <= 1) return h(0, 0) + fx * (h(1, 0) - h(0, 0)) + fz * (h(0, 1) - h(0, 0));
  return h(1, 1) + (1 - fx) * (h(0, 1) - h(1, 1)) + (1 - fz) * (h(1, 0) - h(1, 1));
}

void DropStaleHeightFieldContacts(btDispatcher& dispatcher) {
  // Both the type and the name are checked, because the type alone is not unique to this class.
  const auto fieldOf = [](const btCollisionObject* o) -> const HeightFieldShape* {
    const btCollisionShape* s = o->getCollisionShape();
    if (!s || s->getShapeType() != FAST_CONCAVE_MESH_PROXYTYPE || std::strcmp(s->getName(), "HEIGHTFIELD") != 0)
      return nullptr;
    return static_cast<const HeightFieldShape*>(s);
  };
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const HeightFieldShape* on0 = fieldOf(m->getBody0());
    const HeightFieldShape* on1 = on0 ? nullptr : fieldOf(m->getBody1());
    if (!on0 && !on1) continue;
    // Runs downward because removing a point moves the manifold's last point into its slot, and
    // the indices still to be visited must stay intact.
    for (int k = m->getNumContacts() - 1; k >= 0; --k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      const btVector3& local = on0 ? p.m_localPointA : p.m_localPointB;
      const float surface = (on0 ? on0 : on1)->SurfaceHeight(local.x(), local.z());
      // Points off the grid cannot have been found on it: they stay.
      if (std::isnan(surface)) continue;
      // The tolerance is 0.01 plus a small relative part: over a surface at 500 it is 0.06.
      if (std::fabs(local.y() - surface) > 0.01f + 1e-4f * std::fabs(surface)) m->removeContactPoint(k);
    }
  }
}

void HeightFieldShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
  btVector3 lo(0, 0, 0);
  // The top covers the largest possible sample rather than the current ones, so editing samples
  // never needs a new box.
  btVector3 hi(float(std::max(width_ - 1, 0)) * horizontalScale_, 65535.0f * verticalScale_,
               float(std::max(height_ - 1, 0)) * horizontalScale_);
  btTransformAabb(lo, hi, 0, t, aabbMin, aabbMax);
}

void HeightFieldShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
  if (width_ < 2 || height_ < 2 || !(horizontalScale_ > 0)) return;
  // Turns a span of the box into cell indices clipped to the grid, and fails when the span misses
  // the grid. With scale 2, 3 cells and x from -1 to 3.5, a = -1 and b = 1 give cells 0..1.
  auto range = [&](float lo, float hi, int cells, int& first, int& last) {
    float a = std::floor(lo / horizontalScale_), b = std::floor(hi / horizontalScale_);
    if (!(b >= 0) || !(a <= float(cells - 1))) return false;
    first = int(std::max(a, 0.0f));
    last = int(std::min(b, float(cells - 1)));
    return first <= last;
  };
  int x0, x1, z0, z1;
  if (!range(aabbMin.x(), aabbMax.x(), width_ - 1, x0, x1)) return;
  if (!range(aabbMin.z(), aabbMax.z(), height_ - 1, z0, z1)) return;
  btVector3 tri[2][3];
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const uint16_t* row0 = &elevation_[size_t(z) * width_ + x];
      // row1 is the sample row at z+1; x+1 stays valid because x never passes width-2.
      const uint16_t* row1 = row0 + width_;
      float lo = float(std::min({row0[0], row0[1], row1[0], row1[1]})) * verticalScale_;
      float hi = float(std::max({row0[0], row0[1], row1[0], row1[1]})) * verticalScale_;
      // Cells whose sample heights all lie outside the box's vertical range are skipped without
      // building triangles.
      if (lo > aabbMax.y() || hi < aabbMin.y()) continue;
      CellTriangles(x, z, tri);
      int index = (z * (width_ - 1) + x) * 2;
      callback->processTriangle(tri[0], 0, index);
      callback->processTriangle(tri[1], 0, index + 1);
    }
}

bool HeightFieldShape::RayCast(const btVector3& from, const btVector3& to, float& fraction, btVector3& normal,
                               int& attribute) const {
  if (width_ < 2 || height_ < 2 || !(horizontalScale_ > 0)) return false;
  const btVector3 d = to - from;
  const float sizeX = float(width_ - 1) * horizontalScale_, sizeZ = float(height_ - 1) * horizontalScale_;
  // The segment is first clipped to the grid's box, widened by eps on each side, so it starts
  // stepping at its entry cell.
  const float top = 65535.0f * std::max(verticalScale_, 0.0f);
  // Clip the segment to the grid's box.
  float t0 = 0, t1 = 1;
  auto slab = [&](float o, float dir, float lo, float hi) {
    const float eps = 1e-4f * std::max(1.0f, hi - lo);
    lo -= eps, hi += eps;
    // A segment parallel to a slab either lies within it or misses the grid entirely.
    if (std::fabs(dir) < 1e-12f) return o >= lo && o <= hi;
    float a = (lo - o) / dir, b = (hi - o) / dir;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
  };
  if (!slab(from.x(), d.x(), 0, sizeX) || !slab(from.z(), d.z(), 0, sizeZ) || !slab(from.y(), d.y(), 0, top))
    return false;

  const btVector3 start = from + d * t0;
  int cx = std::clamp(int(std::floor(start.x() / horizontalScale_)), 0, width_ - 2);
  int cz = std::clamp(int(std::floor(start.z() / horizontalScale_)), 0, height_ - 2);
  const float inf = std::numeric_limits<float>::infinity();
  const int stepX = d.x() > 0 ? 1 : (d.x() < 0 ? -1 : 0);
  const int stepZ = d.z() > 0 ? 1 : (d.z() < 0 ? -1 : 0);
  // nextX and nextZ are the segment fractions where the next cell boundary is crossed, and deltaX
  // and deltaZ the fraction per cell. Cells are therefore visited in order along the segment, and
  // the first cell with a hit holds the nearest one.
  float nextX = stepX ? (float(cx + (stepX > 0)) * horizontalScale_ - from.x()) / d.x() : inf;
  float nextZ = stepZ ? (float(cz + (stepZ > 0)) * horizontalScale_ - from.z()) / d.z() : inf;
  const float deltaX = stepX ? horizontalScale_ / std::fabs(d.x()) : inf;
  const float deltaZ = stepZ ? horizontalScale_ / std::fabs(d.z()) : inf;

  btVector3 tri[2][3];
  // The guard bounds the walk well above the number of cells a straight line can cross.
  for (int guard = 0; guard < 4 * (width_ + height_); ++guard) {
    CellTriangles(cx, cz, tri);
    float best = -1;
    int bestK = 0;
    for (int k = 0; k < 2; ++k) {
      // Fractions stay relative to the unclipped from..to, as the caller expects.
      float t = SegmentTriangle(from, to, tri[k][0], tri[k][1], tri[k][2]);
      if (t >= 0 && (best < 0 || t < best)) best = t, bestK = k;
    }
    if (best >= 0) {
      fraction = best;
      normal = (tri[bestK][1] - tri[bestK][0]).cross(tri[bestK][2] - tri[bestK][0]).normalized();
      // The triangles are two-sided, so the normal is turned to face the segment's start.
      if (normal.dot(d) > 0) normal = -normal;
      attribute = attributes_[size_t(cx) + size_t(cz) * width_];
      return true;
    }
    float t;
    // On a tie the walk steps in z first.
    if (nextX < nextZ) {
      t = nextX;
      cx += stepX;
      nextX += deltaX;
    } else {
      t = nextZ;
      cz += stepZ;
      nextZ += deltaZ;
    }
    // The walk ends once the crossing lies past the clipped end or the next cell is off the grid.
    if (t > t1 || cx < 0 || cz < 0 || cx > width_ - 2 || cz > height_ - 2) break;
  }
  return false;
}

}  // namespace physics
