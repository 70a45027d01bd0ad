// Exports of the body family: rigid bodies, their velocities, forces and
// contact settings. Vectors are taken as given.
#include "engine/core/export_frame.h"
#include "engine/scene/body.h"
#include "engine/scene/export_args.h"
#include "engine/surface/surface.h"

using namespace engine;

namespace {
using exports::Body;
}  // namespace

// Every int export here wraps a single body call in exports::Do and returns Do's result to the
// caller. The handle is resolved through Body, which yields a TBody reference. The two floats go
// to SetFriction in the order given.
ENGINE_EXPORT int SetBodyFriction(void* body, float s, float k) {
  return exports::Do([&] { Body(body).SetFriction(s, k); });
}
ENGINE_EXPORT int SetBodySoftness(void* body, float s) {
  return exports::Do([&] { Body(body).SetSoftness(s); });
}
ENGINE_EXPORT int SetBodyBuoyancyMode(void* body, int mode) {
  return exports::Do([&] { Body(body).SetBuoyancyMode(mode); });
}
// The three floats are read through VecArg before SetVelocity runs. On a controller, SetVelocity
// is overridden: with global 0 the vector is taken in the controller's own space and turned into
// world space.
ENGINE_EXPORT int SetBodyVelocity(void* body, const float* velocity, int global) {
  return exports::Do([&] { Body(body).SetVelocity(exports::VecArg<TVec3>(velocity, "velocity"), global); });
}
ENGINE_EXPORT int SetBodyElasticity(void* body, float e) {
  return exports::Do([&] { Body(body).SetElasticity(e); });
}
ENGINE_EXPORT int SetBodyStepMode(void* body, int mode) {
  // Writes the field directly, with no setter. A controller's ground-cast prefilter rejects any
  // body whose stepmode is 0, so a controller cannot stand on it.
  return exports::Do([&] { Body(body).stepmode = mode; });
}
ENGINE_EXPORT int SetBodyOmega(void* body, const float* omega, int global) {
  return exports::Do([&] { Body(body).SetOmega(exports::VecArg<TVec3>(omega, "omega"), global); });
}
// The result is written through VecOut into the caller's three floats. On a controller,
// GetVelocity returns its stored velocity, converted into the controller's own space when global
// is 0.
ENGINE_EXPORT int GetBodyVelocity(void* body, float* velocity, int global) {
  return exports::Do([&] { exports::VecOut(Body(body).GetVelocity(global), velocity, "velocity"); });
}
ENGINE_EXPORT int GetBodyOmega(void* body, float* omega, int global) {
  return exports::Do([&] { exports::VecOut(Body(body).GetOmega(global), omega, "omega"); });
}
ENGINE_EXPORT int SetBodyForce(void* body, const float* force, int global) {
  return exports::Do([&] { Body(body).SetForce(exports::VecArg<TVec3>(force, "force"), global); });
}
ENGINE_EXPORT int SetBodyTorque(void* body, const float* torque, int global) {
  return exports::Do([&] { Body(body).SetTorque(exports::VecArg<TVec3>(torque, "torque"), global); });
}
ENGINE_EXPORT int AddBodyForce(void* body, const float* force, int global) {
  return exports::Do([&] { Body(body).AddForce(exports::VecArg<TVec3>(force, "force"), global); });
}
ENGINE_EXPORT int AddBodyTorque(void* body, const float* torque, int global) {
  return exports::Do([&] { Body(body).AddTorque(exports::VecArg<TVec3>(torque, "torque"), global); });
}
// There is no global flag here: force and point are both read through VecArg and passed to
// AddForceAtPoint as given.
ENGINE_EXPORT int AddBodyForceAtPoint(void* body, const float* force, const float* point) {
  return exports::Do([&] {
    TBody& b = Body(body);
    b.AddForceAtPoint(exports::VecArg<TVec3>(force, "force"), exports::VecArg<TVec3>(point, "point"));
  });
}
// On a controller, SetMass only stores the value and the library body stays massless. A controller
// with mass 0 still takes its new heading in Update_ but skips the rest of its step.
ENGINE_EXPORT int SetBodyMass(void* body, float mass) {
  return exports::Do([&] { Body(body).SetMass(mass); });
}
ENGINE_EXPORT int SetBodyMassCenter(void* body, const float* center) {
  return exports::Do([&] { Body(body).SetMassCenter(exports::VecArg<TVec3>(center, "center")); });
}
// The mass as last set, not read back from the physics library.
ENGINE_EXPORT float GetBodyMass(void* body) {
  // Guard hands back the lambda's float, which is the mass field itself.
  return exports::Guard([&] { return Body(body).mass; });
}
ENGINE_EXPORT int SweptCollision(void* body, int mode) {
  return exports::Do([&] { Body(body).SetSweptCollisionMode(mode); });
}
// Each creator builds its entity inside Guard and returns the handle made by ToHandle. The parent
// is read with OptArg.
ENGINE_EXPORT void* LoadBody(const char* path, void* parent) {
  return exports::Guard([&] {
    return exports::ToHandle(engine::LoadBody(exports::Str(path), exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT void* CreateBodyBox(float w, float h, float d, void* parent) {
  return exports::Guard([&] {
    return exports::ToHandle(engine::CreateBodyBox(w, h, d, exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT void* CreateBodyCylinder(float r, float h, void* parent) {
  return exports::Guard([&] {
    return exports::ToHandle(engine::CreateBodyCylinder(r, h, exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT void* CreateBodyCone(float r, float h, void* parent) {
  return exports::Guard([&] {
    return exports::ToHandle(engine::CreateBodyCone(r, h, exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT void* CreateBodySphere(float r, void* parent) {
  return exports::Guard(
      [&] { return exports::ToHandle(engine::CreateBodySphere(r, exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodyPivot(void* parent) {
  return exports::Guard(
      [&] { return exports::ToHandle(engine::CreateBodyPivot(exports::OptArg<TEntity>(parent, "parent"))); });
}
// The surface is read with exports::Arg, where the parent uses OptArg.
ENGINE_EXPORT void* CreateBodyTree(void* surface, void* parent) {
  return exports::Guard([&] {
    return exports::ToHandle(engine::CreateBodyTree(exports::Arg<TSurface>(surface, "surface"),
                                                    exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT void* CreateBodyHull(void* surface, void* parent) {
  return exports::Guard([&] {
    return exports::ToHandle(engine::CreateBodyHull(exports::Arg<TSurface>(surface, "surface"),
                                                    exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT int SetBodyGravityMode(void* body, int mode) {
  return exports::Do([&] { Body(body).SetGravityMode(mode); });
}
ENGINE_EXPORT int SetBodyDamping(void* body, float linear, float angular) {
  return exports::Do([&] { Body(body).SetDamping(linear, angular); });
}
// Unlike the setters, both Calc exports return void, so Do's result is not passed back. The
// computed vector reaches the caller only through VecOut.
ENGINE_EXPORT void CalcBodyOmega(void* body, const float* rotation, float rate, float* omega) {
  exports::Do([&] {
    TBody& b = Body(body);
    exports::VecOut(b.CalcOmega(exports::VecArg<TVec3>(rotation, "rotation"), rate), omega, "omega");
  });
}
ENGINE_EXPORT void CalcBodyVelocity(void* body, const float* position, float rate, float* velocity) {
  exports::Do([&] {
    TBody& b = Body(body);
    exports::VecOut(b.CalcVelocity(exports::VecArg<TVec3>(position, "position"), rate), velocity, "velocity");
  });
}
