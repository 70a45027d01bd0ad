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

#include <vector>

#include "engine/core/solid.h"
#include "engine/render/light.h"

namespace engine {

class TDirectionalLight : public TLight {
  ENGINE_CLASS(TDirectionalLight)
 public:
  static constexpr int kDrawnStages = 3;

  // A light with map resolution 1024 (an atlas of 2048), range 500, no
  // group.
  TDirectionalLight();

  // Per stage: the half-extent of its view (set by Update), its far
  // distance along the camera's view, the distance of its centre.
  std::vector<float> area = std::vector<float>(kStages);
  std::vector<float> viewrange{6, 20, 100, 120};
  int currentCascadeLevel = 0;
  std::vector<float> center = std::vector<float>(kStages);
  int cycle = 0;  // shadow renders so far
  Ref<TSolid> oldfrustum;
  int drawstep = 0, drawstep2 = 0;
  std::vector<Ref<TSolid>> solid = std::vector<Ref<TSolid>>(kDrawnStages);

  // A stage outside 0 to 3 is ignored (the getter answers 0).
  virtual void SetShadowDistance(float distance, int stage);
  virtual float GetShadowDistance(int stage);
  // Fits the stages to the viewing camera: centres and half-extents.
  virtual void Update(TCamera& camera);

  // The viewport corner of a stage's quadrant, x and y from the top.
  void StageCorner(int stage, int& x, int& y) const;
  // The grid step of a stage: two texels of its view.
  float SnapStep(int stage) const;

  // ---- light -------------------------------------------------------------------
  void UpdateAffectedMeshes() override {}
  int CreateShadowmap() override;
  void RenderShadow(TCamera& camera) override;

  // ---- entity and camera -----------------------------------------------------------
  int GetClass() const override { return kClassDirectionalLight; }
  LinkRef AddToGroup(TGroup& g) override;
  Ref<TEntity> Copy(int recursive) override;
  // The point box at the light's position.
  void UpdateAABB() override;
  int Culled(RenderView&) override { return 0; }
  float CascadeRange() const override { return viewrange[2]; }
  void DrawBegin() override;
  void DrawMid() override;
  void DrawZSortObjects() override;
};

// A directional light in the current world, under the parent when one is
// given.
Ref<TDirectionalLight> CreateDirectionalLight(TEntity* parent);

}  // namespace engine
