// The start-up of emitters and coronas: their classes and the hooks through
// which the world update runs the emitters and a camera draws its queued
// emitters and coronas.
#include "engine/core/class_registry.h"
#include "engine/render/camera.h"
#include "engine/render/corona.h"
#include "engine/render/emitter.h"
#include "engine/render/hooks.h"
#include "engine/scene/hooks.h"

namespace engine::render {

namespace {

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
  InstallHooks();
}

}  // namespace engine::render
