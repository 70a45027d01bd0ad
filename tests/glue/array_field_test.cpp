// The array fields that the engine reads at a fixed length (a camera's
// viewport, a light's shadow stages): a script writes them only with a
// table of that length, and a light it tried to give another length still
// renders its shadows from its own stages.
#include <gtest/gtest.h>

#include <string>

#include "glue_fixture.h"

namespace {

using ArrayFieldTest = glue_test::GlueWindowTest;

struct FixedField {
  const char* make;  // the Lua call that makes the object
  const char* field;
  int length;
};

const FixedField kFixedFields[] = {
    {"CreateCamera(nil)", "viewport", 4},
    {"CreatePointLight(10, nil)", "offset", 4},
    {"CreatePointLight(10, nil)", "muloffset", 4},
    {"CreateSpotLight(10, nil)", "offset", 4},
    {"CreateSpotLight(10, nil)", "muloffset", 4},
    {"CreateDirectionalLight(nil)", "offset", 4},
    {"CreateDirectionalLight(nil)", "muloffset", 4},
    {"CreateDirectionalLight(nil)", "area", 4},
    {"CreateDirectionalLight(nil)", "viewrange", 4},
};

// A table of n whole numbers from 7 up, as Lua text.
std::string Numbers(int n) {
  std::string t = "{";
  for (int i = 0; i < n; ++i) t += (i ? ", " : "") + std::to_string(7 + i);
  return t + "}";
}

TEST_F(ArrayFieldTest, FixedLengthFieldsTakeOnlyATableOfTheirLength) {
  EXPECT_RUNS(R"(
    CreateWorld()
    function same(a, b)
      if #a ~= #b then return false end
      for i = 1, #a do if a[i] ~= b[i] then return false end end
      return true
    end
  )");
  for (const FixedField& f : kFixedFields) {
    const std::string field = std::string("o.") + f.field;
    SCOPED_TRACE(std::string(f.make) + " " + field);
    EXPECT_RUNS(std::string("o = ") + f.make + " before = " + field);
    for (int n : {0, f.length - 1, f.length + 1}) {
      const std::string error = Fails(field + " = " + Numbers(n));
      EXPECT_NE(error.find("Argument 1 (value) of a field"), std::string::npos) << error;
      EXPECT_NE(error.find("holds " + std::to_string(n) + " elements, not " + std::to_string(f.length) + "."),
                std::string::npos)
          << error;
      EXPECT_RUNS("assert(same(" + field + ", before))");
    }
    EXPECT_RUNS(field + " = " + Numbers(f.length) + " assert(same(" + field + ", " + Numbers(f.length) + "))");
  }
}

// Numbers beyond int's range (and no numbers at all) become the int an int
// field takes, never an undefined conversion.
TEST_F(ArrayFieldTest, AnIntegerArrayTakesNumbersBeyondIntsRange) {
  EXPECT_RUNS(R"(
    CreateWorld()
    cam = CreateCamera(nil)
    cam.viewport = {3e9, -1e300, 0/0, 1/0}
    local v = cam.viewport
    assert(v[1] == -1294967296 and v[2] == 0 and v[3] == 0 and v[4] == 0, table.concat(v, " "))
    cam.viewport = {1.9, -2.9, true, 65}
    v = cam.viewport
    assert(v[1] == 1 and v[2] == -2 and v[3] == 1 and v[4] == 65, table.concat(v, " "))
  )");
}

TEST_F(ArrayFieldTest, ADirectionalLightGivenOneStageRendersWithItsFour) {
  EXPECT_RUNS("CreateWorld() cam = CreateCamera(nil) l = CreateDirectionalLight(nil)");
  const std::string error = Fails("l.offset = {1}");
  EXPECT_NE(error.find("holds 1 elements, not 4."), std::string::npos) << error;
  EXPECT_RUNS("RenderWorld(0) assert(#l.offset == 4, 'the light keeps its stages')");
}

}  // namespace
