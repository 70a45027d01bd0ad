// SceneViewer: a view (RenderView) as the scene's visibility walks see it,
// the octree's and the groups'. Beyond what the entity cull test reads, the
// walks measure node distances from the view's level-of-detail position,
// test node cubes against its view volume (a convex solid) and hand the
// group walk's models and occlusion candidates back to the camera. The
// renderer's camera implements it; anything with a position, four cull
// ranges and a convex view volume can stand in for it.
//
// Beside it: the scene-graph debug switch.
#pragma once

#include "engine/core/aabb.h"
#include "engine/core/solid.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/scene/render_view.h"

namespace engine {

class TEntity;
class TGroup;

class SceneViewer : public RenderView {
 public:
  // The position node distances are measured from: the level-of-detail
  // position of a light camera, else the camera's global translation.
  virtual TVec3 ReferencePosition() { return Position(); }
  // The view volume.
  virtual const TSolid& Frustum() const = 0;

  // From the view volume: 1 when the box, or the sphere, lies wholly
  // outside it; how many of the box's eight corners lie in it.
  int CullsAABB(const TAABB& box) override;
  int CullsPoint(const TVec3& centre, float radius) override;
  virtual int CountAABBPointsInFrustum(const TAABB& box);

  // The group walk's hand-offs; all do nothing here. The camera counts the
  // groups it walked; a model of a walked group whose box is in view gets
  // its level of detail and render hook; a group whose query is due joins
  // the camera's occlusion queue when that has room (fewer entries than
  // its capacity minus 1).
  virtual void CountGroupDrawn() {}
  virtual void ModelInView(TEntity&) {}
  virtual void QueueGroupForOcclusion(TGroup&) {}
};

namespace scene {

// The scene-graph debug switch (off at start): the octree walk draws the
// nodes it visits (through the renderer's wire boxes, hooks.h).
bool DebugSceneGraph();
void SetDebugSceneGraph(bool on);

}  // namespace scene

}  // namespace engine
