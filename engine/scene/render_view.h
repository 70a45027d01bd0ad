// RenderView: what a camera or a light's shadow pass offers the entities it
// culls, queries and draws. The renderer's camera implements it beside its
// entity base; the entity's cull test, occlusion queries and drawing walk
// read the view only through it, and a drawn entity hands its surfaces to
// it (QueueSurface): the view is what the renderer draws from.
//
// Also the engine-wide drawing state those steps share: the render-pass
// counter (advanced by every camera and light as it begins to draw a view;
// cull results are cached per pass), the occlusion-culling switch (on at
// start) and the frustum-test switch (on at start; the group walk turns it
// off while it draws a group wholly inside the view). The unit cube of the
// occlusion queries comes from the renderer through the scene's hooks
// (hooks.h).
#pragma once

#include "engine/core/aabb.h"
#include "engine/core/error.h"
#include "engine/core/plane.h"
#include "engine/core/vec3.h"

namespace engine {

class TEntity;
class TSurface;

class RenderView {
 public:
  virtual ~RenderView() = default;

  // The camera or light itself: the key of the per-camera query maps and
  // the camera handed to draw callbacks.
  virtual TEntity& ViewEntity() = 0;
  // 1 for the camera of a light's shadow pass.
  virtual int IsLight() const = 0;
  // 0 none, 1 perspective, 2 orthographic.
  virtual int ProjectionMode() const = 0;
  virtual float NearRange() const = 0;
  virtual float FarRange() const = 0;
  // The cull range of a view-range class 0 to 3: the world's near, medium
  // and far ranges, then the camera's own far range.
  virtual float CullRange(int cls) const = 0;
  // The view origin for distance culling when it is not the camera's own
  // position; null otherwise.
  virtual const TVec3* CullPosition() const { return nullptr; }
  // 1 when the sphere lies wholly outside the view volume.
  virtual int CullsPoint(const TVec3& point, float radius) = 0;
  // 1 when the box lies wholly outside the view volume.
  virtual int CullsAABB(const TAABB& box) = 0;
  // User clip planes; an empty slot answers null.
  virtual int CountClipPlanes() const { return 0; }
  virtual const TPlane* ClipPlane(int) const { return nullptr; }
  // A directional light's third cascade range (only read for a light whose
  // class is the directional light's).
  virtual float CascadeRange() const { return 0; }

  // The queue of entities due for an occlusion update in this view.
  virtual bool OcclusionQueueHasRoom() const { return false; }
  virtual void QueueOcclusionUpdate(TEntity&) {}

  // Depth sorting: non-zero while the view draws its depth-sorted records;
  // whether it collects records at all; adding one.
  virtual int DepthSortPass() const { return 0; }
  virtual bool CollectsDepthSorted() const { return false; }
  virtual void AddDepthSorted(TEntity&, float /*distsqrd*/, int /*order*/) {}

  // The global position of the view entity.
  TVec3 Position();

  // The world-space point on the view ray through a viewport pixel (x, y)
  // at the distance z in front of the view, for perspective and
  // orthographic projection alike (camera picks). Only a camera projects:
  // any other view raises a run-time error.
  virtual TVec3 ToWorld(const TVec3& /*point*/) { RuntimeError("The view cannot project screen points"); }

  // ---- engine-wide drawing state --------------------------------------------

  static int RenderPass();
  // Called by each camera and light as it begins to draw a view.
  static void AdvanceRenderPass();

  static int OcclusionCulling();
  static void SetOcclusionCulling(int mode);
  static int FrustumTest();
  static void SetFrustumTest(int mode);

  // Draws the renderer's unit cube (centred on the origin, side 1); a
  // fixed-function cube while the renderer has not installed its own.
  static void DrawUnitCube();

  // Hands the view one surface of a drawn entity with its skinning matrices
  // (or null): a view that keeps draw queues (the renderer's camera) batches
  // it or files a depth-sort record; any other view takes nothing.
  virtual void QueueSurface(TEntity& /*entity*/, TSurface& /*surface*/, const float* /*skinning*/) {}
};

}  // namespace engine
