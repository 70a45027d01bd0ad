// Buoyancy, computed from the part of each convex piece's polyhedron that
// lies below the fluid plane: the displaced fluid's weight acts upward at the
// centroid of the submerged volume, and drag proportional to the submerged
// fraction slows the body.
#include <cmath>

#include "physics/src/internal.h"

namespace physics {
namespace {

void ConvexParts(const Collision* c, const btTransform& t,
                 std::vector<std::pair<const Collision*, btTransform>>& out) {
  if (c->IsConvex())
    out.emplace_back(c, t * c->offset);
  else if (c->kind == NEWTON_COLLISION_COMPOUND)
    for (const Collision* child : c->children) ConvexParts(child, t, out);
}

// Volume and centroid of the part of the placed polyhedron where n·p + d < 0.
float Submerged(const Polyhedron& p, const btTransform& t, const btVector3& n, float d, btVector3& centroid) {
  std::vector<btVector3> w(p.vertices.size());
  std::vector<float> h(p.vertices.size());
  bool below = false, above = false;
  for (size_t i = 0; i < w.size(); ++i) {
    w[i] = t * p.vertices[i];
    h[i] = n.dot(w[i]) + d;
    below = below || h[i] < 0;
    above = above || h[i] > 0;
  }
  if (!below) return 0;
  if (!above) {
    centroid = t * p.centroid;
    return p.volume;
  }
  // Tetrahedra from a point on the plane: the cap they would need lies in the
  // plane and adds nothing, so only the clipped faces count.
  btVector3 c = t * p.centroid;
  btVector3 r = c - n * (n.dot(c) + d);
  float volume = 0;
  btVector3 moment(0, 0, 0);
  std::vector<btVector3> clipped;
  for (const auto& face : p.faces) {
    clipped.clear();
    for (size_t i = 0; i < face.size(); ++i) {
      int a = face[i], b = face[(i + 1) % face.size()];
      if (h[a] <= 0) clipped.push_back(w[a]);
      if ((h[a] < 0 && h[b] > 0) || (h[a] > 0 && h[b] < 0))
        clipped.push_back(w[a] + (w[b] - w[a]) * (h[a] / (h[a] - h[b])));
    }
    for (size_t k = 1; k + 1 < clipped.size(); ++k) {
      const btVector3 &q0 = clipped[0], &q1 = clipped[k], &q2 = clipped[k + 1];
      float v = (q0 - r).dot((q1 - r).cross(q2 - r)) / 6.0f;
      volume += v;
      moment += (r + q0 + q1 + q2) * (v / 4.0f);
    }
  }
  if (!(volume > 0)) return 0;
  centroid = moment / volume;
  return volume;
}

}  // namespace
}  // namespace physics

using namespace physics;

extern "C" {

PHYSICS_API void NewtonBodyAddBuoyancyForce(const NewtonBody* body, float fluidDensity, float fluidLinearViscosity,
                                            float fluidAngularViscosity, const float* gravityVector,
                                            NewtonGetBuoyancyPlaneFunc buoyancyPlane, void* context) {
  Body* b = GetBody(body, __func__);
  if (!b || !gravityVector || !buoyancyPlane || !b->Dynamic()) return;
  std::vector<std::pair<const Collision*, btTransform>> parts;
  const btTransform origin = b->Origin();
  ConvexParts(b->collision, origin, parts);

  float total = 0, submerged = 0;
  btVector3 moment(0, 0, 0);
  for (auto& [c, t] : parts) {
    const Polyhedron* p = PolyhedronOf(c);
    if (!p) continue;
    total += p->volume;
    float m[16], plane[4] = {0, 1, 0, 0};
    FromTransform(t, m);
    if (!buoyancyPlane(int(c->userId), context, m, plane)) continue;
    btVector3 n(plane[0], plane[1], plane[2]);
    float len = n.length();
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(plane[3])) continue;
    btVector3 centroid(0, 0, 0);
    float v = Submerged(*p, t, n / len, plane[3] / len, centroid);
    submerged += v;
    moment += centroid * v;
  }
  if (!(submerged > 0) || !(total > 0)) return;

  const btVector3 centre = moment / submerged;
  const btVector3 com = b->rb->getCenterOfMassPosition();
  const btVector3 lift = -ToVector(gravityVector) * (fluidDensity * submerged);
  b->force += lift;
  b->torque += (centre - com).cross(lift);

  const float fraction = std::min(submerged / total, 1.0f);
  b->force -= b->rb->getLinearVelocity() * (fluidLinearViscosity * b->mass * fraction);
  const btMatrix3x3& r = b->rb->getCenterOfMassTransform().getBasis();
  btVector3 spin = r * (b->inertia * (r.transpose() * b->rb->getAngularVelocity()));
  b->torque -= spin * (fluidAngularViscosity * fraction);
}

}  // extern "C"
