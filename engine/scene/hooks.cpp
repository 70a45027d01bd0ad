#include "engine/scene/hooks.h"

#include <cmath>

#include "engine/scene/entity.h"

namespace engine::scene {

SceneHooks& Hooks() {
  static auto* h = new SceneHooks;
  return *h;
}

int TerrainPointVisible(TEntity& terrain, const TVec3& point) {
  const TerrainHooks& t = Hooks().terrain;
  if (terrain.GetClass() != kClassTerrain || !t.countHiddenTiles || !t.resolution || !t.tileVisibility) return 1;
  if (t.countHiddenTiles(terrain) == 0) return 1;
  const int half = t.resolution(terrain) / 2;
  const double x = std::floor(double(point.x) / terrain.scale.x + half + 0.5);
  const double z = std::floor(double(point.z) / terrain.scale.z + half + 0.5);
  // A terrain of no extent, or a point far outside it, lies on no tile.
  if (!(std::fabs(x) < 1e9 && std::fabs(z) < 1e9)) return 1;
  return t.tileVisibility(terrain, static_cast<int>(x), static_cast<int>(z)) != 0 ? 1 : 0;
}

}  // namespace engine::scene
