// TEmitter's class descriptor: what scripts see of an emitter. The entity's
// own operations reach the emitter's overrides through the entity's
// descriptor; the particle arrays and most settings stay hidden.
#include "engine/render/camera.h"
#include "engine/render/emitter.h"

namespace engine {

namespace {

TEmitter* Self(void* self) { return ClassBuilder<TEmitter>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }

void DescribeMethods(ClassBuilder<TEmitter>& b) {
  b.Method("IsPaused", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->IsPaused()); });
  b.Method("Pause", [](void* s, MethodCall&) { Self(s)->Pause(); });
  b.Method("Resume", [](void* s, MethodCall&) { Self(s)->Resume(); });
  b.Method("SortSurface", [](void* s, MethodCall& c) { Self(s)->SortSurface(c.ObjectArgOf<TCamera>(0)); });
  b.Method("SetRadius", [](void* s, MethodCall& c) { Self(s)->SetRadius(F(c, 0), F(c, 1)); });
  // A missing or nil spread keeps the spread.
  b.Method("SetVelocity", [](void* s, MethodCall& c) {
    const auto* spread = c.ArgCount() > 1 ? static_cast<const TVec3*>(c.ValueArg(1, TVec3::StaticClass())) : nullptr;
    Self(s)->SetVelocity(c.ValueArgOf<TVec3>(0), spread);
  });
  b.Method("SetWaver", [](void* s, MethodCall& c) { Self(s)->SetWaver(F(c, 0)); });
  b.Method("SetArea", [](void* s, MethodCall& c) { Self(s)->SetArea(c.ValueArgOf<TVec3>(0)); });
  b.Method("SetRotationSpeed", [](void* s, MethodCall& c) { Self(s)->SetRotationSpeed(F(c, 0)); });
  b.Method("SetAcceleration", [](void* s, MethodCall& c) { Self(s)->SetAccelerationf(F(c, 0), F(c, 1), F(c, 2)); });
}

}  // namespace

const ClassInfo& TEmitter::StaticClass() {
  return DescribeClass<TEmitter, TEntity>("TEmitter", [](ClassBuilder<TEmitter>& b) {
    b.Field<&TEmitter::waver>("waver");
    b.Field<&TEmitter::radius1>("radius1");
    b.Field<&TEmitter::radius2>("radius2");
    b.Field<&TEmitter::particlealpha>("particlealpha");
    DescribeMethods(b);
  });
}

}  // namespace engine
