#include "engine/render/world_render.h"

#include <GL/gl.h>

#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/platform/clock.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/list.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"

namespace engine::render {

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

void ForEachDrawingCamera(TWorld& world, const std::function<void(TCamera& camera)>& visit) {
  for (const Ref<TEntity>& e : world.cameras->Items<TEntity>()) {
    auto* camera = dynamic_cast<TCamera*>(e.get());
    if (!camera || camera->islight || camera->projMode == 0 || camera->Hidden() || !camera->valid) continue;
    visit(*camera);
  }
}

int RenderWorld(TWorld& world, int mode) {
  Ref<TWorld> hold(&world);
  world.stats_batchdrawtime = world.stats_entitydrawtime = world.stats_entityculltime = 0;
  world.stats_vegetationdrawtime = world.stats_terraindrawtime = world.stats_meshdrawtime = 0;
  world.stats_entitiesdrawn = world.stats_batchesdrawn = world.stats_lightsdrawn = 0;

  const std::int64_t t0 = platform::MilliSecs();
  world.UpdateOctree();
  world.stats_octreeupdatetime = Since(t0);

  world.UpdatedGroups = 0;
  world.renderelements = mode != 0 ? mode : TWorld::kRenderEverything;
  const std::int64_t started = platform::MilliSecs();
  world.renderTime = static_cast<int>(started);
  world.BatchesDrawn = world.MeshesDrawn = world.groupsrendered = world.BatchPassesDrawn = 0;
  world.TerrainSectorsDrawn = world.LightsDrawn = world.ShadowsDrawn = world.queriesperformed = 0;

  // The frame's light pass uses the shadow quality of its render's start.
  LatchShadowQuality();
  RefreshMovedMeshes(world);

  // Without a graphics context there is nothing to draw into.
  if (platform::GraphicsOpen()) {
    ForEachDrawingCamera(world, [&](TCamera& camera) {
      ++world.renderticks;
      camera.Render();
    });
    Leave2DState();
  }

  world.stats_rendertime = Since(t0);
  world.renderTime = static_cast<int>(platform::MilliSecs() - started);
  return 0;
}

void RenderWorld(int mode) { RenderWorld(scene::RequireCurrentWorld(), mode); }

}  // namespace engine::render
