/*
 * Runs the scene file module's start-up once, through startup::Once.
 */
#include "engine/scenefile/module.h"

#include "engine/core/startup.h"

namespace engine::scenefile {

void InitModule() {
  startup::Once("scenefile");
}

}  // namespace engine::scenefile
