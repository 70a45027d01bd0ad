// How a light's shadow pass draws terrain (for engine/terrain, through
// render::Hooks().terrain, no entry of its own):
//   - A light is a TCamera with islight == 1. Its shadow views run the camera
//     road (DrawBegin, DrawMid, DrawEnd) once per map: each point-light face,
//     the spot light's map, and directional stages 2, 1 and 0.
//   - Visibility: while the world's renderelements has 0x10, every light
//     view asks each terrain of its world whose castshadows is not 0 for its
//     sectors with determineVisibleSectors(terrain, light) (directional
//     stages through TCamera::DetermineVisibleObjects, point and spot lights
//     beside their affected-mesh walk). Cull sectors with light.CullsAABB
//     (a point light answers for its whole cube of `range`, a spot light and
//     a directional stage for their view volume, which light.Frustum() is)
//     and choose levels by distance from light.ReferencePosition(), which is
//     the viewing camera's position during a shadow render (LODPosition), so
//     shadow and view use the same levels.
//   - Drawing: in the light's DrawMid, when castTerrainShadows is set, each
//     collected object goes to drawTerrainBatch(batch, light). GL then holds
//     the light's shadow target (depth; colour writes off), its viewport,
//     projection and modelview (the light's view: multiply your own model
//     matrix, push and pop), depth test and depth writes on, polygon offset
//     on, face culling on (front faces clockwise for spot and directional
//     views, counter-clockwise for point faces: leave glFrontFace alone) and
//     render::triangles::ShadowPass() is true. Draw depth with the terrain
//     shadow program; leave the matrices, buffer, viewport, colour mask and
//     depth state as found (the current shader may change).
//   - The shader environment keeps the viewing camera's values during shadow
//     views; the light view is only in GL's matrices.
//
// TLight: the base of the light entities, a camera that the scene never
// views through. It renders shadow maps from its own place (the kinds in
// point_light.h, spot_light.h and directional_light.h) and is drawn by the
// deferred light pass (light_pass.h).
//
// What meshes rely on lives here: the map of meshes whose shadows the light
// draws (meshes add and remove themselves, and the light rebuilds it from its
// box), the shadow redraw flags a mesh raises through Refresh, the volume
// test AffectsMesh and the intensity callback.
//
// Shadow-caster bits of castshadows: 1 dynamic casters, 2 static casters,
// 4 a cached map of the static casters (point and spot lights), 8
// transparent (depth-sorted) surfaces into an extra colour map. A mesh's own
// castshadows: 1 dynamic caster, 2 static caster.
//
// Shadow views never go through the entity's setters: a light's matrix is
// set for each map and put back as it was, so the light is not flagged for
// a redraw and its children do not move.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/texture/texture.h"

namespace engine {

class TMesh;
class TSurface;

//@lua include engine/mesh/mesh.h
//@lua class
class TLight : public TCamera {
  ENGINE_CLASS(TLight)
 public:
  // Light styles.
  static constexpr int kPointStyle = 1;
  static constexpr int kDirectionalStyle = 2;
  static constexpr int kSpotStyle = 3;
  // castshadows bits.
  static constexpr int kDynamicCasters = 1;
  static constexpr int kStaticCasters = 2;
  static constexpr int kStaticCache = 4;
  static constexpr int kTransparentShadows = 8;
  // Shadow stages (offset, muloffset) and transparent-shadow slots.
  static constexpr int kStages = 4;
  static constexpr int kTransparentSlots = 6;
  static constexpr int kIntensityCallback = 101;

  // A light in the current world: castshadows 3, a depth-only clear, at the
  // front of the world's light list, refreshed, in no group.
  TLight();
  ~TLight() override;

  //@lua field readonly
  int projectionmode = 0;
  //@lua field readonly
  Ref<TBuffer> shadowbuffer;  // spot and directional lights
  // Transparent-shadow targets (depth and colour): one per face for point
  // lights, slot 0 for the others.
  //@lua field readonly
  std::vector<Ref<TBuffer>> shadowbuffer2 = std::vector<Ref<TBuffer>>(kTransparentSlots);
  //@lua field readonly
  Ref<TBuffer> staticshadowbuffer;  // the static casters' cached depth (spot)
  // Why the shadow maps must be redrawn: for spot and directional lights bit
  // 1 the dynamic casters, bit 2 the static ones; point lights keep one bit
  // per face and kind.
  //@lua field
  int drawShadowNeeded = 0;
  //@lua field lightlink rename=link readonly
  LinkRef lightlink;  // in world->lights
  //@lua field readonly
  float range = 10;
  // Per stage: how far the shadow eye moves back, and the multiplier of the
  // far clip distance of a shadow view (point and spot lights use slot 0).
  //@lua field
  std::array<float, kStages> offset{};
  //@lua field
  std::array<float, kStages> muloffset{};
  //@lua field readonly
  int slot = -1;
  //@lua field readonly
  Ref<TTexture> shadowmap;  // the depth texture of shadowbuffer
  //@lua field readonly
  int shadowMapResolution = 0;
  // Per kind, the shadow projections the light pass reads.
  //@lua field readonly
  std::vector<TMat4> projectionMatrix;
  //@lua field
  int castTerrainShadows = 1;
  //@lua field
  //@lua field specular
  int castMeshLayerShadows = 1;
  // Cone half-angles in degrees from the light's axis.
  //@lua field
  float outerconeangle = 45;
  //@lua field
  float innerconeangle = 35;
  //@lua field
  float shadowsoftness = 2;  // blur in texels
  //@lua field readonly
  int style = 0;
  // Meshes whose shadows this light draws.
  //@lua field affectedMeshes get=::luaglue_rt::MapValues(self->affectedMeshes)
  std::map<const TMesh*, Ref<TMesh>> affectedMeshes;
  //@lua field
  int inversesquarefalloff = 0;
  //@lua field
  int completeUpdateNeeded = 1;
  //@lua field readonly
  float intensity = 1.0f;  // of this frame, set by the light pass
  //@lua field static_ rename=static
  int static_ = 0;
  //@lua field
  int updatevolumesneeded = 1;
  HostCallback intensityCallback = nullptr;  // callback id 101
  // The caster selection of the pass being drawn: 1 dynamic, 2 static, 3
  // both.
  int staticmode = 0;
  // While a shadow render runs: the viewing camera's position, from which
  // culling distances and levels of detail are measured.
  TVec3 cullposition;
  int hascullposition = 0;
  TVec3 LODPosition;

  // ---- the light's own operations ------------------------------------------

  //@lua int GetShadowmapSize()
  virtual int GetShadowmapSize() { return shadowMapResolution; }
  // 1 at once for the current size; otherwise stores it and makes the maps
  // again: 0 (and size 0) when they cannot be made.
  //@lua int SetShadowmapSize(int size)
  virtual int SetShadowmapSize(int size);
  //@lua void CalculateProjectionMatrix()
  virtual void CalculateProjectionMatrix() {}
  // Builds the shared light-volume surfaces once (the world constructor's
  // call; later calls do nothing).
  static void InitQuerySurfaces();
  //@lua void DoNewStuff()
  virtual void DoNewStuff() {}
  // Raises the redraw flags because of that mesh (null: no particular
  // mesh). Safe to call any number of times. Returns 0.
  //@lua int Refresh(TMesh* mesh)
  virtual int Refresh(const TMesh* mesh);
  // Puts the mesh in `affectedMeshes` and the light in the mesh's lights
  // (and nothing else: the mesh's own offer also refreshes the light).
  //@lua void AddMesh(TMesh& mesh)
  virtual void AddMesh(TMesh& mesh);
  // Rebuilds `affectedMeshes` from the meshes in the light's box that cast
  // shadows, are shown and that AffectsMesh accepts.
  //@lua void UpdateAffectedMeshes()
  virtual void UpdateAffectedMeshes();
  // Takes the light out of every affected mesh's lights and empties the
  // map.
  //@lua void ClearAffectedMeshes()
  virtual void ClearAffectedMeshes();
  // Makes the shadow maps for shadowMapResolution: 1, or 0 when they cannot
  // be made (the base light has none to make).
  //@lua int CreateShadowmap()
  virtual int CreateShadowmap() { return 0; }
  // range and farRange, the volumes and the box follow; ForceUpdate.
  //@lua void SetRange(float range)
  virtual void SetRange(float r);
  //@lua float GetRange()
  virtual float GetRange() { return range; }
  // Draws the light's shadow maps for the viewing camera (the camera's
  // DrawShadows calls it); the base light has none.
  //@lua void RenderShadow(TCamera& camera)
  virtual void RenderShadow(TCamera&) {}
  // Forgets the last shadow render's matrix and refreshes the light.
  //@lua void ForceUpdate()
  virtual void ForceUpdate();
  // Stores changed angles (degrees), then volumes, box and ForceUpdate;
  // equal angles do nothing.
  //@lua void SetConeAngles(float inner, float outer)
  virtual void SetConeAngles(float inner, float outer);
  // Non-zero when the light's volume reaches the mesh; the base light
  // reaches nothing.
  //@lua int AffectsMesh(TMesh& mesh)
  virtual int AffectsMesh(const TMesh& mesh);
  //@lua float VolumeContainsPoint(TVec3& point, float radius)
  virtual float VolumeContainsPoint(const TVec3&, float) { return 0; }
  // A stage outside 0 to 3 answers 0 and is not stored.
  //@lua float GetShadowOffset(int multiplier, int stage)
  virtual float GetShadowOffset(int multiplier, int stage);
  //@lua void SetShadowOffset(float offset, float multiplier, int stage)
  virtual void SetShadowOffset(float offset, float multiplier, int stage);

  // 1 when the light has the map the light pass samples (a light whose maps
  // could not be made has none and is lit unshadowed).
  virtual int HasShadowMap() const { return shadowmap ? 1 : 0; }
  // Lets go of every shadow map and buffer: those the light alone holds
  // leave the card at once (render::ReleaseBuffer). The next shadow render
  // makes new ones.
  virtual void DropShadowMaps();
  // The light's intensity for this frame: the callback's answer (run with
  // reclamation held off) or 1.
  float CallIntensity();

  // ---- entity and camera -----------------------------------------------------

  //@lua void Free()
  void Free() override;
  LinkRef AddToGroup(TGroup& g) override;
  // A light destination also takes the map size, the cone angles and the
  // softness.
  void CopyTo(TEntity& dest, int recursive) override;
  // Id 101 is also the intensity callback (and resets the intensity).
  void SetCallback(HostCallback fn, int id) override;
  //@lua void ShowUpdate()
  void ShowUpdate() override;
  //@lua void DoUpdateMatrixStuff()
  void DoUpdateMatrixStuff() override;
  //@lua void SetShadowMode(int mode, int recursive)
  void SetShadowMode(int mode, int recursive) override;
  // The entity's box rule (the kinds give their own volumes), not the
  // camera's frustum box.
  void UpdateAABB() override;
  // The frustum of the current shadow view; the light's box stays as the
  // light's own matrix made it.
  void UpdateFrustum() override;
  // Pops the view and puts the identity into the projection: lights issue
  // no occlusion queries.
  //@lua void DrawEnd()
  void DrawEnd() override;
  const TVec3* CullPosition() const override { return hascullposition ? &cullposition : nullptr; }
  TVec3 ReferencePosition() override { return LODPosition; }

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;

  // Puts the light's matrix back and its projection mode to 0 when a shadow
  // render ends, however it ends, after the kind's own `more` steps.
  class ShadowRenderScope {
   public:
    ShadowRenderScope(TLight& light, std::function<void()> more);
    ~ShadowRenderScope();
    ShadowRenderScope(const ShadowRenderScope&) = delete;
    ShadowRenderScope& operator=(const ShadowRenderScope&) = delete;

   private:
    TLight& light_;
    TMat4 matrix_;
    std::function<void()> more_;
  };

  // The maps of a cube or spot light before it renders: made (and the
  // light refreshed) when it has none; false when they cannot be made, and
  // then none are kept.
  bool EnsureShadowMaps();
  // Rebuilds the affected meshes when the light has not rendered yet or
  // `moved` says it has moved since, then remembers this matrix.
  void FollowRenderMatrix(bool (*moved)(const TMat4& last, const TMat4& now));
  // Culling distances and levels of detail of the coming shadow views
  // measure from the viewing camera.
  void CullFrom(TCamera& camera);
  // The affected meshes that are still valid (the others leave the map).
  std::vector<Ref<TMesh>> LiveAffectedMeshes();
  // The caster passes of one map: by the shadow-caster bits, one pass into
  // the map, or the static cache drawn (when staticDirty), copied into the
  // map and the dynamic casters drawn over it. Each pass is a Render of the
  // light with `staticmode` set.
  void RenderCasterPasses(TBuffer& map, TBuffer* cache, bool staticDirty);
  // Sets the raw global matrix of a shadow view (no entity update).
  void SetViewMatrix(const TMat4& m) { mat = m; }
  // Loads the projection of a shadow view on the GL viewport of the camera
  // viewport, far farRange * mul: perspective of half-extent near * tangent,
  // or orthographic of that half-extent.
  void LoadShadowProjection(float tangentOrExtent, bool perspective, float mul);
  // The common start of a shadow view: a new depth-sort map, the view
  // counter, the viewport of the map (x, y, size), the frustum.
  void BeginShadowView(int x, int y, int size);
  // The shadow modelview: pushed identity, scale (1, 1, -1), the inverse of
  // the light's matrix.
  void LoadShadowModelview();
  // The depth and culling state of a shadow view (depth writes, depth test
  // LEQUAL, back faces culled, front faces clockwise or not), the map
  // cleared when `clear`, then the shadow modelview.
  void LoadShadowDepthState(bool clockwise, bool clear);
  // Draws the queued batches and the terrain batches in shadow mode with
  // polygon offset, then DrawZSortObjects; counts the pass.
  void DrawShadowCasters(bool terrainFirst);
  // Draws the depth-sorted records into a transparent-shadow buffer
  // (cleared to white when `clear`), then makes the buffer that was current
  // current again. With `perspective` false the projection is orthographic
  // of that half-extent.
  void DrawTransparentShadows(TBuffer& transparent, bool clear, float tangentOrExtent, bool perspective, float mul);
  // Collects the terrains' sectors for this light view (mask 0x10, terrains
  // that cast shadows, castTerrainShadows set).
  void CollectTerrainShadows();
  // Whether a mesh is drawn by a pass of the selection `mode`.
  bool CasterSelected(const TMesh& mesh, int mode) const;
  // Checks a shadow-map size against the card; 0 when it is too big.
  static int ShadowSizeFits(int size);
  // Makes one depth buffer (flags 256 and the given extras) of that size,
  // or null.
  static Ref<TBuffer> MakeShadowBuffer(int size, int flags);
  // True while UpdateFrustum runs for a shadow view: the kinds' box rules
  // then leave the box alone.
  bool FrustumOnly() const { return frustumOnly_ != 0; }

 private:
  int frustumOnly_ = 0;
};

namespace render {

// The engine-wide shadow quality, 0 to 3 (2 at start; any other value sets
// 0). At 0 no camera draws shadow maps.
int ShadowQuality();
void SetShadowQuality(int quality);
// The quality the current world render latched at its start, for its light
// pass; LatchShadowQuality copies the engine-wide value.
int LatchedShadowQuality();
void LatchShadowQuality();

// The shared light-volume surfaces (InitQuerySurfaces makes them): the
// 24-segment cone opening along +z from the origin to z = 1 (spot lights),
// the 16-segment sphere (point-light queries) and the five-vertex pyramid
// with its apex at the origin and base at z = -1 (point-light faces).
TSurface* ConeSurface();
TSurface* SphereSurface();
TSurface* PyramidSurface();

// Draws a shared surface with the current program and matrices (positions
// and indices only).
void DrawVolumeSurface(TSurface& surface);

// Releases the shadow-map textures of the pinned lights (EndRender's
// shut-down step).
void ReleaseLightShadowMaps();

}  // namespace render

}  // namespace engine
