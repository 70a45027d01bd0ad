// The start-up of emitters and coronas: their classes and the hook through
// which the world update runs the emitters.
#include "engine/core/class_registry.h"
#include "engine/render/corona.h"
#include "engine/render/emitter.h"
#include "engine/scene/hooks.h"

namespace engine::render {

void InitEmitters() {
  class_registry::Register(TEmitter::StaticClass());
  class_registry::Register(TCorona::StaticClass());
  class_registry::Register(TCoronaCameraLink::StaticClass());
  scene::Hooks().update.updateEmitters = [](TWorld& world) { UpdateEmitters(world); };
}

}  // namespace engine::render
