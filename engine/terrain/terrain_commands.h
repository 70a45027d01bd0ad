// The terrain commands that the exports and the script functions both reach.
// A layer index outside 0 to 4 or a texture index outside 0 to 1 is a
// warning and changes nothing.
#pragma once

#include <string_view>

#include "engine/terrain/terrain.h"

namespace engine {

// A new terrain of resolution x resolution tiles in the current world, or
// null, with a warning, when the resolution is refused (see
// terrain::ResolutionProblem) or no graphics window or physics library is
// there to hold its maps and height field.
Ref<TTerrain> CreateTerrain(int resolution);

// The terrain detail offset added to every sector's patch level (0 at
// start); a negative offset is refused with a warning.
void TerrainDetail(int n);
int GetTerrainDetail();

void SetTerrainTexture(TTerrain& terrain, TTexture* texture, int index, int layer);
void SetTerrainTextureScale(TTerrain& terrain, float scale, int layer);
void SetTerrainTextureRotation(TTerrain& terrain, float rotation, int layer);
void SetTerrainTextureMappingMode(TTerrain& terrain, int mode, int layer);
void SetTerrainTextureConstraints(TTerrain& terrain, float minslope, float maxslope, float minheight, float maxheight,
                                  int layer);

// Copies an image (PNG, JPEG, or a texture file) of the terrain's size into
// its alpha map, rows as they are; 0, changing nothing, when it does not
// load or is of another size.
int LoadTerrainAlphamap(TTerrain& terrain, std::string_view path);

// Puts the entity on the terrain's height at its global x and z (when it is
// more than 0.01 away from it); the rotation does not change.
void AlignToTerrain(TEntity& entity, TTerrain& terrain);

}  // namespace engine
