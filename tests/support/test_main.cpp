// Main of the in-process test programs: the engine starts as it does when the
// library loads, then the tests run.
#include <gtest/gtest.h>

#include "engine/startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::LibraryStartup();
  return RUN_ALL_TESTS();
}
