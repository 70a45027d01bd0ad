// The library exports a function named lua_gettop for the host. LuaJIT's own
// functions that count the stack (luaL_ref among them) may be bound to it by
// the dynamic linker; it must then give LuaJIT's answer, never call itself.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "script_fixture.h"

namespace {

using LuaJitLink = script_test::ScriptTest;

TEST_F(LuaJitLink, LuaJitFunctionsThatCountTheStackStillWork) {
  lua_State* L = state->L;
  lua_newtable(L);
  for (int i = 0; i < 3; ++i) {
    lua_pushinteger(L, 100 + i);
    const int ref = luaL_ref(L, -2);  // a relative index: luaL_ref counts the stack
    ASSERT_NE(ref, LUA_REFNIL);
    lua_rawgeti(L, -1, ref);
    EXPECT_EQ(lua_tointeger(L, -1), 100 + i);
    lua_pop(L, 1);
    luaL_unref(L, -1, ref);
  }
  lua_pop(L, 1);
  EXPECT_EQ(state->StackSize(), base);
  lua_pushnil(L);
  lua_pushnil(L);
  EXPECT_EQ(lua_gettop(L), base + 2);
  EXPECT_EQ(state->StackSize(), base + 2);
}

}  // namespace
