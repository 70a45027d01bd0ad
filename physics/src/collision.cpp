// Collisions: construction of every kind, reference counts, mass properties
// and the face lists of NewtonCollisionForEachPolygonDo.
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <tuple>

#include "physics/src/height_field_shape.h"
#include "physics/src/scene_compound.h"
#include "physics/src/world.h"

namespace physics {
namespace {

constexpr float kPi = 3.14159265358979f;
// The number of points on each ring that Revolve builds.
constexpr int kSegments = 32;  // around curved shapes

// NaN and infinities fail as well as values of zero or less.
bool Positive(float v) { return std::isfinite(v) && v > 0; }

// Points on an ellipsoid, spread evenly (Fibonacci lattice).
std::vector<btVector3> EllipsoidPoints(float rx, float ry, float rz, int n = 162) {
  // Point i sits at height y = 1 - 2(i + 0.5)/n, with its angle advancing by the golden angle. For
  // n = 162, i = 0 gives y of about 0.9938. The unit sphere is then stretched by rx, ry and rz.
  std::vector<btVector3> p;
  const float golden = kPi * (3.0f - std::sqrt(5.0f));
  for (int i = 0; i < n; ++i) {
    float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(n);
    float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    float a = golden * float(i);
    p.emplace_back(std::cos(a) * r * rx, y * ry, std::sin(a) * r * rz);
  }
  return p;
}

// Points of a solid of revolution about x: (x, ring radius) pairs.
std::vector<btVector3> Revolve(const std::vector<std::pair<float, float>>& profile) {
  // Each profile point gives a ring of kSegments points at that x in the y-z plane, or a single
  // point on the axis when its radius is zero or less.
  std::vector<btVector3> p;
  for (auto [x, r] : profile) {
    if (r <= 0) {
      p.emplace_back(x, 0, 0);
      continue;
    }
    for (int i = 0; i < kSegments; ++i) {
      float a = 2 * kPi * float(i) / kSegments;
      p.emplace_back(x, std::cos(a) * r, std::sin(a) * r);
    }
  }
  return p;
}

std::vector<btVector3> ChamferPoints(float radius, float height) {
  // The profile is a half circle of radius height/2 centred at ring radius radius - height/2
  // (floored at 0), sampled 9 times. For radius 1 and height 0.5, the outer ring has radius 1 at x
  // = 0 and the end rings have radius 0.75 at x = ±0.25.
  float tube = height * 0.5f, inner = std::max(radius - tube, 0.0f);
  std::vector<std::pair<float, float>> profile;
  for (int i = 0; i <= 8; ++i) {
    float a = -kPi / 2 + kPi * float(i) / 8;
    profile.emplace_back(tube * std::sin(a), inner + tube * std::cos(a));
  }
  return Revolve(profile);
}

std::vector<btVector3> CapsulePoints(float radius, float height) {
  // Two quarter circles of 7 samples each are joined by the straight part. For radius 0.5 and
  // height 2, half = 0.5, the tips are single points at x = ±1, and the full rings are at x =
  // ±0.5.
  float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<std::pair<float, float>> profile;
  for (int i = 0; i <= 6; ++i) {
    float a = kPi / 2 * float(i) / 6;
    profile.emplace_back(-half - radius * std::cos(a), radius * std::sin(a));
  }
  for (int i = 6; i >= 0; --i) {
    float a = kPi / 2 * float(i) / 6;
    profile.emplace_back(half + radius * std::cos(a), radius * std::sin(a));
  }
  return Revolve(profile);
}

// The convex points a collision's polyhedron is the hull of, in its core frame.
std::vector<btVector3> ConvexPoints(const Collision* c) {
  // Box corners take bit 0 of i for x, bit 1 for y and bit 2 for z. Cylinders are two rings at x =
  // ±height/2, and cones have a base ring at -height/2 and an apex at +height/2. Kinds not listed
  // give no points.
  const float* d = c->dims;
  switch (c->kind) {
    case NEWTON_COLLISION_BOX: {
      std::vector<btVector3> p;
      for (int i = 0; i < 8; ++i)
        p.emplace_back((i & 1 ? 0.5f : -0.5f) * d[0], (i & 2 ? 0.5f : -0.5f) * d[1], (i & 4 ? 0.5f : -0.5f) * d[2]);
      return p;
    }
    case NEWTON_COLLISION_SPHERE: return EllipsoidPoints(d[0], d[1], d[2]);
    case NEWTON_COLLISION_CYLINDER: return Revolve({{-d[1] / 2, d[0]}, {d[1] / 2, d[0]}});
    case NEWTON_COLLISION_CHAMFER_CYLINDER: return ChamferPoints(d[0], d[1]);
    case NEWTON_COLLISION_CAPSULE: return CapsulePoints(d[0], d[1]);
    case NEWTON_COLLISION_CONE: return Revolve({{-d[1] / 2, d[0]}, {d[1] / 2, 0}});
    case NEWTON_COLLISION_CONVEX_HULL: return c->hullPoints;
  }
  return {};
}

// A Bullet hull around the points, shrunk by its margin so that the rounded
// surface stays on the given one.
std::unique_ptr<btConvexHullShape> HullShape(const std::vector<btVector3>& points) {
  // The points must not be empty, since points[0] seeds the bounds.
  btVector3 lo = points[0], hi = points[0];
  for (const btVector3& p : points) lo.setMin(p), hi.setMax(p);
  btVector3 ext = hi - lo;
  // The margin is a tenth of the smallest extent, capped at 0.04; a unit cube gets 0.04.
  float margin = std::min(0.04f, 0.1f * std::min({ext.x(), ext.y(), ext.z()}));
  btConvexHullComputer hull;
  // compute moves the faces inward by up to the margin and returns the amount it managed. That
  // amount becomes the shape's margin, so the rounded surface stays on the input. With no shrink
  // or a flat result, the raw points get a tiny margin instead.
  float shrunk = hull.compute(&points[0].x(), int(sizeof(btVector3)), int(points.size()), margin, 0.25f);
  auto shape = std::make_unique<btConvexHullShape>();
  if (shrunk > 0 && hull.vertices.size() >= 4) {
    for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
    shape->setMargin(shrunk);
  } else {
    for (const btVector3& p : points) shape->addPoint(p, false);
    shape->setMargin(0.001f);
  }
  // addPoint was called without recalculating, so the local box is computed once here.
  shape->recalcLocalAabb();
  return shape;
}

Collision* NewCollision(int kind, int id, const btTransform* offset) {
  auto* c = new Collision;
  c->kind = kind;
  c->userId = unsigned(id);
  if (offset) {
    c->offset = *offset;
    // An identity offset leaves hasOffset false, so Publish skips the wrapper; a null offset keeps
    // the default.
    c->hasOffset = !(offset->getOrigin().fuzzyZero() && offset->getBasis() == btMatrix3x3::getIdentity());
  }
  return c;
}

// For example, radius 0.1 with half height 0.5 gives min(0.04, 0.025) = 0.025.
float SmallMargin(float a, float b) { return std::min(0.04f, 0.25f * std::min(a, b)); }

}  // namespace

Collision::~Collision() {
  // The wrapper and core are dropped before children are released, because they refer to shapes
  // the children own.
  placed.reset();
  core.reset();
  for (Collision* child : children) Release(child);
  if (scaledFrom) Release(scaledFrom);
  if (scene)
    for (SceneProxy* p : scene->proxies) {
      Release(p->member);
      RemoveHandle(p->handle);
      delete p;
    }
}

Collision* GetCollision(const void* handle, const char* fn) {
  return static_cast<Collision*>(LookUp(Kind::kCollision, handle, fn));
}

NewtonCollision* Publish(Collision* c) {
  // Null passes through, so creators can write Publish(Make...) after logging a failure.
  if (!c) return nullptr;
  if (c->hasOffset) {
    c->placed = std::make_unique<btCompoundShape>(false, 1);
    c->placed->addChildShape(c->offset, c->core.get());
    // shape is what bodies, scenes and queries use: the offset wrapper when there is one,
    // otherwise the core.
    c->shape = c->placed.get();
  } else {
    c->shape = c->core.get();
  }
  c->handle = AddHandle(Kind::kCollision, c);
  return static_cast<NewtonCollision*>(c->handle);
}

void Retain(Collision* c) { ++c->refs; }

void Release(Collision* c) {
  // The handle is removed before the object is deleted, and only when the last reference goes.
  if (--c->refs > 0) return;
  RemoveHandle(c->handle);
  delete c;
}

Collision* MakeNull() {
  Collision* c = NewCollision(NEWTON_COLLISION_NULL, 0, nullptr);
  c->core = std::make_unique<btEmptyShape>();
  return c;
}

Collision* MakeBox(float dx, float dy, float dz, int id, const btTransform* offset) {
  if (!Positive(dx) || !Positive(dy) || !Positive(dz)) return nullptr;
  Collision* c = NewCollision(NEWTON_COLLISION_BOX, id, offset);
  c->dims[0] = dx, c->dims[1] = dy, c->dims[2] = dz;
  auto box = std::make_unique<btBoxShape>(btVector3(dx, dy, dz) * 0.5f);
  // Bullet keeps a box's margin inside its half extents; here it is an eighth of the smallest
  // size, capped at 0.04.
  box->setMargin(std::min(0.04f, 0.125f * std::min({dx, dy, dz})));
  c->core = std::move(box);
  return c;
}

Collision* MakeSphere(float rx, float ry, float rz, int id, const btTransform* offset) {
  if (!Positive(rx) || !Positive(ry) || !Positive(rz)) return nullptr;
  Collision* c = NewCollision(NEWTON_COLLISION_SPHERE, id, offset);
  c->dims[0] = rx, c->dims[1] = ry, c->dims[2] = rz;
  // Equal radii use Bullet's exact sphere; unequal ones use a hull of the 162 ellipsoid points.
  if (rx == ry && ry == rz)
    c->core = std::make_unique<btSphereShape>(rx);
  else
    c->core = HullShape(EllipsoidPoints(rx, ry, rz));
  return c;
}

Collision* MakeRound(int kind, float radius, float height, int id, const btTransform* offset) {
  if (!Positive(radius) || !Positive(height)) return nullptr;
  Collision* c = NewCollision(kind, id, offset);
  c->dims[0] = radius, c->dims[1] = height;
  switch (kind) {
    case NEWTON_COLLISION_CYLINDER: {
      // All round kinds lie along x. The cylinder's half extents are (height/2, radius, radius).
      auto s = std::make_unique<btCylinderShapeX>(btVector3(height * 0.5f, radius, radius));
      s->setMargin(SmallMargin(radius, height * 0.5f));
      c->core = std::move(s);
      break;
    }
    case NEWTON_COLLISION_CAPSULE:
      // Bullet's capsule height is the straight part: radius 0.5 and height 2 give 1, and a height
      // under twice the radius gives 0.
      c->core = std::make_unique<btCapsuleShapeX>(radius, std::max(height - 2 * radius, 0.0f));
      break;
    case NEWTON_COLLISION_CONE: {
      auto s = std::make_unique<btConeShapeX>(radius, height);
      s->setMargin(std::min(0.01f, 0.05f * std::min(radius, height)));
      c->core = std::move(s);
      break;
    }
    // Any kind not listed above becomes a chamfer cylinder.
    default:  // chamfer cylinder
      c->kind = NEWTON_COLLISION_CHAMFER_CYLINDER;
      c->core = HullShape(ChamferPoints(radius, height));
      break;
  }
  return c;
}

Collision* MakeHull(const std::vector<btVector3>& input, float tolerance, int id, const btTransform* offset) {
  for (const btVector3& p : input)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) return nullptr;
  std::unique_ptr<Polyhedron> poly = BuildPolyhedron(input);
  if (!poly) return nullptr;
  // Weld hull vertices closer than the tolerance, then take the hull again.
  std::vector<btVector3> points;
  // A negative or non-finite tolerance becomes 0, which welds only identical points.
  float tol = std::isfinite(tolerance) ? std::max(tolerance, 0.0f) : 0.0f;
  for (const btVector3& v : poly->vertices) {
    bool near = false;
    // A vertex is dropped when it lies within the tolerance of any vertex already kept. With
    // tolerance 0.01, (0.005, 0, 0) is dropped after (0, 0, 0).
    for (const btVector3& q : points) near = near || (v - q).length() <= tol;
    if (!near) points.push_back(v);
  }
  // After welding, the hull is taken again and its vertices replace the points, since some kept
  // points may now be inside it.
  if (points.size() != poly->vertices.size()) {
    poly = BuildPolyhedron(points);
    if (!poly) return nullptr;
    points = poly->vertices;
  }
  Collision* c = NewCollision(NEWTON_COLLISION_CONVEX_HULL, id, offset);
  c->hullPoints = points;
  c->tolerance = tol;
  c->core = HullShape(points);
  c->polyhedron = std::move(poly);
  return c;
}

Collision* MakeCompound(const std::vector<Collision*>& members, int id) {
  Collision* c = NewCollision(NEWTON_COLLISION_COMPOUND, id, nullptr);
  auto compound = std::make_unique<btCompoundShape>(true, int(members.size()));
  for (Collision* m : members) {
    // The member's offset and core are added, not its placed wrapper, so each offset counts once;
    // each member gains a reference for as long as the compound lives.
    compound->addChildShape(m->offset, m->core.get());
    Retain(m);
    c->children.push_back(m);
  }
  c->core = std::move(compound);
  return c;
}

Collision* MakeHeightField(int width, int height, int diagonals, const uint16_t* elevation,
                           const uint8_t* attributes, float horizontalScale, float verticalScale, int id) {
  // Grids need at least 2 x 2 samples and at most 2^28 of them; the product is taken in 64 bits so
  // it cannot overflow. For example, 20000 x 20000 is rejected. A vertical scale of 0 is allowed.
  if (width < 2 || height < 2 || int64_t(width) * height > (int64_t(1) << 28) || !elevation ||
      !Positive(horizontalScale) || !std::isfinite(verticalScale) || verticalScale < 0)
    return nullptr;
  // The shape (which copies the arrays) first: when it cannot be had,
  // nothing else was made.
  auto hf = std::make_unique<HeightFieldShape>(width, height, diagonals, horizontalScale, verticalScale, elevation,
                                               attributes);
  Collision* c = NewCollision(NEWTON_COLLISION_HEIGHT_FIELD, id, nullptr);
  c->heightField = hf.get();
  c->core = std::move(hf);
  return c;
}

Collision* MakeScene(int id) {
  Collision* c = NewCollision(NEWTON_COLLISION_SCENE, id, nullptr);
  c->core = std::make_unique<SceneCompound>();
  c->scene = std::make_unique<SceneData>();
  return c;
}

namespace {

// The proxy of the scene's child `index`, just added.
SceneProxy* NewProxy(Collision* scene, Collision* member, const btTransform& matrix, int index) {
  // The index must match the proxy's position both in the compound and in the proxy list, and
  // RemoveProxy keeps the two aligned.
  auto* p = new SceneProxy;
  p->scene = scene;
  p->member = member;
  p->matrix = matrix;
  p->index = index;
  Retain(member);
  scene->scene->proxies.push_back(p);
  p->handle = AddHandle(Kind::kProxy, p);
  return p;
}

}  // namespace

SceneProxy* AddProxy(Collision* scene, Collision* member, const btTransform& matrix) {
  auto* compound = static_cast<btCompoundShape*>(scene->core.get());
  // The new child's index is the child count before adding. The member's shape, offset included,
  // is placed by the matrix.
  const int index = compound->getNumChildShapes();
  compound->addChildShape(matrix, member->shape);
  return NewProxy(scene, member, matrix, index);
}

std::vector<SceneProxy*> AddProxies(Collision* scene, const std::vector<Collision*>& members,
                                    const std::vector<btTransform>& matrices) {
  auto* compound = static_cast<SceneCompound*>(scene->core.get());
  // Children are added as one batch, starting at the current count; matrices needs an entry for
  // each member.
  const int first = compound->getNumChildShapes();
  std::vector<btCollisionShape*> shapes;
  shapes.reserve(members.size());
  for (Collision* m : members) shapes.push_back(m->shape);
  compound->AddChildren(int(members.size()), shapes.data(), matrices.data());
  std::vector<SceneProxy*> made;
  made.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i)
    made.push_back(NewProxy(scene, members[i], matrices[i], first + int(i)));
  return made;
}

void RemoveProxy(SceneProxy* p) {
  Collision* scene = p->scene;
  auto* compound = static_cast<btCompoundShape*>(scene->core.get());
  auto& list = scene->scene->proxies;
  int i = p->index;
  compound->removeChildShapeByIndex(i);  // moves the last child into i
  // The same swap is made in the list, and the moved proxy's index is updated. When p was last, it
  // is itself the one moved and is then popped.
  list[i] = list.back();
  list[i]->index = i;
  list.pop_back();
  Release(p->member);
  RemoveHandle(p->handle);
  delete p;
}

namespace {

std::shared_ptr<const Polyhedron> BuildPrimitivePolyhedron(const Collision* c) {
  std::shared_ptr<const Polyhedron> p = BuildPolyhedron(ConvexPoints(c));
  // A tessellated sphere keeps the true volume.
  if (p && c->kind == NEWTON_COLLISION_SPHERE) {
    const float exact = 4.0f / 3.0f * kPi * c->dims[0] * c->dims[1] * c->dims[2];
    const float s = std::cbrt(exact / p->volume);
    std::vector<btVector3> scaled;
    for (const btVector3& v : p->vertices) scaled.push_back(v * s);
    p = BuildPolyhedron(scaled);
  }
  return p;
}

// A primitive's polyhedron follows from its kind and sizes alone, and
// building it (a hull of up to a few hundred points) is most of the cost of
// making a body of it; the bodies a program makes again and again (its
// characters' controllers, its crates) share the most recent ones.
std::shared_ptr<const Polyhedron> PrimitivePolyhedron(const Collision* c) {
  struct Entry {
    int kind;
    std::uint32_t dims[3];
    std::shared_ptr<const Polyhedron> polyhedron;
  };
  constexpr std::size_t kKept = 32;
  static std::mutex mutex;
  static std::deque<Entry> recent;  // most recent first
  // The key is the kind plus the exact bits of each size, with no tolerance, so 0.0 and -0.0
  // differ.
  Entry key{c->kind, {}, nullptr};
  for (int i = 0; i < 3; ++i) key.dims[i] = std::bit_cast<std::uint32_t>(c->dims[i]);
  const auto same = [&](const Entry& e) { return e.kind == key.kind && std::ranges::equal(e.dims, key.dims); };
  {
    std::lock_guard lock(mutex);
    // A hit leaves the order unchanged, so the entry dropped is always the one added longest ago.
    if (auto it = std::ranges::find_if(recent, same); it != recent.end()) return it->polyhedron;
  }
  // The build runs outside the lock. The check is repeated before inserting because another thread
  // may have added the same key meanwhile; each caller still returns what it built.
  key.polyhedron = BuildPrimitivePolyhedron(c);
  std::lock_guard lock(mutex);
  if (std::ranges::find_if(recent, same) == recent.end()) {
    recent.push_front(key);
    if (recent.size() > kKept) recent.pop_back();
  }
  return key.polyhedron;
}

}  // namespace

const Polyhedron* PolyhedronOf(const Collision* c) {
  if (!c->IsConvex()) return nullptr;
  // The polyhedron is built on first use and kept. Hulls use their own points; primitives go
  // through the shared cache. Non-convex kinds get null.
  if (!c->polyhedron)
    c->polyhedron = c->kind == NEWTON_COLLISION_CONVEX_HULL ? BuildPolyhedron(ConvexPoints(c)) : PrimitivePolyhedron(c);
  return c->polyhedron.get();
}

const MassProperties& MassOf(const Collision* c) {
  // The result is computed once and kept in c->mass.
  if (c->mass) return *c->mass;
  auto m = std::make_unique<MassProperties>();
  // This is the fallback: a solid box per unit mass about the box centre, e.g. Ixx = (ey² +
  // ez²)/12. A 2 x 2 x 2 box gives 8/12, about 0.667, on each axis.
  auto boxOf = [&](const btCollisionShape* s) {
    btVector3 lo, hi;
    s->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 e = hi - lo;
    m->origin = (lo + hi) * 0.5f;
    m->inertia = btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(),
                           e.x() * e.x() + e.y() * e.y()) / 12.0f;
  };
  // Inertia tensor (about its own centroid, per unit mass) of a convex member
  // and its volume, in the frame of its parent.
  auto convex = [](const Collision* x, btMatrix3x3& tensor, btVector3& centre, float& volume) {
    const btMatrix3x3& r = x->offset.getBasis();
    // Only a true sphere with equal radii takes the exact route, 0.4 r² per unit mass.
    if (x->kind == NEWTON_COLLISION_SPHERE && x->dims[0] == x->dims[1] && x->dims[1] == x->dims[2]) {
      float i = 0.4f * x->dims[0] * x->dims[0];
      tensor.setValue(i, 0, 0, 0, i, 0, 0, 0, i);
      centre = x->offset.getOrigin();
      volume = 4.0f / 3.0f * kPi * x->dims[0] * x->dims[0] * x->dims[0];
      return true;
    }
    const Polyhedron* p = PolyhedronOf(x);
    if (!p) return false;
    // Dividing by volume gives inertia per unit mass, and R I Rᵀ turns it into the parent's frame.
    tensor = r * (p->inertia * (1.0f / p->volume)) * r.transpose();
    centre = x->offset * p->centroid;
    volume = p->volume;
    return true;
  };
  btMatrix3x3 tensor;
  btVector3 centre;
  float volume = 0;
  // A convex collision whose polyhedron cannot be had falls back to its core's box, which does not
  // include the offset.
  if (c->IsConvex()) {
    if (convex(c, tensor, centre, volume)) {
      m->inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
      m->origin = centre;
      m->volume = volume;
    } else {
      boxOf(c->core.get());
    }
  } else if (c->kind == NEWTON_COLLISION_COMPOUND && !c->children.empty()) {
    std::vector<std::tuple<btMatrix3x3, btVector3, float>> parts;
    float total = 0;
    btVector3 com(0, 0, 0);
    // Members that yield no polyhedron are skipped and do not count in the total volume.
    for (const Collision* child : c->children)
      if (convex(child, tensor, centre, volume)) {
        parts.emplace_back(tensor, centre, volume);
        total += volume;
        com += centre * volume;
      }
    if (total > 0) {
      com /= total;
      btMatrix3x3 sum;
      sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
      for (auto& [t, ctr, v] : parts) {
        btVector3 d = ctr - com;
        float w = v / total;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) sum[i][j] += w * (t[i][j] + (i == j ? d.length2() : 0.0f) - d[i] * d[j]);
      }
      // Only the diagonal is reported; products of inertia are dropped.
      m->inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
      m->origin = com;
      m->volume = total;
    } else {
      boxOf(c->core.get());
    }
  } else if (c->kind == NEWTON_COLLISION_NULL) {
    m->inertia = btVector3(0.4f, 0.4f, 0.4f);
  } else {
    // Other kinds use the box of their shape, offset included.
    boxOf(c->shape);
  }
  c->mass = std::move(m);
  return *c->mass;
}

int FaceAttribute(const Collision* c, int triangleIndex) {
  // Tree faces index the per-triangle attributes, and an index out of range gives 0. Other kinds
  // give the collision's user id.
  if (c->kind == NEWTON_COLLISION_TREE && c->tree) {
    if (triangleIndex >= 0 && size_t(triangleIndex) < c->tree->attributes.size())
      return c->tree->attributes[triangleIndex];
    return 0;
  }
  if (c->kind == NEWTON_COLLISION_HEIGHT_FIELD) return c->heightField->AttributeOfTriangle(triangleIndex);
  return int(c->userId);
}

void RefreshUsers(Collision* c) {
  // Only bodies in a world have broadphase boxes to refresh.
  for (Body* b : c->users)
    if (b->inWorld) b->world->dynamics->updateSingleAabb(b->rb.get());
}

Collision* ScaledCopy(Collision* c, const btVector3& s) {
  Collision* copy = nullptr;
  // Vertices are placed at the offset before stretching, so the copy has no offset and its axes
  // are those of the collision's space. A tolerance of 0 keeps every vertex.
  if (c->IsConvex()) {
    // The polyhedron placed at the offset, stretched along the axes of the
    // collision's space: exact for boxes and hulls, the usual tessellation
    // for round shapes.
    const Polyhedron* p = PolyhedronOf(c);
    if (!p) return nullptr;
    std::vector<btVector3> points;
    points.reserve(p->vertices.size());
    for (const btVector3& v : p->vertices) points.push_back((c->offset * v) * s);
    copy = MakeHull(points, 0, int(c->userId), nullptr);
  } else if (c->kind == NEWTON_COLLISION_COMPOUND) {
    std::vector<Collision*> members;
    for (Collision* child : c->children) {
      Collision* m = ScaledCopy(child, s);
      // The first member that cannot be stretched fails the whole compound.
      if (!m) break;
      members.push_back(m);
    }
    if (members.size() == c->children.size()) copy = MakeCompound(members, int(c->userId));
    // The compound retains each member it takes, so each copy's own reference is given up here,
    // also when no compound was made.
    for (Collision* m : members) Release(m);
    if (!copy) return nullptr;
  } else if (c->kind == NEWTON_COLLISION_TREE && c->tree && !c->tree->building) {
    const TreeData& t = *c->tree;
    copy = MakeTree(int(c->userId));
    Publish(copy);
    TreeBegin(copy);
    auto vertex = [&](int i) {
      const float* v = &t.vertices[size_t(3) * size_t(i)];
      return btVector3(v[0], v[1], v[2]) * s;
    };
    for (size_t k = 0; k < t.attributes.size(); ++k)
      TreeAddTriangle(copy, vertex(t.indices[3 * k]), vertex(t.indices[3 * k + 1]), vertex(t.indices[3 * k + 2]),
                      t.attributes[k]);
    TreeEnd(copy);
    // Each copy holds a reference to what it stretches, which its destructor releases.
    copy->scaledFrom = c;
    Retain(c);
    return copy;
  } else {
    return nullptr;
  }
  if (!copy) return nullptr;
  Publish(copy);
  copy->scaledFrom = c;
  Retain(c);
  return copy;
}

}  // namespace physics

using namespace physics;

namespace {

// A null matrix means the identity.
btTransform OffsetOf(const float* m) { return m ? ToTransform(m) : btTransform::getIdentity(); }

void EmitFace(NewtonCollisionIteratorFunc callback, void* userData, const btTransform& t,
              const btVector3* points, int count, int faceId) {
  float buffer[3 * 64];
  // At most 64 vertices are passed on; a longer face keeps its first 64.
  count = std::min(count, 64);
  for (int i = 0; i < count; ++i) FromVector(t * points[i], &buffer[3 * i]);
  callback(userData, count, buffer, faceId);
}

struct FaceEmitter : btTriangleCallback {
  NewtonCollisionIteratorFunc callback;
  void* userData;
  btTransform t;
  const Collision* c;
  // The triangle index picks the face attribute for trees and height fields.
  void processTriangle(btVector3* triangle, int, int index) override {
    EmitFace(callback, userData, t, triangle, 3, FaceAttribute(c, index));
  }
};

void ForEachPolygon(const Collision* c, const btTransform& t, NewtonCollisionIteratorFunc callback,
                    void* userData) {
  if (c->IsConvex()) {
    const Polyhedron* p = PolyhedronOf(c);
    if (!p) return;
    // The convex faces are passed in the placed frame, and each face carries the collision's user
    // id.
    btTransform placed = t * c->offset;
    std::vector<btVector3> loop;
    for (const auto& face : p->faces) {
      loop.clear();
      for (int i : face) loop.push_back(p->vertices[i]);
      EmitFace(callback, userData, placed, loop.data(), int(loop.size()), int(c->userId));
    }
  } else if (c->kind == NEWTON_COLLISION_COMPOUND) {
    // Children get the parent's transform and add their own offset in the convex branch.
    for (const Collision* child : c->children) ForEachPolygon(child, t, callback, userData);
  } else if (c->kind == NEWTON_COLLISION_SCENE) {
    // Each member is placed by its proxy matrix and then its own offset.
    for (const SceneProxy* p : c->scene->proxies) ForEachPolygon(p->member, t * p->matrix, callback, userData);
  } else if (c->IsConcave()) {
    FaceEmitter e;
    e.callback = callback, e.userData = userData, e.t = t * c->offset, e.c = c;
    // The huge box makes Bullet visit every triangle.
    btVector3 big(1e30f, 1e30f, 1e30f);
    static_cast<const btConcaveShape*>(c->core.get())->processAllTriangles(&e, -big, big);
  }
}

}  // namespace

extern "C" {

PHYSICS_API NewtonCollision* NewtonCreateNull(const NewtonWorld* world) {
  if (!GetWorld(world, __func__)) return nullptr;
  return Publish(MakeNull());
}

PHYSICS_API NewtonCollision* NewtonCreateBox(const NewtonWorld* world, float dx, float dy, float dz, int shapeID,
                                             const float* offsetMatrix) {
  if (!GetWorld(world, __func__)) return nullptr;
  btTransform o = OffsetOf(offsetMatrix);
  Collision* c = MakeBox(dx, dy, dz, shapeID, &o);
  // On failure the log is written and Publish(nullptr) returns null.
  if (!c) Log("%s: sizes must be positive", __func__);
  return Publish(c);
}

PHYSICS_API NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, float radiusX, float radiusY,
                                                float radiusZ, int shapeID, const float* offsetMatrix) {
  if (!GetWorld(world, __func__)) return nullptr;
  btTransform o = OffsetOf(offsetMatrix);
  Collision* c = MakeSphere(radiusX, radiusY, radiusZ, shapeID, &o);
  if (!c) Log("%s: radii must be positive", __func__);
  return Publish(c);
}

// This is shared by the four round kinds, so the error names the calling function.
static NewtonCollision* CreateRound(const NewtonWorld* world, int kind, float radius, float height, int shapeID,
                                    const float* offsetMatrix, const char* fn) {
  if (!GetWorld(world, fn)) return nullptr;
  btTransform o = OffsetOf(offsetMatrix);
  Collision* c = MakeRound(kind, radius, height, shapeID, &o);
  if (!c) Log("%s: radius and height must be positive", fn);
  return Publish(c);
}

PHYSICS_API NewtonCollision* NewtonCreateCylinder(const NewtonWorld* world, float radius, float height, int shapeID,
                                                  const float* offsetMatrix) {
  return CreateRound(world, NEWTON_COLLISION_CYLINDER, radius, height, shapeID, offsetMatrix, __func__);
}

PHYSICS_API NewtonCollision* NewtonCreateChamferCylinder(const NewtonWorld* world, float radius, float height,
                                                         int shapeID, const float* offsetMatrix) {
  return CreateRound(world, NEWTON_COLLISION_CHAMFER_CYLINDER, radius, height, shapeID, offsetMatrix, __func__);
}

PHYSICS_API NewtonCollision* NewtonCreateCapsule(const NewtonWorld* world, float radius, float height, int shapeID,
                                                 const float* offsetMatrix) {
  return CreateRound(world, NEWTON_COLLISION_CAPSULE, radius, height, shapeID, offsetMatrix, __func__);
}

PHYSICS_API NewtonCollision* NewtonCreateCone(const NewtonWorld* world, float radius, float height, int shapeID,
                                              const float* offsetMatrix) {
  return CreateRound(world, NEWTON_COLLISION_CONE, radius, height, shapeID, offsetMatrix, __func__);
}

PHYSICS_API NewtonCollision* NewtonCreateConvexHull(const NewtonWorld* world, int count, const float* vertexCloud,
                                                    int strideInBytes, float tolerance, int shapeID,
                                                    const float* offsetMatrix) {
  if (!GetWorld(world, __func__)) return nullptr;
  // The stride must cover three floats. Point i is read at byte i × stride, computed in size_t.
  if (count < 4 || !vertexCloud || strideInBytes < int(3 * sizeof(float))) {
    Log("%s: needs at least 4 points and a stride of 12 bytes or more", __func__);
    return nullptr;
  }
  std::vector<btVector3> points;
  for (int i = 0; i < count; ++i)
    points.push_back(ToVector(reinterpret_cast<const float*>(reinterpret_cast<const char*>(vertexCloud) +
                                                              size_t(i) * strideInBytes)));
  btTransform o = OffsetOf(offsetMatrix);
  Collision* c = MakeHull(points, tolerance, shapeID, &o);
  if (!c) Log("%s: the points enclose no volume", __func__);
  return Publish(c);
}

PHYSICS_API NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* world, int count,
                                                           NewtonCollision* const* collisionArray, int shapeID) {
  if (!GetWorld(world, __func__)) return nullptr;
  std::vector<Collision*> members;
  // A null array gives an empty compound, as does a count of 0 or less. One bad or non-convex
  // member fails the whole call.
  for (int i = 0; i < count && collisionArray; ++i) {
    Collision* m = GetCollision(collisionArray[i], __func__);
    if (!m) return nullptr;
    if (!m->IsConvex()) {
      Log("%s: member %d is not convex", __func__, i);
      return nullptr;
    }
    members.push_back(m);
  }
  return Publish(MakeCompound(members, shapeID));
}

PHYSICS_API NewtonCollision* NewtonCreateHeightFieldCollision(const NewtonWorld* world, int width, int height,
                                                              int gridsDiagonals, const unsigned short* elevationMap,
                                                              const unsigned char* attributeMap,
                                                              float horizontalScale, float verticalScale,
                                                              int shapeID) {
  if (!GetWorld(world, __func__)) return nullptr;
  Collision* c = nullptr;
  // The height field copies the elevation and attribute arrays, so a huge grid can run out of
  // memory; that case is logged and gives null.
  try {
    c = MakeHeightField(width, height, gridsDiagonals, elevationMap, attributeMap, horizontalScale, verticalScale,
                        shapeID);
  } catch (const std::bad_alloc&) {
    Log("%s: no memory for %d x %d samples", __func__, width, height);
    return nullptr;
  }
  if (!c) Log("%s: bad size, scale or elevation array", __func__);
  return Publish(c);
}

PHYSICS_API void NewtonCollisionMakeUnique(const NewtonWorld* world, const NewtonCollision* collision) {
  if (GetWorld(world, __func__)) GetCollision(collision, __func__);
}

PHYSICS_API void NewtonAddCollisionReference(const NewtonCollision* collision) {
  if (Collision* c = GetCollision(collision, __func__)) Retain(c);
}

PHYSICS_API void NewtonReleaseCollision(const NewtonWorld*, const NewtonCollision* collision) {
  // Collisions belong to no world: any world handle, or none, is accepted.
  if (!collision) return;
  if (Collision* c = GetCollision(collision, __func__)) Release(c);
}

PHYSICS_API void NewtonCollisionGetInfo(const NewtonCollision* collision, NewtonCollisionInfoRecord* info) {
  Collision* c = GetCollision(collision, __func__);
  if (!c || !info) return;
  *info = NewtonCollisionInfoRecord{};
  FromTransform(c->offset, info->offsetMatrix);
  info->collisionType = c->kind;
  info->referenceCount = c->refs;
  info->collisionUserID = int(c->userId);
  switch (c->kind) {
    case NEWTON_COLLISION_BOX: info->param.box = {c->dims[0], c->dims[1], c->dims[2]}; break;
    case NEWTON_COLLISION_SPHERE: info->param.sphere = {c->dims[0], c->dims[1], c->dims[2]}; break;
    case NEWTON_COLLISION_CYLINDER:
    case NEWTON_COLLISION_CHAMFER_CYLINDER:
    case NEWTON_COLLISION_CAPSULE:
    case NEWTON_COLLISION_CONE:
      info->param.cylinder = {c->dims[0], c->dims[1]};
      break;
    case NEWTON_COLLISION_CONVEX_HULL:
      // The point is the hull's own storage, one btVector3 per point, and stays valid while the
      // collision lives.
      info->param.convexHull = {int(c->hullPoints.size()), int(sizeof(btVector3)),
                                c->hullPoints.empty() ? nullptr : &c->hullPoints[0].x()};
      break;
    case NEWTON_COLLISION_COMPOUND: info->param.compound.childrenCount = int(c->children.size()); break;
    case NEWTON_COLLISION_TREE:
      info->param.tree = {int(c->tree->vertices.size() / 3), int(c->tree->attributes.size())};
      break;
    case NEWTON_COLLISION_HEIGHT_FIELD: {
      HeightFieldShape* h = c->heightField;
      // The two arrays are the height field's own copies.
      info->param.heightField = {h->width(),           h->height(),           h->diagonals(),
                                 h->horizontalScale(), h->verticalScale(),    h->elevation().data(),
                                 h->attributes().data()};
      break;
    }
    case NEWTON_COLLISION_SCENE: info->param.scene.proxyCount = int(c->scene->proxies.size()); break;
  }
}

PHYSICS_API void NewtonCollisionSetUserID(const NewtonCollision* collision, unsigned id) {
  if (Collision* c = GetCollision(collision, __func__)) c->userId = id;
}

PHYSICS_API unsigned NewtonCollisionGetUserID(const NewtonCollision* collision) {
  Collision* c = GetCollision(collision, __func__);
  return c ? c->userId : 0;
}

PHYSICS_API void NewtonCollisionCalculateAABB(const NewtonCollision* collision, const float* matrix, float* p0,
                                              float* p1) {
  Collision* c = GetCollision(collision, __func__);
  if (!c || !p0 || !p1) return;
  btVector3 lo, hi;
  // The shape includes the offset; a null matrix places it at the identity.
  c->shape->getAabb(OffsetOf(matrix), lo, hi);
  FromVector(lo, p0);
  FromVector(hi, p1);
}

PHYSICS_API void NewtonCollisionForEachPolygonDo(const NewtonCollision* collision, const float* matrix,
                                                 NewtonCollisionIteratorFunc callback, void* userData) {
  Collision* c = GetCollision(collision, __func__);
  if (!c || !callback) return;
  ForEachPolygon(c, OffsetOf(matrix), callback, userData);
}

PHYSICS_API void NewtonConvexCollisionCalculateInertialMatrix(const NewtonCollision* collision, float* inertia,
                                                              float* origin) {
  Collision* c = GetCollision(collision, __func__);
  if (!c) return;
  // The inertia is per unit mass and comes from MassOf, so later calls reuse the stored result.
  const MassProperties& m = MassOf(c);
  if (inertia) FromVector(m.inertia, inertia);
  if (origin) FromVector(m.origin, origin);
}

PHYSICS_API float NewtonConvexCollisionCalculateVolume(const NewtonCollision* collision) {
  Collision* c = GetCollision(collision, __func__);
  // Kinds that fall back to a box, and null collisions, leave the volume at MassProperties'
  // default.
  return c ? MassOf(c).volume : 0.0f;
}

}  // extern "C"
