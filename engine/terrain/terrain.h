// TTerrain: the heightmap terrain. A static body whose collision is a height
// field of resolution x resolution unsigned 16-bit samples, cut into sectors
// of 64 x 64 tiles, coloured by five texture layers, with its maps on the
// graphics card (height, normals, layer weights, hidden tiles, flat colour).
// Sectors are whole: where the resolution is not a multiple of 64, the tiles
// beyond the last whole sector belong to none and are not drawn, though
// heights, collisions and picks cover them.
//
// The samples live in one place only: the elevation array of the physics
// library's height field, reached through the collision's info record. Every
// height read and write goes there, so collisions and ray casts always see
// the current heights; the height map on the card is a copy uploaded on
// demand. Sample (x, y) is element x + y * resolution and stands for the
// world height sample / 65535 * scale.y at (x * meterspertile - size / 2,
// y * meterspertile - size / 2): the terrain is centred on the origin and
// position, rotation and parent never move it.
//
// A terrain made without a height field (a script constructor, or after the
// physics library went away) answers every height, visibility and normal
// query as for a point outside it and changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/physics/physics_binding.h"
#include "engine/render/buffer.h"
#include "engine/scene/body.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/sector.h"
#include "engine/terrain/terrain_batch.h"
#include "engine/terrain/terrain_layer.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture.h"

namespace engine {

class TCamera;

//@lua include engine/render/camera.h
//@lua include engine/texture/pixmap.h
//@lua class ready=self->HasHeightField()
class TTerrain : public TBody {
  ENGINE_CLASS(TTerrain)
 public:
  static constexpr int MaxLayers = 5;
  static constexpr int kSectorResolution = 64;
  static constexpr int kDetailLevels = 5;
  static constexpr float kFullHeight = 65535.0f;

  // A smoothing progress callback: the share done, 0 to 1.
  using ProgressFn = void (*)(float progress);

  // Joins the world's terrain list and its root group's terrains; scale
  // (1, 500, 1), no shadows, key "class" = "Terrain". Builds the shared
  // patch surfaces on first use. The terrain has no samples until
  // Initialize.
  TTerrain();

  // Drawn under the layers (texture unit 12); a scene file's "basetexture"
  // key or a script sets it.
  //@lua field
  Ref<TTexture> basetexture;
  //@lua field
  float LODDistance = 150;
  //@lua field terrainlink rename=link readonly
  LinkRef terrainlink;  // in world->terrains
  //@lua field readonly
  int resolution = 0;
  //@lua field readonly
  float size = 0;
  //@lua field readonly
  std::vector<Ref<TSector>> sector;  // sectors x sectors, element i * sectors + j for sector (i, j)
  //@lua field readonly
  int sectors = 0;  // resolution / 64, rounded down
  //@lua field readonly
  int detaillevels = 0;
  //@lua field readonly
  int sectorresolution = 0;
  //@lua field readonly
  float sectorsize = 0;  // 64 tiles in world units
  //@lua field readonly
  Ref<TTexture> normaltexture;
  //@lua field readonly
  //@lua field material readonly
  int geometryscale = 1;
  //@lua field readonly
  //@lua field SectorDrawQueue get=nullptr
  //@lua field passes get=0
  //@lua field shadowpasses get=0
  float meterspertile = 1.0f;
  // The physics library's height-field record: its elevation and attribute
  // arrays are the terrain's samples and tile attributes (0xFF visible, 0
  // hidden). Empty without a height field.
  //@lua field newtonHeightFieldCollisionTag get=nullptr
  NewtonHeightFieldCollisionParam newtonHeightFieldCollisionTag{};
  //@lua field readonly
  Ref<TTexture> heightmap;
  //@lua field readonly
  Ref<TBuffer> normalbuffer;
  //@lua field readonly
  Ref<TShader> filter_normals;
  //@lua field readonly
  Ref<TBuffer> heightbuffer;
  //@lua field readonly
  int heightmapformat = 0x881E;
  //@lua field readonly
  //@lua field tilebuffer get=nullptr
  //@lua field tilemap get=nullptr
  Ref<TBuffer> alphabuffer;
  //@lua field readonly
  Ref<TTexture> alphatexture;
  //@lua field readonly
  Ref<TBuffer> colormapbuffer;
  //@lua field readonly
  Ref<TTexture> visibilitytexture;  // exists only while a tile is hidden
  //@lua field readonly
  std::vector<Ref<TTerrainLayer>> layer;
  //@lua field readonly
  int counthiddentiles = 0;
  // The vegetation: 32 layers of instances in a quadtree twice the
  // resolution wide with leaves of 128 units (made by Initialize).
  //@lua field readonly
  Ref<TQuadTree> quadtree;
  // What a camera sees of the terrain, queued by level for drawing.
  //@lua field readonly
  Ref<TTerrainBatch> terrainbatch = New<TTerrainBatch>();

  // ---- Creation (terrain.cpp) ----
  // Builds everything for `resolution`: sectors, the height field, the maps
  // and their buffers. A resolution that is refused (see ResolutionProblem)
  // is a warning and changes nothing. RuntimeError "Failed to create
  // buffer." when a render target cannot be made.
  //@lua void Initialize()
  virtual void Initialize();
  // A new height field of zeros with every tile visible, and a static body
  // on it. False when the physics library gives none.
  //@lua int InitPhysics()
  virtual bool InitPhysics();
  // True while the samples can be read and written.
  bool HasHeightField() const;

  // ---- Entity overrides ----
  //@lua void Free()
  //@lua void Reset()
  void Free() override;
  //@lua int GetClass()
  int GetClass() const override { return kClassTerrain; }
  // Rebuilds the height field at the new scale with the samples kept. A
  // scale with a component that is zero, negative or not finite is ignored.
  void SetScale(const float* v) override;
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  // The matrix is always the identity moved to (-size/2, 0, -size/2).
  //@lua void UpdateMatrix(int updateChildren)
  void UpdateMatrix(int updateChildren) override;
  //@lua void SetNewtonBodyMatrix()
  void SetNewtonBodyMatrix() override;
  //@lua void UpdateAABB()
  void UpdateAABB() override;
  //@lua int Culled(TCamera& camera)
  int Culled(RenderView&) override { return 0; }
  //@lua void SetParent(TEntity* parent, int keepGlobal)
  void SetParent(TEntity* parent, int keepGlobal) override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  // The segment in world space against the height field; hidden tiles let
  // it through. The start is never changed.
  //@lua int RayCast(TVec3& start, TVec3& end, TVec3& position, TVec3& normal, float radius, int flag)
  //@+ = self->RayCast(start, end, position, normal, radius, flag)
  int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius, int flag) override;

  // ---- Heights (terrain_heights.cpp) ----
  // Writes one sample from a height in 0..1 (truncated, clamped); with
  // update the texel on the card follows. Indices outside the terrain and
  // heights that are not finite are ignored.
  //@lua void SetHeight(int x, int y, float height, int update)
  virtual void SetHeight(int x, int y, float height, int update);
  // sample / 65535, the indices clamped into the terrain.
  //@lua float GetHeight(int x, int y)
  virtual float GetHeight(int x, int y) const;
  // Bilinear world height at a world point; 0 outside the terrain.
  //@lua float GetElevation(float x, float z)
  virtual float GetElevation(float x, float z) const;
  // Unit normal at a world point, blended from the four samples around it;
  // (0, 1, 0) outside the terrain.
  //@lua TVec3 CalcNormal(float x, float z)
  virtual TVec3 CalcNormal(float x, float z) const;
  // The normal of one sample; out is left alone outside the terrain.
  //@lua void GetNormal(int x, int y, TVec3& out)
  virtual void GetNormal(int x, int y, TVec3& out) const;
  // Whole-terrain edits. Smooth refreshes the height map; AddNoise, Scalet
  // and Translatet leave the maps and the sector boxes to the caller.
  virtual void Smooth(int passes, ProgressFn progress);
  //@lua void AddNoise(float weight, float range)
  virtual void AddNoise(float weight, float range);
  //@lua void Scalet(float factor)
  virtual void Scalet(float factor);
  //@lua void Translatet(float offset)
  virtual void Translatet(float offset);
  // Copies resolution² samples, then refreshes the maps and sector boxes.
  virtual void SetHeightData(const std::uint16_t* samples);
  // The sectors that hold sample (x, y): 1, 2 or 4 of them (seams and
  // corners are shared); 0 outside the sectors.
  //@lua int GetSectorAtPoints(int x, int y)
  //@+ = [&] { TSector* found[4] = {}; return self->GetSectorAtPoints(x, y, found); }()
  virtual int GetSectorAtPoints(int x, int y, TSector* out[4]) const;
  //@lua int VertexIsSeam(int x, int y)
  virtual int VertexIsSeam(int x, int y) const;
  //@lua void UpdateSectorAABBs()
  virtual void UpdateSectorAABBs();
  TSector* Sector(int i, int j) const;

  // ---- Tiles ----
  // 1 when tile (x, y) is visible (indices clamped into the terrain).
  //@lua int GetTileVisibility(int x, int y)
  virtual int GetTileVisibility(int x, int y) const;
  //@lua int GetVisibilityAtPoint(float x, float z)
  virtual int GetVisibilityAtPoint(float x, float z) const;
  // Hides (visible 0) or shows a tile (terrain_maps.cpp).
  //@lua void SetTileVisibility(int x, int y, int visible, int update)
  virtual void SetTileVisibility(int x, int y, int visible, int update);

  // ---- Maps on the card (terrain_maps.cpp) ----
  // Uploads samples to the height map: x = y = -1 all of them, else the
  // rectangle clipped to the terrain.
  //@lua void UpdateHeightmap(int x, int y, int width, int height)
  virtual void UpdateHeightmap(int x, int y, int width, int height);
  // Reads the whole height map back into the samples (x = -1 with a size).
  //@lua void GetHeightmap(int x, int y, int width, int height)
  virtual void GetHeightmap(int x, int y, int width, int height);
  // Regenerates the normal map from the height map (x = -1: all of it).
  //@lua void UpdateNormals(int x, int y, int width, int height)
  virtual void UpdateNormals(int x, int y, int width, int height);
  // One layer's weight (layers 1 to 4) at texel column y, row x of the
  // alpha map, or everywhere with x = -1; layers outside 0 to 4 warn.
  //@lua void SetAlpha(int x, int y, float alpha, int layer)
  virtual void SetAlpha(int x, int y, float alpha, int layer);
  // Replaces the alpha map with resolution² RGBA texels.
  virtual void SetAlphaData(const std::uint8_t* rgba);
  // One layer's weights (1 to 4) as resolution² bytes; another layer is
  // the run-time error "Invalid terrain layer index.".
  virtual void GetLayerAlphaData(int layer, std::uint8_t* destination);
  virtual void SetLayerAlphaData(int layer, const std::uint8_t* source);
  // Drops one layer's channel, moving the later channels down.
  //@lua void ShiftAlphaChannelsLeft(int layer)
  virtual void ShiftAlphaChannelsLeft(int layer);
  // The alpha map as an RGBA pixel map, or null.
  //@lua TPixmap GetAlphamap()
  virtual Ref<TPixmap> GetAlphamap();
  // Writes the alpha map by the extension: png, jpg, tga, dds or bmp.
  //@lua int SaveAlphaMap(string path)
  virtual int SaveAlphaMap(std::string_view path);
  // Copies an image of the terrain's size into the alpha map (or the first
  // resolution rows and columns of one whose sides are the resolution raised
  // to a multiple of 4, as DDS files have them); 0 for another size.
  virtual int SetAlphaMapImage(const TPixmap& image);
  // Makes (or keeps) the colour map of size x size and paints it with the
  // terrain program in colour-map mode: texel (c, r) shows the layers
  // blended around sample (c, r) x resolution / size; bound on unit 10.
  //@lua void GenerateColorMap(int size)
  virtual void GenerateColorMap(int size);
  //@lua void UpdateVisibilityTexture(int x, int y, int width, int height)
  virtual void UpdateVisibilityTexture(int x, int y, int width, int height);

  // ---- Drawing (terrain_draw.cpp, terrain_batch.cpp) ----
  // Queues the sectors the camera sees in the terrain batch, each at its
  // patch level: the sectors within the camera's box that it does not cull
  // and that have a visible tile. Returns the batch (null after Free).
  //@lua TTerrainBatch DetermineVisibleSectors(TCamera& camera)
  virtual Ref<TTerrainBatch> DetermineVisibleSectors(TCamera& camera);

  // ---- Files (terrain_files.cpp) ----
  // A raw 16-bit file ("raw", "r16") or a height image; 1 when loaded.
  //@lua int LoadHeightmap(string path)
  virtual int LoadHeightmap(std::string_view path);
  // A raw file ("raw" only); 1 when written.
  //@lua int SaveHeightmap(string path, int quality)
  virtual int SaveHeightmap(std::string_view path, int quality);
  // Heights from an image's red channel, stretched over the terrain.
  virtual void SetHeightmap(const TPixmap& pixmap, ProgressFn progress);
  // Exactly `bytes` bytes of a file into destination; 0 (with a log line
  // giving both sizes) for a file of another size, destination unchanged.
  static int LoadRaw(std::string_view path, void* destination, std::int64_t bytes);
  static int SaveRaw(std::string_view path, const void* source, std::int64_t bytes);

  // Samples and attributes, or null without a height field.
  std::uint16_t* Samples() const;
  std::uint8_t* Attributes() const;

 private:
  void ReleaseMaps();
  void MakeSectors();
  void MakeMaps();
};

namespace terrain {
// The tiles per side a new terrain accepts: from 64 (one whole sector) to
// the card's largest texture. The reason a resolution is refused, else empty.
std::string ResolutionProblem(int resolution);

// The patch level (0 to 4) of a sector whose centre lies `distance` world
// units from the level point: one level coarser every lodDistance x
// metersPerTile units, plus the detail offset, clamped into the levels: a
// negative offset stops at the densest level, a step of 0 puts every sector
// but one at the viewer itself at the coarsest, and a level that is not a
// number is the densest.
int PatchLevel(float distance, float lodDistance, float metersPerTile, int detail);

// Fills the render hooks through which cameras and lights collect and draw
// terrain sectors. Part of the module's start-up.
void InstallDrawHooks();
}  // namespace terrain

}  // namespace engine
