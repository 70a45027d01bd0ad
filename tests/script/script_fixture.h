// Shared helpers of the script tests: a fresh Lua state per test and a way
// to run a chunk and see why it failed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/script/lua_state.h"

namespace script_test {

// A chunk and a part of the error text it must fail with.
struct ErrorCase {
  const char* code;
  const char* message;
};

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

  // Runs a chunk with what it prints hidden; its error text as Run.
  std::string Fails(const std::string& code) {
    testing::internal::CaptureStdout();
    const std::string error = Run(code);
    testing::internal::GetCapturedStdout();
    return error;
  }

  // Each chunk fails with its message and leaves the stack as it was.
  void ExpectEachFails(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.code);
      const std::string error = Fails(c.code);
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      EXPECT_EQ(state->StackSize(), base);
    }
  }

  engine::Ref<engine::script::TLuaState> state;
  int base = 0;
};

#define EXPECT_RUNS(code) EXPECT_EQ(Run(code), "")

}  // namespace script_test
