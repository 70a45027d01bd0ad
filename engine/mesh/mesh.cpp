// TMesh: construction, the surface collections, the entity operations a mesh
// answers in its own way (drawing, picking, skinning), freeing and copying.
// Light bookkeeping and the world's mesh update array are in
// mesh_lights.cpp, the whole-mesh geometry operations in mesh_geometry.cpp
// and the commands in mesh_commands.cpp.
#include "engine/mesh/mesh.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/material/material.h"
#include "engine/material/material_reference.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/physics/collision_table.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/group.h"
#include "engine/scene/pick.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

const ClassInfo& TMesh::StaticClass() {
  return DescribeClass<TMesh, TEntity>("TMesh");
}

TMesh::TMesh() : surfaces(NewList()) {
  if (world) meshlink = world->meshes->AddLast(this);
  SetKey("class", "Mesh");
  localaabb = TAABB{};
  haslocalaabb = 1;
  useSceneGraph = 1;
  if (!world) {
    // Made detached (a script's constructor global): it joins nothing.
    countrenderableentities = 1;
    ispickable = 1;
    return;
  }
  RefreshNode(0);
  SetGroup(world->root.get(), 0);
  countrenderableentities = 1;
  ispickable = 1;
}

TMesh::~TMesh() = default;

// ---- surfaces ---------------------------------------------------------------

void TMesh::AppendSurface(TSurface& surface) {
  surfaces->AddLast(&surface);
  surfaces_.emplace_back(&surface);
}

TSurface* TMesh::AddSurface(TMaterial* m) {
  Ref<TSurface> s = New<TSurface>();
  s->Paint(m);
  AppendSurface(*s);
  return s.get();
}

TSurface* TMesh::GetSurface(int index) const {
  if (index < 1 || index > surfaces->Count()) RuntimeError("List index out of range");
  return static_cast<TSurface*>(surfaces->ValueAtIndex(index - 1));
}

int TMesh::CountSurfaces() const { return static_cast<int>(surfaces_.size()); }

TSurface* TMesh::FindSurface(const TMaterial* m) const {
  for (TLink* l = surfaces->FirstLink(); l; l = l->NextLink()) {
    auto* s = static_cast<TSurface*>(l->Value());
    if (s->material.get() == m) return s;
  }
  return nullptr;
}

// ---- groups -----------------------------------------------------------------

LinkRef TMesh::AddToGroup(TGroup& g) { return g.meshes->AddFirst(this); }

void TMesh::RemoveFromGroup() { TEntity::RemoveFromGroup(); }

// ---- boxes ------------------------------------------------------------------

void TMesh::UpdateLocalAABB() {
  if (surfaces_.empty()) return;
  TAABB box = surfaces_.front()->aabb;
  for (std::size_t i = 1; i < surfaces_.size(); ++i) box.Add(surfaces_[i]->aabb);
  box.Update();
  localaabb = box;
  haslocalaabb = 1;
}

// ---- freeing and copying ------------------------------------------------------

void TMesh::Free() {
  if (!valid) return;
  Ref<TEntity> hold(this);
  meshlink.Remove();
  LeaveUpdateList();
  ClearAffectedLights();
  affectedLights.clear();
  if (reference) {
    Ref<TMeshReference> r = std::move(reference);
    ReleaseMeshReference(*r);
  }
  surfaces->Clear();
  surfaces_.clear();
  TEntity::Free();
}

Ref<TEntity> TMesh::Copy(int recursive) {
  Ref<TMesh> m = New<TMesh>();
  CopyTo(*m, recursive);
  return m;
}

void TMesh::CopyTo(TEntity& dest, int recursive) {
  Ref<TEntity> hold(&dest);
  auto* target = dynamic_cast<TMesh*>(&dest);
  if (target) {
    target->surfaces->Clear();
    for (TLink* l = surfaces->FirstLink(); l; l = l->NextLink()) target->surfaces->AddLast(l->Value());
    target->surfaces_ = surfaces_;
    target->reference = reference;
    if (reference) RetainMeshReference(*reference);
  }
  // The entity copy also points the skinning of the copied tree at the
  // copy, which needs the surfaces in place.
  TEntity::CopyTo(dest, recursive);
  if (target) target->AddToUpdateList();
}

// ---- appearance ---------------------------------------------------------------

void TMesh::Paint(Object* m, int recursive) {
  auto* mat = dynamic_cast<TMaterial*>(m);
  for (auto& s : surfaces_) s->Paint(mat);
  TEntity::Paint(m, recursive);
}

// ---- drawing ------------------------------------------------------------------

// Every surface goes to the view with the mesh's skinning matrices: copies
// that share surfaces thus draw together in one batch.
void TMesh::Draw(RenderView& camera, int drawChildren) {
  Ref<TEntity> hold(this);
  const bool queue = !(camera.IsLight() == 1 && castshadows == 0);
  if (queue && !kids->IsEmpty() && scene::EntityCulled(*this, camera)) {
    TEntity::Draw(camera, drawChildren);
    return;
  }
  if (queue && !camera.CullsPoint(TVec3{aabb.cx, aabb.cy, aabb.cz}, aabb.radius)) {
    const float* skinning = animMatrix.empty() ? nullptr : animMatrix.data();
    for (const Ref<TSurface>& s : surfaces_) camera.QueueSurface(*this, *s, skinning);
  }
  TEntity::Draw(camera, drawChildren);
}

// ---- picking --------------------------------------------------------------------

namespace {

// The collision type a surface of a mesh is filtered by: its material's,
// when it has one of 0 or more, else the mesh's own.
int SurfaceCollisionType(const TSurface& surface, const TEntity& mesh) {
  if (surface.material && surface.material->reference && surface.material->reference->collisionType >= 0)
    return surface.material->reference->collisionType;
  return scene::CollisionTypeOf(mesh.collisiontype);
}

}  // namespace

void TMesh::Pick(scene::PickState& s) {
  const TMat4 toLocal = mat.Inverse();
  const TVec3 localStart = toLocal.TimesPoint(s.lineStart);
  TVec3 localEnd = toLocal.TimesPoint(s.lineEnd);
  const int count = CountSurfaces();
  for (int i = 1; i <= count; ++i) {
    Ref<TSurface> surface(GetSurface(i));
    if (!surface) continue;
    if (s.collisionType != 0 &&
        scene::GetCollisionResponse(s.collisionType, SurfaceCollisionType(*surface, *this)) == 0)
      continue;
    TVec3 hit, normal;
    const int triangle = surface->RayCast(localStart, localEnd, hit, normal, s.radius, 1);
    if (triangle == 0) continue;
    localEnd = hit;
    s.lineEnd = mat.TimesPoint(hit);
    scene::SetPickResult(this, surface.get(), s.lineEnd, mat.TimesVector(normal).Normalize(), triangle - 1, -1);
  }
}

// ---- skinning -------------------------------------------------------------------

void TMesh::SetSkinMatrix(int index, const TMat4& skin) {
  if (bonecount == 0) return;
  const std::size_t size = static_cast<std::size_t>(std::max(bonecount, 0)) * 16;
  // Slots start as the identity, the bind pose: a bone that is never posed
  // leaves its vertices where they were bound instead of collapsing them
  // onto the origin.
  if (animMatrix.empty()) {
    const auto identity = TMat4::Identity().ToArray();
    animMatrix.resize(size);
    for (std::size_t i = 0; i < size; i += 16) std::copy_n(identity.data(), 16, animMatrix.data() + i);
  }
  // A bone index outside the mesh's matrices has no slot to write.
  const std::size_t at = static_cast<std::size_t>(index) * 16;
  if (index >= 0 && at + 16 <= animMatrix.size()) std::copy_n(skin.Pointer(), 16, animMatrix.data() + at);
  if (castshadows) {
    AddToUpdateList();
    haslastrendermatrix = 0;
  }
}

}  // namespace engine
