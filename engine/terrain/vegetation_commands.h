// The vegetation commands: what the exports, the scripts and the scene
// reader reach of a terrain's vegetation layers. A layer index outside 0 to
// 31 does nothing and answers 0; so does a terrain without a quadtree (one
// made without a resolution).
//
// A scene reader loads a layer like this:
//
//   if (!SetVegetationModel(terrain, "abstract::pine.gmf", j)) ... report ...
//   TVegetationLayer* l = GetVegetationLayer(terrain, j);
//   l->castshadows = ...; l->viewrange = ...; l->lodDistance = ...; l->usebillboards = ...;
//   {
//     VegetationBulkInsert bulk;  // doubling growth until the end of the scope
//     for (each 64-byte record) AddVegetationInstance(terrain, matrix, j, 0);
//   }
//   ClipVegetationInstances(terrain);
//   SetVegetationCollisionType(terrain, j, type);
#pragma once

#include <string>

#include "engine/core/mat4.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/terrain.h"

namespace engine {

// The layer's model: its mesh levels (at most 8), box, radius and collision
// shape; the layer's billboards are dropped and its collision rebuilt. 1
// when the model loaded; 0 for a model that does not load (the layer is
// unchanged) and for an empty path, which deletes the layer.
int SetVegetationModel(TTerrain& terrain, const std::string& path, int layer);

// The engine-wide vegetation shadow mode (0 at start): in mode 0 only layers
// with castshadows 2 cast shadows, in mode 1 those with 1 or 2, in any other
// mode every layer. Exported as SetVegetationShadowMode.
void SetVegetationShadowMode(int mode);
int GetVegetationShadowMode();

// The bulk-insert switch: while on, the leaves' instance arrays grow by
// doubling; clip them once afterwards (ClipVegetationInstances).
void SetVegetationBulkInsert(int on);
int GetVegetationBulkInsert();
// Bulk insertion for the life of the scope, switched off again even when a
// read error ends the load.
class VegetationBulkInsert {
 public:
  VegetationBulkInsert() { SetVegetationBulkInsert(1); }
  ~VegetationBulkInsert() { SetVegetationBulkInsert(0); }
  VegetationBulkInsert(const VegetationBulkInsert&) = delete;
  VegetationBulkInsert& operator=(const VegetationBulkInsert&) = delete;
};

// The layer 0 to 31 of the terrain's quadtree, or null.
TVegetationLayer* GetVegetationLayer(TTerrain& terrain, int layer);
// Plants one instance: 1 when stored, 0 when rejected (an instance of the
// same layer in the same leaf nearer than mindistance on the ground plane, a
// matrix that is not finite, a layer outside 0 to 31).
int AddVegetationInstance(TTerrain& terrain, const TMat4& matrix, int layer, float mindistance);
// Cuts every leaf's arrays to its instance counts.
void ClipVegetationInstances(TTerrain& terrain);
// The layer's collision type (0: none); rebuilds its proxies and body.
void SetVegetationCollisionType(TTerrain& terrain, int layer, int type);
// The layer's view range.
void SetVegetationViewRange(TTerrain& terrain, int layer, float distance);
// Frees all instances and the model of the layer.
void DeleteVegetationLayer(TTerrain& terrain, int layer);
// The layer's instances in the whole terrain.
int CountVegetationInstances(TTerrain& terrain, int layer);

}  // namespace engine
