// TCamera: creation, freeing, copying, the setters, clearing, clip planes and
// the view matrices in OpenGL. The frustum, the projection and the
// conversions between world and screen space are in camera_frustum.cpp; the
// frame road (Render, DrawBegin, DrawMid, DrawEnd) in camera_render.cpp, its
// debug drawings in camera_debug.cpp.
#include "engine/render/camera.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/core/math_util.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/glcaps.h"
#include "engine/render/buffer.h"
#include "engine/render/corona.h"
#include "engine/render/light.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TCamera::StaticClass() {
  return DescribeClass<TCamera, TEntity>("TCamera");
}

namespace {

TCamera*& CurrentCameraSlot() {
  static TCamera* camera = nullptr;
  return camera;
}

}  // namespace

TCamera* CurrentCamera() { return CurrentCameraSlot(); }
void SetCurrentCamera(TCamera* camera) { CurrentCameraSlot() = camera; }

const ClassInfo& TEdge::StaticClass() {
  return DescribeValueClass<TEdge>("TEdge", [](auto&) {});
}

TCamera::TCamera() : frustum(SolidBox(1, 1, 1)) {
  viewdistance = 3;
  SetKey("class", "Camera");
  if (world) link = world->cameras->AddLast(this);
}

TCamera::~TCamera() {
  if (CurrentCameraSlot() == this) CurrentCameraSlot() = nullptr;
  render::ForgetCoronaCamera(*this);
}

Ref<TCamera> CreateCamera(TEntity* parent) {
  Ref<TCamera> c = New<TCamera>();
  if (parent) c->SetParent(parent, 0);
  return c;
}

// ---- the entity ------------------------------------------------------------

void TCamera::Free() {
  if (!valid) return;
  link.Remove();
  // The environment keeps copies of the values; with the camera gone the
  // programs are no longer told about a camera.
  if (CurrentCameraSlot() == this) {
    CurrentCameraSlot() = nullptr;
    ShaderEnv().hasCamera = false;
  }
  // What the last draw and visibility walk left queued is held no longer
  // (a light walking its own visible lights queues itself).
  ClearDrawQueues();
  zsortobjects.reset();
  ForgetVisibilityQueues();
  abnormalqueries.clear();
  render::ForgetCoronaCamera(*this);
  TEntity::Free();
}

LinkRef TCamera::AddToGroup(TGroup& g) { return g.cameras->AddFirst(this); }

void TCamera::MoveWorldLists(TWorld&, TWorld& to) {
  if (link.Linked()) {
    link.Remove();
    link = to.cameras->AddLast(this);
  }
}

int TCamera::Culled(RenderView& camera) {
  if (&camera.ViewEntity() == this) return 0;
  return TEntity::Culled(camera);
}

Ref<TEntity> TCamera::Copy(int recursive) {
  Ref<TCamera> c = New<TCamera>();
  CopyTo(*c, recursive);
  return c;
}

void TCamera::CopyTo(TEntity& dest, int recursive) {
  Ref<TEntity> hold(&dest);
  if (auto* c = dynamic_cast<TCamera*>(&dest)) {
    c->zoom = zoom;
    c->aspect = aspect;
    c->clsmode = clsmode;
    c->clscolor = clscolor;
    c->projMode = projMode;
    c->theta = theta;
    c->nearRange = nearRange;
    c->farRange = farRange;
    std::copy(viewport.begin(), viewport.end(), c->viewport.begin());
  }
  TEntity::CopyTo(dest, recursive);
}

// ---- setters -------------------------------------------------------------------

void TCamera::SetViewport(int x, int y, int width, int height) {
  viewport = {x, y, width, height};
  viewportSpecified = 1;
}

void TCamera::UpdateViewport() {
  if (!viewportSpecified) {
    int width = 0, height = 0;
    CurrentBufferSize(width, height);
    TBuffer* buffer = CurrentBuffer();
    viewport = {buffer ? buffer->OffsetX() : 0, buffer ? buffer->OffsetY() : 0, width, height};
  }
  aspect = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
}

void TCamera::SetZoom(float z) {
  zoom = z;
  theta = static_cast<float>(TanDeg(45) / z);
}

void TCamera::SetViewRange(float nearR, float farR) {
  nearRange = nearR;
  farRange = farR;
}

void TCamera::CopyCullRanges() {
  TWorld* w = world ? world.get() : TWorld::Current();
  if (w) {
    cullrange[0] = w->nearcullrange;
    cullrange[1] = w->mediumcullrange;
    cullrange[2] = w->farcullrange;
  }
  cullrange[3] = farRange;
}

float TCamera::CullRange(int cls) const {
  if (cls == 3) return farRange;
  return cls >= 0 && cls < 3 ? cullrange[cls] : 0.0f;
}

// ---- clip planes ---------------------------------------------------------------

void TCamera::SetClipPlane(int index, const TPlane* p) {
  // Slots outside the array are ignored rather than written past it.
  if (index < 0 || index >= kClipPlaneSlots) return;
  clipPlane[index] = p ? std::optional<TPlane>(*p) : std::nullopt;
}

const TPlane* TCamera::ClipPlane(int index) const {
  if (index < 0 || index >= kClipPlaneSlots || !clipPlane[index]) return nullptr;
  return &*clipPlane[index];
}

namespace {

// The slots the driver can clip with (none without a context).
int DriverClipPlanes() { return std::min(TCamera::kClipPlaneSlots, GLMaxClipPlanes()); }

}  // namespace

void TCamera::EnableClipPlanes() {
  for (int i = 0, n = DriverClipPlanes(); i < n; ++i) {
    if (!clipPlane[i]) continue;
    const TPlane& p = *clipPlane[i];
    const GLdouble equation[4] = {p.nx, p.ny, p.nz, p.d};
    glClipPlane(GL_CLIP_PLANE0 + i, equation);
    glEnable(GL_CLIP_PLANE0 + i);
  }
}

void TCamera::DisableClipPlanes() {
  // Every slot the driver has: a slot emptied after EnableClipPlanes must
  // not stay switched on.
  for (int i = 0, n = DriverClipPlanes(); i < n; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

// ---- the view in OpenGL ----------------------------------------------------------

void TCamera::ClearBuffer() {
  if (clsmode == 0) return;
  glClearColor(clscolor.x, clscolor.y, clscolor.z, clscolor.w);
  GLbitfield bits = 0;
  if (clsmode & kClearColor) bits |= GL_COLOR_BUFFER_BIT;
  if (clsmode & kClearDepth) bits |= GL_DEPTH_BUFFER_BIT;
  if (bits) glClear(bits);
}

void TCamera::UpdateFlippedAxes() {
  flippedaxes = 0;
  for (float s : {scale.x, scale.y, scale.z})
    if (!(s >= 0)) ++flippedaxes;
}

void TCamera::LoadView() {
  projectionmatrix = ProjectionMatrix();
  modelviewmatrix = ViewMatrix();
  modelviewprojectionmatrix = projectionmatrix.Times(modelviewmatrix);
  glInverseMatrix = mat.Inverse();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projectionmatrix.Pointer());
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(modelviewmatrix.Pointer());
}

void TCamera::PublishView() {
  ShaderEnvironment& env = ShaderEnv();
  env.hasCamera = true;
  env.cameraRange = {nearRange, farRange};
  env.cameraZoom = zoom;
  env.cameraMatrix = mat;
  env.cameraInverseMatrix = glInverseMatrix;
  env.cameraModelViewProjection = modelviewprojectionmatrix;
  env.cameraProjection = projectionmatrix;
}

void TCamera::DoMatrix() {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  glViewport(viewport[0], height - viewport[1] - viewport[3], viewport[2], viewport[3]);
  LoadView();
  PublishView();
}

}  // namespace engine
