// TTerrainBatch: what one camera sees of a terrain. The terrain's visibility
// pass (TTerrain::DetermineVisibleSectors) queues each visible sector in the
// container of its patch level; Draw then draws every level as instances of
// that level's shared patch surface, all of a level in one instanced batch,
// with the terrain program over the terrain's maps, and the camera clears
// the batch afterwards. A light's shadow view draws the same way with the
// terrain shadow program.
//
// Texture units while a terrain draws: 0 to 9 the layers' diffuse and bump
// textures (material slots 2i and 2i + 1), 10 the colour map, 11 the
// visibility map, 12 the base texture, 13 the alpha map, 14 the normal map,
// 15 the height map. Each terrain binds its own maps on 10 to 15.
#pragma once

#include <map>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/vec3.h"
#include "engine/render/batch.h"
#include "engine/terrain/container.h"
#include "engine/terrain/sector.h"

namespace engine {

class TCamera;
class TShader;
class TTerrain;

class TTerrainBatch : public Object {
  ENGINE_CLASS(TTerrainBatch)
 public:
  static constexpr int kContainers = 8;

  TTerrain* terrain = nullptr;  // set by the visibility pass (not counted: the terrain owns the batch)
  std::map<int, Ref<TSector>> sectorDrawQueue;       // emptied by Clear, not otherwise used
  std::vector<std::map<int, Ref<TSector>>> pass;     // likewise, one per patch level
  // The visible sectors by patch level, in the order they were queued; a
  // container is made when its level first gets a sector.
  std::vector<Ref<TContainer>> container = std::vector<Ref<TContainer>>(kContainers);
  Ref<TBatch> batch = New<TBatch>();  // the instances of one level at a time

  // Drops the terrain, the batch and the queues.
  virtual void Free();
  // Empties every level's queue (the containers stay).
  virtual void Clear();
  // Queues a sector at a level (0 to kContainers - 1; others are ignored).
  void Queue(TSector& sector, int level);
  // The sectors queued at a level.
  int Queued(int level) const;
  // Draws the queued sectors for the camera; shadowpass 1 draws depth with
  // the terrain shadow program. The queues are left as they are.
  virtual void Draw(TCamera& camera, int shadowpass);

  // Builds (or finds) the terrain program for the terrain's layers and maps
  // and makes it current with the terrain's uniforms; puts the layer
  // textures (and the base texture) into the terrain material's slots and
  // the program into its shader. colormapmode 1 builds the program that
  // paints the colour map. Returns the program, or null when it did not
  // build.
  static TShader* PrepareTerrainShader(TTerrain& terrain, int colormapmode);
};

namespace terrain {

// For one terrain's draw (or colour-map pass): the engine-wide terrain values
// every program receives are this terrain's, so terrains of different sizes
// and scales each draw with their own; the terrain's own maps are bound on
// units 10 to 15 (a second terrain must not draw with the first one's
// heights), with the height map sampled nearest. Afterwards the values are
// back, the height map is linear again and unit 0 is active.
class TerrainDrawScope {
 public:
  explicit TerrainDrawScope(TTerrain& terrain);
  ~TerrainDrawScope();
  TerrainDrawScope(const TerrainDrawScope&) = delete;
  TerrainDrawScope& operator=(const TerrainDrawScope&) = delete;

 private:
  TTerrain& terrain_;
  TVec3 scale_;
  float size_;
};

}  // namespace terrain

}  // namespace engine
