// The command layer over groups: what the exports and the script functions
// of the group family forward to. Commands that walk "the world" walk the
// current world and need one.
#pragma once

#include "engine/core/aabb.h"
#include "engine/scene/group.h"

namespace engine {
class TEntity;
class SceneViewer;
}  // namespace engine

namespace engine::scene {

// A new group under the current world's root (if there is one), then under
// parent when one is given.
Ref<TGroup> CreateGroup(TGroup* parent);
// Frees a group with its subgroups; its members move to their world's root
// group. A world's root group is not freed this way (an error).
void FreeGroup(TGroup& g);
// Moves the group under parent; a null parent or a loop is an error.
void SetGroupParent(TGroup& g, TGroup* parent);
TGroup* GetGroupParent(const TGroup& g);
void HideGroup(TGroup& g);
void ShowGroup(TGroup& g);
int GroupHidden(const TGroup& g);
// Puts the entity (not its children) in the group; a null group is an error.
void SetEntityGroup(TEntity& e, TGroup* g);
TGroup* GetEntityGroup(const TEntity& e);

// The box walk of the current world's root group, after the boxes of the
// groups that changed are brought up to date.
void ForEachEntityInAABBDo(const TAABB& box, TGroup::EntityFn fn, void* extra, int mask);
// The camera walk of the current world's root group.
void ForEachVisibleEntityDo(SceneViewer& camera, TGroup::EntityFn fn, void* extra, int mask);
// Every entity of the current world (children too) in list order whose
// class shares a bit with the mask (mask 0: every entity), until the
// visitor returns 0. Entities freed meanwhile are skipped.
void ForEachEntityDo(TGroup::EntityFn fn, void* extra, int mask);

}  // namespace engine::scene
