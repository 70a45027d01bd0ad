// TMesh: construction, the surface collections, the entity operations a mesh
// answers in its own way, freeing and copying. Light bookkeeping and the
// world's mesh update array are in mesh_lights.cpp, drawing in
// mesh_draw.cpp, the whole-mesh geometry operations in mesh_geometry.cpp,
// the commands in mesh_commands.cpp and the class descriptor in
// mesh_class.cpp.
#include "engine/mesh/mesh.h"

#include "engine/core/error.h"
#include "engine/material/material.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/surface/surface.h"
#include "engine/render/light.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"

namespace engine {

TMesh::TMesh() : surfaces(NewList()) {
  meshlink = world->meshes->AddLast(this);
  SetKey("class", "Mesh");
  localaabb = TAABB{};
  haslocalaabb = 1;
  useSceneGraph = 1;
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

}  // namespace engine
