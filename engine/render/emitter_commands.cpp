// The start-up of emitters and coronas: their classes, the hooks through
// which the world update runs the emitters and a camera draws its queued
// emitters and coronas, and the script functions of both command families.
#include "engine/core/class_registry.h"
#include "engine/render/camera.h"
#include "engine/render/corona.h"
#include "engine/render/emitter.h"
#include "engine/render/hooks.h"
#include "engine/scene/hooks.h"
#include "engine/script/script_binding.h"

namespace engine::render {

namespace {

float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

template <class T>
T* OptArg(MethodCall& c, int i) {
  return c.ArgCount() > i && c.ObjectArg(i) ? &c.ObjectArgOf<T>(i) : nullptr;
}

const TVec3* OptVec(MethodCall& c, int i) {
  return c.ArgCount() > i ? static_cast<const TVec3*>(c.ValueArg(i, TVec3::StaticClass())) : nullptr;
}

TEmitter& EmitterArg(MethodCall& c) { return c.ObjectArgOf<TEmitter>(0); }

void RegisterScriptFunctions() {
  using script::RegisterMethod;
  RegisterMethod(nullptr, "CreateEmitter", [](void*, MethodCall& c) {
    c.ReturnObject(CreateEmitter(I(c, 0), I(c, 1), OptVec(c, 2), I(c, 3), OptArg<TEntity>(c, 4)).get());
  });
  RegisterMethod(nullptr, "PauseEmitter", [](void*, MethodCall& c) { EmitterArg(c).Pause(); });
  RegisterMethod(nullptr, "ResumeEmitter", [](void*, MethodCall& c) { EmitterArg(c).Resume(); });
  RegisterMethod(nullptr, "EmitterPaused", [](void*, MethodCall& c) { c.ReturnNumber(EmitterArg(c).IsPaused()); });
  RegisterMethod(nullptr, "SetEmitterAcceleration", [](void*, MethodCall& c) {
    const TVec3& v = c.ValueArgOf<TVec3>(1);
    EmitterArg(c).SetAccelerationf(v.x, v.y, v.z);
  });
  RegisterMethod(nullptr, "SetEmitterRadius", [](void*, MethodCall& c) { EmitterArg(c).SetRadius(F(c, 1), F(c, 2)); });
  RegisterMethod(nullptr, "SetEmitterArea",
                 [](void*, MethodCall& c) { EmitterArg(c).SetArea(c.ValueArgOf<TVec3>(1)); });
  RegisterMethod(nullptr, "SetEmitterRotationSpeed",
                 [](void*, MethodCall& c) { EmitterArg(c).SetRotationSpeed(F(c, 1)); });
  RegisterMethod(nullptr, "SetEmitterWaver", [](void*, MethodCall& c) { EmitterArg(c).SetWaver(F(c, 1)); });
  RegisterMethod(nullptr, "ResetEmitter", [](void*, MethodCall& c) { EmitterArg(c).Reset(); });
  RegisterMethod(nullptr, "CreateCorona",
                 [](void*, MethodCall& c) { c.ReturnObject(CreateCorona(OptArg<TEntity>(c, 0)).get()); });
  RegisterMethod(nullptr, "SetCoronaRadius", [](void*, MethodCall& c) {
    c.ObjectArgOf<TCorona>(0).SetRadius(F(c, 1), F(c, 2));
  });
}

void InstallHooks() {
  scene::Hooks().update.updateEmitters = [](TWorld& world) { UpdateEmitters(world); };
  EffectDrawHooks& effects = Hooks().effects;
  effects.drawEmitter = [](TEntity& e, TCamera& camera, int flag) {
    if (auto* emitter = dynamic_cast<TEmitter*>(&e)) emitter->DrawParticles(camera, flag);
  };
  effects.renderCorona = [](TEntity& e, TCamera& camera) {
    if (auto* corona = dynamic_cast<TCorona*>(&e)) corona->Render(camera);
  };
}

}  // namespace

void InitEmitters() {
  class_registry::Register(TEmitter::StaticClass());
  class_registry::Register(TCorona::StaticClass());
  class_registry::Register(TCoronaCameraLink::StaticClass());
  script::ExposeClass(TEmitter::StaticClass());
  RegisterScriptFunctions();
  InstallHooks();
}

}  // namespace engine::render
