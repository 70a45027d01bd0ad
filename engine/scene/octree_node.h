// TOctreeNode: one cube of a world's scene octree. Children are made on
// demand; each node keeps its own entities in one list per view-range class
// (0 to 4) and counts the entities of its whole subtree per class.
//
// This is the placement core: making the tree, inserting and counting
// entities, and freeing it. The visibility, box and pick walks are added
// with the octree's camera and pick support.
#pragma once

#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/vec3.h"
#include "engine/scene/list.h"

namespace engine {

class TEntity;

class TOctreeNode : public Object {
  ENGINE_CLASS(TOctreeNode)
 public:
  static constexpr int kClasses = 5;  // view-range classes 0 to 4

  TOctreeNode();

  std::vector<Ref<TOctreeNode>> child;  // 8 entries, [i][j][k] at i*4 + j*2 + k
  TAABB aabb;
  std::vector<Ref<TList>> entities;  // 5 entries, null until a class arrives
  int isleaf = 0;
  std::vector<int> countentities;  // 5 entries
  int totalentities = 0;
  Ref<TOctreeNode> parent;
  int iterations = 0;
  int level = 0;
  float maxviewdistance = 0;
  TVec3 center;
  std::vector<int> ranges;  // 5 entries, all 1

  // A root cube from -size/2 to size/2 whose depth follows from size and
  // the minimum node size.
  static Ref<TOctreeNode> Create(float size, float minimumSize);

  virtual void IncrementEntityCount(int cls);
  virtual void DecrementEntityCount(int cls);
  // Places the entity in the deepest node whose cube holds its recursive
  // box (called on the root).
  virtual void InsertEntity(TEntity& e);
  // Makes child [i][j][k] (replacing any existing one).
  virtual void CreateNode(int i, int j, int k);
  virtual void Populate(int depth);
  // Frees the children, takes every entity of classes 0 to 3 out and
  // clears parent.
  virtual void Free();

  TOctreeNode* Child(int i, int j, int k) const { return child[i * 4 + j * 2 + k].get(); }
  // The list slot of a view-range class: classes outside 0 to 4 are
  // clamped into that range.
  static int ClassSlot(int viewdistance);
};

}  // namespace engine
