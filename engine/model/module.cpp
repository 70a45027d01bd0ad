/*
 * Connects models to start-up and to the world update. Registers the model classes and installs
 * the two collision-script hooks, which look through the entity to its TModel and answer 0 or do
 * nothing for any other entity.
 */
#include "engine/model/module.h"

#include "engine/core/startup.h"
#include "engine/model/model.h"
#include "engine/model/model_ref.h"
#include "engine/scene/hooks.h"

namespace engine::models {

namespace {

// Checks the class id first, so dynamic_cast runs only on entities that claim to be models;
// anything else gives null.
const TModel* AsModel(const TEntity& e) { return e.GetClass() == kClassModel ? dynamic_cast<const TModel*>(&e) : nullptr; }

}  // namespace

void InitModule() {
  // A second call finds the "model" guard taken and returns before registering or installing
  // anything again.
  if (!startup::Once("model")) return;
  class_registry::Register(TModelRef::StaticClass());
  class_registry::Register(TModel::StaticClass());
  // The models' part of the world update: their collision scripts.
  scene::WorldUpdateHooks& hooks = scene::Hooks().update;
  hooks.usesCollisionScript = [](const TEntity& e) -> int {
    const TModel* m = AsModel(e);
    return m ? m->UseCollisionScript() : 0;
  };
  hooks.runCollisionScript = [](TEntity& e, TEntity& other, const TVec3& position, const TVec3& normal,
                                const TVec3& force, float speed) {
    if (const TModel* m = AsModel(e))
      const_cast<TModel*>(m)->RunCollisionScript(other, position, normal, force, speed);
  };
}

}  // namespace engine::models
