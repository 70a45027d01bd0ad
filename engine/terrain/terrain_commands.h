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
//@lua global TTerrain CreateTerrain(int resolution)
// A script chooses whether the texel on the card follows each write (the
// export always uploads it); many writes with update 0 and one upload of
// the whole map (UpdateHeightmap) cost one transfer.
//@lua global void SetTerrainHeight(TTerrain& terrain, int x, int y, float height, int update)
//@+ = terrain.SetHeight(x, y, height, update)
//@lua global float TerrainHeight(TTerrain& terrain, int x, int y) = terrain.GetHeight(x, y)
//@lua global void UpdateTerrainNormals(TTerrain& terrain, int x, int y, int width, int height)
//@+ = terrain.UpdateNormals(x, y, width, height)
//@lua global float TerrainElevation(TTerrain& terrain, float x, float z) = terrain.GetElevation(x, z)
//@lua global void BlendTerrainTexture(TTerrain& terrain, int x, int y, float alpha, int layer)
//@+ = terrain.SetAlpha(x, y, alpha, layer)
//@lua global int LoadTerrainHeightmap(TTerrain& terrain, string path) = terrain.LoadHeightmap(path)
//@lua global int SaveTerrainHeightmap(TTerrain& terrain, string path) = terrain.SaveHeightmap(path, 75)
//@lua global int SaveTerrainAlphamap(TTerrain& terrain, string path) = terrain.SaveAlphaMap(path)
Ref<TTerrain> CreateTerrain(int resolution);

// The terrain detail offset added to every sector's patch level (0 at
// start); a negative offset is refused with a warning.
//@lua global void TerrainDetail(int n)
void TerrainDetail(int n);
int GetTerrainDetail();

//@lua global void SetTerrainTexture(TTerrain& terrain, TTexture* texture, int index, int layer)
void SetTerrainTexture(TTerrain& terrain, TTexture* texture, int index, int layer);
//@lua global void SetTerrainTextureScale(TTerrain& terrain, float scale, int layer)
void SetTerrainTextureScale(TTerrain& terrain, float scale, int layer);
//@lua global void SetTerrainTextureRotation(TTerrain& terrain, float rotation, int layer)
void SetTerrainTextureRotation(TTerrain& terrain, float rotation, int layer);
//@lua global void SetTerrainTextureMappingMode(TTerrain& terrain, int mode, int layer)
void SetTerrainTextureMappingMode(TTerrain& terrain, int mode, int layer);
//@lua global void SetTerrainTextureConstraints(TTerrain& terrain, float minslope, float maxslope, float minheight,
//@+ float maxheight, int layer)
void SetTerrainTextureConstraints(TTerrain& terrain, float minslope, float maxslope, float minheight, float maxheight,
                                  int layer);

// Copies an image (PNG, JPEG, or a texture file) of the terrain's size into
// its alpha map, rows as they are (see TTerrain::SetAlphaMapImage); 0,
// changing nothing, when it does not load or is of another size.
//@lua global int LoadTerrainAlphaMap(TTerrain& terrain, string path) = LoadTerrainAlphamap(terrain, path)
int LoadTerrainAlphamap(TTerrain& terrain, std::string_view path);

// Puts the entity on the terrain's height at its global x and z (when it is
// more than 0.01 away from it); the rotation does not change.
void AlignToTerrain(TEntity& entity, TTerrain& terrain);

}  // namespace engine
