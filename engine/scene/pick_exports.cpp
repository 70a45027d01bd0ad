// Exports of the pick family. Each export stores the host's filter (or none)
// for the relay and hands the relay to the pick; a hit is copied into the
// caller's record and the TPick dropped; a miss leaves the record as it was.
// Points are taken as given.
#include "engine/core/export_frame.h"
#include "engine/scene/entity.h"
#include "engine/scene/export_args.h"
#include "engine/scene/pick.h"
#include "engine/scene/render_view.h"
#include "engine/surface/surface.h"

using namespace engine;

namespace {

using exports::Entity;

// Resolves the handle as an entity, then requires a RenderView. Any other entity raises a run-time
// error that names its class.
RenderView& Camera(void* handle) {
  TEntity& e = Entity(handle, "camera");
  auto* view = dynamic_cast<RenderView*>(&e);
  if (!view) RuntimeError(std::string("camera is a ") + e.Class().name + ", not a camera");
  return *view;
}

// Stores the host filter, null included, before the pick runs, because the relay reads it during
// the pick. Every export overwrites it, so the stored filter is always the latest caller's.
PickFilter UseFilter(EnginePickFilter filter) {
  scene::SetHostPickFilter(filter);
  return &scene::PickFilterRelay;
}

// A miss returns 0 and leaves the record untouched. A hit returns 1 even with a null record. The
// vegetation index and the TVec3 copies are not carried over.
int Deliver(const Ref<TPick>& pick, EnginePickResult* result) {
  if (!pick) return 0;
  if (result) {
    result->entity = exports::ToHandle(pick->entity.get());
    result->surface = exports::ToHandle(pick->surface.get());
    result->x = pick->x;
    result->y = pick->y;
    result->z = pick->z;
    result->nx = pick->nx;
    result->ny = pick->ny;
    result->nz = pick->nz;
    result->triangle = pick->triangle;
  }
  return 1;
}

}  // namespace

// Both points are read before the pick, so a bad start or end raises its error before any picking.
ENGINE_EXPORT int PointVisible(const float* start, const float* end, float radius, int collisionType,
                               EnginePickFilter filter) {
  return exports::Guard([&] {
    const TVec3 a = exports::VecArg<TVec3>(start, "start"), b = exports::VecArg<TVec3>(end, "end");
    return engine::PointVisible(a, b, radius, collisionType, UseFilter(filter));
  });
}

ENGINE_EXPORT int EntityVisible(void* entity1, void* entity2, float radius, int collisionType,
                                EnginePickFilter filter) {
  return exports::Guard([&] {
    TEntity& a = Entity(entity1, "entity1");
    TEntity& b = Entity(entity2, "entity2");
    return engine::EntityVisible(a, b, radius, collisionType, UseFilter(filter));
  });
}

// Returns 1 on a hit and 0 on a miss, the same result Deliver gives.
ENGINE_EXPORT int LinePick(EnginePickResult* result, const float* start, const float* end, float radius,
                           int collisionType, EnginePickFilter filter) {
  return exports::Guard([&] {
    const TVec3 a = exports::VecArg<TVec3>(start, "start"), b = exports::VecArg<TVec3>(end, "end");
    return Deliver(engine::LinePick(a, b, radius, collisionType, UseFilter(filter)), result);
  });
}

ENGINE_EXPORT int CameraPick(EnginePickResult* result, void* camera, const float* point, float radius,
                             int collisionType, EnginePickFilter filter) {
  return exports::Guard([&] {
    // The camera is checked before the point is read, so a wrong camera handle is reported first.
    RenderView& view = Camera(camera);
    const TVec3 p = exports::VecArg<TVec3>(point, "point");
    return Deliver(engine::CameraPick(view, p, radius, collisionType, UseFilter(filter)), result);
  });
}

ENGINE_EXPORT int EntityPick(EnginePickResult* result, void* entity, float range, float radius, int collisionType,
                             EnginePickFilter filter) {
  return exports::Guard([&] {
    TEntity& e = Entity(entity, "entity");
    return Deliver(engine::EntityPick(e, range, radius, collisionType, UseFilter(filter)), result);
  });
}
