/*
 * Holds the entity helpers that do more than forward to one TEntity operation: distances between
 * global positions, a key copy that keeps the destination's "class" key, a frustum-then-occlusion
 * cull test, a collision type converted to int without undefined behaviour, an existence test, a
 * switch between the global and local box refresh, and a debug box draw. Each helper works on the
 * entity references it is given. The only shared state it touches is the fixed-function model-view
 * stack, which DrawBoxProxy pushes and pops in pairs.
 */
#include "engine/scene/entity_commands.h"

#include <cmath>
#include <limits>

#include "engine/platform/fixed_function.h"
#include "engine/scene/entity.h"
#include "engine/scene/render_view.h"

namespace engine::scene {

float EntityDistance(const TEntity& a, const TEntity& b) {
  // Both points are translations of the global matrices, so the hierarchy is taken into account.
  return PointDistance(a.mat.Translation(), b.mat.Translation());
}

float EntityDistanceSquared(const TEntity& a, const TEntity& b) {
  // This skips the square root, so comparing results against a squared threshold gives the same
  // ordering as EntityDistance.
  return PointDistanceSquared(a.mat.Translation(), b.mat.Translation());
}

void CopyEntityKeys(TEntity& source, TEntity& destination) {
  // The destination's class is read before it is overwritten. If the destination had none, this
  // yields "", and the SetKey below erases any "class" key copied from the source.
  const std::string cls = destination.GetKey("class", "");
  const auto copy = source.keys;  // source and destination may be one entity
  destination.keys = copy;
  destination.SetKey("class", cls);
}

int EntityCulled(TEntity& e, RenderView& camera) {
  // This keeps a reference on the entity while both tests run.
  Ref<TEntity> hold(&e);
  if (e.Culled(camera)) return 1;
  // The occlusion test is reached only when the frustum test does not cull, and its result is
  // returned as given.
  return e.OcclusionCulled(camera);
}

int GetEntityType(const TEntity& e) {
  // Scripts may store any number in the field; keep the conversion defined.
  const double t = std::trunc(double(e.collisiontype));
  // NaN fails both comparisons, so the negation sends it to 0 together with out-of-range values.
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(t);
}

// Only a valid field of exactly 1 counts as existing, and a null pointer gives 0.
int EntityExists(const TEntity* e) { return e && e->valid == 1 ? 1 : 0; }

void UpdateEntityAABB(TEntity& e, int flag) {
  // A nonzero flag rebuilds the global box from localaabb and mat. A zero flag refreshes only the
  // local box.
  if (flag)
    e.UpdateAABB();
  else
    e.UpdateLocalAABB();
}

void DrawBoxProxy(const TAABB& b) {
  // The box's centre and size scale the model-view, so the unit cube drawn next covers the box.
  // The push must be paired with the pop below.
  platform::PushModelViewBox(b.cx, b.cy, b.cz, b.w, b.h, b.d);
  RenderView::DrawUnitCube();
  platform::PopModelView();
}

}  // namespace engine::scene
