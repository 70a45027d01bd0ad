// TLight: creation, freeing, the settings that every kind shares, the
// affected meshes and the intensity callback. The shadow views every kind
// builds on are in light_shadow.cpp, the shared volume surfaces in
// light_volumes.cpp.
#include "engine/render/light.h"

#include <GL/glew.h>

#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/scene/group_commands.h"
#include "engine/scene/world.h"
#include "engine/texture/texture.h"

namespace engine {

const ClassInfo& TLight::StaticClass() {
  return DescribeClass<TLight, TCamera>("TLight");
}

TLight::TLight() {
  islight = 1;
  castshadows = kDynamicCasters | kStaticCasters;
  // Each kind sets its projection while it renders.
  projMode = 0;
  clsmode = kClearDepth;
  useSceneGraph = 1;
  sceneGraphID = 1;
  if (!world) {
    // Made detached (a script's constructor global): it joins nothing.
    countrenderableentities = 1;
    return;
  }
  lightlink = world->lights->AddFirst(this);
  Refresh(nullptr);
  SetGroup(nullptr, 0);
  countrenderableentities = 1;
}

TLight::~TLight() = default;

// ---- settings ------------------------------------------------------------------

int TLight::SetShadowmapSize(int size) {
  if (size == shadowMapResolution) return 1;
  Ref<TEntity> hold(this);
  shadowMapResolution = size;
  DropShadowMaps();
  if (!CreateShadowmap()) {
    // The light casts no shadow until a size that fits is set.
    DropShadowMaps();
    shadowMapResolution = 0;
    return 0;
  }
  // New maps hold nothing yet.
  Refresh(nullptr);
  return 1;
}

void TLight::SetRange(float r) {
  range = r;
  farRange = r;
  updatevolumesneeded = 1;
  UpdateAABB();
  ForceUpdate();
}

void TLight::ForceUpdate() {
  haslastrendermatrix = 0;
  Refresh(nullptr);
}

void TLight::SetConeAngles(float inner, float outer) {
  if (inner == innerconeangle && outer == outerconeangle) return;
  innerconeangle = inner;
  outerconeangle = outer;
  updatevolumesneeded = 1;
  UpdateAABB();
  ForceUpdate();
}

float TLight::GetShadowOffset(int multiplier, int stage) {
  if (stage < 0 || stage >= kStages) return 0;
  return multiplier ? muloffset[static_cast<std::size_t>(stage)] : offset[static_cast<std::size_t>(stage)];
}

void TLight::SetShadowOffset(float value, float multiplier, int stage) {
  // The arrays hold four stages: other indices are not stored.
  if (stage < 0 || stage >= kStages) return;
  offset[static_cast<std::size_t>(stage)] = value;
  muloffset[static_cast<std::size_t>(stage)] = multiplier;
  Refresh(nullptr);
}

void TLight::DropShadowMaps() {
  // The map is shadowbuffer's depth texture: let go of it first, so the
  // buffer is its only holder and it leaves the card with the buffer.
  shadowmap.reset();
  render::ReleaseBuffer(shadowbuffer);
  render::ReleaseBuffer(staticshadowbuffer);
  for (Ref<TBuffer>& b : shadowbuffer2) render::ReleaseBuffer(b);
}

float TLight::CallIntensity() {
  if (!intensityCallback) return 1.0f;
  Ref<TEntity> hold(this);
  CollectorHold noReclaim;
  return reinterpret_cast<float (*)(void*)>(intensityCallback)(static_cast<Object*>(this));
}

// ---- refresh flags and affected meshes -------------------------------------------

int TLight::Refresh(const TMesh* mesh) {
  if (!mesh)
    drawShadowNeeded = kStaticCasters;
  else if (mesh->castshadows == 1 || mesh->castshadows == 2)
    drawShadowNeeded = mesh->castshadows;
  return 0;
}

std::vector<Ref<TMesh>> TLight::LiveAffectedMeshes() {
  std::vector<Ref<TMesh>> meshes;
  for (auto it = affectedMeshes.begin(); it != affectedMeshes.end();) {
    if (!it->second->valid) {
      it = affectedMeshes.erase(it);
      continue;
    }
    meshes.push_back(it->second);
    ++it;
  }
  return meshes;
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
    // Models hand their meshes on as children.
    scene::ForEachEntityInAABBDo(aabb, &OfferMeshVisitor, this, kClassMesh | kClassModel);
  } catch (...) {
    TWorld::SetCurrent(previous);
    throw;
  }
  TWorld::SetCurrent(previous);
}

// ---- entity ------------------------------------------------------------------------

void TLight::Free() {
  if (!valid) return;
  Ref<TEntity> hold(this);
  lightlink.Remove();
  DropShadowMaps();
  intensityCallback = nullptr;
  ClearAffectedMeshes();
  TCamera::Free();
}

LinkRef TLight::AddToGroup(TGroup&) { return LinkRef(); }

void TLight::CopyTo(TEntity& dest, int recursive) {
  Ref<TEntity> hold(&dest);
  if (auto* light = dynamic_cast<TLight*>(&dest)) {
    light->SetShadowmapSize(shadowMapResolution);
    light->SetConeAngles(innerconeangle, outerconeangle);
    light->shadowsoftness = shadowsoftness;
  }
  TCamera::CopyTo(dest, recursive);
}

void TLight::SetCallback(HostCallback fn, int id) {
  TCamera::SetCallback(fn, id);
  if (id == kIntensityCallback) {
    intensityCallback = fn;
    intensity = 1.0f;
  }
}

void TLight::ShowUpdate() {
  Ref<TEntity> hold(this);
  TCamera::ShowUpdate();
  updatevolumesneeded = 1;
  Refresh(nullptr);
  haslastrendermatrix = 0;
}

void TLight::DoUpdateMatrixStuff() {
  Ref<TEntity> hold(this);
  TCamera::DoUpdateMatrixStuff();
  updatevolumesneeded = 1;
  Refresh(nullptr);
  completeUpdateNeeded = 1;
}

void TLight::SetShadowMode(int mode, int recursive) {
  Ref<TEntity> hold(this);
  const bool changed = mode != castshadows;
  if (changed) DropShadowMaps();
  TCamera::SetShadowMode(mode, recursive);
  // After the mode is stored: the refresh sets the bits of the new mode
  // (a light switched on from 0 would otherwise have none and never draw).
  if (changed && mode != 0) Refresh(nullptr);
}

void TLight::UpdateAABB() {
  if (frustumOnly_) return;
  TEntity::UpdateAABB();
}

void TLight::UpdateFrustum() {
  frustumOnly_ = 1;
  try {
    TCamera::UpdateFrustum();
  } catch (...) {
    frustumOnly_ = 0;
    throw;
  }
  frustumOnly_ = 0;
}

void TLight::DrawEnd() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void TLight::MoveWorldLists(TWorld& from, TWorld& to) {
  TCamera::MoveWorldLists(from, to);
  if (lightlink.Linked()) {
    lightlink.Remove();
    lightlink = to.lights->AddFirst(this);
  }
}

// ---- engine-wide shadow quality ------------------------------------------------------

namespace render {
namespace {
int gShadowQuality = 2;
int gLatchedQuality = 2;
}  // namespace

int ShadowQuality() { return gShadowQuality; }
void SetShadowQuality(int quality) { gShadowQuality = quality >= 0 && quality <= 3 ? quality : 0; }
int LatchedShadowQuality() { return gLatchedQuality; }
void LatchShadowQuality() { gLatchedQuality = gShadowQuality; }

}  // namespace render

}  // namespace engine
