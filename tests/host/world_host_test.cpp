// Worlds as the host sees them through the loaded library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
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

// Binds the library in this (child) process with silent audio; the child
// ends when binding fails.
void BindInChild(host::Engine& e) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (!host::Bind(e, ENGINE_LIBRARY_PATH)) _exit(2);
}

// The same, and a world.
void* BindAndCreateWorld(host::Engine& e) {
  BindInChild(e);
  return e.CreateWorld();
}

// EndRender ends the engine for good, so each test runs its body in a fresh
// process, which passes when the body returns; the body ends it with a code
// of its own at the first thing that is wrong.
template <class Body>
void InFreshProcess(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        host::Engine e;
        body(e);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Whether LeakSanitizer finds anything left now (sanitized builds only).
bool LeaksFound() { return __lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0; }

TEST(WorldHost, EndRenderFreesTheWorldsTheHostCreated) {
  InFreshProcess([](host::Engine& e) {
    void* world = BindAndCreateWorld(e);
    if (!world || e.ObjectValid(world) != 1 || e.CurrentWorld() != world) _exit(3);
    void* pivot = e.CreatePivot(nullptr);
    // A body's shape lives in the shared shape world, which goes with
    // the physics library.
    void* body = e.CreateBodyBox(1, 1, 1, nullptr);
    if (!body) _exit(5);
    e.EndRender();
    if (e.ObjectValid(world) != 0 || e.EntityExists(pivot) != 0 || e.EntityExists(body) != 0 ||
        e.CurrentWorld() != nullptr)
      _exit(4);
  });
}

// The physics world of a world goes at EndRender too, not only with the
// world object (which EndRender may never see destroyed): in a sanitized
// build nothing the world made is left behind.
TEST(WorldHost, EndRenderFreesThePhysicsWorldsOfTheWorlds) {
  InFreshProcess([](host::Engine& e) {
    void* world = BindAndCreateWorld(e);
    if (!world || !e.CreateBodyBox(1, 1, 1, nullptr)) _exit(3);
    e.UpdateWorld(1);
    e.EndRender();
    if (LeaksFound()) _exit(4);
  });
}

// Binds the library in this (child) process with a small window and data,
// and makes the first world, which starts the renderer and the script state;
// the engine's Lua state, or the child ends.
lua_State* BindWithScripts(host::Engine& e) {
  BindInChild(e);
  e.RegisterAbstractPath(ENGINE_DATA_DIR);
  if (e.Graphics(64, 48, 0, 0, 10) != 1 || !e.CreateWorld()) _exit(3);
  auto* lua = static_cast<lua_State*>(e.GetLuaState());
  if (!lua) _exit(4);
  return lua;
}

bool RunChunk(lua_State* lua, const char* chunk) {
  return luaL_loadstring(lua, chunk) == 0 && lua_pcall(lua, 0, 0, 0) == 0;
}

// The process's resident memory, in bytes.
long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

// EndRender closes the engine's script state: nothing a script made is left,
// neither what it still holds (worlds with entities, a framework, buffers,
// a texture, a material, a group) nor what it dropped. Objects that only
// Lua's own memory refers to are invisible to the leak checker, which finds
// them leaked in a sanitized build when the state stays open.
TEST(WorldHost, EndRenderLeavesNothingScriptsMade) {
  InFreshProcess([](host::Engine& e) {
    lua_State* lua = BindWithScripts(e);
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
    if (!RunChunk(lua, chunk)) _exit(5);
    e.EndRender();
    if (e.GetLuaState() != nullptr) _exit(6);
    if (LeaksFound()) _exit(7);
  });
}

// A script that makes and drops a world with a body, a framework and a
// buffer, over and over, reclaiming as it goes (the script's collection
// point, GCCollect, after Lua's own), holds no more memory after thousands
// of rounds than after the first few hundred, and leaves nothing at
// EndRender. Under the sanitizers freed memory waits in quarantine, so
// there a few rounds and the leak check speak instead.
TEST(WorldHost, WorldsFrameworksAndBuffersChurnedByAScriptKeepMemoryFlat) {
  InFreshProcess([](host::Engine& e) {
    lua_State* lua = BindWithScripts(e);
    const bool sanitized = __lsan_do_recoverable_leak_check != nullptr;
    const char* churn = R"(
      function Churn(rounds)
        local home = CurrentWorld()
        for i = 1, rounds do
          local world = CreateWorld()
          SetBodyMass(CreateBodyBox(1, 1, 1), 1)
          UpdateWorld(1)
          local framework, buffer = CreateFramework(), CreateBuffer(32, 16, 1)
          SetWorld(home)
          world, framework, buffer = nil, nil, nil
          collectgarbage()
          GCCollect()
        end
      end
    )";
    if (!RunChunk(lua, churn) || !RunChunk(lua, sanitized ? "Churn(20)" : "Churn(300)")) _exit(5);
    const long settled = ResidentBytes();
    if (!RunChunk(lua, sanitized ? "Churn(40)" : "Churn(2000)")) _exit(6);
    const long grown = ResidentBytes() - settled;
    if (!sanitized && grown > 16L << 20) {
      std::fprintf(stderr, "resident memory grew by %ld bytes\n", grown);
      _exit(7);
    }
    e.EndRender();
    if (LeaksFound()) _exit(8);
  });
}

}  // namespace
