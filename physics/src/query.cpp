// Queries: ray casts against one collision and against a world, the convex
// cast, and the contacts between two collisions. They walk a collision down
// to convex pieces (convex shapes and single triangles) and use Bullet's GJK
// and EPA on the pieces.
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "physics/src/height_field_shape.h"
#include "physics/src/query.h"
#include "physics/src/world.h"

namespace physics {
namespace {

// The fraction reported when the ray misses or the input is rejected; it lies past the segment's
// end at 1.
constexpr float kMiss = 1.2f;

// The test is closed, so boxes that only share a face count as overlapping.
bool Overlap(const btVector3& a0, const btVector3& a1, const btVector3& b0, const btVector3& b1) {
  return a0.x() <= b1.x() && a1.x() >= b0.x() && a0.y() <= b1.y() && a1.y() >= b0.y() && a0.z() <= b1.z() &&
         a1.z() >= b0.z();
}

// Each triangle is wrapped as a zero-margin triangle placed by t, with its attribute from
// FaceAttribute. The shape lives on the stack, so fn must not keep the piece past the call.
struct TrianglePieces : btTriangleCallback {
  const Collision* c;
  btTransform t;
  const std::function<void(const Piece&)>* fn;
  void processTriangle(btVector3* v, int, int index) override {
    btTriangleShape triangle(v[0], v[1], v[2]);
    triangle.setMargin(0);
    (*fn)(Piece{&triangle, t, FaceAttribute(c, index)});
  }
};

// Collects the proxy index stored in each scene-tree leaf that a query reaches.
struct SceneLeaves : btDbvt::ICollide {
  std::vector<int> found;
  void Process(const btDbvtNode* leaf) override { found.push_back(leaf->dataAsInt); }
};

// Nearest triangle hit of a segment, for the tree's search tree.
struct TriangleRay : btTriangleCallback {
  btVector3 from, to;
  float best = -1;
  btVector3 normal;
  int index = -1;
  // Keeps the smallest segment parameter over all triangles, together with its index and
  // unnormalized face normal. Negative results count as misses, and best stays −1 when nothing is
  // hit.
  void processTriangle(btVector3* v, int, int triangleIndex) override {
    float t = SegmentTriangle(from, to, v[0], v[1], v[2]);
    if (t >= 0 && (best < 0 || t < best)) {
      best = t;
      index = triangleIndex;
      normal = (v[1] - v[0]).cross(v[2] - v[0]);
    }
  }
};

// The closest points (or the penetration) of two convex pieces.
bool Closest(const Piece& a, const Piece& b, btPointCollector& out) {
  // out receives the distance, which is negative when the pieces overlap, along with a point and
  // the normal on B in world space. EPA supplies the depth when GJK finds an overlap.
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(a.shape, b.shape, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput input;
  input.m_transformA = a.transform;
  input.m_transformB = b.transform;
  gjk.getClosestPoints(input, out, nullptr);
  return out.m_hasResult;
}

void BoxOf(const Piece& p, btVector3& lo, btVector3& hi) { p.shape->getAabb(p.transform, lo, hi); }

// The handles of the live bodies a broadphase test (a ray's or a box's)
// reaches.
template <class Callback>
struct CandidateBodies : Callback {
  std::vector<void*> bodies;
  // Returning true keeps the broadphase walking. Handles rather than pointers are kept so later
  // lookups can notice bodies that callbacks destroyed.
  bool process(const btBroadphaseProxy* proxy) override {
    Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (b && !b->dying) bodies.push_back(b->handle);
    return true;
  }
};

}  // namespace

// Calls fn for each convex piece of c, placed by t, that may touch the query box, recursing
// through compounds and scenes. A convex piece is culled by its own box, a compound child only
// when it reaches a convex leaf, and a scene or concave shape by its local query box.
void ForEachPiece(const Collision* c, const btTransform& t, const btVector3& boxMin, const btVector3& boxMax,
                  const std::function<void(const Piece&)>& fn) {
  if (c->IsConvex()) {
    Piece p{c->Convex(), t * c->offset, int(c->userId)};
    btVector3 lo, hi;
    BoxOf(p, lo, hi);
    if (Overlap(lo, hi, boxMin, boxMax)) fn(p);
  } else if (c->kind == NEWTON_COLLISION_COMPOUND) {
    for (const Collision* child : c->children) ForEachPiece(child, t, boxMin, boxMax, fn);
  } else if (c->kind == NEWTON_COLLISION_SCENE) {
    btVector3 lo, hi;
    // The query box is taken into the scene's local space as an enclosing box, which fits more
    // loosely when t rotates.
    btTransformAabb(boxMin, boxMax, 0, t.inverse(), lo, hi);
    SceneLeaves leaves;
    auto* compound = static_cast<const btCompoundShape*>(c->core.get());
    if (const btDbvt* tree = compound->getDynamicAabbTree(); tree && tree->m_root)
      tree->collideTV(tree->m_root, btDbvtVolume::FromMM(lo, hi), leaves);
    // Sorting makes the members visited in proxy index order, whatever the tree's layout.
    std::sort(leaves.found.begin(), leaves.found.end());
    for (int i : leaves.found) {
      const SceneProxy* p = c->scene->proxies[i];
      ForEachPiece(p->member, t * p->matrix, boxMin, boxMax, fn);
    }
  } else if (c->IsConcave()) {
    // Concave shapes carry their own offset, and triangles come back placed by it.
    btTransform placed = t * c->offset;
    btVector3 lo, hi;
    btTransformAabb(boxMin, boxMax, 0, placed.inverse(), lo, hi);
    TrianglePieces pieces;
    pieces.c = c, pieces.t = placed, pieces.fn = &fn;
    static_cast<const btConcaveShape*>(c->core.get())->processAllTriangles(&pieces, lo, hi);
  }
}

// Updates hit only for a strictly nearer fraction, so one RayHit carried through compounds and
// scenes ends up holding the nearest hit. Returns whether this call improved it.
bool RayCast(const Collision* c, const btTransform& t, const btVector3& from, const btVector3& to, RayHit& hit) {
  if (c->IsConvex()) {
    // The ray is cast as a zero-radius sphere moving from 'from' to 'to' against the shape, which
    // stays still.
    btSphereShape point(0);
    point.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btSubsimplexConvexCast cast(&point, c->Convex(), &simplex);
    btConvexCast::CastResult result;
    result.m_fraction = std::min(hit.fraction, 1.0f);
    btTransform placed = t * c->offset;
    if (!cast.calcTimeOfImpact(btTransform(btMatrix3x3::getIdentity(), from), btTransform(btMatrix3x3::getIdentity(), to),
                               placed, placed, result))
      return false;
    // A near-zero normal (squared length ≤ 1e-4) counts as a miss, as does a fraction that is not
    // below the current best or is above 1.
    if (result.m_normal.length2() <= 1e-4f || !(result.m_fraction < hit.fraction) || result.m_fraction > 1)
      return false;
    hit.fraction = result.m_fraction;
    hit.normal = result.m_normal.normalized();
    // The normal is flipped, when needed, to face against the ray.
    if (hit.normal.dot(to - from) > 0) hit.normal = -hit.normal;
    hit.attribute = int(c->userId);
    return true;
  }
  if (c->kind == NEWTON_COLLISION_COMPOUND) {
    bool any = false;
    // Putting the call first makes every child tried even after an earlier one hit.
    for (const Collision* child : c->children) any = RayCast(child, t, from, to, hit) || any;
    return any;
  }
  if (c->kind == NEWTON_COLLISION_SCENE) {
    btTransform inv = t.inverse();
    SceneLeaves leaves;
    auto* compound = static_cast<const btCompoundShape*>(c->core.get());
    if (const btDbvt* tree = compound->getDynamicAabbTree(); tree && tree->m_root)
      btDbvt::rayTest(tree->m_root, inv * from, inv * to, leaves);
    bool any = false;
    for (int i : leaves.found) {
      const SceneProxy* p = c->scene->proxies[i];
      any = RayCast(p->member, t * p->matrix, from, to, hit) || any;
    }
    return any;
  }
  // Kinds that are none of convex, compound, scene or concave report no hit.
  if (!c->IsConcave()) return false;
  btTransform placed = t * c->offset;
  btTransform inv = placed.inverse();
  // Concave shapes are cast in their local space. The normal is turned back by the basis alone,
  // since a direction takes no translation.
  btVector3 a = inv * from, b = inv * to;
  float fraction;
  btVector3 normal;
  int attribute;
  if (c->kind == NEWTON_COLLISION_HEIGHT_FIELD) {
    if (!c->heightField->RayCast(a, b, fraction, normal, attribute)) return false;
  } else {
    // A mesh with no face attributes, or one still being built, reports no hit.
    if (c->tree->attributes.empty() || c->tree->building) return false;
    TriangleRay ray;
    ray.from = a, ray.to = b;
    static_cast<btBvhTriangleMeshShape*>(c->core.get())->performRaycast(&ray, a, b);
    if (ray.best < 0) return false;
    fraction = ray.best;
    normal = ray.normal.normalized();
    if (normal.dot(b - a) > 0) normal = -normal;
    attribute = FaceAttribute(c, ray.index);
  }
  // Keeps the nearest-only rule used by the convex branch.
  if (!(fraction < hit.fraction)) return false;
  hit.fraction = fraction;
  hit.normal = placed.getBasis() * normal;
  hit.attribute = attribute;
  return true;
}

// Searches a only inside the overlap of the two world boxes, grown by 0.01 per side, and searches
// b by each piece of a's own box. It stops adding at max, and returns out's full size, which
// includes any entries out already held.
int Collide(const Collision* a, const btTransform& ta, const Collision* b, const btTransform& tb, int max,
            std::vector<ContactPoint>& out) {
  btVector3 a0, a1, b0, b1;
  a->shape->getAabb(ta, a0, a1);
  b->shape->getAabb(tb, b0, b1);
  if (!Overlap(a0, a1, b0, b1)) return 0;
  btVector3 lo = Max(a0, b0) - btVector3(0.01f, 0.01f, 0.01f), hi = Min(a1, b1) + btVector3(0.01f, 0.01f, 0.01f);
  ForEachPiece(a, ta, lo, hi, [&](const Piece& pa) {
    if (int(out.size()) >= max) return;
    btVector3 pa0, pa1;
    BoxOf(pa, pa0, pa1);
    ForEachPiece(b, tb, pa0, pa1, [&](const Piece& pb) {
      if (int(out.size()) >= max) return;
      btPointCollector result;
      // Pieces that are apart add nothing, while pieces touching at distance exactly 0 add a
      // contact.
      if (!Closest(pa, pb, result) || result.m_distance > 0) return;
      // The collector's point lies on B; the contact sits halfway into the overlap.
      btVector3 n = result.m_normalOnBInWorld;
      // For example, distance −0.2 gives penetration 0.2 and a point 0.1 back along the normal
      // from the collector's point.
      out.push_back({result.m_pointInWorld + n * (0.5f * result.m_distance), n, -result.m_distance});
    });
  });
  return int(out.size());
}

// Advances conservatively. Each step measures the gap and moves the cast piece along motion by the
// gap divided by the closing speed along the normal, which cannot carry it through the target. For
// example, gap 0.5 and closing speed 2 advance t by 0.25. A gap within 1e-3 is a hit.
bool Sweep(const Piece& cast, const btVector3& motion, const Piece& target, SweepHit& hit) {
  Piece moving = cast;
  const btVector3 start = cast.transform.getOrigin();
  float t = 0;
  for (int i = 0; i < 32; ++i) {
    btPointCollector result;
    if (!Closest(moving, target, result)) return false;
    // The normal points from the target to the cast shape.
    const btVector3 n = result.m_normalOnBInWorld;
    const float approach = -n.dot(motion);
    if (result.m_distance <= 1e-3f) {
      if (i == 0 && !(approach > 0)) return false;  // a touch at the start that the sweep leaves
      hit.fraction = t;
      hit.normal = n;
      hit.point = result.m_pointInWorld;
      // Only an overlap found at the start reports penetration, since later steps stop within the
      // tolerance.
      hit.penetration = i == 0 ? std::max(-result.m_distance, 0.0f) : 0.0f;
      hit.attribute = target.attribute;
      return true;
    }
    // When the piece is not closing on the target, further steps cannot reach it.
    if (!(approach > 1e-9f)) return false;
    t += result.m_distance / approach;
    if (t > 1) return false;
    moving.transform.setOrigin(start + motion * t);
  }
  // Running out of the 32 steps counts as a miss.
  return false;
}

}  // namespace physics

using namespace physics;

extern "C" {

// Casts in the collision's own space with an identity transform. On a miss, bad input or a
// zero-length segment it returns kMiss and leaves normal and attribute unwritten.
PHYSICS_API float NewtonCollisionRayCast(const NewtonCollision* collision, const float* p0, const float* p1,
                                         float* normal, int* attribute) {
  Collision* c = GetCollision(collision, __func__);
  if (!c || !p0 || !p1) return kMiss;
  btVector3 from = ToVector(p0), to = ToVector(p1);
  if ((to - from).length2() <= 0) return kMiss;
  RayHit hit;
  if (!RayCast(c, btTransform::getIdentity(), from, to, hit)) return kMiss;
  if (normal) FromVector(hit.normal, normal);
  if (attribute) *attribute = hit.attribute;
  return hit.fraction;
}

// Each output array that is given needs room for maxSize contacts: 3 floats per point and per
// normal, and 1 per penetration.
PHYSICS_API int NewtonCollisionCollide(const NewtonWorld*, int maxSize, const NewtonCollision* collisionA,
                                       const float* matrixA, const NewtonCollision* collisionB, const float* matrixB,
                                       float* contacts, float* normals, float* penetration, int) {
  Collision* a = GetCollision(collisionA, __func__);
  Collision* b = GetCollision(collisionB, __func__);
  if (!a || !b || !matrixA || !matrixB || maxSize <= 0) return 0;
  std::vector<ContactPoint> found;
  int n = Collide(a, ToTransform(matrixA), b, ToTransform(matrixB), maxSize, found);
  for (int i = 0; i < n; ++i) {
    if (contacts) FromVector(found[i].point, contacts + 3 * i);
    if (normals) FromVector(found[i].normal, normals + 3 * i);
    if (penetration) penetration[i] = found[i].penetration;
  }
  return n;
}

// Finds candidate bodies in the broadphase, casts against each body that passes the prefilter, and
// calls filter nearest first. filter's return value lowers the cutoff: returning 0.3 stops every
// hit beyond 0.3, while a hit exactly at the cutoff is still reported.
PHYSICS_API void NewtonWorldRayCast(const NewtonWorld* world, const float* p0, const float* p1,
                                    NewtonWorldRayFilterFunc filter, void* userData,
                                    NewtonWorldRayPrefilterFunc prefilter) {
  World* w = GetWorld(world, __func__);
  if (!w || !p0 || !p1 || !filter) return;
  btVector3 from = ToVector(p0), to = ToVector(p1);
  if ((to - from).length2() <= 0) return;
  CandidateBodies<btBroadphaseRayCallback> candidates;
  btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    // A zero direction component gets a huge inverse instead of a division by zero, and m_signs
    // follows the sign of each inverse.
    candidates.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    candidates.m_signs[i] = candidates.m_rayDirectionInverse[i] < 0;
  }
  // dir is unit length, so this is the segment's length.
  candidates.m_lambda_max = dir.dot(to - from);
  w->broadphase->rayTest(from, to, candidates);
  struct Hit {
    void* body;
    RayHit hit;
  };
  std::vector<Hit> hits;
  // Callbacks may destroy bodies: every handle is looked up again before use.
  for (void* h : candidates.bodies) {
    Body* b = static_cast<Body*>(FindHandle(Kind::kBody, h));
    // A prefilter returning 0 skips the body.
    if (!b || (prefilter && !prefilter(HandleOf(b), static_cast<const NewtonCollision*>(b->collision->handle), userData)))
      continue;
    if (!(b = static_cast<Body*>(FindHandle(Kind::kBody, h)))) continue;
    RayHit hit;
    // Each body gets a fresh RayHit, so its own nearest hit is found independently of the others,
    // and hits past 1 are dropped.
    if (RayCast(b->collision, b->Origin(), from, to, hit) && hit.fraction <= 1) hits.push_back({b->handle, hit});
  }
  // stable_sort keeps broadphase order among hits at equal fractions.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.hit.fraction < y.hit.fraction; });
  float limit = 1;
  for (const Hit& h : hits) {
    if (h.hit.fraction > limit) break;
    if (!FindHandle(Kind::kBody, h.body)) continue;
    float n[3];
    FromVector(h.hit.normal, n);
    limit = std::min(limit, filter(static_cast<const NewtonBody*>(h.body), n, h.hit.attribute, userData, h.hit.fraction));
  }
}

// Sweeps shape by translation only from matrix to target, and gathers every piece-on-piece hit
// with bodies that pass the prefilter, so one body can add several. Hits are sorted by fraction,
// the first maxContactsCount are copied to info, and hitParam gets the nearest fraction or kMiss.
// The count is returned even when info is null.
PHYSICS_API int NewtonWorldConvexCast(const NewtonWorld* world, const float* matrix, const float* target,
                                      const NewtonCollision* shape, float* hitParam, void* userData,
                                      NewtonWorldRayPrefilterFunc prefilter, NewtonWorldConvexCastReturnInfo* info,
                                      int maxContactsCount, int) {
  World* w = GetWorld(world, __func__);
  Collision* c = GetCollision(shape, __func__);
  if (hitParam) *hitParam = kMiss;
  if (!w || !c || !matrix || !target) return 0;
  if (!c->IsConvex() && c->kind != NEWTON_COLLISION_COMPOUND) {
    Log("%s: the cast shape must be convex or a compound of convex shapes", __func__);
    return 0;
  }
  const btTransform start = ToTransform(matrix);
  const btVector3 motion = ToVector(target) - start.getOrigin();
  btVector3 s0, s1, e0, e1;
  c->shape->getAabb(start, s0, s1);
  c->shape->getAabb(btTransform(start.getBasis(), start.getOrigin() + motion), e0, e1);
  // The box covering both the start and end positions bounds the whole sweep for the broadphase.
  const btVector3 lo = Min(s0, e0), hi = Max(s1, e1);

  CandidateBodies<btBroadphaseAabbCallback> candidates;
  w->broadphase->aabbTest(lo, hi, candidates);

  std::vector<Piece> castPieces;
  // Splitting with the shape's own start box keeps every piece of the cast shape.
  ForEachPiece(c, start, s0, s1, [&](const Piece& p) { castPieces.push_back(p); });

  std::vector<std::pair<SweepHit, void*>> hits;
  // The prefilter may destroy bodies: every handle is looked up again before use.
  for (void* h : candidates.bodies) {
    Body* b = static_cast<Body*>(FindHandle(Kind::kBody, h));
    if (!b || (prefilter && !prefilter(HandleOf(b), static_cast<const NewtonCollision*>(b->collision->handle), userData)))
      continue;
    if (!(b = static_cast<Body*>(FindHandle(Kind::kBody, h)))) continue;
    for (const Piece& cp : castPieces) {
      btVector3 c0, c1, m0, m1;
      cp.shape->getAabb(cp.transform, c0, c1);
      cp.shape->getAabb(btTransform(cp.transform.getBasis(), cp.transform.getOrigin() + motion), m0, m1);
      // Each cast piece searches the target body only within its own swept box.
      ForEachPiece(b->collision, b->Origin(), Min(c0, m0), Max(c1, m1), [&](const Piece& tp) {
        SweepHit hit;
        if (Sweep(cp, motion, tp, hit)) hits.emplace_back(hit, h);
      });
    }
  }
  // Drop the hits on bodies a later prefilter call destroyed.
  hits.erase(std::remove_if(hits.begin(), hits.end(), [](const auto& x) { return !FindHandle(Kind::kBody, x.second); }),
             hits.end());
  std::stable_sort(hits.begin(), hits.end(),
                   [](const auto& x, const auto& y) { return x.first.fraction < y.first.fraction; });
  // A negative maxContactsCount is treated as 0.
  int n = std::min(int(hits.size()), std::max(maxContactsCount, 0));
  for (int i = 0; i < n && info; ++i) {
    const SweepHit& h = hits[i].first;
    NewtonWorldConvexCastReturnInfo& r = info[i];
    // Each entry is zeroed first, so fields not set below read as 0.
    r = NewtonWorldConvexCastReturnInfo{};
    FromVector(h.point, r.point);
    r.point[3] = 1;
    FromVector(h.normal, r.normal);
    r.penetration = h.penetration;
    r.hitParam = h.fraction;
    r.contactID = h.attribute;
    r.hitBody = static_cast<const NewtonBody*>(hits[i].second);
  }
  if (hitParam && !hits.empty()) *hitParam = hits[0].first.fraction;
  return n;
}

}  // extern "C"
