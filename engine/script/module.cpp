#include "engine/script/module.h"

#include "engine/core/startup.h"

namespace engine::script {

void InitModule() {
  if (!startup::Once("script")) return;
}

}  // namespace engine::script
