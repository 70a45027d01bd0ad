// TMesh: the shadow-casting lights that cover a mesh, the world's mesh
// update array, and the mesh operations that keep both in step with hiding,
// showing, moving and the shadow mode.
#include "engine/core/error.h"
#include "engine/material/material.h"
#include "engine/mesh/hooks.h"
#include "engine/mesh/mesh.h"
#include "engine/scene/group_commands.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace meshes {

MeshHooks& Hooks() {
  static auto* h = new MeshHooks;
  return *h;
}

}  // namespace meshes

namespace {

bool MaterialCastsShadows(const TMaterial* m) {
  return m && m->reference && m->reference->castshadows != 0;
}

bool IsShadowLightClass(int cls) { return cls == kClassPointLight || cls == kClassSpotLight; }

// The offer of UpdateAffectedLights: a shadow-casting light entity is
// offered to the renderer, which pairs it with the mesh when it reaches it;
// the entity's children are offered in turn. A hidden entity is passed over
// with its children.
void OfferLight(TMesh& mesh, TEntity& e) {
  if (e.Hidden()) return;
  Ref<TEntity> hold(&e);
  if (IsShadowLightClass(e.GetClass()) && e.castshadows)
    if (auto offer = meshes::Hooks().offerLight) offer(e, mesh);
  for (auto& kid : e.kids->Items<TEntity>()) OfferLight(mesh, *kid);
}

int OfferLightVisitor(TEntity& e, void* extra) {
  OfferLight(*static_cast<TMesh*>(extra), e);
  return 1;
}

}  // namespace

// ---- shadow tests -------------------------------------------------------------

int TMesh::IsShadowCaster() const {
  if (castshadows == 0 || surfaces_.empty()) return 0;
  for (const auto& s : surfaces_) {
    if (s->CountVertices() < 1) continue;
    if (!s->material || MaterialCastsShadows(s->material.get())) return 1;
  }
  return 0;
}

bool TMesh::ShadowTestOfVisibility() const {
  bool anyMaterial = false;
  for (const auto& s : surfaces_) {
    if (!s->material) continue;
    anyMaterial = true;
    if (MaterialCastsShadows(s->material.get())) return true;
  }
  return !anyMaterial;
}

// ---- lights -------------------------------------------------------------------

void TMesh::ClearAffectedLights() {
  if (affectedLights.empty()) return;
  Ref<TEntity> hold(this);
  // The map is emptied first: a light that lets go of its last hold on the
  // mesh must find the mesh's own map already cleared. A mesh that stopped
  // casting shadows (its materials changed) still leaves every light's map,
  // or the lights would keep it after it is gone; only a caster asks the
  // lights to redraw.
  const bool caster = IsShadowCaster() == 1;
  auto lights = std::move(affectedLights);
  affectedLights.clear();
  const meshes::MeshHooks& hooks = meshes::Hooks();
  for (auto& [key, light] : lights) {
    if (hooks.unlinkLight) hooks.unlinkLight(*light, *this);
    if (caster && hooks.refreshLight) hooks.refreshLight(*light, *this);
  }
}

void TMesh::UpdateAffectedLights() {
  ClearAffectedLights();
  if (IsShadowCaster() == 0 || Hidden()) return;
  affectedLights.clear();
  if (!world) return;
  // The box walk covers the current world; the mesh's own world is the one
  // whose lights matter.
  TWorld* previous = TWorld::Current();
  Ref<TWorld> w = world;
  Ref<TEntity> hold(this);
  if (previous != w.get()) TWorld::SetCurrent(w.get());
  try {
    scene::ForEachEntityInAABBDo(aabb, &OfferLightVisitor, this, kClassPointLight | kClassSpotLight);
  } catch (...) {
    if (previous != w.get()) TWorld::SetCurrent(previous);
    throw;
  }
  if (previous != w.get()) TWorld::SetCurrent(previous);
}

void TMesh::RefreshAffectedLights() {
  if (IsShadowCaster() == 0 || Hidden()) return;
  if (affectedLights.empty()) return;
  Ref<TEntity> hold(this);
  auto refresh = meshes::Hooks().refreshLight;
  if (!refresh) return;
  std::vector<Ref<TEntity>> lights;
  lights.reserve(affectedLights.size());
  for (auto& [key, light] : affectedLights) lights.push_back(light);
  for (auto& light : lights) refresh(*light, *this);
}

// ---- the world's mesh update array ------------------------------------------

int TMesh::AddToUpdateList() {
  if (addedToUpdateList) return 1;
  if (castshadows == 0 || !world) return 0;
  TWorld& w = *world;
  if (w.meshupdatemap.empty()) w.meshupdatemap.resize(1);
  if (w.meshupdatecount >= static_cast<int>(w.meshupdatemap.size()))
    w.meshupdatemap.resize(w.meshupdatemap.size() * 2);
  w.meshupdatemap[static_cast<std::size_t>(w.meshupdatecount)] = Ref<TEntity>(this);
  meshupdatearrayposition = w.meshupdatecount;
  ++w.meshupdatecount;
  addedToUpdateList = 1;
  return 1;
}

void TMesh::LeaveUpdateList() {
  if (!addedToUpdateList || !world) return;
  TWorld& w = *world;
  const int at = meshupdatearrayposition;
  if (at >= 0 && at < w.meshupdatecount && w.meshupdatemap[static_cast<std::size_t>(at)].get() == this) {
    w.meshupdatemap[static_cast<std::size_t>(at)].reset();
    if (at == w.meshupdatecount - 1) --w.meshupdatecount;
  }
  addedToUpdateList = 0;
  meshupdatearrayposition = 0;
}

void TMesh::MoveWorldLists(TWorld& from, TWorld& to) {
  TEntity::MoveWorldLists(from, to);
  if (meshlink.Linked()) {
    meshlink.Remove();
    meshlink = to.meshes->AddLast(this);
  }
  if (addedToUpdateList) {
    // Leave the old world's array while `world` still names it.
    TWorld* now = world.get();
    world = &from;
    LeaveUpdateList();
    world = now;
    AddToUpdateList();
  }
}

void RefreshMovedMeshes(TWorld& w) {
  Ref<TWorld> hold(&w);
  const int count = std::min(w.meshupdatecount, static_cast<int>(w.meshupdatemap.size()));
  for (int i = 0; i < count; ++i) {
    Ref<TEntity> e = w.meshupdatemap[static_cast<std::size_t>(i)];
    if (!e) continue;
    e->addedToUpdateList = 0;
    auto* mesh = dynamic_cast<TMesh*>(e.get());
    if (!mesh || !mesh->valid) continue;
    if (!mesh->haslastrendermatrix) {
      mesh->UpdateAffectedLights();
      mesh->haslastrendermatrix = 1;
    } else {
      const float* now = mesh->mat.Pointer();
      const float* last = mesh->lastRenderMatrix.Pointer();
      // Rows i, j, k and t, x to z: the fourth column holds no transform.
      bool moved = false;
      for (int row = 0; row < 4 && !moved; ++row)
        for (int col = 0; col < 3; ++col)
          if (now[row * 4 + col] != last[row * 4 + col]) {
            moved = true;
            break;
          }
      if (moved) mesh->UpdateAffectedLights();
    }
    mesh->lastRenderMatrix = mesh->mat;
  }
  w.meshupdatecount = 0;
  w.meshupdatemap.clear();
}

// ---- entity operations that move the lights ---------------------------------

void TMesh::SetMatrix(const TMat4& m) {
  Ref<TEntity> hold(this);
  RefreshAffectedLights();
  TEntity::SetMatrix(m);
}

void TMesh::UpdateMatrix(int updateChildren) {
  Ref<TEntity> hold(this);
  RefreshAffectedLights();
  TEntity::UpdateMatrix(updateChildren);
}

void TMesh::DoUpdateMatrixStuff() {
  Ref<TEntity> hold(this);
  TEntity::DoUpdateMatrixStuff();
  AddToUpdateList();
}

void TMesh::SetShadowMode(int mode, int recursive) {
  Ref<TEntity> hold(this);
  const bool changed = mode != castshadows;
  if (changed) ClearAffectedLights();
  TEntity::SetShadowMode(mode, recursive);
  if (changed && mode != 0) UpdateAffectedLights();
}

void TMesh::Hide() {
  if (_hidden) return;
  Ref<TEntity> hold(this);
  TEntity::Hide();
  if (castshadows && ShadowTestOfVisibility()) {
    RefreshAffectedLights();
    ClearAffectedLights();
  }
}

void TMesh::Show() {
  if (!_hidden) return;
  Ref<TEntity> hold(this);
  TEntity::Show();
  if (castshadows && ShadowTestOfVisibility()) {
    AddToUpdateList();
    RefreshAffectedLights();
  }
}

void TMesh::HideUpdate() {
  Ref<TEntity> hold(this);
  TEntity::HideUpdate();
  ClearAffectedLights();
}

void TMesh::ShowUpdate() {
  Ref<TEntity> hold(this);
  TEntity::ShowUpdate();
  if (haslastrendermatrix) lastRenderMatrix.Pointer()[0] += 20000.0f;
  AddToUpdateList();
}

}  // namespace engine
