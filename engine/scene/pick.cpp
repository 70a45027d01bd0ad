/*
 * Casts a pick segment through the current world and keeps what it hits as a TPick. LinePick fills
 * the shared PickState, walks the octree through PickNode and then each of the world's terrains; a
 * terrain hit moves lineEnd to the hit point, so later tests only cover the segment before it.
 * EntityPick, CameraPick and the visibility checks only build the segment's ends. SetPickResult
 * reuses one TPick per pick, made at the first hit.
 */
#include "engine/scene/pick.h"

#include "engine/core/mat4.h"
#include "engine/physics/collision_table.h"
#include "engine/scene/entity.h"
#include "engine/scene/hooks.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// The host's filter, null until SetHostPickFilter sets it.
scene::HostPickFilter& HostFilter() {
  static scene::HostPickFilter filter = nullptr;
  return filter;
}

// A terrain and then its vegetation, both tested against the pick's current segment.
void PickTerrain(TEntity& terrain) {
  scene::PickState& s = scene::CurrentPick();
  // A terrain that does not answer the pick's type hides its vegetation too.
  if (s.collisionType != 0 &&
      scene::GetCollisionResponse(s.collisionType, scene::CollisionTypeOf(terrain.collisiontype)) == 0)
    return;
  TVec3 hit, normal;
  if (terrain.RayCast(s.lineStart, s.lineEnd, hit, normal, s.radius, 0)) {
    // Later tests, the vegetation's included, then only reach points before this hit.
    s.lineEnd = hit;
    scene::SetPickResult(&terrain, nullptr, hit, normal, -1, -1);
  }
  if (auto vegetation = scene::Hooks().terrain.pickVegetation)
    vegetation(terrain, s.lineStart, s.lineEnd, s.collisionType, s.radius);
}

// One entity and its subtree; always answers 1, so the octree walk goes on.
int PickEntity(TEntity& e) {
  // Holds a reference on the entity for the whole call, across the children's picks and the
  // filter.
  Ref<TEntity> hold(&e);
  scene::PickState& s = scene::CurrentPick();
  // A miss of the recursive box rules out the entity and every child at once.
  if (!e.recursiveaabb.IntersectsRay(s.lineStart, s.lineEnd)) return 1;
  // Children are picked before their parent, each against lineEnd as the earlier picks left it.
  if (e.kids)
    for (auto& kid : e.kids->Items<TEntity>())
      // Hidden children are not there to be hit, any more than to be seen.
      if (kid->countrenderableentities != 0 && !kid->_hidden) PickEntity(*kid);
  const int cls = e.GetClass();
  // Only meshes and terrains are tested themselves; other classes only pass the pick on to their
  // children.
  if (cls != kClassMesh && cls != kClassTerrain) return 1;
  if (s.filter && s.filter(e) == 0) return 1;
  if (!e.aabb.IntersectsRay(s.lineStart, s.lineEnd)) return 1;
  if (cls == kClassTerrain) {
    PickTerrain(e);
  } else {
    e.Pick(s);
  }
  return 1;
}

// Adapts to the octree's visitor; radius, closest flag and filter are ignored because PickEntity
// reads them from PickState.
int PickNode(TEntity& e, float, int, void*) { return PickEntity(e); }

}  // namespace

TPick::TPick() = default;
TPick::~TPick() = default;

const ClassInfo& TPick::StaticClass() {
  return DescribeClass<TPick, Object>("TPick");
}

Ref<TPick> LinePick(const TVec3& start, const TVec3& end, float radius, int collisionType, PickFilter filter) {
  Ref<TWorld> world(TWorld::Current());
  if (!world) return nullptr;
  // Brings the octree up to date so the walk's node and entity boxes match the scene.
  world->UpdateOctree();
  scene::PickState& s = scene::CurrentPick();
  s.filter = filter;
  s.radius = radius;
  s.collisionType = collisionType;
  s.result.reset();
  s.lineStart = start;
  s.lineEnd = end;
  // The walk chooses nodes by the original segment, while each entity test reads the possibly
  // shortened lineEnd.
  if (Ref<TOctreeNode> root = world->octree) root->Raycast(start, end, radius, 0, nullptr, &PickNode);
  if (world->terrains)
    for (auto& terrain : world->terrains->Items<TEntity>()) PickEntity(*terrain);
  // Moves the result out and clears the state so the next pick starts with no result and no
  // filter.
  Ref<TPick> result = std::move(s.result);
  s.result.reset();
  s.filter = nullptr;
  return result;
}

Ref<TPick> EntityPick(TEntity& entity, float range, float radius, int collisionType, PickFilter filter) {
  const TVec3 start = entity.mat.Translation();
  // The entity's k axis, normalized, so range is a distance in world units.
  const TVec3 direction = TVec3{entity.mat.kx, entity.mat.ky, entity.mat.kz}.Normalize();
  return LinePick(start, start + direction * range, radius, collisionType, filter);
}

Ref<TPick> CameraPick(RenderView& camera, const TVec3& point, float radius, int collisionType, PickFilter filter) {
  const TVec3 start = camera.ViewEntity().mat.Translation();
  const TVec3 end = camera.ToWorld(point);
  return LinePick(start, end, radius, collisionType, filter);
}

int PointVisible(const TVec3& start, const TVec3& end, float radius, int collisionType, PickFilter filter) {
  // 0 when anything lies on the segment, 1 when it is clear.
  return LinePick(start, end, radius, collisionType, filter) ? 0 : 1;
}

int EntityVisible(TEntity& a, TEntity& b, float radius, int collisionType, PickFilter filter) {
  return PointVisible(a.mat.Translation(), b.mat.Translation(), radius, collisionType, filter);
}

namespace scene {

PickState& CurrentPick() {
  // One state object for every pick, never freed.
  static auto* s = new PickState;
  return *s;
}

void SetPickResult(TEntity* entity, TSurface* surface, const TVec3& position, const TVec3& normal, int triangle,
                   int vegetationIndex) {
  PickState& s = CurrentPick();
  // Later hits in the same pick overwrite this object's fields.
  if (!s.result) s.result = New<TPick>();
  TPick& r = *s.result;
  r.entity = entity;
  r.surface = surface;
  r.triangle = triangle;
  r.vegetationindex = vegetationIndex;
  r.position = position;
  r.x = position.x, r.y = position.y, r.z = position.z;
  r.normal = normal;
  r.nx = normal.x, r.ny = normal.y, r.nz = normal.z;
}

void SetHostPickFilter(HostPickFilter filter) { HostFilter() = filter; }

int PickFilterRelay(TEntity& entity) {
  const HostPickFilter filter = HostFilter();
  // The host knows an entity by its object handle.
  return filter ? filter(static_cast<Object*>(&entity)) : 1;
}

}  // namespace scene

}  // namespace engine
