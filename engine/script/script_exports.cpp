// The host's script exports: reaching the engine's Lua state directly. This
// file sees the export list and never LuaJIT's header (several names are
// the same); the work is done in script_calls.cpp.
#include "engine/core/export_frame.h"
#include "engine/script/script_calls.h"

using namespace engine;

namespace {
lua_State* State(void* handle) { return static_cast<lua_State*>(handle); }
}  // namespace

ENGINE_EXPORT void* GetLuaState(void) {
  return exports::Guard([&]() -> void* { return script::host::EngineState(); });
}

ENGINE_EXPORT int lua_gettop(void* state) {
  return exports::Guard([&] { return script::host::StackSize(State(state)); });
}

ENGINE_EXPORT int lua_pushobject(void* state, void* object) {
  return exports::Do([&] { script::host::PushObject(State(state), exports::ToObject(object)); });
}

ENGINE_EXPORT int lua_pop(void* state, int count) {
  return exports::Do([&] { script::host::Pop(State(state), count); });
}

ENGINE_EXPORT int lua_setglobal(void* state, const char* name) {
  return exports::Do([&] { script::host::SetGlobal(State(state), exports::Str(name)); });
}
