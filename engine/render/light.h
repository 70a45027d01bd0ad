// TLight: the base of the light entities. What meshes rely on lives here:
// the map of meshes whose shadows the light draws (meshes add and remove
// themselves, and the light can rebuild it from its box), the shadow redraw
// flags a mesh raises through Refresh, the volume test AffectsMesh, and the
// intensity callback. The light kinds (point, spot, directional) derive
// from it, answer their own volumes and draw the shadow maps.
#pragma once

#include <map>

#include "engine/scene/entity.h"

namespace engine {

class TCamera;
class TMesh;

class TLight : public TEntity {
  ENGINE_CLASS(TLight)
 public:
  // Joins the front of the world's light list with castshadows 3 and
  // refreshes itself; a light belongs to no group.
  TLight();
  ~TLight() override;

  LinkRef lightlink;  // in world->lights
  float range = 10;
  Ref<Object> shadowmap;  // the shadow-map TTexture, once drawn
  // Why the shadow maps must be redrawn: bit 1 the dynamic casters, bit 2
  // the static ones.
  int drawShadowNeeded = 0;
  // Meshes whose shadows this light draws.
  std::map<const TMesh*, Ref<TMesh>> affectedMeshes;
  float intensity = 1.0f;
  HostCallback intensityCallback = nullptr;  // callback id 101

  static constexpr int kIntensityCallback = 101;

  // Raises the redraw flags because of that mesh (null: no particular
  // mesh). Safe to call any number of times. Returns 0.
  virtual int Refresh(const TMesh* mesh);
  // Puts the mesh in `affectedMeshes` and the light in the mesh's lights
  // (and nothing else: the mesh's own offer also refreshes the light).
  virtual void AddMesh(TMesh& mesh);
  // Rebuilds `affectedMeshes` from the meshes in the light's box that cast
  // shadows, are shown and that AffectsMesh accepts.
  virtual void UpdateAffectedMeshes();
  // Takes the light out of every affected mesh's lights and empties the
  // map.
  virtual void ClearAffectedMeshes();
  // Non-zero when the light's volume reaches the mesh; the base light
  // reaches nothing.
  virtual int AffectsMesh(const TMesh& mesh);
  // Draws the light's shadow maps for the viewing camera (the camera's
  // DrawShadows calls it); the base light has none.
  virtual void RenderShadow(TCamera&) {}

  void Free() override;
  LinkRef AddToGroup(TGroup& g) override;
  // Id 101 is also the intensity callback (and resets the intensity).
  void SetCallback(HostCallback fn, int id) override;

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;
};

namespace render {
// The engine-wide shadow quality, 0 to 3 (2 at start; any other value sets
// 0). At 0 no camera draws shadow maps.
int ShadowQuality();
void SetShadowQuality(int quality);
}  // namespace render

}  // namespace engine
