// The renderer's hooks (see scene/hooks.h for the convention): what a camera's
// draw needs of the kinds that live above the render layer, the terrain and
// its vegetation. The owner fills an entry in at its module start-up; while
// an entry is empty the camera draws nothing of that kind.
#pragma once

#include "engine/core/object.h"

namespace engine {
class TCamera;
class TEntity;
}  // namespace engine

namespace engine::render {

// Terrain and vegetation (filled by engine/terrain).
struct TerrainDrawHooks {
  // The terrain's sectors the camera sees, collected into one object that
  // drawTerrainBatch draws later in the same camera draw; null when there
  // is nothing to draw. Called by the camera's visibility pass while the
  // render mask has 0x10 (for a light camera only for terrains that cast
  // shadows).
  Ref<Object> (*determineVisibleSectors)(TEntity& terrain, TCamera& camera) = nullptr;
  // Draws what determineVisibleSectors collected (a shadow pass when the
  // camera is a light) and clears it.
  void (*drawTerrainBatch)(Object& batch, TCamera& camera) = nullptr;
  // The vegetation of one terrain of the camera's world, for the camera:
  // collect the visible instances, draw the level batches (shadow flag
  // camera.islight) and clear them, then the billboards. Called with no
  // shader current, while the render mask has 0x8000; it leaves no shader
  // current. Terrains without vegetation return at once.
  void (*drawVegetation)(TEntity& terrain, TCamera& camera) = nullptr;
  // The terrain's height at world x and z (particles that cling to the
  // ground); while empty they keep their height.
  float (*elevation)(TEntity& terrain, float x, float z) = nullptr;
  // The engine-wide terrain detail offset (TerrainDetail): the water's
  // reflection draws terrain at detail 1 and puts the offset back after.
  int (*detail)() = nullptr;
  void (*setDetail)(int offset) = nullptr;
};

struct RenderHooks {
  TerrainDrawHooks terrain;
};

// The one table (never destroyed).
RenderHooks& Hooks();

}  // namespace engine::render
