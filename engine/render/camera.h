// What the renderer calls (the frame pipeline and the world's render):
//
//   camera.Render()      one frame of the camera: the world's cull ranges into
//                        cullrange, then DrawBegin (view, shadow maps of the
//                        visible lights, visibility walk into the queues),
//                        DrawMid (batches, emitters, terrain, vegetation,
//                        depth-sorted surfaces, coronas, DrawCameraHook,
//                        debug drawings) and DrawEnd (occlusion queries, back
//                        to the 2D frame of the current buffer). It draws
//                        into the current buffer with the mesh programs
//                        (data/shaders/mesh.*: colour 0 albedo and alpha,
//                        colour 1 the eye-space normal * 0.5 + 0.5 and
//                        gloss, colour 2 specular and gloss, colour 3 glow).
//                        What it walks follows the camera's world's
//                        `renderelements` (0x1, 0x2 or 0x100 the octree,
//                        0x10 terrain, 0x8000 vegetation): the world's render
//                        sets the mask, updates the octree and chooses the
//                        cameras (not lights, a projection mode, not hidden).
//   camera.DoMatrix()    the camera's view again (light pass, post passes).
//   DirectionalLightDrawQueue, PointLightDrawQueue, SpotLightDrawQueue
//                        the visible lights of the camera's last Render, for
//                        the light pass.
//   render::ShadowQuality() / SetShadowQuality(q)   (light.h) the engine-wide
//                        shadow quality, 0 to 3, 2 at start; 0 draws no
//                        shadow maps.
//   CurrentCamera()      the camera whose DrawBegin ran last.
//
// Statistics a Render adds to its world: stats_entityculltime,
// stats_entitydrawtime, stats_terraindrawtime, stats_vegetationdrawtime,
// stats_lightsdrawn, and through the batches MeshesDrawn, BatchesDrawn,
// BatchPassesDrawn, stats_batchdrawtime, stats_batchesdrawn and the triangle
// counters; resetting them per frame is the world render's.
//
// TCamera: the entity through which a world is drawn. It owns the projection
// (perspective, where zoom 1 gives a 90 degree horizontal field, or
// orthographic, where zoom is pixels per world unit), the viewport inside
// the current render target, the clear colour and clear mode, the view
// frustum in world space (eight corners, six planes, twelve edges and a
// convex solid) and twelve user clip-plane slots, and it converts points
// between world space and screen space.
//
// The camera is the scene's view (SceneViewer, a RenderView): entities cull,
// query and queue their surfaces through it, and it keeps the draw queues
// they fill (DrawQueues) beside it. Setters change fields only; the
// viewport (while not specified), the frustum, the box and the mirror count
// follow at the next DrawBegin.
//
// Frustum numbering: corners 0 to 3 lie on the near plane and 4 to 7 on the
// far plane, each ring upper-left, upper-right, lower-right, lower-left as
// seen through the camera (x right, y up, z forward), the vertex order of
// SolidBox. Planes: 0 near, 1 far, 2 top, 3 bottom, 4 right, 5 left; they
// face into the view volume.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/plane.h"
#include "engine/core/solid.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/render/draw_queues.h"
#include "engine/scene/entity.h"
#include "engine/scene/group.h"
#include "engine/scene/render_view.h"
#include "engine/scene/scene_viewer.h"

namespace engine {

class TLight;

// One frustum edge: its end points and the two planes that meet at it.
struct TEdge {
  std::array<TVec3, 2> point;
  std::array<TPlane, 2> plane;

  // A value class without fields, so that a camera's edges can cross into
  // scripts.
  static const ClassInfo& StaticClass();
};

//@lua include engine/scene/group.h
//@lua include engine/scene/octree_node.h
//@lua include engine/scene/entity_commands.h
//@lua include engine/surface/surface.h
//@lua class
class TCamera : public TEntity, public SceneViewer, public DrawQueues {
  ENGINE_CLASS(TCamera)
 public:
  static constexpr int kPerspective = 1;
  static constexpr int kOrthographic = 2;
  // Clear-mode bits.
  static constexpr int kClearDepth = 1;
  static constexpr int kClearColor = 2;
  static constexpr int kClipPlaneSlots = 12;
  static constexpr int kCullRanges = 4;
  // The occlusion and level-of-detail arrays hold this many entries; one is
  // kept free, so 999 are queued at most.
  static constexpr int kQueueLength = 1000;
  // Render-mask bits of the world's renderelements.
  static constexpr int kRenderEntityBits = 0x1 | 0x2 | 0x100;
  static constexpr int kRenderTerrain = 0x10;
  static constexpr int kRenderVegetation = 0x8000;

  // Joins the current world's camera list with view-range class 3 and the
  // key "class" = "Camera".
  TCamera();
  ~TCamera() override;

  //@lua field readonly
  //@lua field cullposition get=self->mat.Translation()
  //@lua field LODPosition get=self->mat.Translation()
  //@lua field batches get=nullptr
  //@lua field visibleEntities get=nullptr
  //@lua field cullTime get=0
  LinkRef link;  // in world->cameras
  //@lua field
  float aspect = 1;  // viewport width / height
  // Perspective: the field-of-view factor; orthographic: pixels per unit.
  //@lua field
  float zoom = 1;
  //@lua field readonly
  int islight = 0;
  // tan(45°) / zoom: half the horizontal extent of the view at distance 1.
  //@lua field
  float theta = 1;
  // 1 perspective, 2 orthographic; any other mode projects nothing.
  //@lua field
  int projMode = kPerspective;
  //@lua field
  float nearRange = 0.1f;
  //@lua field
  float farRange = 1000;
  //@lua field readonly
  std::array<TEdge, 12> edge{};
  // The world's near, medium and far cull ranges and farRange, copied by
  // CopyCullRanges at the start of each render.
  std::vector<float> cullrange = std::vector<float>(kCullRanges);
  //@lua field
  TVec4 clscolor{0, 0, 0, 1};
  //@lua field
  int clsmode = kClearDepth | kClearColor;
  // x, y, width, height in pixels of the current buffer, y from the top.
  //@lua field
  std::array<int, 4> viewport{};
  // The eight corners as 24 floats (x, y, z each): in camera space
  // (perspective only) and in world space.
  //@lua field readonly
  std::vector<float> localfrustumpoints = std::vector<float>(24);
  //@lua field readonly
  std::vector<float> frustumpoints = std::vector<float>(24);
  //@lua field readonly
  Ref<TSolid> frustum;  // its eight vertices are the world corners
  //@lua field readonly
  std::array<TPlane, 6> plane{};
  //@lua field
  int viewportSpecified = 0;
  // The GL projection and modelview of the view, and their product (what a
  // vertex shader's gl_ModelViewProjectionMatrix is while the view is set).
  //@lua field readonly
  TMat4 projectionmatrix;
  //@lua field readonly
  TMat4 modelviewmatrix;
  //@lua field readonly
  TMat4 modelviewprojectionmatrix;
  //@lua field readonly
  TMat4 glInverseMatrix = TMat4::Identity();  // inverse of the global matrix
  // The number of negative components of the entity scale (0 to 3); odd
  // counts mirror the view.
  //@lua field readonly
  int flippedaxes = 0;
  //@lua field
  int rendermode = 0;
  // User clip planes; an empty slot is off.
  //@lua field readonly
  std::array<std::optional<TPlane>, kClipPlaneSlots> clipPlane{};
  //@lua field entitydrawtime readonly
  //@lua field entityculltime readonly
  //@lua field terrainculltime readonly
  //@lua field drawtime readonly
  //@lua field vegetationdrawtime readonly
  //@lua field BatchDrawQueue readonly
  //@lua field EmitterDrawQueue readonly
  //@lua field CoronaDrawQueue readonly
  //@lua field TerrainBatchDrawQueue get=nullptr
  //@lua field zsortobjects get=nullptr
  //@lua field zsortpass readonly
  float entitydrawtime = 0, entityculltime = 0, terrainculltime = 0, drawtime = 0, vegetationdrawtime = 0;

  // ---- the per-draw queues (DrawQueues holds the drawing queues) ------------

  // The visible lights of the last draw, by kind (lightDrawQueue stays
  // empty); filled by DetermineVisibleLights, read again by the light pass.
  //@lua field readonly
  std::vector<Ref<TLight>> lightDrawQueue;
  //@lua field readonly
  std::vector<Ref<TLight>> DirectionalLightDrawQueue;
  //@lua field readonly
  std::vector<Ref<TLight>> PointLightDrawQueue;
  //@lua field readonly
  std::vector<Ref<TLight>> SpotLightDrawQueue;
  // Entities, lights and coronas ("special": they draw their own query
  // volumes) and groups whose occlusion query is due, issued by DrawEnd;
  // models whose level of detail the group walk chose. Each array has
  // kQueueLength slots and its count of filled ones.
  //@lua field readonly
  std::vector<Ref<TEntity>> OcclusionUpdateEntities;
  //@lua field readonly
  int OcclusionUpdateEntityCount = 0;
  //@lua field readonly
  std::vector<Ref<TEntity>> OcclusionUpdateSpecialEntities;
  //@lua field readonly
  int OcclusionUpdateSpecialEntityCount = 0;
  //@lua field readonly
  std::vector<Ref<TGroup>> OcclusionUpdateGroups;
  //@lua field readonly
  int OcclusionUpdateGroupCount = 0;
  //@lua field readonly
  std::vector<Ref<TEntity>> LODUpdateModels;
  //@lua field readonly
  int LODUpdateModelCount = 0;
  //@lua field readonly
  int groupdrawcount = 0;
  // Lights found by PerformQueriesCallback, queried by PerformQueries.
  //@lua field readonly
  std::vector<Ref<TEntity>> abnormalqueries;
  // Called with (camera, 0) at the end of DrawMid when set.
  std::function<void(TCamera& camera, int flag)> DrawCameraHook;

  // ---- the entity ------------------------------------------------------------

  //@lua int GetClass()
  int GetClass() const override { return kClassCamera; }
  // Leaves the world's camera list, then frees the entity.
  //@lua void Free()
  void Free() override;
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  // The box of the eight world corners.
  //@lua void UpdateAABB()
  void UpdateAABB() override;
  // A camera is never culled for itself.
  //@lua int Culled(TCamera& camera)
  int Culled(RenderView& camera) override;
  // Sets up the view: new occlusion arrays and light queues, mirror count,
  // viewport, frustum, the visible lights, the shadow maps (not for a light,
  // nor at shadow quality 0), projection and modelview (pushed), clear, clip
  // planes; the camera becomes current and its matrices are published to
  // the shader environment. Then the visibility pass (DetermineVisibleObjects).
  //@lua void DrawBegin()
  void DrawBegin() override;
  // Issues the queued occlusion queries (not for a light), pops the view
  // and returns GL to the 2D frame of the current buffer.
  //@lua void DrawEnd()
  void DrawEnd() override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  // Zoom, aspect, clear mode and colour, projection mode, theta, ranges and
  // the viewport values (not whether it was specified), then the entity.
  //@lua void CopyTo(TEntity& target, int recursive)
  void CopyTo(TEntity& dest, int recursive) override;

  // ---- geometry ----------------------------------------------------------------

  const TSolid& Frustum() const override { return *frustum; }
  // 1 when the sphere lies wholly outside the frustum solid.
  //@lua int CullsPoint(TVec3& point, float radius)
  int CullsPoint(const TVec3& point, float radius) override;
  // 1 when the box does not meet the frustum solid.
  //@lua int CullsAABB(TAABB& box)
  int CullsAABB(const TAABB& box) override;
  // How many of the box's eight corners lie inside the frustum (0 to 8).
  //@lua int CountAABBPointsInFrustum(TAABB& box)
  int CountAABBPointsInFrustum(const TAABB& box) override;
  // Corners, planes, edges and solid from the projection and the global
  // matrix, then UpdateAABB.
  //@lua void UpdateFrustum()
  virtual void UpdateFrustum();
  // Stores the viewport; it no longer follows the buffer.
  //@lua void SetViewport(int x, int y, int width, int height)
  virtual void SetViewport(int x, int y, int width, int height);
  // An unspecified viewport becomes the current buffer's; aspect follows
  // the viewport in every case.
  //@lua void UpdateViewport()
  virtual void UpdateViewport();
  //@lua void SetZoom(float zoom)
  virtual void SetZoom(float zoom);
  //@lua void SetViewRange(float nearRange, float farRange)
  virtual void SetViewRange(float nearRange, float farRange);
  // World point to screen point: x, y in pixels (y down, viewport offset
  // added) and the camera-space depth.
  //@lua TVec3 FromWorld(TVec3& point)
  virtual TVec3 FromWorld(const TVec3& point);
  // Screen point (x, y in pixels, z the camera-space depth) to world point.
  //@lua TVec3 ToWorld(TVec3& point)
  TVec3 ToWorld(const TVec3& point) override;
  // Clears the current buffer by the clear mode (nothing for mode 0).
  //@lua void ClearBuffer()
  virtual void ClearBuffer();
  // The view again: GL viewport on the camera viewport, the projection, the
  // modelview pushed; the matrices are published to the shader environment.
  //@lua void DoMatrix()
  virtual void DoMatrix();
  // Enables the filled clip-plane slots the driver has, in the current
  // modelview space; DisableClipPlanes switches the same ones off.
  //@lua void EnableClipPlanes()
  virtual void EnableClipPlanes();
  //@lua void DisableClipPlanes()
  virtual void DisableClipPlanes();
  // Fills a slot (none empties it); an index outside 0 to 11 is ignored.
  //@lua void SetClipPlane(int index, TPlane* plane)
  virtual void SetClipPlane(int index, const TPlane* plane);
  // The start of a render: the current world's three cull ranges and
  // farRange into cullrange.
  virtual void CopyCullRanges();

  // ---- the frame road ------------------------------------------------------------

  // CopyCullRanges, DrawBegin, DrawMid, DrawEnd.
  //@lua void Render()
  virtual void Render();
  // Draws the queues: debug drawings first, the batches (each cleared
  // after), emitters, terrain batches, vegetation (mask 0x8000), the
  // depth-sorted records, coronas and DrawCameraHook.
  //@lua void DrawMid()
  virtual void DrawMid();
  // The visibility pass: empties the queues, then walks the world's octree
  // (mask 0x1, 0x2 or 0x100) with PreDrawQueue and collects the terrains'
  // visible sectors (mask 0x10). The mode is not used by the camera.
  //@lua void DetermineVisibleObjects(int mode)
  virtual void DetermineVisibleObjects(int mode);
  // The world's lights that are shown, not culled and not occlusion-culled,
  // into the three light queues; queues the due light queries.
  //@lua void DetermineVisibleLights()
  virtual void DetermineVisibleLights();
  // The shadow maps of the queued lights that cast shadows; the current
  // buffer and colour writes are put back after.
  //@lua void DrawShadows()
  virtual void DrawShadows();
  // The depth-sorted records in map order (higher order first, then far to
  // near): a mesh surface alone through its batch, an emitter's particles
  // with flag 0.
  //@lua void DrawZSortObjects()
  virtual void DrawZSortObjects();
  // The vegetation of every terrain of the world (render::Hooks()).
  //@lua void DrawVegetation()
  virtual void DrawVegetation();
  // Debug drawings in world space, each with the guide program: the bodies'
  // collision shapes (green awake, red asleep), the entity boxes, the light
  // outlines; and the bones (not called by the frame road).
  //@lua void DrawPhysics()
  virtual void DrawPhysics();
  //@lua void DrawAABBs()
  virtual void DrawAABBs();
  //@lua void DrawLightHelpers()
  virtual void DrawLightHelpers();
  //@lua void DrawBones()
  virtual void DrawBones();
  // The queries of the lights in abnormalqueries (while occlusion culling
  // is on); the list is emptied.
  //@lua void PerformQueries()
  virtual void PerformQueries();
  // Nothing; 0.
  //@lua int DrawBatchQueries()
  virtual int DrawBatchQueries() { return 0; }
  //@lua int DrawQueue(TEntity& entity)
  //@lua void ClearDrawQueues()
  virtual int DrawQueue(TEntity&) { return 0; }
  // The octree walk's visitor: the entity's Draw (camera, 1); returns 0.
  static int PreDrawQueue(TEntity& entity, SceneViewer& camera, void* extra);
  // 0 for a hidden entity; else a visible light joins the camera's
  // abnormalqueries and any other visible entity issues its query, while a
  // culled non-light clears its queries for the camera; 1.
  static int PerformQueriesCallback(TEntity& entity, TCamera& camera);
  // 0 for a hidden model; else the model chooses its level of detail for
  // the camera; 1.
  static int UpdateModelLODCallBack(TEntity& model, TCamera& camera);
  static int CompareFunc(const Object*, const Object*) { return 1; }

  // The projection of the viewport, ranges and zoom as OpenGL takes it; the
  // identity for any other projection mode.
  TMat4 ProjectionMatrix() const;
  // Identity, scale (1, 1, -1), times the inverse of the global matrix.
  TMat4 ViewMatrix() const;
  // World corner i (0 to 7), and camera-space corner i.
  TVec3 FrustumPoint(int i) const;
  TVec3 LocalFrustumPoint(int i) const;

  // ---- the view --------------------------------------------------------------

  TEntity& ViewEntity() override { return *this; }
  int IsLight() const override { return islight; }
  int ProjectionMode() const override { return projMode; }
  float NearRange() const override { return nearRange; }
  float FarRange() const override { return farRange; }
  // Classes 0 to 2 from cullrange; class 3 is the camera's own far range.
  float CullRange(int cls) const override;
  int CountClipPlanes() const override { return kClipPlaneSlots; }
  const TPlane* ClipPlane(int index) const override;
  // The surfaces drawn entities hand the camera go to its draw queues.
  void QueueSurface(TEntity& entity, TSurface& surface, const float* skinning) override {
    DrawQueues::QueueSurface(*this, entity, surface, skinning);
  }
  int DepthSortPass() const override { return DrawQueues::DepthSortPass(); }
  bool CollectsDepthSorted() const override { return DrawQueues::CollectsDepthSorted(); }
  void AddDepthSorted(TEntity& entity, float distsqrd, int order) override {
    AddZSortObject(entity, nullptr, distsqrd, order);
  }
  // The occlusion queue: room while fewer than kQueueLength - 1 entries.
  bool OcclusionQueueHasRoom() const override;
  void QueueOcclusionUpdate(TEntity& entity) override;
  // The group walk's hand-offs.
  void CountGroupDrawn() override { ++groupdrawcount; }
  void ModelInView(TEntity& model) override;
  void QueueGroupForOcclusion(TGroup& group) override;

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;
  // The mirror count from the entity scale.
  void UpdateFlippedAxes();
  // Loads the projection and the modelview (pushed) and stores the three
  // matrices and the inverse; publishes them.
  void LoadView();
  // The camera's values into the shader environment.
  void PublishView();
  // New occlusion arrays with their counts at 0, new light queues.
  void ResetVisibilityQueues();
  // Empties the occlusion, level-of-detail and light queues.
  void ForgetVisibilityQueues();
  // Issues the queries DrawEnd owes: the queued entities', groups' and
  // special entities'; the counts go back to 0.
  void IssueQueuedQueries();

 private:
  void SetFrustumPoint(std::vector<float>& points, int i, const TVec3& p);
};

// A camera in the current world; with a parent it sits at the parent's
// origin and turns with it.
//@lua global TCamera CreateCamera(TEntity* parent)
//@lua global void CameraRange(TCamera& camera, float nearRange, float farRange)
//@+ = camera.SetViewRange(nearRange, farRange)
//@lua global void CameraProjMode(TCamera& camera, int mode) = camera.projMode = mode
//@lua global void CameraClearColor(TCamera& camera, TVec4& color) = camera.clscolor = color
//@lua global void CameraClearMode(TCamera& camera, int mode) = camera.clsmode = mode
//@lua global void CameraZoom(TCamera& camera, float zoom) = camera.SetZoom(zoom)
//@lua global TVec3 CameraProject(TCamera& camera, TVec3& point) = camera.ToWorld(point)
//@lua global TVec3 CameraUnproject(TCamera& camera, TVec3& point) = camera.FromWorld(point)
//@lua global void SetCameraClipPlane(TCamera& camera, int index, TPlane* plane) = camera.SetClipPlane(index, plane)
//@lua global int EntityCulled(TEntity& entity, TCamera& camera) = scene::EntityCulled(entity, camera)
//@lua global TPick CameraPick(TCamera& camera, TVec3& point, float radius, int collisionType)
//@+ = engine::CameraPick(camera, point, radius, collisionType, nullptr)
//@lua extend TEntity int Culled(TCamera& camera) = self->Culled(camera)
//@lua extend TOctreeNode int DetermineVisibleRanges(TCamera& camera) = self->DetermineVisibleRanges(camera)
//@lua extend TModel void Draw(TCamera& camera, int drawChildren) = self->Draw(camera, drawChildren)
Ref<TCamera> CreateCamera(TEntity* parent);

// The camera whose DrawBegin ran last, or null; lights drawing shadow maps
// set it too.
TCamera* CurrentCamera();
void SetCurrentCamera(TCamera* camera);

namespace render {
// Draws a box as its twelve edges with the current colour and program.
void DrawBoxEdges(const TAABB& box);
// Fills the scene's wire-box hook with the camera's wire-box drawing, for
// the scene-graph debug drawing. Part of the render module's start-up.
void InstallWireBoxDrawer();
}  // namespace render

}  // namespace engine
