// Convex polyhedra: the hull of a point set with outward faces, and its
// volume, centroid and inertia. Collisions use them for mass properties,
// buoyancy and face listing.
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

#include "physics/src/internal.h"

namespace physics {
namespace {

// Adds the covariance of the tetrahedron (o, a, b, c) (unit density) and
// returns its signed volume.
float AddTetrahedron(const btVector3& o, const btVector3& a, const btVector3& b, const btVector3& c,
                     btMatrix3x3& covariance, btVector3& moment) {
  float v = (a - o).dot((b - o).cross(c - o)) / 6.0f;
  const btVector3 p[4] = {o, a, b, c};
  btVector3 sum = o + a + b + c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = sum[i] * sum[j];
      for (const btVector3& q : p) s += q[i] * q[j];
      covariance[i][j] += v / 20.0f * s;
    }
  moment += sum * (v / 4.0f);
  return v;
}

}  // namespace

std::unique_ptr<Polyhedron> BuildPolyhedron(const std::vector<btVector3>& points) {
  if (points.size() < 4) return nullptr;
  btConvexHullComputer hull;
  hull.compute(&points[0].x(), int(sizeof(btVector3)), int(points.size()), 0, 0);
  if (hull.vertices.size() < 4 || hull.faces.size() < 4) return nullptr;

  auto p = std::make_unique<Polyhedron>();
  for (int i = 0; i < hull.vertices.size(); ++i) p->vertices.push_back(hull.vertices[i]);
  btVector3 mid(0, 0, 0);
  for (const btVector3& v : p->vertices) mid += v;
  mid /= float(p->vertices.size());

  for (int f = 0; f < hull.faces.size(); ++f) {
    std::vector<int> loop;
    const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* e = start;
    do {
      loop.push_back(e->getTargetVertex());
      e = e->getNextEdgeOfFace();
    } while (e != start && loop.size() <= p->vertices.size());
    if (loop.size() < 3) continue;
    // Orient the loop outward.
    btVector3 n(0, 0, 0), c(0, 0, 0);
    for (size_t i = 0; i < loop.size(); ++i) {
      const btVector3& a = p->vertices[loop[i]];
      const btVector3& b = p->vertices[loop[(i + 1) % loop.size()]];
      n += a.cross(b);
      c += a;
    }
    c /= float(loop.size());
    if (n.dot(c - mid) < 0) std::reverse(loop.begin(), loop.end());
    p->faces.push_back(std::move(loop));
  }

  btMatrix3x3 covariance;
  covariance.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
  btVector3 moment(0, 0, 0);
  float volume = 0;
  for (const auto& face : p->faces)
    for (size_t i = 1; i + 1 < face.size(); ++i)
      volume += AddTetrahedron(mid, p->vertices[face[0]], p->vertices[face[i]], p->vertices[face[i + 1]],
                               covariance, moment);
  float extent = 0;
  for (const btVector3& v : p->vertices) extent = std::max(extent, (v - mid).length());
  if (!(volume > 1e-9f * extent * extent * extent) || !(volume > 0)) return nullptr;

  p->volume = volume;
  p->centroid = moment / volume;
  // Shift the covariance to the centroid, then inertia = trace·E − C.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) covariance[i][j] -= volume * p->centroid[i] * p->centroid[j];
  float trace = covariance[0][0] + covariance[1][1] + covariance[2][2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p->inertia[i][j] = (i == j ? trace : 0.0f) - covariance[i][j];
  return p;
}

}  // namespace physics
