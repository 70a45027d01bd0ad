// Shared helpers of the script interface tests: a fresh script state per
// test, a way to run a chunk and see why it failed, and a world when a test
// needs one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "script/script_fixture.h"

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

#define EXPECT_RUNS(code) EXPECT_EQ(Run(code), "")

}  // namespace glue_test
