// Exports of the space transforms: arrays are read, carried from the source
// entity's space into the destination's (0 is world space) and written back.
#include "engine/core/export_frame.h"
#include "engine/scene/entity.h"
#include "engine/scene/space_transform.h"

using namespace engine;

namespace {

const TEntity* Space(void* handle, const char* what) { return exports::OptArg<TEntity>(handle, what); }

template <class F>
int CarryVec3(float* v, void* source, void* destination, F carry) {
  return exports::Guard([&] {
    const TVec3 out = carry(Vec3(v[0], v[1], v[2]), Space(source, "source"), Space(destination, "destination"));
    v[0] = out.x, v[1] = out.y, v[2] = out.z;
    return 0;
  });
}

}  // namespace

ENGINE_EXPORT int TFormPoint(float* point, void* source, void* destination) {
  return CarryVec3(point, source, destination, [](const TVec3& p, const TEntity* s, const TEntity* d) {
    return engine::TFormPoint(p, s, d);
  });
}

ENGINE_EXPORT int TFormVector(float* vector, void* source, void* destination) {
  return CarryVec3(vector, source, destination, [](const TVec3& v, const TEntity* s, const TEntity* d) {
    return engine::TFormVector(v, s, d);
  });
}

ENGINE_EXPORT int TFormNormal(float* normal, void* source, void* destination) {
  return CarryVec3(normal, source, destination, [](const TVec3& n, const TEntity* s, const TEntity* d) {
    return engine::TFormNormal(n, s, d);
  });
}

ENGINE_EXPORT int TFormQuat(float* quat, void* source, void* destination) {
  return exports::Guard([&] {
    const TQuat q = engine::TFormQuat(Quat(quat[0], quat[1], quat[2], quat[3]), Space(source, "source"),
                                      Space(destination, "destination"));
    quat[0] = q.x, quat[1] = q.y, quat[2] = q.z, quat[3] = q.w;
    return 0;
  });
}

ENGINE_EXPORT int TFormPlane(float* plane, void* source, void* destination) {
  return exports::Guard([&] {
    TPlane p = Plane(plane[0], plane[1], plane[2], plane[3]);
    engine::TFormPlane(p, Space(source, "source"), Space(destination, "destination"));
    plane[0] = p.nx, plane[1] = p.ny, plane[2] = p.nz, plane[3] = p.d;
    return 0;
  });
}
