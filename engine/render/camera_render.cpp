// TCamera's frame road: Render, the view set-up with the visible lights and
// their shadow maps, the visibility pass that fills the queues, the drawing
// of the queues and the occlusion queries at the end. The debug drawings are
// in camera_debug.cpp.
#include <GL/glew.h>

#include <utility>
#include <vector>

#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/model/model.h"
#include "engine/platform/clock.h"
#include "engine/platform/graphics.h"
#include "engine/platform/query.h"
#include "engine/render/batch.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/corona.h"
#include "engine/render/emitter.h"
#include "engine/render/hooks.h"
#include "engine/render/light.h"
#include "engine/render/render_startup.h"
#include "engine/scene/group.h"
#include "engine/scene/list.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// Adds the milliseconds of its lifetime to a statistic.
class StatTimer {
 public:
  // The clock starts when the timer is built, in the milliseconds given by platform::MilliSecs.
  explicit StatTimer(float* stat) : stat_(stat), start_(platform::MilliSecs()) {}
  ~StatTimer() {
    // A null statistic makes the timer do nothing, which DrawMid uses when there is no world. For
    // example, a timer built at 1000 ms and destroyed at 1012 ms adds 12 to *stat_.
    if (stat_) *stat_ += static_cast<float>(platform::MilliSecs() - start_);
  }
  // Copying is deleted so that each timed span is added exactly once.
  StatTimer(const StatTimer&) = delete;
  StatTimer& operator=(const StatTimer&) = delete;

 private:
  float* stat_;
  std::int64_t start_;
};

// PerformQueriesCallback uses this to route spot, point and directional lights to abnormalqueries
// instead of querying them at once.
bool IsLightClass(int cls) {
  return cls == kClassSpotLight || cls == kClassPointLight || cls == kClassDirectionalLight;
}

template <class T>
void NewArray(std::vector<Ref<T>>& array, int& count) {
  // The array is filled with kQueueLength null slots and the count goes back to 0, so Append can
  // write by index.
  array.assign(TCamera::kQueueLength, nullptr);
  count = 0;
}

// Appends to one of the arrays while it has room (one slot stays free).
template <class T, class U>
bool Append(std::vector<Ref<T>>& array, int& count, U& item) {
  // The queue holds at most kQueueLength - 1 entries. When count reaches kQueueLength - 1, the
  // item is dropped and false is returned.
  if (count >= TCamera::kQueueLength - 1) return false;
  // After clear() in ForgetVisibilityQueues or DrawEnd the vector is empty, so it is grown back
  // here before slot count is written.
  if (static_cast<int>(array.size()) < TCamera::kQueueLength) array.resize(TCamera::kQueueLength);
  array[static_cast<std::size_t>(count++)] = Ref<T>(&item);
  return true;
}

}  // namespace

// ---- Render -------------------------------------------------------------------

void TCamera::Render() {
  // The hold keeps the camera alive through all three stages, even if a stage drops its last other
  // reference. CopyCullRanges runs before DrawBegin so that the visibility pass sees the copied
  // ranges.
  Ref<TEntity> hold(this);
  CopyCullRanges();
  DrawBegin();
  DrawMid();
  DrawEnd();
}

// ---- the queues the scene fills ------------------------------------------------

bool TCamera::OcclusionQueueHasRoom() const { return OcclusionUpdateEntityCount < kQueueLength - 1; }

// A full queue leaves the entity unqueued, so callers can check OcclusionQueueHasRoom first.
void TCamera::QueueOcclusionUpdate(TEntity& entity) {
  Append(OcclusionUpdateEntities, OcclusionUpdateEntityCount, entity);
}

void TCamera::QueueGroupForOcclusion(TGroup& group) {
  Append(OcclusionUpdateGroups, OcclusionUpdateGroupCount, group);
}

// Entities that are not models are skipped. The hold keeps the model alive across UpdateLOD and
// RenderHook, and the cast picks the RenderView overload of UpdateLOD.
void TCamera::ModelInView(TEntity& model) {
  auto* m = dynamic_cast<TModel*>(&model);
  if (!m) return;
  Ref<TModel> hold(m);
  Append(LODUpdateModels, LODUpdateModelCount, model);
  m->UpdateLOD(static_cast<RenderView&>(*this));
  m->RenderHook(*this);
}

// The queues are emptied and the counters zeroed without reallocating. LODUpdateModels stays empty
// until Append grows it again.
void TCamera::ForgetVisibilityQueues() {
  for (auto* entities : {&OcclusionUpdateEntities, &OcclusionUpdateSpecialEntities, &LODUpdateModels})
    entities->clear();
  OcclusionUpdateGroups.clear();
  OcclusionUpdateEntityCount = OcclusionUpdateSpecialEntityCount = OcclusionUpdateGroupCount = 0;
  LODUpdateModelCount = 0;
  lightDrawQueue.clear();
  DirectionalLightDrawQueue.clear();
  PointLightDrawQueue.clear();
  SpotLightDrawQueue.clear();
}

// The three occlusion arrays get their fixed length back, and the group draw count starts again
// from 0.
void TCamera::ResetVisibilityQueues() {
  ForgetVisibilityQueues();
  NewArray(OcclusionUpdateEntities, OcclusionUpdateEntityCount);
  NewArray(OcclusionUpdateSpecialEntities, OcclusionUpdateSpecialEntityCount);
  NewArray(OcclusionUpdateGroups, OcclusionUpdateGroupCount);
  groupdrawcount = 0;
}

// ---- DrawBegin -----------------------------------------------------------------

void TCamera::DrawBegin() {
  Ref<TEntity> hold(this);
  // The queues are reset before anything in this frame can append to them.
  ResetVisibilityQueues();
  SetCurrentCamera(this);
  UpdateFlippedAxes();
  // With no current world, GL_LIGHT0 keeps whatever ambient colour it already had.
  if (TWorld* w = TWorld::Current()) {
    const GLfloat ambient[4] = {w->AmbientLight.x, w->AmbientLight.y, w->AmbientLight.z, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  }
  // The viewport is refreshed first so that aspect is current when UpdateFrustum builds the
  // corners and planes from it.
  UpdateViewport();
  UpdateFrustum();
  // Cull results are cached per pass: the lights are tested for this view,
  // not by what the previous view left.
  RenderView::AdvanceRenderPass();
  // Only a view that is not a light gathers lights and draws shadows. DrawShadows reads the queues
  // that DetermineVisibleLights has just filled, so the two must run in this order.
  if (!islight) DetermineVisibleLights();
  NewZSortMap();
  if (!islight && render::ShadowQuality() != 0) DrawShadows();
  // The shadow passes cached their own cull results.
  RenderView::AdvanceRenderPass();
  // The shadow passes render through the lights' own views, so this camera is made current again
  // before its own drawing.
  SetCurrentCamera(this);
  if (render::Wireframe()) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

  // The engine's z points into the screen, so the view mirrors z: front
  // faces are clockwise, or counter-clockwise when the camera itself is
  // mirrored an odd number of times.
  glFrontFace(flippedaxes == 1 || flippedaxes == 3 ? GL_CCW : GL_CW);
  // The scissor test is turned off, the whole buffer is set as the viewport and depth writes are
  // enabled before ClearBuffer. Under OpenGL rules, this lets the clear reach every pixel and the
  // depth buffer.
  glDisable(GL_SCISSOR_TEST);
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  ClearBuffer();
  LoadView();
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_ALPHA_TEST);
  // Fragments with alpha at or below 0.5 are discarded.
  glAlphaFunc(GL_GREATER, 0.5f);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  EnableClipPlanes();
  PublishView();
  // The visibility pass runs last, so the queues are filled against the frustum and view built
  // above.
  DetermineVisibleObjects(0);
}

void TCamera::DetermineVisibleLights() {
  TWorld* w = world.get();
  if (!w) return;
  // The camera itself is the key for each light's query, so each view keeps its own query per
  // light.
  const Object* key = this;
  for (const Ref<TLight>& light : w->lights->Items<TLight>()) {
    if (!light->valid || light->Hidden() || light->Culled(*this)) continue;
    if (light->queriesenabled && OcclusionUpdateSpecialEntityCount < kQueueLength - 1) {
      TQuery* q = light->GetQuery(key, 0);
      // A light is queued for a new query only when it has none yet or its last result is
      // available, so a query still pending is not issued again.
      if (!q || q->Available()) Append(OcclusionUpdateSpecialEntities, OcclusionUpdateSpecialEntityCount, *light);
    }
    if (light->OcclusionCulled(*this)) continue;
    // The count goes up before the class switch, so a light of any other class is counted but put
    // in no queue.
    ++w->stats_lightsdrawn;
    switch (light->GetClass()) {
      case kClassDirectionalLight: DirectionalLightDrawQueue.push_back(light); break;
      case kClassSpotLight: SpotLightDrawQueue.push_back(light); break;
      case kClassPointLight: PointLightDrawQueue.push_back(light); break;
      default: break;
    }
  }
}

void TCamera::DrawShadows() {
  // The current buffer is remembered so that it can be set back after the shadow passes switch
  // buffers.
  Ref<TBuffer> previous(CurrentBuffer());
  glDepthMask(GL_TRUE);
  // The loops run over copies of the queues, so a RenderShadow that changes a queue cannot disturb
  // the iteration. Directional lights need only to be valid and cast shadows, while point and spot
  // lights also need drawShadowNeeded.
  for (const Ref<TLight>& light : std::vector<Ref<TLight>>(DirectionalLightDrawQueue))
    if (light->valid && light->castshadows != 0) light->RenderShadow(*this);
  for (const auto* queue : {&PointLightDrawQueue, &SpotLightDrawQueue})
    for (const Ref<TLight>& light : std::vector<Ref<TLight>>(*queue))
      if (light->castshadows != 0 && light->drawShadowNeeded != 0) light->RenderShadow(*this);
  if (previous) SetBuffer(previous.get());
  // The viewport is refreshed after the buffer is restored, and all colour channels are reopened.
  UpdateViewport();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// This is the octree walk's callback for each visible entity. It draws the entity with 1 as its
// second argument and always returns 0.
int TCamera::PreDrawQueue(TEntity& entity, SceneViewer& camera, void*) {
  entity.Draw(camera, 1);
  return 0;
}

void TCamera::DetermineVisibleObjects(int) {
  // The draw queues are emptied first, so entities from the last pass never carry over.
  ClearDrawQueues();
  TWorld* w = world.get();
  if (!w) return;
  const int mask = w->renderelements;
  if ((mask & kRenderEntityBits) && w->octree) {
    // The entity walk runs only when the world's render mask asks for entities and the world has
    // an octree.
    StatTimer time(&w->stats_entityculltime);
    Ref<TOctreeNode> root = w->octree;
    root->ForEachVisibleEntityDo(*this, &TCamera::PreDrawQueue, nullptr, 1);
  }
  if (mask & kRenderTerrain) {
    StatTimer time(&w->stats_terraindrawtime);
    auto sectors = render::Hooks().terrain.determineVisibleSectors;
    for (const Ref<TEntity>& terrain : w->terrains->Items<TEntity>()) {
      // With no sector hook every terrain is skipped. A light view also skips terrains that cast
      // no shadows, and a null batch from the hook is not queued.
      if (!sectors || (islight && terrain->castshadows == 0)) continue;
      if (Ref<Object> batch = sectors(*terrain, *this)) TerrainBatchDrawQueue.emplace_back(terrain, std::move(batch));
    }
  }
}

// ---- DrawMid -------------------------------------------------------------------

void TCamera::DrawMid() {
  // The order is debug drawings, batched surfaces, emitters, terrain, vegetation, z-sorted
  // objects, coronas and then the hook. Later stages draw over earlier ones.
  Ref<TEntity> hold(this);
  TWorld* w = world.get();
  // Without a world the timers add into a local scratch value, so the timing code needs no null
  // checks.
  float scratch = 0;
  float& entityTime = w ? w->stats_entitydrawtime : scratch;
  if (render::DebugPhysics()) DrawPhysics();
  if (render::DebugLights()) DrawLightHelpers();
  if (render::DebugEntities()) DrawAABBs();

  {
    StatTimer time(&entityTime);
    // The loop works on a copy of the surface list, so a draw that changes BatchDrawQueue does not
    // disturb it.
    const std::vector<Ref<TSurface>> queue(BatchDrawQueue.begin(), BatchDrawQueue.end());
    try {
      for (const Ref<TSurface>& s : queue) {
        TBatch& batch = BatchOf(*s);
        batch.Draw(*s, 0);
        batch.Clear();
      }
    } catch (...) {
      // A surface whose batch kept its instances would never be queued again.
      for (const Ref<TSurface>& s : queue) BatchOf(*s).Clear();
      throw;
    }
  }
  const render::RenderHooks& hooks = render::Hooks();
  if (!EmitterDrawQueue.empty()) {
    StatTimer time(&entityTime);
    for (const Ref<TEntity>& e : std::vector<Ref<TEntity>>(EmitterDrawQueue))
      if (auto* emitter = dynamic_cast<TEmitter*>(e.get())) emitter->DrawParticles(*this, 1);
  }
  if (!TerrainBatchDrawQueue.empty() && hooks.terrain.drawTerrainBatch) {
    // A null target turns this timer off when there is no world.
    StatTimer time(w ? &w->stats_terraindrawtime : nullptr);
    for (const auto& entry : decltype(TerrainBatchDrawQueue)(TerrainBatchDrawQueue))
      hooks.terrain.drawTerrainBatch(*entry.second, *this);
  }
  if (w && (w->renderelements & kRenderVegetation)) DrawVegetation();
  {
    StatTimer time(&entityTime);
    DrawZSortObjects();
  }
  // This timer runs to the end of the method, so it also times DrawCameraHook.
  StatTimer time(&entityTime);
  for (const Ref<TEntity>& c : std::vector<Ref<TEntity>>(CoronaDrawQueue))
    if (auto* corona = dynamic_cast<TCorona*>(c.get())) corona->Render(*this);
  if (DrawCameraHook) DrawCameraHook(*this, 0);
}

// Without a z-sort map there is nothing to draw. Records whose entity is gone are skipped.
void TCamera::DrawZSortObjects() {
  if (!zsortobjects) return;
  // zsortpass is 1 only while the records draw, and it goes back to 0 even when a draw throws.
  const std::vector<Ref<TZSortObject>> records(zsortobjects->begin(), zsortobjects->end());
  zsortpass = 1;
  try {
    for (const Ref<TZSortObject>& z : records) {
      TEntity* e = z->o.get();
      if (!e) continue;
      if (e->GetClass() == kClassMesh && z->surface) {
        TSurface& surface = *z->surface;
        TBatch& batch = BatchOf(surface);
        // The batch is cleared before and after, so it draws exactly this one mesh instance with
        // its own matrix and colour. islight is passed to the draw.
        batch.Clear();
        batch.AddInstance(e->mat.Pointer(), nullptr, &e->color);
        batch.Draw(surface, islight);
        batch.Clear();
      } else if (e->GetClass() == kClassEmitter) {
        if (auto* emitter = dynamic_cast<TEmitter*>(e)) emitter->DrawParticles(*this, 0);
      }
    }
  } catch (...) {
    zsortpass = 0;
    throw;
  }
  zsortpass = 0;
  SetShader(nullptr);
}

void TCamera::DrawVegetation() {
  TWorld* w = world.get();
  auto draw = render::Hooks().terrain.drawVegetation;
  if (!w || !draw) return;
  StatTimer time(&w->stats_vegetationdrawtime);
  // The shader is reset before and after the terrains, so vegetation neither inherits nor leaves
  // behind a program.
  SetShader(nullptr);
  for (const Ref<TEntity>& terrain : w->terrains->Items<TEntity>()) draw(*terrain, *this);
  SetShader(nullptr);
}

// ---- DrawEnd -------------------------------------------------------------------

void TCamera::IssueQueuedQueries() {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // Counts first: a query that raises leaves no stale entries behind.
  const int entities = std::exchange(OcclusionUpdateEntityCount, 0);
  const int groups = std::exchange(OcclusionUpdateGroupCount, 0);
  const int special = std::exchange(OcclusionUpdateSpecialEntityCount, 0);
  for (int i = 0; i < entities; ++i)
    if (Ref<TEntity> e = OcclusionUpdateEntities[static_cast<std::size_t>(i)]) e->PerformQuery(*this);
  for (int i = 0; i < groups; ++i)
    if (Ref<TGroup> g = OcclusionUpdateGroups[static_cast<std::size_t>(i)]) g->PerformQuery(*this);
  // Depth testing and depth writes are set again before the special entities, which are lights
  // queried in DetermineVisibleLights.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  for (int i = 0; i < special; ++i)
    if (Ref<TEntity> e = OcclusionUpdateSpecialEntities[static_cast<std::size_t>(i)]) e->PerformQuery(*this);
}

void TCamera::DrawEnd() {
  Ref<TEntity> hold(this);
  SetShader(nullptr);
  // A light view issues no queries, and its queues are still cleared below.
  if (!islight) IssueQueuedQueries();
  SetShader(nullptr);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  // The pixel projection is set for the whole current buffer, and the front face goes back to
  // clockwise whatever the camera's mirroring.
  platform::SetPixelProjection(width, height);
  if (render::Wireframe()) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glFrontFace(GL_CW);
  DisableClipPlanes();
  LODUpdateModels.clear();
  LODUpdateModelCount = 0;
  OcclusionUpdateEntities.clear();
  OcclusionUpdateSpecialEntities.clear();
  OcclusionUpdateGroups.clear();
  OcclusionUpdateEntityCount = OcclusionUpdateSpecialEntityCount = OcclusionUpdateGroupCount = 0;
}

// ---- the script-reached query and detail walks ---------------------------------

void TCamera::PerformQueries() {
  Ref<TEntity> hold(this);
  std::vector<Ref<TEntity>> lights;
  // The swap empties abnormalqueries even when occlusion culling is off, so lights gathered for
  // this pass never reach a later one.
  lights.swap(abnormalqueries);
  if (!RenderView::OcclusionCulling()) return;
  for (const Ref<TEntity>& e : lights) e->PerformQuery(*this);
}

// Hidden entities return 0 and everything else returns 1. A visible light is inserted at the
// front, so PerformQueries handles lights in the reverse of the order they were visited. A culled
// light keeps its queries, while a culled non-light has its queries for this camera cleared.
int TCamera::PerformQueriesCallback(TEntity& entity, TCamera& camera) {
  if (entity.Hidden()) return 0;
  Ref<TEntity> hold(&entity);
  const bool light = IsLightClass(entity.GetClass());
  if (!entity.Culled(camera)) {
    if (light)
      camera.abnormalqueries.insert(camera.abnormalqueries.begin(), hold);
    else
      entity.PerformQuery(camera);
  } else if (!light) {
    entity.ClearQueries(&camera);
  }
  return 1;
}

int TCamera::UpdateModelLODCallBack(TEntity& model, TCamera& camera) {
  if (model.Hidden()) return 0;
  // Hidden entities return 0 and are left alone. A visible entity that is not a model still
  // returns 1 without a LOD update.
  if (auto* m = dynamic_cast<TModel*>(&model)) m->UpdateLOD(static_cast<RenderView&>(camera));
  return 1;
}

}  // namespace engine
