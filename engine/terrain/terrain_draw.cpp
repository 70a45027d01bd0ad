// TTerrain's visibility pass for a camera: the sectors in the camera's box
// that are not culled and not wholly hidden, each queued in the terrain
// batch at the patch level its distance gives. Also the render hooks through
// which the camera road reaches it.
#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/hooks.h"
#include "engine/scene/world.h"
#include "engine/terrain/patches.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_batch.h"
#include "engine/terrain/terrain_commands.h"

namespace engine {

namespace terrain {

int PatchLevel(float distance, float lodDistance, float metersPerTile, int detail) {
  const double level = double(distance) / lodDistance / metersPerTile + detail;
  // A step of 0 gives infinity (the coarsest level), a step that is not a
  // number gives no number (the densest), as does a level below 0.
  if (!(level >= 0)) return 0;
  if (level >= kPatchLevels - 1) return kPatchLevels - 1;
  return static_cast<int>(level);
}

namespace {

// The sector index of a world coordinate along one axis, for the candidate
// range: rounded down or up, clamped into the grid (a box without bounds
// reaches the grid's ends).
int SectorIndex(double world, const TTerrain& t, bool up) {
  const double r = t.resolution;
  double s = (world / t.scale.x + r * 0.5) / r * t.sectors;
  s = up ? std::ceil(s) : std::floor(s);
  if (std::isnan(s)) return up ? t.sectors - 1 : 0;
  return static_cast<int>(std::clamp(s, 0.0, double(t.sectors - 1)));
}

Ref<Object> DetermineVisibleSectors(TEntity& entity, TCamera& camera) {
  auto* t = dynamic_cast<TTerrain*>(&entity);
  if (!t) return nullptr;
  Ref<TTerrainBatch> batch = t->DetermineVisibleSectors(camera);
  if (!batch) return nullptr;
  for (int level = 0; level < TTerrainBatch::kContainers; ++level)
    if (batch->Queued(level) > 0) return batch;
  return nullptr;
}

void DrawTerrainBatch(Object& object, TCamera& camera) {
  auto* batch = dynamic_cast<TTerrainBatch*>(&object);
  if (!batch) return;
  Ref<TTerrainBatch> hold(batch);
  try {
    batch->Draw(camera, camera.islight ? 1 : 0);
  } catch (...) {
    batch->Clear();
    throw;
  }
  batch->Clear();
}

}  // namespace

void InstallDrawHooks() {
  render::TerrainDrawHooks& hooks = render::Hooks().terrain;
  hooks.determineVisibleSectors = &DetermineVisibleSectors;
  hooks.drawTerrainBatch = &DrawTerrainBatch;
}

}  // namespace terrain

Ref<TTerrainBatch> TTerrain::DetermineVisibleSectors(TCamera& camera) {
  if (!terrainbatch) return nullptr;
  TTerrainBatch& b = *terrainbatch;
  b.terrain = this;
  b.pass.assign(static_cast<std::size_t>(std::max(detaillevels, 0)), {});
  if (sectors <= 0 || resolution <= 0) return terrainbatch;
  // A light's shadow view measures from the viewing camera's position, so
  // shadows and view draw the same levels.
  const TVec3 p = camera.ReferencePosition();
  const TAABB& view = camera.aabb;
  const int i0 = terrain::SectorIndex(view.x0, *this, false), i1 = terrain::SectorIndex(view.x1, *this, true);
  const int j0 = terrain::SectorIndex(view.z0, *this, false), j1 = terrain::SectorIndex(view.z1, *this, true);
  const int allHidden = sectorresolution * sectorresolution;
  const int detail = GetTerrainDetail();
  const int ticks = world ? world->renderticks : 0;
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      TSector* s = Sector(i, j);
      if (!s || s->counthiddentiles >= allHidden) continue;
      s->aabb.Update();
      if (camera.CullsAABB(s->aabb)) continue;
      const TVec3 c{s->aabb.cx, s->aabb.cy, s->aabb.cz};
      const double dx = double(c.x) - p.x, dy = double(c.y) - p.y, dz = double(c.z) - p.z;
      const double squared = dx * dx + dy * dy + dz * dz;
      s->dist = static_cast<float>(squared);
      b.Queue(*s, terrain::PatchLevel(static_cast<float>(std::sqrt(squared)), LODDistance, meterspertile, detail));
      s->renderTicks = ticks;
    }
  return terrainbatch;
}

}  // namespace engine
