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

//@lua class
class TSpotLight : public TLight {
  ENGINE_CLASS(TSpotLight)
 public:
  // A light of range 10: map size 256, shadow eye 0.03 behind the light,
  // occlusion queries on, in the world's root group.
  TSpotLight();

  //@lua field readonly
  //@lua field staticmode
  Ref<TSolid> volume;  // the cone as a pyramid in world space, made when first needed

  // The cone's pyramid in world space.
  //@lua void UpdateVolumes()
  virtual void UpdateVolumes();

  // ---- light -------------------------------------------------------------------
  //@lua int Refresh(TMesh* mesh)
  int Refresh(const TMesh* mesh) override;
  // QueryVolumeContainsPoint of the mesh box's centre and radius.
  //@lua int AffectsMesh(TMesh& mesh)
  int AffectsMesh(const TMesh& mesh) override;
  // 1 inside the cone of that reach (outer angle, range + radius), else 0.
  //@lua float VolumeContainsPoint(TVec3& point, float radius)
  float VolumeContainsPoint(const TVec3& point, float radius) override;
  // projectionMatrix[0]: the light's matrix with the x, y and z of its first
  // two rows times -tan(outer).
  //@lua void CalculateProjectionMatrix()
  void CalculateProjectionMatrix() override;
  //@lua int CreateShadowmap()
  int CreateShadowmap() override;
  //@lua void RenderShadow(TCamera& camera)
  void RenderShadow(TCamera& camera) override;

  // ---- entity and camera -----------------------------------------------------------
  //@lua int GetClass()
  int GetClass() const override { return kClassSpotLight; }
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  //@lua void CopyTo(TEntity& target, int recursive)
  // The local box (-t r, -t r, 0) to (t r, t r, r) with t = tan(outer),
  // through the global matrix.
  //@lua void UpdateAABB()
  void UpdateAABB() override;
  //@lua int QueryVolumeContainsPoint(TVec3& point, float radius)
  int QueryVolumeContainsPoint(const TVec3& p, float radius) const override;
  // The shared cone, scaled to the light's reach, in the light's place.
  //@lua void DrawQueryGeometry()
  void DrawQueryGeometry() override;
  //@lua void DrawBegin()
  void DrawBegin() override;
  //@lua void DrawMid()
  void DrawMid() override;
  //@lua void DrawZSortObjects()
  void DrawZSortObjects() override;
  //@lua void DetermineVisibleObjects(int mode)
  void DetermineVisibleObjects(int mode) override;

  // tan of the outer cone angle.
  float ConeTangent() const;
};

// A spot light of that range in the current world, at the parent's origin
// when one is given.
//@lua global TSpotLight CreateSpotLight(float range, TEntity* parent)
Ref<TSpotLight> CreateSpotLight(float range, TEntity* parent);

}  // namespace engine
