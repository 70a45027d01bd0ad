// Picking: the first thing a line segment meets in the current world. The
// pick walks the world's scene octree and its terrains, ray-casts the
// surfaces of meshes, the terrains and their vegetation, and keeps the
// nearest hit as a TPick. Every accepted hit moves the segment's end onto
// itself, so every later test (boxes, surfaces, terrain) runs against the
// shortened segment; of equally near hits the one tested last wins.
//
// A pick works on one module-wide state (the segment, the collision type,
// the filter, the radius and the result); the vegetation pick of a terrain
// reads and moves it too. Picks do not nest: a filter must not pick.
#pragma once

#include "engine/core/class_registry.h"
#include "engine/core/vec3.h"

namespace engine {

class TEntity;
class TSurface;
class RenderView;

// One hit.
//@lua include engine/surface/surface.h
//@lua class
class TPick : public Object {
  ENGINE_CLASS(TPick)
 public:
  TPick();
  ~TPick() override;

  //@lua field
  Ref<TEntity> entity;    // for a vegetation hit, the terrain that owns it
  //@lua field
  Ref<TSurface> surface;  // null for a terrain hit
  float x = 0, y = 0, z = 0;     // world space
  float nx = 0, ny = 0, nz = 0;  // world space, unit length
  //@lua field
  int triangle = 0;              // -1 for a terrain hit
  //@lua field
  TVec3 position;                // the same position and normal again
  //@lua field
  TVec3 normal;
  //@lua field
  int vegetationindex = 0;  // -1 for mesh and terrain hits
};

// The filter of a pick: 0 tells the pick not to test that entity.
using PickFilter = int (*)(TEntity& entity);

// The segment start-end; null when nothing is hit (or no world is
// current). Collision type 0 tests everything; any other type tests only
// the surfaces and terrains whose response with it is not 0. The radius is
// handed to the ray casts, which test a thin ray: no result depends on it.
//@lua global TPick LinePick(TVec3& start, TVec3& end, float radius, int collisionType)
//@+ = LinePick(start, end, radius, collisionType, nullptr)
Ref<TPick> LinePick(const TVec3& start, const TVec3& end, float radius, int collisionType, PickFilter filter);
// From the entity's global position along its global +Z axis for `range`.
//@lua global TPick EntityPick(TEntity& entity, float range, float radius, int collisionType)
//@+ = EntityPick(entity, range, radius, collisionType, nullptr)
Ref<TPick> EntityPick(TEntity& entity, float range, float radius, int collisionType, PickFilter filter);
// From the camera's global position to its ToWorld of the point (x, y in
// viewport pixels, z the distance in front of the camera).
Ref<TPick> CameraPick(RenderView& camera, const TVec3& point, float radius, int collisionType, PickFilter filter);
// 1 when the segment, or the line between the two entities' global
// positions, hits nothing.
//@lua global int PointVisible(TVec3& start, TVec3& end, float radius, int collisionType)
//@+ = PointVisible(start, end, radius, collisionType, nullptr)
int PointVisible(const TVec3& start, const TVec3& end, float radius, int collisionType, PickFilter filter);
//@lua global int EntityVisible(TEntity& a, TEntity& b, float radius, int collisionType)
//@+ = EntityVisible(a, b, radius, collisionType, nullptr)
int EntityVisible(TEntity& a, TEntity& b, float radius, int collisionType, PickFilter filter);

namespace scene {

// The state of the pick that is running.
struct PickState {
  TVec3 lineStart;  // world space
  TVec3 lineEnd;    // world space; moved onto each accepted hit
  int collisionType = 0;
  PickFilter filter = nullptr;
  float radius = 0;
  Ref<TPick> result;  // null while nothing was hit
};
PickState& CurrentPick();

// Records a hit in the running pick: the first one makes its TPick. The
// caller moves the line end onto the hit.
void SetPickResult(TEntity* entity, TSurface* surface, const TVec3& position, const TVec3& normal, int triangle,
                   int vegetationIndex);

// The exported picks' relay to the host's filter: a host function taking
// the entity's address. It is called directly, without holding reclamation
// off; with no host filter stored every entity passes.
using HostPickFilter = int (*)(void* entity);
void SetHostPickFilter(HostPickFilter filter);
int PickFilterRelay(TEntity& entity);

}  // namespace scene

}  // namespace engine
