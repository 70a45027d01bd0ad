// Worlds as the host sees them through the loaded library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/demohost/host_binding.h"

// LeakSanitizer's check on demand, in a sanitized build only.
extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

// The few functions of the Lua library (LuaJIT, the engine's) the host runs
// a chunk with. Declared here: lua.h's macros would clash with the engine's
// exports of the same names.
extern "C" {
struct lua_State;
int luaL_loadstring(lua_State* state, const char* text);
int lua_pcall(lua_State* state, int arguments, int results, int handler);
}

namespace {

// Binds the library in this (child) process and makes a world; the child
// ends when binding fails.
void* BindAndCreateWorld(host::Engine& e) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (!host::Bind(e, ENGINE_LIBRARY_PATH)) _exit(2);
  return e.CreateWorld();
}

// EndRender ends the engine for good, so this runs in a fresh process.
TEST(WorldHost, EndRenderFreesTheWorldsTheHostCreated) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        void* world = BindAndCreateWorld(e);
        if (!world || e.ObjectValid(world) != 1 || e.CurrentWorld() != world) _exit(3);
        void* pivot = e.CreatePivot(nullptr);
        // A body's shape lives in the shared shape world, which goes with
        // the physics library.
        void* body = e.CreateBodyBox(1, 1, 1, nullptr);
        if (!body) _exit(5);
        e.EndRender();
        _exit(e.ObjectValid(world) == 0 && e.EntityExists(pivot) == 0 && e.EntityExists(body) == 0 &&
                      e.CurrentWorld() == nullptr
                  ? 0
                  : 4);
      },
      testing::ExitedWithCode(0), "");
}

// The physics world of a world goes at EndRender too, not only with the
// world object (which EndRender may never see destroyed): in a sanitized
// build nothing the world made is left behind.
TEST(WorldHost, EndRenderFreesThePhysicsWorldsOfTheWorlds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        void* world = BindAndCreateWorld(e);
        if (!world || !e.CreateBodyBox(1, 1, 1, nullptr)) _exit(3);
        e.UpdateWorld(1);
        e.EndRender();
        _exit(__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0 ? 4 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// EndRender closes the engine's script state: nothing a script made is left,
// neither what it still holds (worlds with entities, a framework, buffers,
// a texture, a material, a group) nor what it dropped. Objects that only
// Lua's own memory refers to are invisible to the leak checker, which finds
// them leaked in a sanitized build when the state stays open.
TEST(WorldHost, EndRenderLeavesNothingScriptsMade) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (!host::Bind(e, ENGINE_LIBRARY_PATH)) _exit(2);
        e.RegisterAbstractPath(ENGINE_DATA_DIR);
        // The first world made with a window starts the renderer and the
        // script state.
        if (e.Graphics(64, 48, 0, 0, 10) != 1 || !e.CreateWorld()) _exit(3);
        auto* lua = static_cast<lua_State*>(e.GetLuaState());
        if (!lua) _exit(4);
        const char* chunk = R"(
          held = { world = CreateWorld(), framework = CreateFramework(), buffer = CreateBuffer(32, 16, 1),
                   texture = CreateTexture(8, 8, 4), material = CreateMaterial(), group = CreateGroup() }
          held.body = CreateBodyBox(1, 1, 1)
          SetWorld(held.world)
          held.cube = CreateCube()
          local dropped = CreateWorld()
          EntityParent(CreatePivot(), CreateCube(), 0)
          SetWorld(held.world)
          for i = 1, 3 do local framework, buffer = CreateFramework(), CreateBuffer(16, 16, 1) end
          collectgarbage()
        )";
        if (luaL_loadstring(lua, chunk) != 0 || lua_pcall(lua, 0, 0, 0) != 0) _exit(5);
        e.EndRender();
        if (e.GetLuaState() != nullptr) _exit(6);
        _exit(__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0 ? 7 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
