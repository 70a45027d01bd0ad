/*
 * Starts the script subsystem once: it registers its four classes, adds a flip hook that runs
 * RunFlipHook, and adds a shutdown step that closes the engine's Lua state.
 */
#include "engine/script/module.h"

#include "engine/core/startup.h"
#include "engine/platform/graphics.h"
#include "engine/script/list_enum_wrapper.h"
#include "engine/script/lua_error.h"
#include "engine/script/lua_state.h"
#include "engine/script/lua_stream.h"
#include "engine/script/script_calls.h"

namespace engine::script {

void InitModule() {
  if (!startup::Once("script")) return;
  class_registry::Register(TLuaState::StaticClass());
  class_registry::Register(TLuaError::StaticClass());
  class_registry::Register(TLuaStream::StaticClass());
  class_registry::Register(TListEnumWrapper::StaticClass());

  platform::AddFlipHook(0, [](void*) { RunFlipHook(); }, nullptr);
  startup::AddShutdownStep(startup::kShutdownScripts, &CloseEngineLuaState);
}

}  // namespace engine::script
