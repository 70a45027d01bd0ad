// What picking and the character controller need of a terrain beyond what
// every entity offers. A terrain is an entity of class 0x10 whose RayCast
// (the entity's virtual one) works in world space on its height field; the
// rest (its vegetation and its hidden tiles) is reached through the table
// below, which the terrain subsystem fills at its start-up. While an entry
// is empty a terrain has no vegetation and every one of its tiles is
// visible.
#pragma once

#include "engine/core/vec3.h"

namespace engine {
class TEntity;
}  // namespace engine

namespace engine::scene {

struct TerrainServices {
  // The vegetation pick of the terrain over the segment start-end: records
  // its hits through SetPickResult (pick.h) and moves the pick's line end.
  void (*pickVegetation)(TEntity& terrain, const TVec3& start, const TVec3& end, int collisionType,
                         float radius) = nullptr;
  // The number of hidden tiles; the tiles per side of the height field.
  int (*countHiddenTiles)(const TEntity& terrain) = nullptr;
  int (*resolution)(const TEntity& terrain) = nullptr;
  // Non-zero when the tile (x, z) of the height field is visible.
  int (*tileVisibility)(TEntity& terrain, int x, int z) = nullptr;
};

// The module's table, to be filled in by the terrain subsystem.
TerrainServices& Terrain();

// 0 when the entity is a terrain with hidden tiles and the tile under the
// world point is hidden, else 1. The tile is point x / scale x plus half
// the resolution (a whole-number half), rounded to the nearest whole number
// with 0.5 going up; likewise for z.
int TerrainPointVisible(TEntity& terrain, const TVec3& point);

}  // namespace engine::scene
