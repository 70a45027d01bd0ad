// Main of the in-process test programs: the engine starts as it does when the
// library loads, then the tests run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // No driver state shared with other runs, also when started by hand (ctest
  // sets it for every test): the GL driver's shader cache stays off.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  engine::LibraryStartup();
  return RUN_ALL_TESTS();
}
