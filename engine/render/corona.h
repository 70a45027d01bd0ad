// TCorona: a glow sprite, a camera-facing textured quad at the entity's
// position. It fades in while its centre point is visible and out while it
// is hidden, separately for every camera; visibility is an occlusion query of
// that single point, two per camera alternating, so a result is read a frame
// or more after it was issued and nothing waits for the graphics card. Size
// and opacity follow the distance from the camera: the quad's half-size runs
// from radius1 at the camera to radius2 at viewDistance2, and the opacity
// fades out between viewDistance1 and viewDistance2 (75 and 100 at first).
//
// The camera's visibility walk queues the corona (Draw); the camera's DrawMid
// renders each queued corona (Render) after everything else it draws. The
// sprite is drawn with the corona
// program ("abstract::corona.vert", "abstract::corona.frag"), the current
// colour carrying the opacity, additive unless the material blends
// otherwise, depth-tested: the query fades the whole sprite, nearer geometry
// hides the parts of it that lie behind.
#pragma once

#include <map>

#include "engine/scene/entity.h"

namespace engine {

class TCamera;

// One camera's fade of a corona.
class TCoronaCameraLink : public Object {
  ENGINE_CLASS(TCoronaCameraLink)
 public:
  float a = 0;      // 0 .. 1
  int visible = 0;  // not used
};

class TCorona : public TEntity {
  ENGINE_CLASS(TCorona)
 public:
  // The fade step per 60 Hz frame, scaled by the application speed.
  static constexpr float kFadeStep = 0.15f;

  // Joins the front of the world's corona list and the world's root group;
  // view distances 75 and 100.
  TCorona();
  ~TCorona() override;

  LinkRef coronalink;  // in world->coronas
  float radius = 0;    // half-size of the quad for the current draw
  float radius1 = 0.5f, radius2 = 0.5f;
  int visible = 0;  // the last visibility test
  std::map<const TCamera*, Ref<TCoronaCameraLink>> cameramap;
  float angle = 0;  // distance / 100 * 360; not used for drawing
  float occlusionfade = 1.0f;

  // ---- the entity ------------------------------------------------------------

  int GetClass() const override { return kClassCorona; }
  // Leaves the world's corona list, forgets every camera, then frees the
  // entity.
  void Free() override;
  Ref<TEntity> Copy(int recursive) override;
  // The radii, the visibility and the occlusion fade, then the entity.
  void CopyTo(TEntity& dest, int recursive) override;
  LinkRef AddToGroup(TGroup& g) override;
  // Every camera's fade starts again at 0.
  void HideUpdate() override;
  // The cube of half-size max(radius1, radius2) around the position.
  void UpdateAABB() override;
  // The query is of the centre point alone: never inside it, never culled
  // by it; queries are issued by the corona itself.
  int QueryVolumeContainsPoint(const TVec3&, float) const override { return 0; }
  int OcclusionCulled(RenderView&) override { return 0; }
  void DrawQueryGeometry() override;
  void EnableQueries() override {}
  // Joins a (non-shadow) view's CoronaDrawQueue, then the entity's step.
  void Draw(RenderView& view, int drawChildren) override;

  // ---- the corona --------------------------------------------------------------

  // Reads the camera's pending query (the newer one, else the older) and
  // issues the next one; the new `visible`.
  virtual int UpdateVisibility(TCamera& camera);
  // The camera's fade moved one step, the radius for the distance; the
  // opacity of this draw.
  virtual float Update(TCamera& camera);
  // Draws the sprite for the camera (nothing at opacity 0). A missing corona
  // program is an engine error.
  virtual void Render(TCamera& camera);
  // r2 -1 takes r1.
  virtual void SetRadius(float r1, float r2);

  // Drops the camera's fade and queries.
  void ForgetCamera(const TCamera& camera);

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;
};

// A corona in the current world; with a parent it sits at the parent's
// origin.
//@lua global TEntity CreateCorona(TEntity* parent)
//@lua global void SetCoronaRadius(TCorona& corona, float r1, float r2) = corona.SetRadius(r1, r2)
Ref<TCorona> CreateCorona(TEntity* parent);

namespace render {
// A camera that is freed leaves every corona's fades.
void ForgetCoronaCamera(const TCamera& camera);
}  // namespace render

}  // namespace engine
