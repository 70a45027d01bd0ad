// TGroup: a nestable set of entities of one world, with a box and one member
// list per entity kind. Every world has one root group.
//
// This is the membership core that entities and worlds rely on: creation,
// re-parenting, hiding, marking the box for update and freeing. The box
// update, the box and visibility walks and the occlusion queries belong to
// the group layer proper and are added with it.
#pragma once

#include <map>

#include "engine/core/aabb.h"
#include "engine/scene/list.h"

namespace engine {

class TEntity;
class TQuery;

class TGroup : public Object {
  ENGINE_CLASS(TGroup)
 public:
  TGroup();

  TAABB aabb;
  Ref<TGroup> group;  // parent group
  LinkRef grouplink;  // in group->subgroups
  Ref<TList> subgroups;
  int _hidden = 0;
  Ref<Object> userdata;
  Ref<TList> entities, renderableentities;
  // Members by kind; each entity kind's AddToGroup picks one.
  Ref<TList> meshes, emitters, models, bodies, terrains, bones, cameras, coronas, spotlights, pointlights,
      directionallights, listeners, pivots, meshlayers;
  std::map<const Object*, Ref<TQuery>> query, activequery;
  int isRoot = 0;
  int AABBAltered = 0, entitycount = 0, renderableentitycount = 0, lightcount = 0, meshcount = 0, modelcount = 0;
  int valid = 1;
  int altered = 0;
  int id = 0, tempID = 0, groupID = 0;

  // Unlinks the group, frees its subgroups and moves its members to their
  // world's root group.
  virtual void Free();
  virtual void Hide() { _hidden = 1; }
  virtual void Show() { _hidden = 0; }
  // 1 when this group or a group above it is hidden.
  virtual int Hidden() const;
  // Moves this group under parent (nothing when it is already there).
  virtual void SetGroup(TGroup* parent);
  // Links child at the front of subgroups; the child's `group` is left.
  virtual void AddGroup(TGroup& child);
  // Marks this group and every group above it for a box update.
  virtual void Alter();

  // A new group: under the current world's root, then under parent if given.
  static Ref<TGroup> Create(TGroup* parent);
  // A world's root group: no parent, isRoot 1.
  static Ref<TGroup> CreateRoot();
};

}  // namespace engine
