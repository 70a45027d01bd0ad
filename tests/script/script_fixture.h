// Shared helpers of the script tests: a fresh Lua state per test and a way
// to run a chunk and see why it failed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/script/lua_state.h"

namespace script_test {

class ScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::script::SetLastLuaError(nullptr);
    state = engine::New<engine::script::TLuaState>();
    base = state->StackSize();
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

  engine::Ref<engine::script::TLuaState> state;
  int base = 0;
};

#define EXPECT_RUNS(code) EXPECT_EQ(Run(code), "")

}  // namespace script_test
