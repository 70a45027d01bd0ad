// TSector: one 64 x 64-tile piece of a terrain: its place in the sector grid,
// its origin and centre (in units of one tile at creation), its box in world
// space (grown by height edits, recomputed exactly by UpdateAABB) and the
// count of its hidden tiles. Drawing records its distance and render tick.
#pragma once

#include <map>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/class_registry.h"
#include "engine/core/vec3.h"

namespace engine {

class TTerrain;

class TSector : public Object {
  ENGINE_CLASS(TSector)
 public:
  int px = 0, py = 0;           // index along x and along z
  TTerrain* terrain = nullptr;  // the owner (not counted)
  TVec3 offset;                 // sector origin
  TVec3 center;
  TAABB aabb;
  std::vector<int> layeractive = std::vector<int>(5, 0);  // held, not filled
  int renderTicks = 0;
  float dist = 0;  // squared distance to the camera's level-of-detail point
  std::map<const Object*, Ref<Object>> activequeries, lastqueries;  // occlusion queries by camera
  int counthiddentiles = 0;

  // The box from the centre, the sector size and the exact heights of its
  // (64 + 1)² samples.
  void UpdateAABB();
  // Grows the box's height range to hold y (never shrinks it).
  void GrowHeight(float y);
  // Drops the queries of one camera, or of all with none.
  void ClearQueries(const Object* camera);
  // Sectors order by distance, nearest first.
  int Compare(const TSector& other) const { return other.dist > dist ? -1 : 1; }
};

}  // namespace engine
