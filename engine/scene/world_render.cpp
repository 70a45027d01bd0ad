// TWorld::Render: one render of the world through its cameras. The cameras
// themselves draw (the renderer fills the scene's renderCamera hook); the
// world keeps the statistics, the octree and the moved meshes up to date
// and leaves OpenGL ready for 2D drawing.
#include <GL/gl.h>

#include "engine/material/shader_environment.h"
#include "engine/platform/clock.h"
#include "engine/platform/graphics.h"
#include "engine/scene/entity.h"
#include "engine/scene/hooks.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

float Since(std::int64_t t0) { return static_cast<float>(platform::MilliSecs() - t0); }

// Depth writes and test off, the whole current buffer as the viewport with
// the 2D pixel projection (origin at the top left), identity model-view.
void Leave2DState() {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  platform::SetPixelProjection(width, height);
  glLoadIdentity();
}

}  // namespace

int TWorld::Render(int mode) {
  Ref<TWorld> hold(this);
  stats_batchdrawtime = stats_entitydrawtime = stats_entityculltime = 0;
  stats_vegetationdrawtime = stats_terraindrawtime = stats_meshdrawtime = 0;
  stats_entitiesdrawn = stats_batchesdrawn = stats_lightsdrawn = 0;

  const std::int64_t t0 = platform::MilliSecs();
  UpdateOctree();
  stats_octreeupdatetime = Since(t0);

  UpdatedGroups = 0;
  renderelements = mode != 0 ? mode : kRenderEverything;
  const std::int64_t started = platform::MilliSecs();
  renderTime = static_cast<int>(started);
  BatchesDrawn = MeshesDrawn = groupsrendered = BatchPassesDrawn = TerrainSectorsDrawn = LightsDrawn = 0;
  ShadowsDrawn = queriesperformed = 0;

  const scene::WorldHooks& hooks = scene::Hooks().world;
  if (hooks.refreshMovedMeshes) {
    hooks.refreshMovedMeshes(*this);
  } else {
    meshupdatemap.clear();
    meshupdatecount = 0;
  }

  // Without a graphics context there is nothing to draw into.
  if (platform::GraphicsOpen()) {
    for (const Ref<TEntity>& camera : cameras->Items<TEntity>()) {
      auto* view = dynamic_cast<RenderView*>(camera.get());
      if (!view || view->IsLight() || view->ProjectionMode() == 0 || camera->Hidden() || !camera->valid) continue;
      ++renderticks;
      if (hooks.renderCamera) hooks.renderCamera(*camera);
    }
    Leave2DState();
  }

  stats_rendertime = Since(t0);
  renderTime = static_cast<int>(platform::MilliSecs() - started);
  return 0;
}

}  // namespace engine
