#include "engine/audio/module.h"

#include "engine/core/startup.h"

namespace engine::audio {

void InitModule() {
  if (!startup::Once("audio")) return;
}

}  // namespace engine::audio
