#include "engine/startup.h"

#include "engine/audio/module.h"
#include "engine/core/module.h"
#include "engine/core/startup.h"
#include "engine/geometry/module.h"
#include "engine/net/module.h"
#include "engine/render/module.h"
#include "engine/scene/module.h"
#include "engine/script/module.h"
#include "engine/terrain/module.h"

namespace engine {

void LibraryStartup() {
  if (!startup::Once("library")) return;
  core::InitModule();
  scene::InitModule();
  geometry::InitModule();
  render::InitModule();
  terrain::InitModule();
  audio::InitModule();
  net::InitModule();
  script::InitModule();
  startup::InitApplication();
}

}  // namespace engine
