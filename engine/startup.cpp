/*
 * Starts the library by running each subsystem's module start-up in a fixed order, lowest layer
 * first, and then the application start-up. The Once guard makes a second call, such as a test
 * calling after the library load, return without starting anything again.
 */
#include "engine/startup.h"

#include "engine/audio/module.h"
#include "engine/core/module.h"
#include "engine/core/startup.h"
#include "engine/glue/module.h"
#include "engine/material/module.h"
#include "engine/mesh/module.h"
#include "engine/model/module.h"
#include "engine/net/module.h"
#include "engine/physics/module.h"
#include "engine/platform/module.h"
#include "engine/render/module.h"
#include "engine/scene/module.h"
#include "engine/scenefile/module.h"
#include "engine/script/module.h"
#include "engine/surface/module.h"
#include "engine/terrain/module.h"
#include "engine/texture/module.h"

namespace engine {

void LibraryStartup() {
  if (!startup::Once("library")) return;
  // Lowest layer first, as engine/CMakeLists.txt lists them.
  core::InitModule();
  platform::InitModule();
  physics::InitModule();
  script::InitModule();
  audio::InitModule();
  textures::InitModule();
  materials::InitModule();
  surfaces::InitModule();
  scene::InitModule();
  meshes::InitModule();
  models::InitModule();
  render::InitModule();
  terrain::InitModule();
  net::InitModule();
  scenefile::InitModule();
  glue::InitModule();
  // The application starts only after every module above, glue included, has started.
  startup::InitApplication();
}

}  // namespace engine
