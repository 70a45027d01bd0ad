// Shared helpers of the script interface tests: a fresh script state per
// test, a way to run a chunk and see why it failed, and a world when a test
// needs one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/script/lua_state.h"

namespace glue_test {

class GlueTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::script::SetLastLuaError(nullptr);
    state = engine::New<engine::script::TLuaState>();
  }
  void TearDown() override {
    state.reset();
    engine::Collector::Collect();
  }

  // Runs a chunk; "" when it succeeded, else the recorded error text. The
  // stack is restored either way.
  std::string Run(const std::string& code) {
    const int size = state->StackSize();
    engine::script::SetLastLuaError(nullptr);
    const int ok = state->DoString(code);
    state->SetStackSize(size);
    if (ok) return {};
    return engine::script::LastLuaError() ? engine::script::LastLuaError()->fulltext : "(no error recorded)";
  }

  // The global `name` after running `code`, as a number or a string.
  double Number(const std::string& code, const std::string& name = "r") {
    EXPECT_EQ(Run(code), "") << code;
    return state->GetFloat(name);
  }
  std::string Text(const std::string& code, const std::string& name = "r") {
    EXPECT_EQ(Run(code), "") << code;
    return state->GetString(name);
  }

  engine::Ref<engine::script::TLuaState> state;
};

#define EXPECT_RUNS(code) EXPECT_EQ(Run(code), "")

}  // namespace glue_test
