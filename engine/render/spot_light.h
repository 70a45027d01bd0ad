// TSpotLight: lights the cone that opens along the light's +z axis up to
// `range` with the half-angle `outerconeangle` (the inner angle shapes the
// fall-off in the light shader). One square shadow map, drawn with a
// perspective view of that half-angle, optionally with a cache of the
// static casters and a transparent-shadow buffer. Refresh bits: 1 dynamic
// casters, 2 static ones.
#pragma once

#include "engine/core/solid.h"
#include "engine/render/light.h"

namespace engine {

class TSpotLight : public TLight {
  ENGINE_CLASS(TSpotLight)
 public:
  // A light of range 10: map size 256, shadow eye 0.03 behind the light,
  // occlusion queries on, in the world's root group.
  TSpotLight();

  Ref<TSolid> volume;  // the cone as a pyramid in world space, made when first needed

  // The cone's pyramid in world space.
  virtual void UpdateVolumes();

  // ---- light -------------------------------------------------------------------
  int Refresh(const TMesh* mesh) override;
  // QueryVolumeContainsPoint of the mesh box's centre and radius.
  int AffectsMesh(const TMesh& mesh) override;
  // 1 inside the cone of that reach (outer angle, range + radius), else 0.
  float VolumeContainsPoint(const TVec3& point, float radius) override;
  // projectionMatrix[0]: the light's matrix with the x, y and z of its first
  // two rows times -tan(outer).
  void CalculateProjectionMatrix() override;
  int CreateShadowmap() override;
  void RenderShadow(TCamera& camera) override;

  // ---- entity and camera -----------------------------------------------------------
  int GetClass() const override { return kClassSpotLight; }
  LinkRef AddToGroup(TGroup& g) override;
  Ref<TEntity> Copy(int recursive) override;
  // The local box (-t r, -t r, 0) to (t r, t r, r) with t = tan(outer),
  // through the global matrix.
  void UpdateAABB() override;
  int QueryVolumeContainsPoint(const TVec3& p, float radius) const override;
  // The shared cone, scaled to the light's reach, in the light's place.
  void DrawQueryGeometry() override;
  void DrawBegin() override;
  void DrawMid() override;
  void DrawZSortObjects() override;
  void DetermineVisibleObjects(int mode) override;

  // tan of the outer cone angle.
  float ConeTangent() const;
};

// A spot light of that range in the current world, at the parent's origin
// when one is given.
Ref<TSpotLight> CreateSpotLight(float range, TEntity* parent);

}  // namespace engine
