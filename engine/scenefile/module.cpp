#include "engine/scenefile/module.h"

#include "engine/core/startup.h"
#include "engine/scenefile/scene_commands.h"

namespace engine::scenefile {

void InitModule() {
  if (!startup::Once("scenefile")) return;
  RegisterScriptFunctions();
}

}  // namespace engine::scenefile
