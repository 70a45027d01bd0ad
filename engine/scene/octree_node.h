// TOctreeNode: one cube of a world's scene octree. Children are made on
// demand; each node keeps its own entities in one list per view-range class
// (0 to 4) and counts the entities of its whole subtree per class, so that
// the walks skip subtrees without entities and classes out of a camera's
// reach.
//
// The tree holds a world's top-level entities, each in the smallest node
// whose cube holds its recursive box. It answers three questions: which
// entities a camera may see (ForEachVisibleEntityDo), which a pick segment
// may hit (Raycast) and which overlap a box (ForEachEntityInAABBDo).
#pragma once

#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/vec3.h"
#include "engine/scene/list.h"

namespace engine {

class TEntity;
class SceneViewer;

//@lua class
class TOctreeNode : public Object {
  ENGINE_CLASS(TOctreeNode)
 public:
  static constexpr int kClasses = 5;         // view-range classes 0 to 4
  static constexpr int kVisibleClasses = 4;  // classes the camera and box walks visit

  // Visitors; their results are ignored by the walks.
  using VisibleEntityFn = int (*)(TEntity& entity, SceneViewer& camera, void* extra);
  using EntityFn = int (*)(TEntity& entity, void* extra);
  // The pick's per-entity test: 0 ends the whole pick walk. It gets the
  // radius, closest flag and filter the walk was started with.
  using PickEntityFn = int (*)(TEntity& entity, float radius, int closest, void* filter);

  TOctreeNode();

  //@lua field readonly
  std::vector<Ref<TOctreeNode>> child;  // 8 entries, [i][j][k] at i*4 + j*2 + k
  //@lua field readonly
  TAABB aabb;
  //@lua field readonly
  std::vector<Ref<TList>> entities;  // 5 entries, null until a class arrives
  //@lua field readonly
  int isleaf = 0;
  //@lua field readonly
  std::vector<int> countentities;  // 5 entries
  //@lua field readonly
  int totalentities = 0;
  //@lua field readonly
  Ref<TOctreeNode> parent;
  //@lua field readonly
  int iterations = 0;
  //@lua field readonly
  int level = 0;
  //@lua field readonly
  float maxviewdistance = 0;
  //@lua field readonly
  TVec3 center;
  //@lua field readonly
  std::vector<int> ranges;  // 5 entries, all 1

  // A root cube from -size/2 to size/2 whose depth follows from size and
  // the minimum node size. A tree of fewer than two levels is one leaf.
  static Ref<TOctreeNode> Create(float size, float minimumSize);

  //@lua void IncrementEntityCount(int viewClass)
  virtual void IncrementEntityCount(int cls);
  //@lua void DecrementEntityCount(int viewClass)
  virtual void DecrementEntityCount(int cls);
  // Places the entity in the deepest node whose cube holds its recursive
  // box (called on the root).
  //@lua void InsertEntity(TEntity& entity)
  virtual void InsertEntity(TEntity& e);
  // Makes child [i][j][k] (replacing any existing one).
  //@lua void CreateNode(int i, int j, int k)
  //@+ = i >= 0 && i < 2 && j >= 0 && j < 2 && k >= 0 && k < 2 ? self->CreateNode(i, j, k) : void()
  virtual void CreateNode(int i, int j, int k);
  //@lua void Populate(int depth)
  virtual void Populate(int depth);

  // The camera walk: every entity of classes 0 to 3 that is not hidden and
  // that the camera does not cull, node by node. With testFrustum set a
  // child whose cube the camera culls is skipped; below a child that lies
  // wholly in view no node is tested again.
  virtual void ForEachVisibleEntityDo(SceneViewer& camera, VisibleEntityFn fn, void* extra, int testFrustum);
  // Marks the classes whose cull range reaches this node's cube; 1 when one
  // of them has entities in the subtree.
  virtual int DetermineVisibleRanges(SceneViewer& camera);
  // Every entity of classes 0 to 3 (hidden ones too) whose recursive box
  // overlaps the box; touching counts.
  virtual void ForEachEntityInAABBDo(const TAABB& box, EntityFn fn, void* extra);
  // The pick walk: every entity of classes 0 to 4 that is not hidden, in the
  // nodes the segment start–end meets. 0 when the pick test ended the walk,
  // else 1.
  virtual int Raycast(const TVec3& start, const TVec3& end, float radius, int closest, void* filter,
                      PickEntityFn pickEntity);
  // Draws the cube as a magenta wire box (through the renderer's drawer).
  //@lua void Debug()
  virtual void Debug();
  // Frees the children, takes every entity out and clears parent.
  //@lua void Free()
  virtual void Free();

  TOctreeNode* Child(int i, int j, int k) const { return child[i * 4 + j * 2 + k].get(); }
  // The list slot of a view-range class: classes outside 0 to 4 are
  // clamped into that range.
  static int ClassSlot(int viewdistance);
};

}  // namespace engine
