// TQuadTreeLeaf: the bottom of a vegetation quadtree, where the instances
// live. Per layer it keeps flat arrays: 16 floats of matrix (rows i, j, k,
// t), 3 of centre and 1 of radius per instance, and the instances' physics
// proxies in the layer's scene collision. The arrays may hold spare entries
// beyond the layer's instance count (instancecount is what counts); they grow
// by doubling during bulk loads and by half outside them, and ClipInstances
// cuts them to size. The leaf also holds one billboard surface per layer,
// dropped whenever an instance of the layer comes or goes and rebuilt by the
// next draw.
#pragma once

#include <array>
#include <vector>

#include "engine/terrain/billboard.h"
#include "engine/terrain/quadtree_node.h"

struct NewtonSceneProxy;

namespace engine {

class TQuadTreeLeaf : public TQuadTreeNode {
  ENGINE_CLASS(TQuadTreeLeaf)
 public:
  std::array<std::vector<float>, kLayers> instancematrix;  // 16 per instance
  std::array<std::vector<float>, kLayers> instancecenter;  // 3 per instance
  std::array<std::vector<float>, kLayers> instanceradius;  // 1 per instance
  std::array<std::vector<NewtonSceneProxy*>, kLayers> instanceproxy;  // 1 per instance, or empty
  std::array<Ref<TBillboard>, kLayers> billboardsurface;
  std::array<TVec3, kLayers> billboardcenter{};
  int collisioninvalidated = 1;

  // ---- Node operations (quadtree_leaf.cpp) ----
  int Pick(const TVec3& p0, const TVec3& p1, int collisiontype, float radius) override;
  void FreeBillboards(int layer) override;
  void ForEachLeafInAABBDo(const TAABB& box, LeafCallback callback, void* userdata) override;
  void ForEachLeafDo(LeafCallback callback, void* userdata) override;
  void FreeInstances(int layer) override;
  void Free() override;
  void ClipInstances() override;
  // Rejects (0) an instance with a non-finite matrix, or one closer than
  // mindistance on the ground plane to another of its layer in this leaf.
  int AddInstance(const TMat4& matrix, int layer, float mindistance) override;
  void RebuildCollision(int layer, int force) override;
  void UpdateAABB(int layer) override;
  void ForEachInstanceInAABBDo(const TAABB& box, const InstanceCallback& callback, int layerplusone) override;
  void ForEachInstanceInSolidDo(const TSolid& solid, const InstanceCallback& callback, int layerplusone) override;
  TQuadTreeLeaf* FindLeafAtPoint(const TVec3&) override { return this; }
  bool IsLeaf() const override { return true; }

  // ---- Drawing (quadtree_leaf_draw.cpp) ----
  // Queues the instances into the layers' level batches and the leaf's
  // billboards into the layers' billboard queues.
  void Draw(RenderView& camera, int cullcheck) override;
  // Builds the leaf's billboard surface of a layer that uses billboards.
  virtual void BuildBillboard(int layer);

  // ---- Leaf operations ----
  // Moves every instance of the layer onto the terrain's height.
  virtual void AlignInstancesToTerrain(int layer);
  // Removes one instance; an index outside the layer's instances does
  // nothing and answers 0.
  virtual int FreeInstance(int layer, int index);
  // The lengths of rows i, j and k of the instance matrix; (0, 0, 0) for an
  // index outside the layer's instances.
  virtual void GetInstanceScale(int layer, int index, TVec3& out) const;

  // Recomputes the centres and radii of the layer's instances from the
  // layer's box (after a model change).
  void RefitInstances(int layer);

  // The layer's instances here, and instance i's matrix and centre.
  int Count(int layer) const { return instancecount[static_cast<std::size_t>(layer)]; }
  TMat4 InstanceMatrix(int layer, int index) const;
  TVec3 InstanceCenter(int layer, int index) const;
  float InstanceRadius(int layer, int index) const;

 private:
  // An index into the per-layer and per-instance arrays.
  static std::size_t At(int i) { return static_cast<std::size_t>(i); }
  // Grows the layer's arrays to hold one more instance.
  void Grow(int layer);
  // Removes every proxy of the layer from the layer's scene collision.
  void RemoveProxies(int layer);
};

}  // namespace engine
