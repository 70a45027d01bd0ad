// The conversions of Lua values that the wrappers of the script interface
// share for their arguments and the fields they write (glue_support.h).
#include <cmath>
#include <cstdint>

#include "engine/script/binding_internal.h"

namespace engine::script {
namespace {

// The low 32 bits of a number's integer part (0 for what has none).
int WrapInt(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(d)));
}

bool IsNumber(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }

}  // namespace

int ToInt(lua_State* L, int index, bool strict) {
  if (lua_isboolean(L, index)) return lua_toboolean(L, index) ? 1 : 0;
  if (IsNumber(L, index)) return WrapInt(lua_tonumber(L, index));
  if (strict) Fail("Value at index " + At(index) + " is not a number.");
  return 0;
}

double ToNumber(lua_State* L, int index, bool strict) {
  if (IsNumber(L, index)) return lua_tonumber(L, index);
  if (strict) Fail("Value at index " + At(index) + " is not a number.");
  return 0;
}

std::string ToText(lua_State* L, int index, bool strict) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return std::string(s, n);
    }
    default:
      if (strict) Fail("Value at index " + At(index) + " is not a string.");
      return {};
  }
}

}  // namespace engine::script
