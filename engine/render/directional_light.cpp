// TDirectionalLight: creation, the stage distances, the stage fitting and
// snapping, the shadow atlas and the stage views.
#include "engine/render/directional_light.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/material/shader_environment.h"
#include "engine/platform/glcaps.h"
#include "engine/render/buffer.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"
#include "engine/texture/texture.h"

namespace engine {

namespace {

// Halves round up.
double RoundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace

const ClassInfo& TDirectionalLight::StaticClass() {
  return DescribeClass<TDirectionalLight, TLight>("TDirectionalLight");
}

TDirectionalLight::TDirectionalLight() {
  style = kDirectionalStyle;
  shadowMapResolution = 1024;
  offset = {0.31f, 0.4f, 0.7f, 1.5f};
  muloffset = {1, 1, 1, 1};
  projectionMatrix.assign(kStages, TMat4::Identity());
  range = 500;
  farRange = 500;
  clsmode = 0;
  viewDistance1 = 0;
  viewDistance2 = 0;
  useSceneGraph = 0;
  SetKey("class", "Directionallight");
  // Made detached (a script's constructor global): it joins nothing.
  if (!world) return;
  UpdateAABB();
}

Ref<TDirectionalLight> CreateDirectionalLight(TEntity* parent) {
  Ref<TDirectionalLight> light = New<TDirectionalLight>();
  if (parent) light->SetParent(parent, 0);
  return light;
}

// ---- stages --------------------------------------------------------------------------

void TDirectionalLight::SetShadowDistance(float distance, int stage) {
  if (stage < 0 || stage >= kStages) return;
  viewrange[static_cast<std::size_t>(stage)] = distance;
}

float TDirectionalLight::GetShadowDistance(int stage) {
  if (stage < 0 || stage >= kStages) return 0;
  return viewrange[static_cast<std::size_t>(stage)];
}

void TDirectionalLight::Update(TCamera& camera) {
  const TVec3 eye = camera.GetPosition(1);
  LODPosition = eye;
  center[0] = viewrange[0] * 0.5f;
  for (std::size_t i = 1; i < kStages; ++i) center[i] = (viewrange[i - 1] + viewrange[i]) * 0.5f;
  const TMat4 toCamera = camera.mat.Inverse();
  for (std::size_t i = 0; i < kStages; ++i) {
    // The view's corner at the stage's far distance, in the camera's space:
    // the stage's slice lies in the sphere about its centre through it.
    const TVec3 corner = toCamera.TimesPoint(camera.ToWorld({0, 0, viewrange[i]}));
    area[i] = (corner - TVec3{0, 0, center[i]}).Length();
  }
}

void TDirectionalLight::StageCorner(int stage, int& x, int& y) const {
  x = (stage & 1) ? shadowMapResolution : 0;
  y = (stage & 2) ? shadowMapResolution : 0;
}

float TDirectionalLight::SnapStep(int stage) const {
  const int half = shadowMapResolution / 2;
  if (half <= 0 || stage < 0 || stage >= kStages) return 0;
  return area[static_cast<std::size_t>(stage)] * 2 / static_cast<float>(half);
}

// ---- entity ------------------------------------------------------------------------------

LinkRef TDirectionalLight::AddToGroup(TGroup& g) { return g.directionallights->AddFirst(this); }

Ref<TEntity> TDirectionalLight::Copy(int recursive) {
  Ref<TDirectionalLight> light = CreateDirectionalLight(nullptr);
  CopyTo(*light, recursive);
  return light;
}

void TDirectionalLight::UpdateAABB() {
  if (FrustumOnly()) return;
  aabb = TAABB{};
  aabb.x0 = aabb.x1 = aabb.cx = mat.tx;
  aabb.y0 = aabb.y1 = aabb.cy = mat.ty;
  aabb.z0 = aabb.z1 = aabb.cz = mat.tz;
  UpdateOctreeNode();
  InvalidateRecursiveAABB();
}

// ---- shadow atlas ------------------------------------------------------------------------

int TDirectionalLight::CreateShadowmap() {
  // Doubled wide: a resolution set from a script may be any int, and an
  // atlas past the card's limit is refused like any other.
  const long long atlas = 2LL * shadowMapResolution;
  if (atlas > std::numeric_limits<int>::max() || !ShadowSizeFits(static_cast<int>(atlas))) return 0;
  const int size = static_cast<int>(atlas);
  shadowmap.reset();
  shadowbuffer = MakeShadowBuffer(size, 0);
  if (!shadowbuffer) return 0;
  shadowmap = shadowbuffer->depthbuffer;
  if (castshadows & kTransparentShadows) {
    shadowbuffer2[0] = MakeShadowBuffer(size, kBufferColor0);
    if (!shadowbuffer2[0]) return 0;
    if (TTexture* colour = shadowbuffer2[0]->GetColorBuffer(0)) colour->SetFilter(2);
  }
  return 1;
}

void TDirectionalLight::RenderShadow(TCamera& camera) {
  Ref<TEntity> hold(this), holdCamera(&camera);
  if (!shadowmap && !CreateShadowmap()) DropShadowMaps();
  for (int i = 0; i < kClipPlaneSlots; ++i) SetClipPlane(i, nullptr);
  CullFrom(camera);
  Update(camera);
  // A light whose atlas cannot be made casts no shadow.
  if (!shadowmap) return;

  if (world) world->ShadowsDrawn += 1;
  SetBuffer(shadowbuffer.get());
  clsmode = kClearDepth | kClearColor;
  clscolor = {0, 0, 0, 1};
  projMode = kOrthographic;
  const TMat4 saved = mat;
  const ShadowRenderScope restore(*this, [this] {
    clsmode = 0;
    // Only the planes the driver has.
    for (int plane = 6; plane <= 8 && plane < GLMaxClipPlanes(); ++plane) glDisable(GL_CLIP_PLANE0 + plane);
  });

  const TMat4 turn = saved.Normalize();
  const TVec3 i = turn.I(), j = turn.J(), k = turn.K();
  for (int stage = kDrawnStages - 1; stage >= 0; --stage) {
    const auto s = static_cast<std::size_t>(stage);
    if (!solid[s]) solid[s] = SolidBox(1, 1, 1);
    // The stage's centre on the camera's view, the eye half the light's
    // reach back along its axis.
    const TVec3 centre = camera.mat.TimesPoint({0, 0, center[s]});
    const TVec3 eye = centre - k * (farRange / 2);
    // The world origin in the light's space, its x and y snapped to the
    // grid; the eye follows, so the origin sits on a grid point.
    const double step = SnapStep(stage);
    const double ox = -double(eye.Dot(i)), oy = -double(eye.Dot(j)), oz = -double(eye.Dot(k));
    const double sx = step > 0 ? RoundHalfUp(ox / step) * step : ox;
    const double sy = step > 0 ? RoundHalfUp(oy / step) * step : oy;
    const TVec3 snapped = (i * static_cast<float>(sx) + j * static_cast<float>(sy) + k * static_cast<float>(oz)) * -1;

    TMat4 projection = turn;
    const float extent = 2 * area[s];
    projection.ix *= extent, projection.iy *= extent, projection.iz *= extent;
    projection.jx *= extent, projection.jy *= extent, projection.jz *= extent;
    projection.tx = snapped.x, projection.ty = snapped.y, projection.tz = snapped.z;
    projectionMatrix[s] = projection;

    TMat4 view = turn;
    const TVec3 at = snapped - k * offset[s];
    view.tx = at.x, view.ty = at.y, view.tz = at.z;
    SetViewMatrix(view);

    currentCascadeLevel = stage;
    int x = 0, y = 0;
    StageCorner(stage, x, y);
    viewport = {x, y, shadowMapResolution, shadowMapResolution};
    viewportSpecified = 1;
    // The culling square matches the projection's half-extent.
    SetZoom(2 * area[s]);
    Render();
    clsmode = 0;
  }
  ++cycle;
}

void TDirectionalLight::DrawBegin() {
  Ref<TEntity> hold(this);
  const int c = currentCascadeLevel;
  const auto s = static_cast<std::size_t>(c);
  flippedaxes = 0;
  BeginShadowView(viewport[0], viewport[1], shadowMapResolution);
  LoadShadowProjection(area[s], false, muloffset[s]);
  // The first stage drawn clears the whole atlas.
  LoadShadowDepthState(true, c == kDrawnStages - 1);
  TCamera::DetermineVisibleObjects(0);
}

void TDirectionalLight::DrawMid() {
  Ref<TEntity> hold(this);
  DrawShadowCasters(true);
  if (DrawCameraHook) DrawCameraHook(*this, currentCascadeLevel);
}

void TDirectionalLight::DrawZSortObjects() {
  if (!shadowbuffer2[0]) return;
  const auto s = static_cast<std::size_t>(currentCascadeLevel);
  DrawTransparentShadows(*shadowbuffer2[0], currentCascadeLevel == kDrawnStages - 1, area[s], false, muloffset[s]);
}

}  // namespace engine
