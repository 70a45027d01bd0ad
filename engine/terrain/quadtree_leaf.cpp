/*
 * Stores and serves a leaf's vegetation instances. For each of the 32 layers the leaf keeps three
 * parallel flat arrays, 16 floats of matrix, 3 of sphere centre and 1 radius per instance, whose
 * capacity may run ahead of Count(layer) after Grow, and a list of physics proxies that matches
 * the instances index for index when in step and otherwise waits for RebuildCollision. Adding,
 * removing and moving instances keep spheres, proxies, billboards, boxes and counters in step; the
 * query walks and Pick read only the first Count(layer) entries. RebuildCollision remakes a
 * layer's proxies in one batch and creates the layer's scene collision when it is missing.
 */
#include "engine/terrain/quadtree_leaf.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/solid.h"
#include "engine/material/material.h"
#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape_world.h"
#include "engine/scene/pick.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/terrain.h"

namespace engine {

namespace {

constexpr std::size_t kMatrixFloats = 16;

// True while the layer's scene collision may be used.
bool SceneLive(const TVegetationLayer& l) {
  return l.scene && l.scene->newtonCollision && shapes::Live(l.scene->generation) && physics::LibraryLoaded();
}
bool ShapeLive(const TVegetationLayer& l) {
  return l.shape && l.shape->newtonCollision && shapes::Live(l.shape->generation);
}

// The sphere of an instance of a model with that local box.
void Sphere(const TMat4& m, const TAABB& box, TVec3& centre, float& radius) {
  // The centre is the box centre carried by the matrix; the radius is the half-diagonal with each
  // half-extent scaled by its axis length: half-extents 1, 2, 1 under scales 2, 1, 1 give 2, 2, 1
  // and radius 3.
  centre = m.TimesPoint(box.Center());
  const double sx = m.I().Length(), sy = m.J().Length(), sz = m.K().Length();
  const double hx = sx * (double(box.x1) - box.cx), hy = sy * (double(box.y1) - box.cy),
               hz = sz * (double(box.z1) - box.cz);
  radius = static_cast<float>(std::sqrt(hx * hx + hy * hy + hz * hz));
}

bool Finite(const TMat4& m) {
  const float* f = m.Pointer();
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(f[i])) return false;
  return true;
}

// 1 when the segment p0-p1 passes within radius of the centre.
bool SegmentMeetsSphere(const TVec3& p0, const TVec3& p1, const TVec3& c, float radius) {
  const TVec3 d = p1 - p0;
  const double dd = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
  const TVec3 w = c - p0;
  // t is where the centre projects onto the segment, held to 0..1; a zero-length segment tests p0.
  // For p0 = (0,0,0), p1 = (10,0,0), c = (5,3,0) and radius 3, t = 0.5 and the distance is exactly
  // 3, which counts as meeting.
  double t = dd > 0 ? (double(w.x) * d.x + double(w.y) * d.y + double(w.z) * d.z) / dd : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double px = p0.x + d.x * t - c.x, py = p0.y + d.y * t - c.y, pz = p0.z + d.z * t - c.z;
  return px * px + py * py + pz * pz <= double(radius) * radius;
}

// The pick's collision-type filter for a surface of a vegetation model.
bool SurfacePasses(const TSurface& s, int collisiontype) {
  // Passes with no pick filter, no material reference, a negative material type or a nonzero entry
  // in the collision response table.
  if (collisiontype == 0 || !s.material || !s.material->reference) return true;
  const int type = s.material->reference->collisionType;
  return type < 0 || scene::GetCollisionResponse(collisiontype, type) != 0;
}

}  // namespace

const ClassInfo& TQuadTreeLeaf::StaticClass() {
  return DescribeClass<TQuadTreeLeaf, TQuadTreeNode>("TQuadTreeLeaf");
}

// ---- instance access -------------------------------------------------------------

TMat4 TQuadTreeLeaf::InstanceMatrix(int layer, int index) const {
  TMat4 m;
  // Reads without range checks: callers pass a valid layer and an index below Count(layer).
  std::copy_n(instancematrix[At(layer)].data() + At(index) * kMatrixFloats, kMatrixFloats, m.Pointer());
  return m;
}

TVec3 TQuadTreeLeaf::InstanceCenter(int layer, int index) const {
  const float* c = instancecenter[At(layer)].data() + At(index) * 3;
  return {c[0], c[1], c[2]};
}

float TQuadTreeLeaf::InstanceRadius(int layer, int index) const { return instanceradius[At(layer)][At(index)]; }

void TQuadTreeLeaf::GetInstanceScale(int layer, int index, TVec3& out) const {
  if (!vegetation::ValidLayer(layer) || index < 0 || index >= Count(layer)) {
    out = {0, 0, 0};
    return;
  }
  const TMat4 m = InstanceMatrix(layer, index);
  out = {m.I().Length(), m.J().Length(), m.K().Length()};
}

// ---- adding and removing -----------------------------------------------------------

void TQuadTreeLeaf::Grow(int layer) {
  const std::size_t n = At(Count(layer));
  // The radius array's length is the capacity; with room for index n nothing grows.
  if (instanceradius[At(layer)].size() > n) return;
  // Doubling while a loader adds a whole layer (clipped once afterwards);
  // half again otherwise, so single adds stay amortised too.
  const std::size_t capacity = vegetation::BulkInsert() == 1 ? 2 * n + 1 : n + n / 2 + 1;
  instancematrix[At(layer)].resize(capacity * kMatrixFloats);
  instancecenter[At(layer)].resize(capacity * 3);
  instanceradius[At(layer)].resize(capacity);
}

int TQuadTreeLeaf::AddInstance(const TMat4& matrix, int layer, float mindistance) {
  if (!vegetation::ValidLayer(layer) || !tree) return 0;
  TVegetationLayer* l = tree->Layer(layer);
  // The leaf's proxies are marked stale even when the instance is then rejected.
  collisioninvalidated = 1;
  const int n = Count(layer);
  // A matrix that is not finite would give boxes that cull nothing and
  // proxies the physics library cannot place: rejected like a crowded one.
  if (!Finite(matrix)) return 0;
  if (mindistance > 0) {
    const double least = double(mindistance) * mindistance;
    const float* m = instancematrix[At(layer)].data();
    for (int i = 0; i < n; ++i) {
      // Floats 12 and 14 are the translation's x and z, so spacing is measured on the ground plane
      // only: with mindistance 2, instances at (0, 0) and (1, 1) stand 1.41 apart and the new one
      // is rejected.
      const double dx = double(m[At(i) * kMatrixFloats + 12]) - matrix.tx;
      const double dz = double(m[At(i) * kMatrixFloats + 14]) - matrix.tz;
      if (dx * dx + dz * dz < least) return 0;
    }
  }
  Grow(layer);
  std::copy_n(matrix.Pointer(), kMatrixFloats, instancematrix[At(layer)].data() + At(n) * kMatrixFloats);
  TVec3 centre;
  float radius = 0;
  Sphere(matrix, l->aabb, centre, radius);
  float* c = instancecenter[At(layer)].data() + At(n) * 3;
  c[0] = centre.x, c[1] = centre.y, c[2] = centre.z;
  instanceradius[At(layer)][At(n)] = radius;

  // A colliding layer gives the instance its proxy at once when this leaf's
  // proxies are in step with its instances (else the next rebuild makes it).
  std::vector<NewtonSceneProxy*>& proxies = instanceproxy[At(layer)];
  if (l->collisiontype != 0 && SceneLive(*l) && ShapeLive(*l) && proxies.size() == At(n))
    proxies.push_back(physics::NewtonSceneCollisionCreateProxy(l->scene->newtonCollision, l->shape->newtonCollision,
                                                               matrix.Pointer()));

  const bool empty = totalinstances == 0;
  const TAABB sphere = TAABB::FromCorners(centre.x - radius, centre.y - radius, centre.z - radius, centre.x + radius,
                                          centre.y + radius, centre.z + radius);
  // An empty leaf takes the new sphere's box as valid; a box already marked invalid is left for
  // UpdateAABB to recompute from all instances.
  if (empty) {
    aabb = sphere;
    aabbinvalid = 0;
  } else if (!aabbinvalid) {
    aabb.Add(sphere);
    aabb.Update();
  }
  if (n == 0) InvalidateViewDistance();
  FreeBillboards(layer);
  IncrementInstanceCounter(layer);
  // The parents' boxes no longer hold this one.
  if (parent) parent->InvalidateAABB();
  return 1;
}

void TQuadTreeLeaf::ClipInstances() {
  // Every layer's arrays drop their spare capacity down to Count(layer).
  for (int layer = 0; layer < kLayers; ++layer) {
    const std::size_t n = At(Count(layer));
    instancematrix[At(layer)].resize(n * kMatrixFloats);
    instancematrix[At(layer)].shrink_to_fit();
    instancecenter[At(layer)].resize(n * 3);
    instancecenter[At(layer)].shrink_to_fit();
    instanceradius[At(layer)].resize(n);
    instanceradius[At(layer)].shrink_to_fit();
  }
}

void TQuadTreeLeaf::RemoveProxies(int layer) {
  std::vector<NewtonSceneProxy*>& proxies = instanceproxy[At(layer)];
  TVegetationLayer* l = tree ? tree->Layer(layer) : nullptr;
  // Proxies are destroyed only while the scene collision is live; the list is cleared in every
  // case, so no pointer into a dead scene remains.
  if (l && SceneLive(*l))
    for (NewtonSceneProxy* p : proxies)
      if (p) physics::NewtonSceneCollisionDestroyProxy(l->scene->newtonCollision, p);
  proxies.clear();
}

int TQuadTreeLeaf::FreeInstance(int layer, int index) {
  if (!vegetation::ValidLayer(layer) || index < 0 || index >= Count(layer)) return 0;
  const int n = Count(layer);
  std::vector<NewtonSceneProxy*>& proxies = instanceproxy[At(layer)];
  // A proxy list that is empty or out of step may hold no entry for this index, and then only the
  // arrays are shifted.
  if (At(index) < proxies.size()) {
    TVegetationLayer* l = tree ? tree->Layer(layer) : nullptr;
    if (proxies[At(index)] && l && SceneLive(*l))
      physics::NewtonSceneCollisionDestroyProxy(l->scene->newtonCollision, proxies[At(index)]);
    proxies.erase(proxies.begin() + index);
  }
  auto cut = [&](std::vector<float>& a, std::size_t width) {
    const auto from = a.begin() + static_cast<std::ptrdiff_t>(At(index) * width);
    // Moves entries index + 1 to n - 1 down one slot, leaving capacity and the last slot as they
    // were: for n = 3 and index 0, matrix floats 16 to 47 move to 0 to 31.
    std::copy(from + static_cast<std::ptrdiff_t>(width), a.begin() + static_cast<std::ptrdiff_t>(At(n) * width), from);
  };
  cut(instancematrix[At(layer)], kMatrixFloats);
  cut(instancecenter[At(layer)], 3);
  cut(instanceradius[At(layer)], 1);
  DecrementInstanceCounter(layer);
  if (Count(layer) == 0) InvalidateViewDistance();
  FreeBillboards(layer);
  InvalidateAABB();
  return 1;
}

void TQuadTreeLeaf::FreeInstances(int layer) {
  if (!vegetation::ValidLayer(layer)) return;
  RemoveProxies(layer);
  int& count = instancecount[At(layer)];
  totalinstances -= count;
  count = 0;
  if (totalinstances == 0) aabbinvalid = 0;
  InvalidateViewDistance();
  InvalidateAABB();
  FreeBillboards(layer);
}

void TQuadTreeLeaf::FreeBillboards(int layer) {
  if (vegetation::ValidLayer(layer)) billboardsurface[At(layer)].reset();
}

void TQuadTreeLeaf::Free() {
  for (int layer = 0; layer < kLayers; ++layer) {
    RemoveProxies(layer);
    billboardsurface[At(layer)].reset();
  }
  TQuadTreeNode::Free();
}

void TQuadTreeLeaf::RefitInstances(int layer) {
  if (!vegetation::ValidLayer(layer) || !tree) return;
  const TAABB& box = tree->Layer(layer)->aabb;
  // Matrices stay; each sphere is recomputed from the layer's current model box.
  for (int i = 0; i < Count(layer); ++i) {
    TVec3 centre;
    float radius = 0;
    Sphere(InstanceMatrix(layer, i), box, centre, radius);
    float* c = instancecenter[At(layer)].data() + At(i) * 3;
    c[0] = centre.x, c[1] = centre.y, c[2] = centre.z;
    instanceradius[At(layer)][At(i)] = radius;
  }
}

// ---- boxes and collision -------------------------------------------------------------

void TQuadTreeLeaf::UpdateAABB(int) {
  bool first = true;
  TAABB box;
  // Each instance contributes its layer's model box carried by its matrix, not its sphere; with no
  // instances the default box is kept.
  for (int layer = 0; tree && layer < kLayers; ++layer) {
    const TAABB& local = tree->Layer(layer)->aabb;
    for (int i = 0; i < Count(layer); ++i) {
      const TMat4 m = InstanceMatrix(layer, i);
      const TAABB b = local.TForm(&m, nullptr);
      if (first) box = b;
      else box.Add(b);
      first = false;
    }
  }
  box.Update();
  aabb = box;
  aabbinvalid = 0;
}

void TQuadTreeLeaf::RebuildCollision(int layer, int force) {
  if (!vegetation::ValidLayer(layer) || !tree) return;
  // Without force, only a leaf whose instances changed since the last rebuild is rebuilt; the flag
  // is cleared before any early return.
  if (!force && !collisioninvalidated) return;
  collisioninvalidated = 0;
  TVegetationLayer& l = *tree->Layer(layer);
  // The layer's scene collision is made on first need, by whichever leaf rebuilds first.
  if (!l.scene && physics::LibraryLoaded()) {
    if (NewtonWorld* world = shapes::World()) {
      if (NewtonCollision* scene = physics::NewtonCreateSceneCollision(world, 0)) {
        Ref<TShape> s = New<TShape>();
        s->Adopt(scene);
        s->MakeUnique();
        l.scene = s;
      }
    }
  }
  if (l.collisiontype != 0 && SceneLive(l)) {
    RemoveProxies(layer);
    // With a shape that is not live the layer keeps no proxies in this leaf until a later rebuild.
    if (!ShapeLive(l)) return;
    // All of the leaf's instances in one call: the scene's search tree takes
    // them in one balanced build, however closely they stand.
    std::vector<NewtonSceneProxy*>& proxies = instanceproxy[At(layer)];
    // The list is sized first so the batch call can write one proxy per matrix, reading the
    // matrices back to back from the flat array.
    proxies.assign(At(Count(layer)), nullptr);
    if (Count(layer) > 0)
      physics::NewtonSceneCollisionCreateProxies(l.scene->newtonCollision, l.shape->newtonCollision, Count(layer),
                                                 instancematrix[At(layer)].data(), proxies.data());
  } else {
    RemoveProxies(layer);
  }
}

void TQuadTreeLeaf::AlignInstancesToTerrain(int layer) {
  if (!vegetation::ValidLayer(layer) || !tree || !tree->terrain) return;
  TVegetationLayer& l = *tree->Layer(layer);
  for (int i = 0; i < Count(layer); ++i) {
    float* m = instancematrix[At(layer)].data() + At(i) * kMatrixFloats;
    // Only the y translation changes: the centre moves by the same dy and the radius stays, e.g.
    // an instance at height 2 over ground at 5 rises by 3.
    const float y = tree->terrain->GetElevation(m[12], m[14]);
    const float dy = y - m[13];
    m[13] = y;
    instancecenter[At(layer)][At(i) * 3 + 1] += dy;
    if (At(i) < instanceproxy[At(layer)].size() && instanceproxy[At(layer)][At(i)] && SceneLive(l))
      physics::NewtonSceneProxySetMatrix(instanceproxy[At(layer)][At(i)], m);
  }
  Collector::Collect();
  FreeBillboards(layer);
  InvalidateAABB();
}

// ---- queries -------------------------------------------------------------------------

void TQuadTreeLeaf::ForEachLeafDo(LeafCallback callback, void* userdata) { callback(*this, userdata); }

// The box is not tested; the leaf passes itself to the callback.
void TQuadTreeLeaf::ForEachLeafInAABBDo(const TAABB&, LeafCallback callback, void* userdata) {
  callback(*this, userdata);
}

void TQuadTreeLeaf::ForEachInstanceInAABBDo(const TAABB& box, const InstanceCallback& callback, int layerplusone) {
  for (int layer = 0; layer < kLayers; ++layer) {
    // layerplusone 0 walks every layer and n walks layer n - 1 only; a callback answer of 0 stops
    // the walk of this leaf.
    if (layerplusone != 0 && layer != layerplusone - 1) continue;
    for (int i = 0; i < Count(layer); ++i) {
      if (!box.IntersectsPoint(InstanceCenter(layer, i), InstanceRadius(layer, i))) continue;
      if (callback(InstanceMatrix(layer, i), layer, i) == 0) return;
    }
  }
}

void TQuadTreeLeaf::ForEachInstanceInSolidDo(const TSolid& solid, const InstanceCallback& callback,
                                             int layerplusone) {
  for (int layer = 0; layer < kLayers; ++layer) {
    if (layerplusone != 0 && layer != layerplusone - 1) continue;
    for (int i = 0; i < Count(layer); ++i) {
      if (!solid.IntersectsPoint(InstanceCenter(layer, i), InstanceRadius(layer, i))) continue;
      if (callback(InstanceMatrix(layer, i), layer, i) == 0) return;
    }
  }
}

int TQuadTreeLeaf::Pick(const TVec3& p0, const TVec3& p1, int collisiontype, float radius) {
  if (!tree) return 0;
  scene::PickState& s = scene::CurrentPick();
  // end shortens with each hit, so later sphere tests and rays only find hits nearer to p0.
  TVec3 end = p1;
  for (int layer = 0; layer < kLayers; ++layer) {
    TVegetationLayer& l = *tree->Layer(layer);
    if (Count(layer) == 0 || l.vegetationobject.empty()) continue;
    // Level 0 is what is hit, whatever level is shown.
    const std::vector<Ref<TSurface>> surfaces = l.vegetationobject.front()->surface;
    for (int i = 0; i < Count(layer); ++i) {
      if (!SegmentMeetsSphere(p0, end, InstanceCenter(layer, i), InstanceRadius(layer, i))) continue;
      const TMat4 m = InstanceMatrix(layer, i);
      // The ray is cast in the instance's local space, where the surfaces are; hits and normals
      // are carried back by the matrix.
      const TMat4 toLocal = m.Inverse();
      const TVec3 localStart = toLocal.TimesPoint(p0);
      TVec3 localEnd = toLocal.TimesPoint(end);
      for (const Ref<TSurface>& surface : surfaces) {
        if (!surface || !SurfacePasses(*surface, collisiontype)) continue;
        TVec3 hit, normal;
        const int triangle = surface->RayCast(localStart, localEnd, hit, normal, radius, 1);
        if (triangle == 0) continue;
        localEnd = hit;
        end = m.TimesPoint(hit);
        s.lineEnd = end;
        // Only a nonzero RayCast answer counts as a hit, and the triangle passed on is that answer
        // less one.
        scene::SetPickResult(tree->terrain, surface.get(), end, m.TimesNormal(normal).Normalize(), triangle - 1,
                             layer);
      }
    }
  }
  // Picks keep the nearest hit: there is no first-hit mode to stop at.
  return 0;
}

}  // namespace engine
