// Exports of the space transforms: arrays are read, carried from the source
// entity's space into the destination's (0 is world space) and written back.
// Points, vectors and normals go through the vector maker (a NaN y takes x,
// a NaN z takes y); quaternions and planes are taken as given.
#include "engine/core/export_frame.h"
#include "engine/scene/entity.h"
#include "engine/scene/space_transform.h"

using namespace engine;

namespace {

const TEntity* Space(void* handle, const char* what) { return exports::OptArg<TEntity>(handle, what); }

// Reads the array v (named what), carries it from source to destination
// and writes the result back into v.
template <class F>
int CarryVec3(float* v, const char* what, void* source, void* destination, F carry) {
  return exports::Do([&] {
    const TVec3 in = exports::MadeVecArg<TVec3>(v, what);
    exports::VecOut(carry(in, Space(source, "source"), Space(destination, "destination")), v, what);
  });
}

}  // namespace

ENGINE_EXPORT int TFormPoint(float* point, void* source, void* destination) {
  return CarryVec3(point, "point", source, destination, [](const TVec3& p, const TEntity* s, const TEntity* d) {
    return engine::TFormPoint(p, s, d);
  });
}

ENGINE_EXPORT int TFormVector(float* vector, void* source, void* destination) {
  return CarryVec3(vector, "vector", source, destination, [](const TVec3& v, const TEntity* s, const TEntity* d) {
    return engine::TFormVector(v, s, d);
  });
}

ENGINE_EXPORT int TFormNormal(float* normal, void* source, void* destination) {
  return CarryVec3(normal, "normal", source, destination, [](const TVec3& n, const TEntity* s, const TEntity* d) {
    return engine::TFormNormal(n, s, d);
  });
}

ENGINE_EXPORT int TFormQuat(float* quat, void* source, void* destination) {
  return exports::Do([&] {
    const TQuat q = exports::VecArg<TQuat>(quat, "quat");
    exports::VecOut(engine::TFormQuat(q, Space(source, "source"), Space(destination, "destination")), quat, "quat");
  });
}

ENGINE_EXPORT int TFormPlane(float* plane, void* source, void* destination) {
  return exports::Do([&] {
    TPlane p = exports::VecArg<TPlane>(plane, "plane");
    engine::TFormPlane(p, Space(source, "source"), Space(destination, "destination"));
    exports::VecOut(p, plane, "plane");
  });
}
