// TMesh: whole-mesh geometry operations over the surfaces, the plane test
// and the ray cast. A surface that was locked before a change is locked
// again afterwards, which uploads the changed arrays.
#include "engine/mesh/mesh.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// Runs a change on every surface, then refreshes its collision (and with
// `box` its box) and locks it again when it was locked before.
template <class Change>
void ChangeSurfaces(const std::vector<Ref<TSurface>>& surfaces, bool box, Change change) {
  for (const Ref<TSurface>& s : surfaces) {
    const bool locked = s->Locked();
    change(*s);
    if (box) s->UpdateAABB();
    s->UpdateCollision();
    if (locked) s->Lock();
  }
}

}  // namespace

int TMesh::Lock() {
  for (const Ref<TSurface>& s : surfaces_) s->Lock();
  return 0;
}

int TMesh::UpdateNormals(int smoothing) {
  for (const Ref<TSurface>& s : surfaces_) s->UpdateNormals(smoothing);
  return 0;
}

int TMesh::Update() {
  Ref<TEntity> hold(this);
  for (const Ref<TSurface>& s : surfaces_) s->Update(1);
  UpdateLocalAABB();
  UpdateAABB();
  Lock();
  RefreshAffectedLights();
  AddToUpdateList();
  RefreshNode(0);
  return 0;
}

int TMesh::Rotate(const TVec3& rotation) {
  ChangeSurfaces(surfaces_, true, [&](TSurface& s) { s.Rotate(&rotation.x); });
  UpdateLocalAABB();
  UpdateAABB();
  return 0;
}

int TMesh::Scalet(float x, float y, float z) {
  const float v[3] = {x, y, z};
  ChangeSurfaces(surfaces_, false, [&](TSurface& s) { s.Scale(v); });
  return Update();
}

int TMesh::TranslateSurfaces(const TVec3& offset) {
  // The surface moves its box with its vertices.
  ChangeSurfaces(surfaces_, false, [&](TSurface& s) { s.Translate(&offset.x); });
  UpdateLocalAABB();
  UpdateAABB();
  return 0;
}

int TMesh::Add(TMesh& other) {
  Ref<TEntity> hold(&other);
  // A mesh added to itself appends one copy of what it held before.
  const std::vector<Ref<TSurface>> mine = surfaces_;
  for (const Ref<TSurface>& s : mine) {
    TSurface* target = other.FindSurface(s->material.get());
    if (!target) target = other.AddSurface(s->material.get());
    s->Add(*target, nullptr);
  }
  return 0;
}

int TMesh::IntersectsPlane(const TPlane& plane) {
  TPlane local = plane;
  TFormPlane(local, nullptr, this);
  bool front = false, back = false;
  for (const Ref<TSurface>& s : surfaces_) {
    const int side = s->IntersectsPlane(local);
    if (side == 0) return 0;
    if (side > 0)
      front = true;
    else
      back = true;
    if (front && back) return 0;
  }
  return front ? 1 : back ? -1 : 0;
}

int TMesh::RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius,
                   int closest) {
  TVec3 workingEnd = end;
  int hit = 0;
  for (const Ref<TSurface>& s : surfaces_) {
    if (!s->RayCast(start, workingEnd, position, normal, radius, closest)) continue;
    if (!closest) return 1;
    hit = 1;
    workingEnd = position;
  }
  return hit;
}

}  // namespace engine
