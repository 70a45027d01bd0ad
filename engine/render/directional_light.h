// TDirectionalLight: the sun, parallel light along the light's +z axis that
// reaches everything and is never culled. Its shadows follow the viewing
// camera in stages of growing distance (`viewrange`, 6, 20, 100 and 120 at
// first): each stage is an orthographic view of a slice of the camera's view
// drawn into one quadrant of a square atlas of twice the map resolution.
// Stages 2, 1 and 0 are drawn (stage 3 keeps its values and its quadrant);
// stage views are snapped to a grid of two texels so that shadow edges do
// not crawl while the camera moves.
//
// Atlas quadrants, as viewports (x, y from the top): stage 0 (0, 0), stage 1
// (resolution, 0), stage 2 (0, resolution), stage 3 (resolution,
// resolution). In texture coordinates (from the bottom left) stage 0 is the
// upper left quarter, stage 1 the upper right and stage 2 the lower left.
#pragma once

#include <array>
#include <vector>

#include "engine/core/solid.h"
#include "engine/render/light.h"

namespace engine {

//@lua class
class TDirectionalLight : public TLight {
  ENGINE_CLASS(TDirectionalLight)
 public:
  static constexpr int kDrawnStages = 3;

  // A light with map resolution 1024 (an atlas of 2048), range 500, no
  // group.
  TDirectionalLight();

  // Per stage: the half-extent of its view (set by Update), its far
  // distance along the camera's view, the distance of its centre.
  //@lua field
  std::array<float, kStages> area{};
  //@lua field
  std::array<float, kStages> viewrange{6, 20, 100, 120};
  //@lua field readonly
  int currentCascadeLevel = 0;
  //@lua field readonly
  std::vector<float> center = std::vector<float>(kStages);
  //@lua field readonly
  int cycle = 0;  // shadow renders so far
  //@lua field readonly
  Ref<TSolid> oldfrustum;
  //@lua field drawstep readonly
  //@lua field drawstep2 readonly
  int drawstep = 0, drawstep2 = 0;
  //@lua field readonly
  std::vector<Ref<TSolid>> solid = std::vector<Ref<TSolid>>(kDrawnStages);

  // A stage outside 0 to 3 is ignored (the getter answers 0).
  //@lua void SetShadowDistance(float distance, int stage)
  virtual void SetShadowDistance(float distance, int stage);
  //@lua float GetShadowDistance(int stage)
  virtual float GetShadowDistance(int stage);
  // Fits the stages to the viewing camera: centres and half-extents.
  //@lua void Update(TCamera& camera)
  virtual void Update(TCamera& camera);

  // The viewport corner of a stage's quadrant, x and y from the top.
  void StageCorner(int stage, int& x, int& y) const;
  // The grid step of a stage: two texels of its view.
  float SnapStep(int stage) const;

  // ---- light -------------------------------------------------------------------
  //@lua void UpdateAffectedMeshes()
  void UpdateAffectedMeshes() override {}
  //@lua int CreateShadowmap()
  int CreateShadowmap() override;
  //@lua void RenderShadow(TCamera& camera)
  void RenderShadow(TCamera& camera) override;

  // ---- entity and camera -----------------------------------------------------------
  //@lua int GetClass()
  int GetClass() const override { return kClassDirectionalLight; }
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  //@lua void CopyTo(TEntity& target, int recursive)
  // The point box at the light's position.
  //@lua void UpdateAABB()
  void UpdateAABB() override;
  //@lua int Culled(TCamera& camera)
  int Culled(RenderView&) override { return 0; }
  float CascadeRange() const override { return viewrange[2]; }
  //@lua void DrawBegin()
  void DrawBegin() override;
  //@lua void DrawMid()
  void DrawMid() override;
  //@lua void DrawZSortObjects()
  void DrawZSortObjects() override;
};

// A directional light in the current world, under the parent when one is
// given.
//@lua global TDirectionalLight CreateDirectionalLight(TEntity* parent)
Ref<TDirectionalLight> CreateDirectionalLight(TEntity* parent);

}  // namespace engine
