/*
 * Carries out the terrain commands that the exports and the script bindings share: creating a
 * terrain, the engine-wide detail offset, each layer's texture, scale, rotation, mapping mode and
 * slope and height limits, loading an alpha map from an image, and putting an entity on the
 * terrain's elevation. Refused input is logged as a warning and changes nothing. Every per-layer
 * setter goes through LayerOf, which checks the index against both the layer limit and the layers
 * the terrain holds. The detail offset lives in one function-local static, which the visibility
 * pass reads through GetTerrainDetail.
 */
#include "engine/terrain/terrain_commands.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/graphics.h"
#include "engine/texture/image_reader.h"

namespace engine {

namespace {

// The function-local static is made on first use, so the offset is 0 until TerrainDetail sets it,
// whatever order other statics start in.
int& DetailOffset() {
  static int offset = 0;
  return offset;
}

// Returns null with a warning for a negative index, one at or past MaxLayers, or one past the end
// of the terrain's layer vector. The last check covers a terrain holding fewer layers than
// MaxLayers.
TTerrainLayer* LayerOf(TTerrain& terrain, int layer) {
  if (layer < 0 || layer >= TTerrain::MaxLayers || static_cast<std::size_t>(layer) >= terrain.layer.size()) {
    log::Warning("Terrain layer " + std::to_string(layer) + " does not exist (0 to 4).");
    return nullptr;
  }
  return terrain.layer[static_cast<std::size_t>(layer)].get();
}

}  // namespace

Ref<TTerrain> CreateTerrain(int resolution) {
  // The checks run in order: graphics, then physics, then resolution. Nothing is allocated until
  // all three pass, and the warning names the first need that failed.
  if (!platform::GraphicsOpen()) {
    log::Warning("Terrain not created: it needs an open graphics window.");
    return nullptr;
  }
  if (!physics::LibraryLoaded()) {
    log::Warning("Terrain not created: it needs the physics library.");
    return nullptr;
  }
  if (const std::string problem = terrain::ResolutionProblem(resolution); !problem.empty()) {
    log::Warning(problem);
    return nullptr;
  }
  Ref<TTerrain> t = New<TTerrain>();
  t->resolution = resolution;
  // If Initialize throws, Free releases what it built and the same exception goes on to the
  // caller, who gets no terrain.
  try {
    t->Initialize();
  } catch (...) {
    // Nothing half-made stays in the world.
    t->Free();
    throw;
  }
  return t;
}

void TerrainDetail(int n) {
  // Zero is accepted. For example, with TerrainDetail(2), a sector at distance 30 with LODDistance
  // 10 and meterspertile 1 gets level 3 + 2 = 5 before the level is clamped.
  if (n < 0) {
    log::Warning("Terrain detail " + std::to_string(n) + " refused: it must be 0 or more.");
    return;
  }
  DetailOffset() = n;
}

int GetTerrainDetail() { return DetailOffset(); }

void SetTerrainTexture(TTerrain& terrain, TTexture* texture, int index, int layer) {
  TTerrainLayer* l = LayerOf(terrain, layer);
  if (!l) return;
  // Index 0 is the diffuse slot and 1 the bump slot; texture[] is indexed directly once this check
  // passes.
  if (index < 0 || index > 1) {
    log::Warning("Terrain texture index " + std::to_string(index) + " does not exist (0 diffuse, 1 bump).");
    return;
  }
  l->texture[static_cast<std::size_t>(index)] = Ref<TTexture>(texture);
}

void SetTerrainTextureScale(TTerrain& terrain, float scale, int layer) {
  if (TTerrainLayer* l = LayerOf(terrain, layer)) l->scale = scale;
}

void SetTerrainTextureRotation(TTerrain& terrain, float rotation, int layer) {
  if (TTerrainLayer* l = LayerOf(terrain, layer)) l->rotation = rotation;
}

// The mode is stored as given, with no range check.
void SetTerrainTextureMappingMode(TTerrain& terrain, int mode, int layer) {
  if (TTerrainLayer* l = LayerOf(terrain, layer)) l->verticalMapping = mode;
}

void SetTerrainTextureConstraints(TTerrain& terrain, float minslope, float maxslope, float minheight, float maxheight,
                                  int layer) {
  TTerrainLayer* l = LayerOf(terrain, layer);
  if (!l) return;
  l->minslope = minslope;
  l->maxslope = maxslope;
  l->minheight = minheight;
  l->maxheight = maxheight;
}

int LoadTerrainAlphamap(TTerrain& terrain, std::string_view path) {
  // Returns 0 without reading the file when no graphics window is open, and 0 when the image does
  // not load; otherwise it returns what SetAlphaMapImage reports.
  if (!platform::GraphicsOpen()) return 0;
  Ref<TPixmap> image = ReadImage(path);
  if (!image) return 0;
  return terrain.SetAlphaMapImage(*image);
}

void AlignToTerrain(TEntity& entity, TTerrain& terrain) {
  // Takes the position from the entity's matrix translation and uses only its x and z; the height
  // comes from GetElevation.
  const TVec3 p = entity.mat.Translation();
  entity.AlignToElevation(terrain.GetElevation(p.x, p.z));
}

}  // namespace engine
