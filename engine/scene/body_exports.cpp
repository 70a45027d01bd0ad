// Exports of the body family: rigid bodies, their velocities, forces and
// contact settings.
#include "engine/core/export_frame.h"
#include "engine/surface/surface.h"
#include "engine/scene/body.h"

using namespace engine;

namespace {
TBody& Body(void* handle) { return exports::Arg<TBody>(handle, "body"); }
TVec3 In(const float* v) {
  if (!v) RuntimeError("vector is null");
  return {v[0], v[1], v[2]};
}
void Out(const TVec3& v, float* out) {
  if (!out) RuntimeError("vector is null");
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
void* Handle(const Ref<TBody>& b) { return exports::ToHandle(b.get()); }
}  // namespace

ENGINE_EXPORT int SetBodyFriction(void* body, float s, float k) {
  return exports::Do([&] { Body(body).SetFriction(s, k); });
}
ENGINE_EXPORT int SetBodySoftness(void* body, float s) {
  return exports::Do([&] { Body(body).SetSoftness(s); });
}
ENGINE_EXPORT int SetBodyBuoyancyMode(void* body, int mode) {
  return exports::Do([&] { Body(body).SetBuoyancyMode(mode); });
}
ENGINE_EXPORT int SetBodyVelocity(void* body, const float* v, int global) {
  return exports::Do([&] { Body(body).SetVelocity(In(v), global); });
}
ENGINE_EXPORT int SetBodyElasticity(void* body, float e) {
  return exports::Do([&] { Body(body).SetElasticity(e); });
}
ENGINE_EXPORT int SetBodyStepMode(void* body, int mode) {
  return exports::Do([&] { Body(body).stepmode = mode; });
}
ENGINE_EXPORT int SetBodyOmega(void* body, const float* v, int global) {
  return exports::Do([&] { Body(body).SetOmega(In(v), global); });
}
ENGINE_EXPORT int GetBodyVelocity(void* body, float* out, int global) {
  return exports::Do([&] { Out(Body(body).GetVelocity(global), out); });
}
ENGINE_EXPORT int GetBodyOmega(void* body, float* out, int global) {
  return exports::Do([&] { Out(Body(body).GetOmega(global), out); });
}
ENGINE_EXPORT int SetBodyForce(void* body, const float* v, int global) {
  return exports::Do([&] { Body(body).SetForce(In(v), global); });
}
ENGINE_EXPORT int SetBodyTorque(void* body, const float* v, int global) {
  return exports::Do([&] { Body(body).SetTorque(In(v), global); });
}
ENGINE_EXPORT int AddBodyForce(void* body, const float* v, int global) {
  return exports::Do([&] { Body(body).AddForce(In(v), global); });
}
ENGINE_EXPORT int AddBodyTorque(void* body, const float* v, int global) {
  return exports::Do([&] { Body(body).AddTorque(In(v), global); });
}
ENGINE_EXPORT int AddBodyForceAtPoint(void* body, const float* force, const float* point) {
  return exports::Do([&] { Body(body).AddForceAtPoint(In(force), In(point)); });
}
ENGINE_EXPORT int SetBodyMass(void* body, float mass) {
  return exports::Do([&] { Body(body).SetMass(mass); });
}
ENGINE_EXPORT int SetBodyMassCenter(void* body, const float* v) {
  return exports::Do([&] { Body(body).SetMassCenter(In(v)); });
}
// The mass as last set, not read back from the physics library.
ENGINE_EXPORT float GetBodyMass(void* body) {
  return exports::Guard([&] { return Body(body).mass; });
}
ENGINE_EXPORT int SweptCollision(void* body, int mode) {
  return exports::Do([&] { Body(body).SetSweptCollisionMode(mode); });
}
ENGINE_EXPORT void* LoadBody(const char* path, void* parent) {
  return exports::Guard(
      [&] { return Handle(engine::LoadBody(exports::Str(path), exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodyBox(float w, float h, float d, void* parent) {
  return exports::Guard(
      [&] { return Handle(engine::CreateBodyBox(w, h, d, exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodyCylinder(float r, float h, void* parent) {
  return exports::Guard(
      [&] { return Handle(engine::CreateBodyCylinder(r, h, exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodyCone(float r, float h, void* parent) {
  return exports::Guard(
      [&] { return Handle(engine::CreateBodyCone(r, h, exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodySphere(float r, void* parent) {
  return exports::Guard(
      [&] { return Handle(engine::CreateBodySphere(r, exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodyPivot(void* parent) {
  return exports::Guard(
      [&] { return Handle(engine::CreateBodyPivot(exports::OptArg<TEntity>(parent, "parent"))); });
}
ENGINE_EXPORT void* CreateBodyTree(void* surface, void* parent) {
  return exports::Guard([&] {
    return Handle(engine::CreateBodyTree(exports::Arg<TSurface>(surface, "surface"),
                                         exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT void* CreateBodyHull(void* surface, void* parent) {
  return exports::Guard([&] {
    return Handle(engine::CreateBodyHull(exports::Arg<TSurface>(surface, "surface"),
                                         exports::OptArg<TEntity>(parent, "parent")));
  });
}
ENGINE_EXPORT int SetBodyGravityMode(void* body, int mode) {
  return exports::Do([&] { Body(body).SetGravityMode(mode); });
}
ENGINE_EXPORT int SetBodyDamping(void* body, float linear, float angular) {
  return exports::Do([&] { Body(body).SetDamping(linear, angular); });
}
ENGINE_EXPORT void CalcBodyOmega(void* body, const float* rotation, float rate, float* out) {
  exports::Do([&] { Out(Body(body).CalcOmega(In(rotation), rate), out); });
}
ENGINE_EXPORT void CalcBodyVelocity(void* body, const float* position, float rate, float* out) {
  exports::Do([&] { Out(Body(body).CalcVelocity(In(position), rate), out); });
}
