// TPointLight's shadow render: the faces whose bits are set, each as a view
// of 90 degrees from the light along the face's direction, with the casters
// taken from the affected meshes inside the face's pyramid.
#include <GL/glew.h>

#include <cmath>

#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/point_light.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// The test handed to FollowRenderMatrix: only a shift of more than 0.01 along x, y or z counts as
// a move, so a rotation that keeps the translation does not count.
bool MovedFrom(const TMat4& last, const TMat4& now) {
  return std::abs(now.tx - last.tx) > 0.01f || std::abs(now.ty - last.ty) > 0.01f || std::abs(now.tz - last.tz) > 0.01f;
}

}  // namespace

void TPointLight::RenderShadow(TCamera& camera) {
  Ref<TEntity> hold(this), holdCamera(&camera);
  if (!EnsureShadowMaps()) return;
  FollowRenderMatrix(&MovedFrom);

  CullFrom(camera);
  projMode = kPerspective;
  const TVec3 at = mat.Translation();
  // The face loop below visits only faces whose dynamic bit is set, so a face whose static cache
  // must be redrawn also gets its dynamic bit. For example, StaticBit(2) (1 << 9) adds
  // DynamicBit(2) (1 << 3).
  for (int v = 0; v < kFaces; ++v)
    if (drawShadowNeeded & StaticBit(v)) drawShadowNeeded |= DynamicBit(v);

  const ShadowRenderScope restore(*this, [this] {
    flippedaxes = 0;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  });

  for (int p = 0; p < kFaces; ++p) {
    currentpass = p;
    clsmode = kClearDepth;
    currentvolume = PassVolume(p);
    // The skip tests the bit of the face's volume, PassVolume(p), not a bit indexed by p itself.
    if (!(drawShadowNeeded & DynamicBit(currentvolume))) continue;
    SetViewMatrix(FaceMatrix(p, at, offset[0]));
    // The third argument is true only when the face's static cache has to be drawn again this
    // time.
    RenderCasterPasses(*faceshadowbuffer[static_cast<std::size_t>(p)],
                       facestaticshadowbuffer[static_cast<std::size_t>(p)].get(),
                       (drawShadowNeeded & StaticBit(currentvolume)) != 0);
    ClearBatches();
  }
  // All bits are cleared, so the next call draws no face until something sets bits again.
  drawShadowNeeded = 0;
}

void TPointLight::DrawBegin() {
  Ref<TEntity> hold(this);
  // The face matrices are mirrors: the frustum's planes then wind the other
  // way round.
  flippedaxes = mat.Determinant() < 0 ? 1 : 0;
  BeginShadowView(0, 0, shadowMapResolution);
  LoadShadowProjection(theta, true, muloffset[0]);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  LoadShadowDepthState(false, true);
  projectionMatrix[0] = mat;
  DetermineVisibleObjects(staticmode);
}

void TPointLight::DetermineVisibleObjects(int mode) {
  if (updatevolumesneeded) {
    UpdateVolumes();
    updatevolumesneeded = 0;
  }
  ClearDrawQueues();
  // currentvolume is set by RenderShadow before each face is drawn; with a null pyramid, no mesh
  // is drawn for the face.
  const Ref<TSolid> face = volume[static_cast<std::size_t>(currentvolume)];
  for (const Ref<TMesh>& mesh : LiveAffectedMeshes()) {
    if (mesh->castshadows == 0 || mesh->Hidden() || !CasterSelected(*mesh, mode)) continue;
    if (face && face->IntersectsAABB(mesh->aabb)) mesh->Draw(*this, 0);
  }
  CollectTerrainShadows();
}

void TPointLight::DrawMid() {
  Ref<TEntity> hold(this);
  if (world) world->ShadowsDrawn += 1;
  DrawShadowCasters(false);
}

void TPointLight::DrawZSortObjects() {
  // The transparent map is per face and indexed by currentpass. With no map, or with
  // kTransparentShadows off, nothing is drawn.
  const Ref<TBuffer>& transparent = shadowbuffer2[static_cast<std::size_t>(currentpass)];
  if (!(castshadows & kTransparentShadows) || !transparent) return;
  DrawTransparentShadows(*transparent, true, theta, true, muloffset[0]);
}

}  // namespace engine
