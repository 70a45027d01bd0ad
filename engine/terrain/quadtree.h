// TQuadTree: the vegetation of one terrain: 32 layers (TVegetationLayer) and
// a complete quadtree of nodes over the terrain's ground plane whose leaves
// hold the instances. The tree is made by the terrain's initialisation with
// the side twice the terrain resolution and leaves 128 units wide, and freed
// with the terrain.
//
// Module state: the vegetation shadow mode (0 at start) and the bulk-insert
// switch (0 normally; on while a loader adds a layer's instances, when the
// leaves' arrays grow by doubling and are clipped once afterwards).
#pragma once

#include <array>

#include "engine/core/mat4.h"
#include "engine/terrain/quadtree_leaf.h"
#include "engine/terrain/quadtree_node.h"
#include "engine/terrain/vegetation_layer.h"

namespace engine {

class RenderView;
class TTerrain;
class TWorld;

class TQuadTree : public Object {
  ENGINE_CLASS(TQuadTree)
 public:
  static constexpr int kLayers = TQuadTreeNode::kLayers;
  // The deepest tree made: 4^8 leaves.
  static constexpr int kMaxDepth = 7;

  std::array<Ref<TVegetationLayer>, kLayers> layer;  // each with its index
  Ref<TQuadTreeNode> root;
  TWorld* world = nullptr;      // the world current at creation (not counted)
  int levels = 0;               // nodes subdivided
  TTerrain* terrain = nullptr;  // the owner (not counted)

  // A tree whose root covers -size/2..size/2 on x and z, of depth
  // Int(Log2(Round(size / leafsize)) - 1): a tree too small for one level
  // below the root gets depth 0, and no tree is deeper than kMaxDepth.
  static Ref<TQuadTree> Create(TTerrain* terrain, float size, float leafsize);

  virtual void Free();
  // A static body over the layer's scene collision (nothing without one;
  // none with collision type 0).
  virtual void RebuildBody(int layer);
  // Collects the visible instances for the view into the layer batches and
  // billboard queues.
  virtual void Draw(RenderView& camera);
  virtual void SetLayerViewDistance(int layer, float distance);
  // Frees every instance, the levels and the body of the layer.
  virtual void DeleteLayer(int layer);
  // 1 when stored.
  virtual int AddInstance(const TMat4& matrix, int layer, float mindistance);
  virtual void SetCollisionType(int layer, int type);

  // The layer-model setter: 1 when the model loaded (an empty path deletes
  // the layer and answers 0).
  virtual int SetLayerModel(const std::string& path, int layer);

  // The layer, or null for an index outside 0 to 31.
  TVegetationLayer* Layer(int index) const;
  // The instances of a layer in the whole tree; 0 outside 0 to 31.
  int CountInstances(int layer) const;
};

namespace vegetation {

// 1 for a layer index the tree has (0 to 31).
inline bool ValidLayer(int layer) { return layer >= 0 && layer < TQuadTreeNode::kLayers; }

// The depth below the root of a tree of that side and leaf size:
// Int(Log2(Round(size / leafsize)) - 1), truncated toward zero, kept within
// 0 to TQuadTree::kMaxDepth (a side below two leaves, or no number, gives 0).
int TreeDepth(float size, float leafsize);

void SetShadowMode(int mode);
int ShadowMode();
void SetBulkInsert(int on);
int BulkInsert();

}  // namespace vegetation

}  // namespace engine
