// TVegetationLayer: one of a terrain's 32 vegetation layers: a model (its
// mesh levels of detail and its collision shape) planted as many instances,
// each a full 4 x 4 matrix kept in the leaves of the terrain's quadtree. The
// layer holds what all its instances share: the level surfaces, the distance
// per level step and the view range, shadow casting, billboard use and its
// textures, the per-level batches the drawing walk fills, and its collision
// (one physics scene collision holding a proxy per instance, and a static
// body over it).
//
// TVegetationObject: one level of detail of a layer: the surfaces of that
// level's mesh, shared with the model they came from.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/class_registry.h"
#include "engine/physics/shape.h"
#include "engine/render/batch.h"
#include "engine/scene/body.h"
#include "engine/surface/surface.h"
#include "engine/terrain/billboard.h"
#include "engine/texture/texture.h"

namespace engine {

class TVegetationObject : public Object {
  ENGINE_CLASS(TVegetationObject)
 public:
  std::vector<Ref<TSurface>> surface;
};

class TVegetationLayer : public Object {
  ENGINE_CLASS(TVegetationLayer)
 public:
  // A layer has one batch slot per level: models with more mesh levels are
  // cut to the first eight.
  static constexpr int kMaxLevels = 8;

  Ref<TBody> body;      // static body over `scene` (RebuildBody)
  Ref<TShape> shape;    // the model's collision shape, placed once per instance
  int collisiontype = 0;  // 0: no collision
  TAABB aabb;           // local box of the model's last level
  std::array<Ref<TBatch>, kMaxLevels> batch;  // one instanced batch per level
  float lodDistance = 50;                     // distance per level step
  std::vector<Ref<TVegetationObject>> vegetationobject;  // one per level
  int lodcount = 0;                                      // levels (entries of vegetationobject)
  float radius = 0;                                      // local box radius of the last level
  std::array<Ref<TTexture>, 2> billboardtexture;         // [0] colour, [1] normals
  std::vector<Ref<TBillboard>> billboarddrawqueue;       // billboards queued this frame
  int billboarddrawqueuecount = 0;
  // 0 never, 1 casts in vegetation shadow mode 1, 2 casts in modes 0 and 1.
  int castshadows = 1;
  float density = 8;  // held
  float viewrange = 100;
  float randomscale = 0;  // held
  float randomtilt = 0;   // held
  int aligntoterrain = 0;  // held
  int index = 0;           // 0 to 31, set by the quadtree
  int randomrotation = 1;  // held
  float minslope = 0, maxslope = 90;        // held
  float minheight = 0, maxheight = 1000;    // held
  int usebillboards = 0;  // non-zero: far instances are drawn as billboards
  Ref<TShape> scene;      // physics scene collision: one proxy per instance
  std::string path;       // resolved path of the layer's model

  // A layer is in use while it has a model.
  bool InUse() const { return lodcount > 0; }
  // 1 when the layer casts vegetation shadows under the shadow mode: mode 0
  // takes castshadows 2, mode 1 castshadows 1 or 2, any other mode any
  // castshadows.
  int CastsShadows(int shadowMode) const;
  // The distance up to which the models themselves are drawn when the layer
  // uses billboards: lodcount x lodDistance.
  float ModelRange() const { return static_cast<float>(lodcount) * lodDistance; }
  // The view distance that shadow cameras see the layer to: the model range
  // when the layer uses billboards, else viewrange.
  float ShadowViewDistance() const { return usebillboards ? ModelRange() : viewrange; }
  // The level of an instance at distance d from the view: d / lodDistance,
  // at most the last level, never below 0 (a distance of 0 or NaN, or a
  // level distance of 0, gives level 0 or the last level, never a negative
  // index).
  int LevelAt(float d) const;
  // Frees the body and forgets it.
  void FreeBody();
};

}  // namespace engine
