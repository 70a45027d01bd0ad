/*
 * Calls methods of per-object script tables on the engine's state and stores compiled chunks in
 * globals. CallTableMethod looks up table[key][function] with raw gets, calls the function with
 * the entry as self through TLuaState::Invoke, and reads one result. A LuaStackKeeper restores the
 * stack on every return, including the result and any error value a failed call leaves.
 */
#include "engine/script/model_hook_call.h"

#include "engine/script/lua_api.h"
#include "engine/script/lua_state.h"

namespace engine::script {
namespace {

void PushField(lua_State* L, int table, std::string_view key) {
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, table);
}

void PushArg(TLuaState& s, const HookArg& a) {
  lua_State* L = s.L;
  switch (a.kind()) {
    case HookArg::Kind::kObject: s.PushObject(a.object()); break;
    case HookArg::Kind::kNumber: lua_pushnumber(L, a.number()); break;
    case HookArg::Kind::kString: lua_pushlstring(L, a.text().data(), a.text().size()); break;
    case HookArg::Kind::kValue: PushValue(L, *a.cls(), a.value()); break;
  }
}

void ReadResult(lua_State* L, HookResult& r) {
  switch (lua_type(L, -1)) {
    case LUA_TNIL: r.type = HookResult::Type::kNil; break;
    case LUA_TNUMBER: r.type = HookResult::Type::kNumber; break;
    case LUA_TSTRING: r.type = HookResult::Type::kString; break;
    default: r.type = HookResult::Type::kOther; break;
  }
  // lua_isnumber also accepts strings that read as numbers, so a string result can be convertible
  // too.
  r.convertible = lua_isnumber(L, -1) != 0;
  r.number = r.convertible ? lua_tonumber(L, -1) : 0;
  if (r.type == HookResult::Type::kNumber || r.type == HookResult::Type::kString) {
    std::size_t n = 0;
    // A copy: converting a number in place must not disturb the stack slot
    // the caller reads after us.
    lua_pushvalue(L, -1);
    const char* s = lua_tolstring(L, -1, &n);
    r.text.assign(s, n);
    lua_pop(L, 1);
  }
}

}  // namespace

CallResult CallTableMethod(std::string_view table, Object* key, std::string_view function,
                           std::span<const HookArg> args, HookResult* result) {
  TLuaState* s = EngineLuaState();
  if (!s || !key) return CallResult::kMissing;
  LuaStackKeeper keep(*s);
  lua_State* L = s->L;
  PushField(L, LUA_GLOBALSINDEX, table);
  // Each kMissing return before the call leaves cleanup of the pushed values to the keeper.
  if (!lua_istable(L, -1)) return CallResult::kMissing;
  s->PushObject(key);
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) return CallResult::kMissing;
  lua_replace(L, -2);  // the entry takes the table's place
  // The top index is absolute here, so pushing the key inside PushField does not shift it.
  PushField(L, lua::Top(L), function);
  if (!lua_isfunction(L, -1)) return CallResult::kMissing;
  lua_insert(L, -2);  // the function, then the entry as self
  // Room for every argument plus the entry.
  lua_checkstack(L, static_cast<int>(args.size()) + 1);
  for (const HookArg& a : args) PushArg(*s, a);
  // The entry counts as the first argument. With a result one value is kept and read from the top;
  // the keeper pops it on return.
  if (!s->Invoke(static_cast<int>(args.size()) + 1, result ? 1 : 0)) return CallResult::kFailed;
  if (result) ReadResult(L, *result);
  return CallResult::kDone;
}

bool CompileToGlobal(const std::string& path, const std::string& name) {
  TLuaState* s = EngineLuaState();
  if (!s) return false;
  LuaStackKeeper keep(*s);
  // On failure the keeper pops the error value LoadFile left.
  if (!s->LoadFile(path, 0)) return false;
  lua_pushlstring(s->L, name.data(), name.size());
  // Puts the name below the chunk so that rawset stores the chunk under it.
  lua_insert(s->L, -2);
  lua_rawset(s->L, LUA_GLOBALSINDEX);
  return true;
}

}  // namespace engine::script
