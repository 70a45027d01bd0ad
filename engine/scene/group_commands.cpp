#include "engine/scene/group_commands.h"

#include "engine/core/error.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"

namespace engine::scene {

Ref<TGroup> CreateGroup(TGroup* parent) { return TGroup::Create(parent); }

void FreeGroup(TGroup& g) {
  // Its members would keep pointing at a freed group.
  if (g.isRoot) RuntimeError("A world's root group cannot be freed");
  g.Free();
}

void SetGroupParent(TGroup& g, TGroup* parent) {
  if (!parent) RuntimeError("parent group is null");
  g.SetGroup(parent);
}

TGroup* GetGroupParent(const TGroup& g) { return g.group.get(); }
void HideGroup(TGroup& g) { g.Hide(); }
void ShowGroup(TGroup& g) { g.Show(); }
int GroupHidden(const TGroup& g) { return g.Hidden(); }

void SetEntityGroup(TEntity& e, TGroup* g) {
  if (!g) RuntimeError("group is null");
  e.SetGroup(g, 0);
}

TGroup* GetEntityGroup(const TEntity& e) { return e.group.get(); }

void ForEachEntityInAABBDo(const TAABB& box, TGroup::EntityFn fn, void* extra, int mask) {
  Ref<TGroup> root = RequireCurrentWorld().root;
  if (!root) return;
  // A subgroup is entered only when its box meets the given one: boxes
  // that went stale since members moved would hide them.
  root->UpdateAABB();
  root->ForEachEntityInAABBDo(box, fn, extra, mask);
}

void ForEachVisibleEntityDo(SceneViewer& camera, TGroup::EntityFn fn, void* extra, int mask) {
  Ref<TGroup> root = RequireCurrentWorld().root;
  if (root) root->ForEachVisibleEntityDo(camera, fn, extra, mask);
}

void ForEachEntityDo(TGroup::EntityFn fn, void* extra, int mask) {
  Ref<TWorld> w(&RequireCurrentWorld());
  // A held copy: the visitor may free entities, its own included.
  for (auto& e : w->entities->Items<TEntity>()) {
    if (!e->valid || e->world != w) continue;
    if (mask != 0 && !(e->GetClass() & mask)) continue;
    if (fn(*e, extra) == 0) break;
  }
}

}  // namespace engine::scene
