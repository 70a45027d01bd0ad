// The shadow views every light kind builds on: the caster passes of one map
// (with the static cache), the view set-up in GL, the drawing of the casters
// and of the transparent-shadow colour, the terrain's sectors for a light,
// the size checks and buffers of shadow maps, and EndRender's release of
// the pinned lights' maps.
#include <GL/glew.h>

#include <utility>

#include "engine/core/pinned.h"
#include "engine/core/startup.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/platform/glcaps.h"
#include "engine/render/batch.h"
#include "engine/render/buffer.h"
#include "engine/render/hooks.h"
#include "engine/render/light.h"
#include "engine/render/triangle_counters.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/texture/texture.h"

namespace engine {

namespace {

// The shadow-triangle counter and polygon offset for the length of a
// shadow view's drawing.
class ShadowDrawing {
 public:
  // For the length of one shadow view, triangles are counted as shadow triangles, and filled
  // polygons get a depth offset of one slope unit plus one depth unit.
  ShadowDrawing() {
    render::triangles::SetShadowPass(true);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
  }
  // Undoes the constructor in reverse order, so an exception thrown while the casters draw still
  // turns the offset and the shadow count off.
  ~ShadowDrawing() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    render::triangles::SetShadowPass(false);
  }
  ShadowDrawing(const ShadowDrawing&) = delete;
  ShadowDrawing& operator=(const ShadowDrawing&) = delete;
};

}  // namespace

// ---- the start and end of a shadow render ----------------------------------------

TLight::ShadowRenderScope::ShadowRenderScope(TLight& light, std::function<void()> more)
    : light_(light), matrix_(light.mat), more_(std::move(more)) {}

// The extra step runs first, while the light still holds the shadow view's matrix. After it, the
// matrix saved at construction is put back and projMode is reset to 0.
TLight::ShadowRenderScope::~ShadowRenderScope() {
  if (more_) more_();
  light_.mat = matrix_;
  light_.projMode = 0;
}

// Returns true at once when maps already exist. When creation fails, any buffers that were made
// before the failure are dropped. After a success, Refresh(nullptr) marks every view as needing a
// redraw for the light's caster modes.
bool TLight::EnsureShadowMaps() {
  if (HasShadowMap()) return true;
  // A light whose maps cannot be made casts no shadow.
  if (!CreateShadowmap()) {
    DropShadowMaps();
    return false;
  }
  Refresh(nullptr);
  return true;
}

// On the first call, the affected meshes are always updated. On later calls they are updated only
// when `moved` reports a change between the last matrix and the current one.
void TLight::FollowRenderMatrix(bool (*moved)(const TMat4& last, const TMat4& now)) {
  if (!haslastrendermatrix || moved(lastRenderMatrix, mat)) UpdateAffectedMeshes();
  lastRenderMatrix = mat;
  haslastrendermatrix = 1;
}

// The camera's position is used both for culling the casters and for their level of detail.
void TLight::CullFrom(TCamera& camera) {
  cullposition = camera.GetPosition(1);
  hascullposition = 1;
  LODPosition = cullposition;
}

// ---- caster passes ---------------------------------------------------------------

void TLight::RenderCasterPasses(TBuffer& map, TBuffer* cache, bool staticDirty) {
  // The Ref holds keep the light, the map and the cache alive through Render. In the cached case,
  // statics are drawn into the cache only when staticDirty is set; the cache's depth is then
  // copied into the map and the dynamics are drawn over it without a clear. For example, with all
  // three flags set and staticDirty false, the pass is one copy plus one dynamic render.
  Ref<TEntity> hold(this);
  Ref<TBuffer> holdMap(&map), holdCache(cache);
  auto pass = [&](TBuffer& target, int mode, int clear) {
    SetBuffer(&target);
    staticmode = mode;
    clsmode = clear ? kClearDepth : 0;
    Render();
  };
  const bool dynamic = castshadows & kDynamicCasters, statics = castshadows & kStaticCasters;
  if (dynamic && statics && (castshadows & kStaticCache) && cache) {
    if (staticDirty) pass(*cache, kStaticCasters, 1);
    CopyBuffer(*cache, map, kBufferDepth);
    pass(map, kDynamicCasters, 0);
  } else if (dynamic && statics) {
    pass(map, kDynamicCasters | kStaticCasters, 1);
  } else if (statics) {
    pass(map, kStaticCasters, 1);
  } else if (dynamic) {
    pass(map, kDynamicCasters, 1);
  }
  // Later renders of this light clear depth again.
  clsmode = kClearDepth;
}

// A mesh that casts static shadows, lit by a light that takes static casters, is chosen only by a
// static pass, even when the mesh also casts dynamically. Otherwise the mesh's dynamic flag, the
// light's dynamic flag and the mode must all agree.
bool TLight::CasterSelected(const TMesh& mesh, int mode) const {
  if ((mesh.castshadows & kStaticCasters) && (castshadows & kStaticCasters)) return (mode & kStaticCasters) != 0;
  return (mesh.castshadows & kDynamicCasters) && (castshadows & kDynamicCasters) && (mode & kDynamicCasters);
}

// ---- the view in GL ----------------------------------------------------------------

void TLight::BeginShadowView(int x, int y, int size) {
  // The light becomes the current camera before the square viewport and the frustum are updated
  // from it.
  NewZSortMap();
  viewport = {x, y, size, size};
  viewportSpecified = 1;
  RenderView::AdvanceRenderPass();
  SetCurrentCamera(this);
  UpdateViewport();
  UpdateFrustum();
}

// The viewport counts y from the top, so the buffer height is read to turn it over. For example,
// height 1024, y 0 and side 256 give a GL y of 768. Perspective half-width is near ×
// tangentOrExtent and half-height is that divided by aspect; the far plane is scaled by mul.
void TLight::LoadShadowProjection(float tangentOrExtent, bool perspective, float mul) {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  // The viewport counts y from the top, GL from the bottom.
  glViewport(viewport[0], height - viewport[1] - viewport[3], viewport[2], viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (perspective) {
    const double x = double(nearRange) * tangentOrExtent, y = x / aspect;
    glFrustum(-x, x, -y, y, nearRange, double(farRange) * mul);
  } else {
    glOrtho(-tangentOrExtent, tangentOrExtent, -tangentOrExtent, tangentOrExtent, nearRange, double(farRange) * mul);
  }
  glMatrixMode(GL_MODELVIEW);
}

// This pushes the modelview matrix; the caller must pop it.
void TLight::LoadShadowModelview() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(ViewMatrix().Pointer());
}

// The clear happens after depth writes are enabled, so the depth buffer really gets cleared.
void TLight::LoadShadowDepthState(bool clockwise, bool clear) {
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  if (clear) ClearBuffer();
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(clockwise ? GL_CW : GL_CCW);
  LoadShadowModelview();
}

// Returns early without a world, without the sector hook, when the light casts no terrain shadows,
// or when the world does not render terrain. Only terrains with a non-null sector batch are
// queued.
void TLight::CollectTerrainShadows() {
  TWorld* w = world.get();
  auto sectors = render::Hooks().terrain.determineVisibleSectors;
  if (!w || !sectors || !castTerrainShadows || !(w->renderelements & kRenderTerrain)) return;
  for (const Ref<TEntity>& terrain : w->terrains->Items<TEntity>()) {
    if (terrain->castshadows == 0) continue;
    if (Ref<Object> batch = sectors(*terrain, *this)) TerrainBatchDrawQueue.emplace_back(terrain, std::move(batch));
  }
}

void TLight::DrawShadowCasters(bool terrainFirst) {
  Ref<TEntity> hold(this);
  TWorld* w = world.get();
  const ShadowDrawing drawing;
  glEnable(GL_CULL_FACE);
  auto terrain = [&] {
    auto draw = render::Hooks().terrain.drawTerrainBatch;
    if (!castTerrainShadows || !draw || TerrainBatchDrawQueue.empty()) return;
    // The loop walks a copy of the queue, so a draw callback that changes the queue cannot break
    // the iteration.
    for (const auto& entry : decltype(TerrainBatchDrawQueue)(TerrainBatchDrawQueue)) draw(*entry.second, *this);
    SetShader(nullptr);
  };
  if (terrainFirst) terrain();
  // Copies the surfaces before drawing, since drawing and clearing batches may change
  // BatchDrawQueue.
  const std::vector<Ref<TSurface>> queue(BatchDrawQueue.begin(), BatchDrawQueue.end());
  try {
    for (const Ref<TSurface>& s : queue) {
      TBatch& batch = BatchOf(*s);
      batch.Draw(*s, 1);
      batch.Clear();
    }
  } catch (...) {
    for (const Ref<TSurface>& s : queue) BatchOf(*s).Clear();
    throw;
  }
  SetShader(nullptr);
  if (!terrainFirst) terrain();
  if (w && terrainFirst && (w->renderelements & kRenderVegetation)) DrawVegetation();
  DrawZSortObjects();
}

// Draws the z-sorted objects into the transparent buffer, cleared to white with depth, through the
// same projection as the depth view. The clear mode and colour are restored on both the normal
// path and the exception path.
void TLight::DrawTransparentShadows(TBuffer& transparent, bool clear, float tangentOrExtent, bool perspective,
                                    float mul) {
  Ref<TBuffer> holdTransparent(&transparent), previous(CurrentBuffer());
  SetBuffer(&transparent);
  const int keptMode = clsmode;
  const TVec4 keptColour = clscolor;
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  UpdateViewport();
  UpdateFrustum();
  LoadShadowProjection(tangentOrExtent, perspective, mul);
  clscolor = {1, 1, 1, 1};
  clsmode = kClearDepth | kClearColor;
  // The whole buffer: a directional light's stages share one.
  if (clear) ClearBuffer();
  LoadShadowModelview();
  try {
    TCamera::DrawZSortObjects();
  } catch (...) {
    clsmode = keptMode;
    clscolor = keptColour;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    throw;
  }
  // Colour writes end switched off here rather than restored to their earlier state.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  clsmode = keptMode;
  clscolor = keptColour;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (previous) SetBuffer(previous.get());
}

// ---- shadow-map sizes and buffers ---------------------------------------------------

int TLight::ShadowSizeFits(int size) {
  // Returns 1 only for a size in 1 to the smaller of the maximum texture size and the maximum
  // renderbuffer size. Zero and negative sizes give 0.
  return size > 0 && size <= GLMaxTextureSize() && size <= GLMaxRenderbufferSize() ? 1 : 0;
}

// Creating a buffer can change which buffer is current, so the earlier one is restored. Callers
// check the result for null.
Ref<TBuffer> TLight::MakeShadowBuffer(int size, int flags) {
  Ref<TBuffer> previous(CurrentBuffer());
  Ref<TBuffer> b = TBuffer::Create(size, size, kBufferDepthCompare | flags);
  if (previous) previous->Restore();
  return b;
}

// ---- shut-down -------------------------------------------------------------------------

namespace render {

// Only pinned objects that are lights are touched; any other object is skipped.
void ReleaseLightShadowMaps() {
  for (const Ref<Object>& o : pinned::All()) {
    auto* light = dynamic_cast<TLight*>(o.get());
    if (!light) continue;
    // The textures go while the context is still open.
    if (light->shadowmap) light->shadowmap->Free();
    light->DropShadowMaps();
  }
}

}  // namespace render

}  // namespace engine
