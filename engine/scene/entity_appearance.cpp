// TEntity appearance and sound: colour, material, draw order, shadow mode
// and range, collision type, view-range class, occlusion mode, and the sound
// sources that play at the entity.
#include "engine/audio/source.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// Repeats a setting on every child, in order, with the recursive flag set.
template <class F>
void ForKids(TEntity& e, int recursive, F&& apply) {
  if (!recursive || e.kids->IsEmpty()) return;
  for (auto& kid : e.kids->Items<TEntity>()) apply(*kid);
}

constexpr int kViewRangeClasses = 4;

}  // namespace

// ---- appearance --------------------------------------------------------------

void TEntity::SetColorf(float r, float g, float b, float a, int recursive) {
  const float c[4] = {r, g, b, a};
  SetColor(c, recursive);
}

void TEntity::SetColor(const float* rgba, int recursive) {
  color = {rgba[0], rgba[1], rgba[2], rgba[3]};
  ForKids(*this, recursive, [&](TEntity& k) { k.SetColor(rgba, recursive); });
}

void TEntity::Paint(Object* m, int recursive) {
  material = Ref<Object>(m);
  ForKids(*this, recursive, [&](TEntity& k) { k.Paint(material.get(), recursive); });
}

void TEntity::SetOrder(int o, int recursive) {
  order = o;
  ForKids(*this, recursive, [&](TEntity& k) { k.SetOrder(o, recursive); });
}

void TEntity::SetShadowMode(int mode, int recursive) {
  castshadows = mode;
  ForKids(*this, recursive, [&](TEntity& k) { k.SetShadowMode(mode, recursive); });
}

void TEntity::SetShadowRange(float range, int recursive) {
  shadowdistance = range;
  OctreeEntryChanged();
  ForKids(*this, recursive, [&](TEntity& k) { k.SetShadowRange(range, recursive); });
}

void TEntity::SetCollisionType(int type, int recursive) {
  collisiontype = static_cast<float>(type);
  ForKids(*this, recursive, [&](TEntity& k) { k.SetCollisionType(type, recursive); });
}

void TEntity::SetViewDistance(int cls, int recursive) {
  // The octree and the cull test know four classes; another value would
  // index past their tables.
  if (cls < 0 || cls >= kViewRangeClasses)
    RuntimeError("View range class " + std::to_string(cls) + " is out of range (0 to 3)");
  if (cls != viewdistance) {
    Ref<TEntity> hold(this);
    RemoveFromOctree();
    viewdistance = cls;
    UpdateOctreeNode();
  }
  ForKids(*this, recursive, [&](TEntity& k) { k.SetViewDistance(cls, recursive); });
}

void TEntity::SetOcclusionMode(int mode, int recursive) {
  if (mode)
    EnableQueries();
  else
    DisableQueries();
  ForKids(*this, recursive, [&](TEntity& k) { k.SetOcclusionMode(mode, recursive); });
}

// ---- sound -------------------------------------------------------------------

Ref<TSource> TEntity::EmitSound(TSound* sound, float range, float volume, int loop) {
  Ref<TEntity> hold(this);
  Ref<TSource> s = sound ? sound->Cue(loop ? 1 : 0) : Ref<TSource>();
  if (s) {
    s->SetVolume(volume);
    s->SetRange(range);
    s->SetPosition(mat.Translation().Pointer());
    if (!sources) sources = NewList();
    s->Play();
    sources->AddLast(s.get());
  }
  // The world's update drops the entity again once nothing plays.
  if (!emitsoundlistlink.Linked() && world) emitsoundlistlink = world->emitsoundlist->AddFirst(this);
  return s;
}

void TEntity::Updatesources() {
  if (sources) {
    for (auto& s : sources->Items<TSource>())
      if (s->GetState() == TSource::kStopped) sources->Remove(s.get());
    if (!sources->IsEmpty()) return;
    sources.reset();
  }
  emitsoundlistlink.Remove();
}

void TEntity::Stopsources() {
  if (!sources) return;
  Ref<TList> list = std::move(sources);
  for (auto& s : list->Items<TSource>()) s->Stop();
}

}  // namespace engine
