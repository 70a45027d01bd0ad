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
//@lua global TGroup CreateGroup(TGroup* parent)
Ref<TGroup> CreateGroup(TGroup* parent);
// Frees a group with its subgroups; its members move to their world's root
// group. A world's root group is not freed this way (an error).
//@lua global void FreeGroup(TGroup& group)
void FreeGroup(TGroup& g);
// Moves the group under parent; a null parent or a loop is an error.
//@lua global void SetGroupParent(TGroup& group, TGroup* parent)
void SetGroupParent(TGroup& g, TGroup* parent);
//@lua global TGroup GetGroupParent(TGroup& group)
TGroup* GetGroupParent(const TGroup& g);
//@lua global void HideGroup(TGroup& group)
void HideGroup(TGroup& g);
//@lua global void ShowGroup(TGroup& group)
void ShowGroup(TGroup& g);
//@lua global int GroupHidden(TGroup& group)
int GroupHidden(const TGroup& g);
// Puts the entity (not its children) in the group; a null group is an error.
//@lua global void SetEntityGroup(TEntity& entity, TGroup* group)
void SetEntityGroup(TEntity& e, TGroup* g);
//@lua global TGroup GetEntityGroup(TEntity& entity)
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
