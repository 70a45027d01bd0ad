// TQuadTreeNode: one square of a terrain's vegetation quadtree on the ground
// plane (x0..x1 by z0..z1) with four children: 0 = (x0..cx, z0..cz),
// 1 = (cx..x1, z0..cz), 2 = (x0..cx, cz..z1), 3 = (cx..x1, cz..z1). The tree
// is complete: every leaf (TQuadTreeLeaf) lies at the same depth. Nodes keep
// what lets walks skip whole branches: per-layer and total instance counts,
// a lazily rebuilt box of the instances below, and cached view distances.
#pragma once

#include <array>
#include <functional>

#include "engine/core/aabb.h"
#include "engine/core/class_registry.h"
#include "engine/core/mat4.h"
#include "engine/core/vec3.h"

namespace engine {

class RenderView;
class TQuadTree;
class TQuadTreeLeaf;
class TSolid;

class TQuadTreeNode : public Object {
  ENGINE_CLASS(TQuadTreeNode)
 public:
  static constexpr int kLayers = 32;

  // Called for each instance found by a box or solid query with the
  // instance matrix, its layer and its index in the leaf; 0 stops the
  // leaf's loop.
  using InstanceCallback = std::function<int(const TMat4& matrix, int layer, int index)>;
  // Called for each leaf of a walk with the leaf and the caller's data.
  using LeafCallback = void (*)(TQuadTreeLeaf& leaf, void* userdata);

  TQuadTree* tree = nullptr;  // not counted: the tree owns its nodes
  float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  float cx = 0, cz = 0;
  TAABB aabb;  // box of the instances below
  std::array<Ref<TQuadTreeNode>, 4> child;
  TQuadTreeNode* parent = nullptr;
  int aabbinvalid = 0;
  std::array<int, kLayers> instancecount{};  // instances per layer below
  int totalinstances = 0;
  // Largest view distance below: [0] for cameras, [1] for shadow cameras.
  std::array<float, 2> viewdistance{};
  std::array<int, 2> viewdistanceinvalidated{1, 1};
  // The vegetation shadow mode the cached shadow distance was taken under.
  int viewdistanceshadowmode = 0;
  int level = 0;  // the tree's `levels` count when this node was subdivided

  virtual void SetCollisionType(int layer, int type);  // does nothing
  // Draws the box as green lines with the guide program.
  virtual void Debug();
  virtual void SetLayerViewDistance(int layer, float distance);
  virtual void RebuildCollision(int layer, int force);
  virtual void ForEachLeafDo(LeafCallback callback, void* userdata);
  virtual void ForEachLeafInAABBDo(const TAABB& box, LeafCallback callback, void* userdata);
  virtual void FreeBillboards(int layer);
  virtual void FreeInstances(int layer);
  // Instances whose sphere meets the box (or solid): of layer
  // layerplusone - 1, or of every layer when layerplusone is 0.
  virtual void ForEachInstanceInAABBDo(const TAABB& box, const InstanceCallback& callback, int layerplusone);
  virtual void ForEachInstanceInSolidDo(const TSolid& solid, const InstanceCallback& callback, int layerplusone);
  virtual void InvalidateViewDistance();
  virtual int IsVisibleToCamera(RenderView& camera);
  virtual int GetViewDistance(int which);
  virtual void Draw(RenderView& camera, int cullcheck);
  virtual void Free();
  virtual void Populate(int depth);
  virtual void InvalidateAABBDown(int layer);
  virtual void InvalidateAABB();
  virtual void UpdateAABB(int layer);
  virtual void ClipInstances();
  // 1 when the instance was stored.
  virtual int AddInstance(const TMat4& matrix, int layer, float mindistance);
  virtual void IncrementInstanceCounter(int layer);
  virtual void DecrementInstanceCounter(int layer);
  // 1 when the pick is in first-hit mode and found a hit (the walk stops).
  virtual int Pick(const TVec3& p0, const TVec3& p1, int collisiontype, float radius);

  // The leaf under the point on the ground plane (outside the square: the
  // nearest border leaf).
  virtual TQuadTreeLeaf* FindLeafAtPoint(const TVec3& point);
  virtual bool IsLeaf() const { return false; }

  // The child an instance at (x, z) belongs to.
  int ChildIndexAt(float x, float z) const;
  // The view position of a camera: its global position, or for a light the
  // viewer it serves.
  static TVec3 ViewPosition(RenderView& camera);
  // 1 when the view's frustum holds the whole box (only cameras tell).
  static int FrustumContains(RenderView& camera, const TAABB& box);
};

}  // namespace engine
