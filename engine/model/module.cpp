#include "engine/model/module.h"

#include "engine/core/startup.h"
#include "engine/model/model_commands.h"

namespace engine::models {

void InitModule() {
  if (!startup::Once("model")) return;
  InitModels();
}

}  // namespace engine::models
