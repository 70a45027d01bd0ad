#include "engine/net/module.h"

#include "engine/core/startup.h"

namespace engine::net {

void InitModule() {
  if (!startup::Once("net")) return;
}

}  // namespace engine::net
