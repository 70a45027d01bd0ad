// The driver's shader cache: tests run without one shared with other runs
// (a warm cache once made the driver read freed memory when a material
// named the same source for both stages), and such a material loads, is
// dropped and loads again cleanly.
#include <cstdlib>
#include <string>

#include "engine/core/object.h"
#include "engine/material/mat_file.h"
#include "engine/material/material_reference.h"
#include "shader_fixture.h"

namespace shader_test {
namespace {

using namespace engine;

TEST(ShaderCache, TestsRunWithoutTheDriversSharedCache) {
  const char* disabled = std::getenv("MESA_SHADER_CACHE_DISABLE");
  ASSERT_NE(disabled, nullptr) << "ctest gives every test MESA_SHADER_CACHE_DISABLE";
  EXPECT_STREQ(disabled, "true");
}

TEST_F(ShaderTest, OneSourceForBothStagesFailsAgainAfterItWasDropped) {
  // Both stages compile; the program cannot link, as the vertex stage does
  // not write a position. The material loads with its program left empty,
  // every time it is loaded anew.
  const std::string both = WriteFile("cache/both.glsl", "uniform float shade;\nvoid main() {}\n");
  const std::string mat = WriteFile("cache/both.mat", "shader = \"" + both + "\", \"" + both + "\"\n");
  for (int round = 1; round <= 3; ++round) {
    Ref<TMaterialReference> material = LoadMaterialMat(mat);
    ASSERT_TRUE(material) << "round " << round;
    EXPECT_EQ(LogCount("Failed to link shader program"), round);
    material.reset();
    Collector::Collect();
  }
}

}  // namespace
}  // namespace shader_test
