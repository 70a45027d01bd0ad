#include "engine/glue/module.h"

#include "engine/core/startup.h"

namespace luaglue_gen {
// The generated table (tools/luaglue): every layer's registrations.
void RegisterAll();
}  // namespace luaglue_gen

namespace engine::glue {

void InitModule() {
  if (!startup::Once("glue")) return;
  script_init::AddPre([](void*) {
    static const bool registered = [] {
      luaglue_gen::RegisterAll();
      return true;
    }();
    (void)registered;
  });
}

}  // namespace engine::glue
