// Worlds as the host sees them through the loaded library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/demohost/host_binding.h"

// LeakSanitizer's check on demand, in a sanitized build only.
extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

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

}  // namespace
