/*
 * Runs engine-to-script calls on the engine's Lua state and backs the host exports. Each call
 * takes EngineLuaState, answers kMissing when the state or its target is absent, and lets
 * LuaStackKeeper undo whatever it pushed on every return. Lookups use raw gets, so no metamethod
 * runs.
 */
#include "engine/script/script_calls.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_state.h"

namespace engine::script {
namespace {

// The key is pushed before the get, so `table` must not be a relative index such as -1.
void PushRaw(lua_State* L, int table, std::string_view key) {
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, table);
}

}  // namespace

CallResult CallGlobalHook(std::string_view name, Object* argument) {
  TLuaState* s = EngineLuaState();
  if (!s) return CallResult::kMissing;
  LuaStackKeeper keep(*s);
  lua_State* L = s->L;
  PushRaw(L, LUA_GLOBALSINDEX, name);
  if (!lua_isfunction(L, -1)) return CallResult::kMissing;
  s->PushObject(argument);
  return s->Invoke(1, 0) ? CallResult::kDone : CallResult::kFailed;
}

CallResult CallTableFunction(std::string_view table, Object* key, std::string_view function) {
  TLuaState* s = EngineLuaState();
  if (!s || !key) return CallResult::kMissing;
  LuaStackKeeper keep(*s);
  lua_State* L = s->L;
  PushRaw(L, LUA_GLOBALSINDEX, table);
  if (!lua_istable(L, -1)) return CallResult::kMissing;
  s->PushObject(key);
  // The object's userdata is the key, so each object finds its own entry.
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) return CallResult::kMissing;
  lua_replace(L, -2);  // the entry takes the table's place
  // The entry's absolute index is passed because PushRaw pushes the key first, which would shift a
  // relative -1.
  PushRaw(L, lua::Top(L), function);
  if (!lua_isfunction(L, -1)) return CallResult::kMissing;
  lua_insert(L, -2);  // function, then the entry as self
  return s->Invoke(1, 0) ? CallResult::kDone : CallResult::kFailed;
}

void RunFlipHook() {
  TLuaState* s = EngineLuaState();
  if (!s) return;
  LuaStackKeeper keep(*s);
  if (s->SetFunction("FlipHook")) s->Invoke(0, 0);
}

namespace host {

lua_State* EngineState() {
  TLuaState* s = EngineLuaState();
  return s ? s->L : nullptr;
}

int StackSize(lua_State* L) { return lua::Top(L); }

void PushObject(lua_State* L, Object* o) { script::PushObject(L, o); }

void Pop(lua_State* L, int count) {
  // lua_settop with -n-1 drops n values; the min keeps it to the stack, so 5 on a stack of 3
  // empties it.
  if (count > 0) lua_settop(L, -std::min(count, lua::Top(L)) - 1);
}

void SetGlobal(lua_State* L, const std::string& name) {
  if (lua::Top(L) < 1) RuntimeError("lua_setglobal: the stack is empty");
  lua_pushlstring(L, name.data(), name.size());
  // The key goes below the value, the order lua_rawset needs.
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace host
}  // namespace engine::script
