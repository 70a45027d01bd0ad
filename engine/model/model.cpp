// TModel: construction, freeing, the operations passed on to the levels,
// copying, and the level choice. The script hooks are in model_script.cpp.
#include "engine/model/model.h"

#include <algorithm>

#include "engine/core/underway.h"
#include "engine/model/model_ref.h"
#include "engine/scene/group.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "engine/script/model_hook_call.h"

namespace engine {

const ClassInfo& TModel::StaticClass() { return DescribeClass<TModel, TBody>("TModel"); }

namespace {
// Added to every model's distance-chosen level in ChooseLOD, then clamped, so positive values
// shift each model to higher level indices.
int g_modelDetail = 0;
}  // namespace

void ModelDetail(int detail) { g_modelDetail = detail; }
int GetModelDetail() { return g_modelDetail; }

TModel::TModel() {
  // Joins the world's model list only when a world is current at construction.
  if (world) modelslink = world->models->AddLast(this);
  SetKey("class", "Model");
  if (!world) {
    // Made detached (a script's constructor global): it joins nothing.
    countrenderableentities = 1;
    return;
  }
  SetGroup(nullptr, 0);
  // Put in the world's root group when the world has one.
  if (world->root) SetGroup(world->root.get(), 0);
  modelupdatelink = world->updatemodels->AddLast(this);
  modelupdatephysicslink = world->updatephysicsmodels->AddLast(this);
  countrenderableentities = 1;
}

template <class F>
void TModel::ForLevelsUntilEmpty(F&& f) {
  // Stops at the first empty slot, while ForLevels skips empty slots and goes on. Both hold each
  // level during f, so f may free it.
  for (auto& level : LODEntity) {
    if (!level) return;
    Ref<TEntity> hold = level;
    f(*hold);
  }
}

template <class F>
void TModel::ForLevels(F&& f) {
  for (auto& level : LODEntity)
    if (level) {
      Ref<TEntity> hold = level;
      f(*hold);
    }
}

// ---- freeing --------------------------------------------------------------------

void TModel::Free() {
  // Does nothing on a freed model or one already being freed, so hooks that free it again return
  // here.
  if (!valid || freeing) return;
  Ref<TModel> hold(this);
  {
    // The Free hooks may free this model, its template or its world again.
    Underway underway(freeing);
    modelupdatelink.Remove();
    modelupdatephysicslink.Remove();
    aabbupdatelink.Remove();
    instancelink.Remove();

    // Only a model made from a template runs the script's Free hook, frees its levels and drops
    // the template's count.
    if (Ref<TModelRef> ref = modelref) {
      script::CallTableMethod("objecttable", this, "Free");
      for (auto& level : LODEntity)
        if (Ref<TEntity> e = std::move(level)) e->Free();
      // At or below zero, the last instance frees the template.
      if (--ref->instancecount <= 0) ref->Free();
      modelref.reset();
    }

    modelslink.Remove();
    currentLODEntity.reset();
  }
  TBody::Free();
}

void TModel::MoveWorldLists(TWorld& from, TWorld& to) {
  TBody::MoveWorldLists(from, to);
  // Only lists the model is in are moved; a model made detached stays out of them.
  if (modelslink.Linked()) {
    modelslink.Remove();
    modelslink = to.models->AddLast(this);
  }
  if (modelupdatelink.Linked()) {
    modelupdatelink.Remove();
    modelupdatelink = to.updatemodels->AddLast(this);
  }
  if (modelupdatephysicslink.Linked()) {
    modelupdatephysicslink.Remove();
    modelupdatephysicslink = to.updatephysicsmodels->AddLast(this);
  }
}

// ---- groups ---------------------------------------------------------------------

LinkRef TModel::AddToGroup(TGroup& g) { return g.models->AddFirst(this); }

void TModel::SetGroup(TGroup* g, int recursive) {
  TBody::SetGroup(g, recursive);
  // Groups reach every non-empty level, while Paint and the modes that follow stop at the first
  // empty slot.
  if (recursive) ForLevels([&](TEntity& e) { e.SetGroup(g, recursive); });
}

// ---- appearance passed on to the levels --------------------------------------

void TModel::Paint(Object* material, int recursive) {
  TBody::Paint(material, recursive);
  if (recursive) ForLevelsUntilEmpty([&](TEntity& e) { e.Paint(material, 1); });
}

void TModel::SetShadowMode(int mode, int recursive) {
  TBody::SetShadowMode(mode, recursive);
  castshadows = mode;
  if (recursive) ForLevelsUntilEmpty([&](TEntity& e) { e.SetShadowMode(mode, 1); });
}

void TModel::SetOcclusionMode(int mode, int recursive) {
  if (mode)
    EnableQueries();
  else
    DisableQueries();
  if (recursive) ForLevelsUntilEmpty([&](TEntity& e) { e.SetOcclusionMode(mode, recursive); });
}

void TModel::SetCollisionType(int type, int recursive) {
  // Kept as a float on the model.
  collisiontype = static_cast<float>(type);
  if (recursive) ForLevelsUntilEmpty([&](TEntity& e) { e.SetCollisionType(type, recursive); });
}

void TModel::SetOrder(int o, int recursive) {
  // The levels get the order before the model's own base step.
  if (recursive) ForLevels([&](TEntity& e) { e.SetOrder(o, recursive); });
  TBody::SetOrder(o, recursive);
}

void TModel::SetViewDistance(int cls, int recursive) {
  if (recursive) ForLevels([&](TEntity& e) { e.SetViewDistance(cls, recursive); });
  TBody::SetViewDistance(cls, recursive);
}

void TModel::SetShadowRange(float range, int recursive) {
  shadowdistance = range;
  OctreeEntryChanged();
  if (recursive) ForLevels([&](TEntity& e) { e.SetShadowRange(range, recursive); });
}

void TModel::SetColor(const float* rgba, int recursive) {
  color = {rgba[0], rgba[1], rgba[2], rgba[3]};
  // Without recursion only the model's own colour is set, and TBody::SetColor is not called.
  if (!recursive) return;
  ForLevels([&](TEntity& e) { e.SetColor(rgba, recursive); });
  TBody::SetColor(rgba, recursive);
}

void TModel::ClearAnimation() {
  ForLevels([](TEntity& e) { e.ClearAnimation(); });
  TBody::ClearAnimation();
}

TEntity* TModel::FindChild(const std::string& name) {
  // The model's own name comes first, then the levels in order up to the first empty slot.
  if (GetKey("name", "") == name) return this;
  for (auto& level : LODEntity) {
    if (!level) return nullptr;
    if (TEntity* found = level->FindChild(name)) return found;
  }
  return nullptr;
}

// ---- copying --------------------------------------------------------------------

Ref<TEntity> TModel::Copy(int) {
  if (!modelref) {
    // A model made without a template copies as a bare model.
    Ref<TModel> m = New<TModel>();
    TBody::CopyTo(*m, 0);
    return m;
  }
  Ref<TModelRef> ref = modelref;
  // The template gives the new model its levels; CopyTo then copies the body state from this
  // model.
  Ref<TModel> m = ref->Instance(nullptr, nullptr);
  TBody::CopyTo(*m, 0);
  return m;
}

// ---- levels of detail -------------------------------------------------------------

void TModel::SetLODDistance(float distance, int level) {
  // Ignored without a template or when the level is outside the distance slots.
  if (modelref && level >= 0 && level < TModelRef::kDistanceSlots) modelref->LODDistance[level] = distance;
}

void TModel::UpdateLOD(RenderView& camera) {
  // Lights choose by their cull position and other views by their position.
  const TVec3* viewer = camera.IsLight() ? camera.CullPosition() : nullptr;
  ChooseLOD(viewer ? *viewer : camera.Position());
}

void TModel::UpdateLOD(TEntity& camera) {
  // A view passed as an entity goes to the view overload.
  if (auto* view = dynamic_cast<RenderView*>(&camera)) {
    UpdateLOD(*view);
    return;
  }
  ChooseLOD(camera.mat.Translation());
}

void TModel::ChooseLOD(const TVec3& reference) {
  // Cleared even when there is no template to choose from.
  updateflag = 0;
  if (!modelref) return;
  const int count = std::min(modelref->LOD_count, kLevelSlots);
  if (count <= 0) return;
  const float d2 = PointDistanceSquared(reference, mat.Translation());
  int level = count - 1;
  for (int i = 0; i < TModelRef::kDistanceSlots; ++i) {
    const float d = modelref->LODDistance[i];
    // The first slot whose distance exceeds the viewer's distance wins, and the last level catches
    // everything beyond. For example, with 3 levels and distances 10 and 50, viewers at 30 get
    // level 1 (900 < 2500) and viewers at 80 get level 2; a detail of +1 then clamps to 2.
    if (d2 < d * d || i == count - 1) {
      level = i;
      break;
    }
  }
  level = std::clamp(level + g_modelDetail, 0, count - 1);
  ShowLevel(level);
}

void TModel::ShowLevel(int index) {
  Ref<TEntity> next = LODEntity[index];
  // An empty slot, or the level already shown, changes nothing.
  if (!next || next == currentLODEntity) return;
  Ref<TModel> hold(this);
  if (Ref<TEntity> old = std::move(currentLODEntity)) {
    old->Hide();
    // Out of the children without recomputing its transform: it keeps the
    // matrix it was shown with until it is attached again.
    if (old->parent.get() == this) {
      // Unlinked by hand from the children, with the renderable count and box of the model updated
      // to match.
      IncrementRenderableEntities(-old->countrenderableentities);
      if (old->countrenderableentities != 0) InvalidateRecursiveAABB();
      old->parentLink.Remove();
      old->parent.reset();
      old->UpdateOctreeNode();
    }
  }
  // Attached while hidden, and shown only after its box is updated.
  next->_hidden = 1;
  next->SetParent(this, 0);
  next->model = Ref<TEntity>(this);  // attaching clears it
  next->UpdateAABB();
  next->Show();
  currentLODEntity = next;
}

// ---- drawing --------------------------------------------------------------------

void TModel::Draw(RenderView& camera, int drawChildren) {
  Ref<TModel> hold(this);
  // The level is chosen at most once per render tick, by the first camera that draws the model in
  // that tick.
  if (world && world->renderticks != updatelodticks) {
    UpdateLOD(camera);
    updatelodticks = world->renderticks;
  }
  // The body, with its children when asked, is drawn only when RenderHook allows it for the view's
  // entity.
  if (RenderHook(camera.ViewEntity())) TBody::Draw(camera, drawChildren);
}

}  // namespace engine
