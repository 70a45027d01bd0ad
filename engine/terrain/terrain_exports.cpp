// Exports of the terrain family. Sample indices (x, y) count tiles from the
// terrain's corner; elevations and normals take world coordinates.
#include "engine/core/export_frame.h"
#include "engine/terrain/terrain_commands.h"
#include "engine/terrain/vegetation_commands.h"

using namespace engine;

namespace {
// Every export below turns its handle into a terrain through this, passing the argument's name
// "terrain" to exports::Arg.
TTerrain& Terrain(void* handle) { return exports::Arg<TTerrain>(handle, "terrain"); }
}  // namespace

// Exports that yield a value go through exports::Guard; those that only act go through exports::Do
// and return its int.
ENGINE_EXPORT void* CreateTerrain(int resolution) {
  return exports::Guard([&] { return exports::ToHandle(engine::CreateTerrain(resolution)); });
}
// The fixed 1 is the update flag, so every sample written here costs its own upload. Many edits
// pay one upload per sample, where the script path can defer them.
ENGINE_EXPORT int SetTerrainHeight(void* terrain, int x, int y, float height) {
  return exports::Do([&] { Terrain(terrain).SetHeight(x, y, height, 1); });
}
ENGINE_EXPORT float TerrainHeight(void* terrain, int x, int y) {
  return exports::Guard([&] { return Terrain(terrain).GetHeight(x, y); });
}
ENGINE_EXPORT int UpdateTerrainNormals(void* terrain, int x, int y, int width, int height) {
  return exports::Do([&] { Terrain(terrain).UpdateNormals(x, y, width, height); });
}
ENGINE_EXPORT float TerrainElevation(void* terrain, float x, float z) {
  return exports::Guard([&] { return Terrain(terrain).GetElevation(x, z); });
}
// The normal is computed by CalcNormal from world x and z and written into the caller's float
// array by exports::VecOut.
ENGINE_EXPORT int TerrainNormal(void* terrain, float x, float z, float* normal) {
  return exports::Do([&] {
    TTerrain& t = Terrain(terrain);
    exports::VecOut(t.CalcNormal(x, z), normal, "normal");
  });
}
// The texture handle goes through OptArg, not Arg, so it may be absent. The index and layer are
// checked by the shared command, which warns and changes nothing when either is out of range.
ENGINE_EXPORT int SetTerrainTexture(void* terrain, void* texture, int index, int layer) {
  return exports::Do([&] {
    engine::SetTerrainTexture(Terrain(terrain), exports::OptArg<TTexture>(texture, "texture"), index, layer);
  });
}
ENGINE_EXPORT int SetTerrainTextureScale(void* terrain, float scale, int layer) {
  return exports::Do([&] { engine::SetTerrainTextureScale(Terrain(terrain), scale, layer); });
}
ENGINE_EXPORT int SetTerrainTextureRotation(void* terrain, float rotation, int layer) {
  return exports::Do([&] { engine::SetTerrainTextureRotation(Terrain(terrain), rotation, layer); });
}
ENGINE_EXPORT int SetTerrainTextureMappingMode(void* terrain, int mode, int layer) {
  return exports::Do([&] { engine::SetTerrainTextureMappingMode(Terrain(terrain), mode, layer); });
}
ENGINE_EXPORT int SetTerrainTextureConstraints(void* terrain, float minslope, float maxslope, float minheight,
                                               float maxheight, int layer) {
  return exports::Do(
      [&] { engine::SetTerrainTextureConstraints(Terrain(terrain), minslope, maxslope, minheight, maxheight, layer); });
}
// Sets the blend weight of one layer at sample (x, y); the layer index is passed straight through
// to SetAlpha.
ENGINE_EXPORT int BlendTerrainTexture(void* terrain, int x, int y, float alpha, int layer) {
  return exports::Do([&] { Terrain(terrain).SetAlpha(x, y, alpha, layer); });
}
ENGINE_EXPORT int LoadTerrainHeightmap(void* terrain, const char* path) {
  return exports::Guard([&] { return Terrain(terrain).LoadHeightmap(exports::Str(path)); });
}
// The 75 fills SaveHeightmap's unread second parameter. Only a path whose extension is raw is
// written; any other path returns 0.
ENGINE_EXPORT int SaveTerrainHeightmap(void* terrain, const char* path) {
  return exports::Guard([&] { return Terrain(terrain).SaveHeightmap(exports::Str(path), 75); });
}
// Goes through the shared command rather than the terrain itself, so the graphics-window check and
// image reading apply here as well.
ENGINE_EXPORT int LoadTerrainAlphamap(void* terrain, const char* path) {
  return exports::Guard([&] { return engine::LoadTerrainAlphamap(Terrain(terrain), exports::Str(path)); });
}
ENGINE_EXPORT int SaveTerrainAlphamap(void* terrain, const char* path) {
  return exports::Guard([&] { return Terrain(terrain).SaveAlphaMap(exports::Str(path)); });
}
// A negative n is refused with a warning by the command, and the offset stays as it was.
ENGINE_EXPORT int TerrainDetail(int n) {
  return exports::Do([&] { engine::TerrainDetail(n); });
}
// The vegetation shadow mode is exported alongside the terrain family, through the vegetation
// command of the same name.
ENGINE_EXPORT int SetVegetationShadowMode(int mode) {
  return exports::Do([&] { engine::SetVegetationShadowMode(mode); });
}
