// Shared helpers of the script interface tests: a fresh script state per
// test, a way to run a chunk and see why it failed, and a world when a test
// needs one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/graphics.h"
#include "engine/scene/world.h"
#include "script/script_fixture.h"
#include "support/test_world.h"

namespace glue_test {

class GlueTest : public script_test::ScriptTest {
 protected:
  // The global `name` after running `code`, as a number or a string.
  double Number(const std::string& code, const std::string& name = "r") {
    EXPECT_EQ(Run(code), "") << code;
    return state->GetFloat(name);
  }
  std::string Text(const std::string& code, const std::string& name = "r") {
    EXPECT_EQ(Run(code), "") << code;
    return state->GetString(name);
  }
};

// The same with a small window, the engine's data and silent audio, for
// scripts that make worlds and draw; the world current at the end is closed.
class GlueWindowTest : public GlueTest {
 protected:
  explicit GlueWindowTest(int width = 64, int height = 48) : width_(width), height_(height) {}
  void SetUp() override {
    ASSERT_TRUE(engine::platform::OpenGraphics(width_, height_, 0, 0,
                                               engine::platform::kBackBuffer | engine::platform::kDepthBuffer));
    test_support::UseEngineData();
    setenv("ALSOFT_DRIVERS", "null", 1);
    GlueTest::SetUp();
  }
  void TearDown() override {
    GlueTest::TearDown();
    engine::Ref<engine::TWorld> w(engine::TWorld::Current());
    test_support::CloseWorld(w);
    engine::platform::CloseGraphics();
  }

 private:
  int width_, height_;
};

#define EXPECT_RUNS(code) EXPECT_EQ(Run(code), "")

}  // namespace glue_test
