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

bool MovedFrom(const TMat4& last, const TMat4& now) {
  return std::abs(now.tx - last.tx) > 0.01f || std::abs(now.ty - last.ty) > 0.01f || std::abs(now.tz - last.tz) > 0.01f;
}

}  // namespace

void TPointLight::RenderShadow(TCamera& camera) {
  Ref<TEntity> hold(this), holdCamera(&camera);
  if (!HasShadowMap()) {
    // A light whose maps cannot be made casts no shadow.
    if (!CreateShadowmap()) {
      DropShadowMaps();
      return;
    }
    Refresh(nullptr);
  }
  if (!haslastrendermatrix || MovedFrom(lastRenderMatrix, mat)) UpdateAffectedMeshes();
  lastRenderMatrix = mat;
  haslastrendermatrix = 1;

  cullposition = camera.GetPosition(1);
  hascullposition = 1;
  LODPosition = cullposition;
  projMode = kPerspective;
  const TMat4 saved = mat;
  const TVec3 at = mat.Translation();
  for (int v = 0; v < kFaces; ++v)
    if (drawShadowNeeded & StaticBit(v)) drawShadowNeeded |= DynamicBit(v);

  // The light's matrix is put back as it was, however the passes end.
  struct Restore {
    TPointLight& light;
    TMat4 matrix;
    ~Restore() {
      light.mat = matrix;
      light.flippedaxes = 0;
      light.projMode = 0;
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
  } restore{*this, saved};

  for (int p = 0; p < kFaces; ++p) {
    currentpass = p;
    clsmode = kClearDepth;
    currentvolume = PassVolume(p);
    if (!(drawShadowNeeded & DynamicBit(currentvolume))) continue;
    SetViewMatrix(FaceMatrix(p, at, offset[0]));
    RenderCasterPasses(*faceshadowbuffer[static_cast<std::size_t>(p)],
                       facestaticshadowbuffer[static_cast<std::size_t>(p)].get(),
                       (drawShadowNeeded & StaticBit(currentvolume)) != 0);
    ClearBatches();
  }
  drawShadowNeeded = 0;
}

void TPointLight::DrawBegin() {
  Ref<TEntity> hold(this);
  // The face matrices are mirrors: the frustum's planes then wind the other
  // way round.
  flippedaxes = mat.Determinant() < 0 ? 1 : 0;
  BeginShadowView(0, 0, shadowMapResolution);
  LoadShadowPerspective(theta, muloffset[0]);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  ClearBuffer();
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  LoadShadowModelview();
  glFrontFace(GL_CCW);
  projectionMatrix[0] = mat;
  DetermineVisibleObjects(staticmode);
}

void TPointLight::DetermineVisibleObjects(int mode) {
  if (updatevolumesneeded) {
    UpdateVolumes();
    updatevolumesneeded = 0;
  }
  ClearDrawQueues();
  const Ref<TSolid> face = volume[static_cast<std::size_t>(currentvolume)];
  std::vector<Ref<TMesh>> meshes;
  for (auto it = affectedMeshes.begin(); it != affectedMeshes.end();) {
    if (!it->second->valid) {
      it = affectedMeshes.erase(it);
      continue;
    }
    meshes.push_back(it->second);
    ++it;
  }
  for (const Ref<TMesh>& mesh : meshes) {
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
  const Ref<TBuffer>& transparent = shadowbuffer2[static_cast<std::size_t>(currentpass)];
  if (!(castshadows & kTransparentShadows) || !transparent) return;
  DrawTransparentShadows(*transparent, true, theta, true, muloffset[0]);
}

}  // namespace engine
