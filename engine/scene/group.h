// TGroup: a nestable set of entities of one world, with a box and one member
// list per entity kind. Every world has one root group; new groups go under
// the current world's root unless another parent is given.
//
// Besides membership, hiding and freeing as a whole, a group keeps a box
// (recomputed on demand from its subgroups and members), finds the deepest
// group around a box, and walks its members by box or by camera, with an
// occlusion query per camera for the camera walk.
#pragma once

#include <map>

#include "engine/core/aabb.h"
#include "engine/scene/list.h"

namespace engine {

class TEntity;
class TQuery;
class SceneViewer;

class TGroup : public Object {
  ENGINE_CLASS(TGroup)
 public:
  TGroup();
  // Subgroups that outlive the group are left without a parent.
  ~TGroup() override;

  TAABB aabb;
  // The parent group: not held, since the parent holds its subgroups (a
  // group and its subgroup would otherwise hold each other for ever).
  Back<TGroup> group;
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
  // The deepest group of this subtree whose box contains the box, or null.
  virtual TGroup* Find(const TAABB& box);
  // Draws the box as a wire box, then each subgroup's (debug drawing).
  virtual void Draw(SceneViewer& camera);
  // Recomputes the boxes of the altered groups below and of this one; a
  // group whose box changed has its parent recompute too. A root keeps its
  // box. Returns 1 when this group's box changed.
  virtual int UpdateAABB();
  // 1 when the camera culls the box (its bounding sphere or the box).
  virtual int Culled(SceneViewer& camera);

  // Visitors of the walks: (entity, extra); the walks ignore the result.
  using EntityFn = int (*)(TEntity& entity, void* extra);
  // The camera walk over meshes (mask 0x1), terrains (0x10), coronas
  // (0x100) and emitters (0x2), skipping hidden groups and, by frustum and
  // occlusion, subgroups out of view.
  virtual void ForEachVisibleEntityDo(SceneViewer& camera, EntityFn fn, void* extra, int mask);
  // The box walk over the members of the kinds in the mask (models 0x4,
  // meshes 0x1, terrains 0x10, directional 0x4000, point 0x2000 and spot
  // lights 0x200, coronas 0x100, emitters 0x2) that are valid, not hidden
  // and whose own box overlaps the box; then the overlapping subgroups.
  virtual void ForEachEntityInAABBDo(const TAABB& box, EntityFn fn, void* extra, int mask);

  // Occlusion queries per camera: index 0 the newest, 1 the previous.
  virtual void SetQuery(const Object* camera, TQuery* q, int index);
  virtual TQuery* GetQuery(const Object* camera, int index) const;
  // Forgets the camera's queries; null forgets every camera's.
  virtual void ClearQueries(const Object* camera);
  // Issues an occlusion query for the box (when occlusion culling is on).
  virtual void PerformQuery(SceneViewer& camera);
  // 1 when the newest (else the previous) available query saw fewer than 4
  // samples.
  virtual int OcclusionCulled(SceneViewer& camera) const;

  // A new group: under the current world's root, then under parent if given.
  static Ref<TGroup> Create(TGroup* parent);
  // A world's root group: no parent, isRoot 1.
  static Ref<TGroup> CreateRoot();

  // The empty box a recomputed group starts from.
  static constexpr float kEmptyBoxBound = 8388610;
};

}  // namespace engine
