#include "engine/render/light.h"

#include "engine/mesh/mesh.h"
#include "engine/scene/group_commands.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TLight::StaticClass() {
  return DescribeClass<TLight, TEntity>("TLight", [](auto& c) {
    c.template Field<&TLight::range>("range");
    c.template Field<&TLight::shadowmap>("shadowmap");
    c.template Field<&TLight::drawShadowNeeded>("drawShadowNeeded");
    c.template Field<&TLight::intensity>("intensity");
    c.Method("Refresh", [](void* s, MethodCall& call) {
      Object* o = call.ObjectArg(0);
      auto* mesh = o ? &call.ObjectArgOf<TMesh>(0) : nullptr;
      call.ReturnNumber(ClassBuilder<TLight>::Self(s)->Refresh(mesh));
    });
    c.Method("AffectsMesh", [](void* s, MethodCall& call) {
      call.ReturnNumber(ClassBuilder<TLight>::Self(s)->AffectsMesh(call.ObjectArgOf<TMesh>(0)));
    });
    c.Method("UpdateAffectedMeshes", [](void* s, MethodCall&) { ClassBuilder<TLight>::Self(s)->UpdateAffectedMeshes(); });
    c.Method("ClearAffectedMeshes", [](void* s, MethodCall&) { ClassBuilder<TLight>::Self(s)->ClearAffectedMeshes(); });
  });
}

TLight::TLight() {
  castshadows = 3;
  useSceneGraph = 1;
  sceneGraphID = 1;
  lightlink = world->lights->AddFirst(this);
  Refresh(nullptr);
  SetGroup(nullptr, 0);
  countrenderableentities = 1;
}

TLight::~TLight() = default;

int TLight::Refresh(const TMesh* mesh) {
  if (!mesh)
    drawShadowNeeded = 2;
  else if (mesh->castshadows == 1 || mesh->castshadows == 2)
    drawShadowNeeded = mesh->castshadows;
  return 0;
}

void TLight::AddMesh(TMesh& mesh) {
  affectedMeshes[&mesh] = Ref<TMesh>(&mesh);
  mesh.affectedLights[this] = Ref<TEntity>(this);
}

void TLight::ClearAffectedMeshes() {
  auto meshes = std::move(affectedMeshes);
  affectedMeshes.clear();
  for (auto& [key, mesh] : meshes) mesh->affectedLights.erase(this);
}

int TLight::AffectsMesh(const TMesh&) { return 0; }

namespace {

// Offers an entity and, unless it is skipped, its children.
void OfferMesh(TLight& light, TEntity& e) {
  if (e.castshadows == 0 || e.Hidden()) return;
  Ref<TEntity> hold(&e);
  if (e.GetClass() == kClassMesh)
    if (auto* mesh = dynamic_cast<TMesh*>(&e))
      if (light.AffectsMesh(*mesh)) light.AddMesh(*mesh);
  for (auto& kid : e.kids->Items<TEntity>()) OfferMesh(light, *kid);
}

int OfferMeshVisitor(TEntity& e, void* extra) {
  OfferMesh(*static_cast<TLight*>(extra), e);
  return 1;
}

}  // namespace

void TLight::UpdateAffectedMeshes() {
  Ref<TEntity> hold(this);
  ClearAffectedMeshes();
  if (!world) return;
  TWorld* previous = TWorld::Current();
  Ref<TWorld> w = world;
  TWorld::SetCurrent(w.get());
  try {
    scene::ForEachEntityInAABBDo(aabb, &OfferMeshVisitor, this, kClassMesh);
  } catch (...) {
    TWorld::SetCurrent(previous);
    throw;
  }
  TWorld::SetCurrent(previous);
}

void TLight::Free() {
  if (!valid) return;
  Ref<TEntity> hold(this);
  lightlink.Remove();
  shadowmap.reset();
  intensityCallback = nullptr;
  ClearAffectedMeshes();
  TEntity::Free();
}

LinkRef TLight::AddToGroup(TGroup&) { return LinkRef(); }

void TLight::SetCallback(HostCallback fn, int id) {
  TEntity::SetCallback(fn, id);
  if (id == kIntensityCallback) {
    intensityCallback = fn;
    intensity = 1.0f;
  }
}

void TLight::MoveWorldLists(TWorld&, TWorld& to) {
  if (lightlink.Linked()) {
    lightlink.Remove();
    lightlink = to.lights->AddFirst(this);
  }
}

namespace render {
namespace {
int gShadowQuality = 2;
}  // namespace

int ShadowQuality() { return gShadowQuality; }
void SetShadowQuality(int quality) { gShadowQuality = quality >= 0 && quality <= 3 ? quality : 0; }
}  // namespace render

}  // namespace engine
