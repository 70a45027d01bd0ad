/*
 * Reads a reflected call's arguments from the Lua stack and pushes its one result. The stack top
 * is taken once, at construction, so every Present check counts only the values the call began
 * with; Finish belongs after the method has run.
 */
#include "engine/script/lua_call.h"

#include <algorithm>

#include "engine/script/binding_internal.h"

namespace engine::script {

LuaCall::LuaCall(lua_State* L, int first) : L_(L), first_(first), top_(lua::Top(L)) {}

// With first 2 and top 4 there are 3 arguments; a top below first gives 0.
int LuaCall::ArgCount() const { return std::max(0, top_ - first_ + 1); }

double LuaCall::NumberArg(int i) const {
  if (!Present(i)) return 0;
  // Booleans are tested before ToNumber, so true gives 1 and false 0.
  if (lua_isboolean(L_, Index(i))) return lua_toboolean(L_, Index(i)) ? 1 : 0;
  return ToNumber(L_, Index(i), false);
}

std::string LuaCall::StringArg(int i) const { return Present(i) ? ToText(L_, Index(i), false) : std::string(); }

Object* LuaCall::ObjectArg(int i) const { return Present(i) ? ToObject(L_, Index(i)) : nullptr; }

void* LuaCall::ValueArg(int i, const ClassInfo& cls) const {
  return Present(i) ? ToValue(L_, Index(i), cls) : nullptr;
}

// A later result pops the one pushed before, so one value stays above the arguments.
void LuaCall::Result() {
  if (returned_) lua_pop(L_, 1);
  returned_ = true;
}

void LuaCall::ReturnNumber(double v) {
  Result();
  lua_pushnumber(L_, v);
}

void LuaCall::ReturnString(const std::string& v) {
  Result();
  lua_pushlstring(L_, v.data(), v.size());
}

void LuaCall::ReturnObject(Object* o) {
  Result();
  PushObject(L_, o);
}

void LuaCall::ReturnValue(const ClassInfo& cls, const void* value) {
  Result();
  PushValue(L_, cls, value);
}

void LuaCall::Finish() {
  if (!returned_) lua_pushinteger(L_, 0);
}

}  // namespace engine::script
