// The engine's state as the engine and the host reach it: the calls into
// scripts, the flip hook, the host exports, and an engine error inside a
// script call.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/error.h"
#include "engine/platform/graphics.h"
#include "engine/script/lua_state.h"
#include "engine/script/script_binding.h"
#include "engine/script/script_calls.h"
#include "include/engine.h"

using namespace engine;
using script::CallResult;

namespace {

class EngineCalls : public testing::Test {
 protected:
  void SetUp() override {
    script::RegisterNative(nullptr, "OutOfRange", [](lua_State*) -> int { (void)std::string().at(1); return 0; });
    script::RegisterNative(nullptr, "Meltdown", [](lua_State*) -> int { RuntimeError("the reactor melted"); });
    // The engine running a script again, as RunScript or a hook does.
    script::RegisterNative(nullptr, "Again", [](lua_State*) -> int {
      script::EngineLuaState()->DoString("Deeper()");
      return 0;
    });
    state = script::CreateLuaState(0);
    ASSERT_EQ(state, script::EngineLuaState());
  }
  int Run(const std::string& code) {
    testing::internal::CaptureStdout();
    const int ok = state->DoString(code);
    testing::internal::GetCapturedStdout();
    return ok;
  }
  script::TLuaState* state = nullptr;
  Ref<Object> thing = New<script::TLuaError>();  // any engine object
};

struct HookCase {
  const char* name;
  CallResult expected;
};

TEST_F(EngineCalls, GlobalHooksAndTableFunctionsKeepTheStack) {
  ASSERT_EQ(Run(
                "seen = 0\n"
                "function Good(w) seen = seen + 1 last = w end\n"
                "function Bad(w) error('bad hook') end\n"
                "NotAFunction = 5\n"
                "objecttable = {}\n"
                "classtable = 7"),
            1);
  state->SetObject("thing", thing.get());
  ASSERT_EQ(Run(
                "objecttable[thing] = { n = 0, Update = function(self) self.n = self.n + 1 end,\n"
                "                        UpdatePhysics = function(self) error('physics') end, Data = 3 }"),
            1);
  state->PushString("the caller's");
  const int size = state->StackSize();

  const HookCase hooks[] = {{"Good", CallResult::kDone}, {"Bad", CallResult::kFailed},
                            {"NotAFunction", CallResult::kMissing}, {"Absent", CallResult::kMissing}};
  for (const HookCase& h : hooks) {
    SCOPED_TRACE(h.name);
    testing::internal::CaptureStdout();
    EXPECT_EQ(script::CallGlobalHook(h.name, thing.get()), h.expected);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(state->StackSize(), size);
  }
  EXPECT_EQ(state->GetInt("seen"), 1);
  EXPECT_EQ(state->GetObject("last").get(), thing.get());

  const HookCase functions[] = {{"Update", CallResult::kDone}, {"UpdatePhysics", CallResult::kFailed},
                                {"Data", CallResult::kMissing}, {"Absent", CallResult::kMissing}};
  for (const HookCase& f : functions) {
    SCOPED_TRACE(f.name);
    testing::internal::CaptureStdout();
    EXPECT_EQ(script::CallTableFunction("objecttable", thing.get(), f.name), f.expected);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(state->StackSize(), size);
  }
  Ref<Object> other = New<script::TLuaError>();
  EXPECT_EQ(script::CallTableFunction("objecttable", other.get(), "Update"), CallResult::kMissing);
  EXPECT_EQ(script::CallTableFunction("classtable", thing.get(), "Update"), CallResult::kMissing);
  EXPECT_EQ(state->StackSize(), size);
  ASSERT_EQ(Run("assert(objecttable[thing].n == 1)"), 1);
  EXPECT_EQ(state->PopString(), "the caller's");
}

TEST_F(EngineCalls, FlipHookRunsOnEveryFlip) {
  ASSERT_EQ(Run("flips = 0 function FlipHook() flips = flips + 1 return 1, 2, 3 end"), 1);
  const int size = state->StackSize();
  platform::RunFlipHooks();
  platform::RunFlipHooks();
  EXPECT_EQ(state->GetInt("flips"), 2);
  EXPECT_EQ(state->StackSize(), size);
  ASSERT_EQ(Run("FlipHook = 'no longer a function'"), 1);
  platform::RunFlipHooks();
  EXPECT_EQ(state->StackSize(), size);
}

TEST_F(EngineCalls, HostExportsPublishObjects) {
  void* L = GetLuaState();
  ASSERT_EQ(L, static_cast<void*>(state->L));
  const int before = lua_gettop(L);
  EXPECT_EQ(before, state->StackSize());

  EXPECT_EQ(lua_pushobject(L, thing.get()), 0);
  EXPECT_EQ(lua_pushobject(L, thing.get()), 0);
  EXPECT_EQ(lua_gettop(L), before + 2);
  lua_setglobal(L, "fw");
  lua_setglobal(L, "fw2");
  EXPECT_EQ(lua_gettop(L), before);
  EXPECT_EQ(Run("assert(rawequal(fw, fw2))"), 1);

  lua_pushobject(L, nullptr);
  lua_setglobal(L, "fw");
  EXPECT_EQ(Run("assert(fw == nil)"), 1);
  EXPECT_EQ(lua_gettop(L), before);

  lua_pushobject(L, thing.get());
  lua_pushobject(L, nullptr);
  EXPECT_EQ(lua_pop(L, 5), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(EngineCalls, ReplacedStateLeavesTheNewOneInCharge) {
  state->SetInt("mark", 1);
  script::TLuaState* next = script::CreateLuaState(0);
  EXPECT_NE(next, state);
  EXPECT_EQ(GetLuaState(), static_cast<void*>(next->L));
  EXPECT_EQ(next->GetInt("mark"), 0);
  Collector::Collect();  // the old state closes
}

// Scripts that reach the engine, which runs a script again, nest up to one
// bound; the run past it fails where it was asked for, as a script error,
// and every level below carries on.
TEST_F(EngineCalls, ScriptsNestedThroughTheEngineStopAtTheBound) {
  ASSERT_EQ(Run("depth, deepest = 0, 0\n"
                "function Deeper() depth = depth + 1 deepest = math.max(deepest, depth) Again() depth = depth - 1 end"),
            1);
  const int size = state->StackSize();
  for (int run = 0; run < 2; ++run) {
    script::SetLastLuaError(nullptr);
    EXPECT_EQ(Run("deepest = 0 Deeper()"), 1);
    EXPECT_EQ(state->GetInt("deepest"), script::kMaxScriptNesting);  // the test's own run counts
    EXPECT_EQ(state->GetInt("depth"), 0);
    EXPECT_EQ(script::ScriptNesting(), 0);
    EXPECT_EQ(state->StackSize(), size);
    ASSERT_TRUE(script::LastLuaError());
    EXPECT_EQ(script::LastLuaError()->text, " script calls nested too deeply (more than " +
                                                std::to_string(script::kMaxScriptNesting) + ")");
    EXPECT_EQ(script::LastLuaError()->linenumber, 2);  // Deeper's call of Again
  }
}

using EngineCallsDeathTest = EngineCalls;

TEST_F(EngineCallsDeathTest, EngineErrorInsideAScriptCallEndsTheProcessAfterTheTraceback) {
  ASSERT_EQ(Run("function Inner() Meltdown() end function Outer() Inner() end"), 1);
  EXPECT_EXIT(state->DoString("Outer()"), testing::ExitedWithCode(255),
              "the reactor melted.*stack traceback.*Inner.*Outer");
}

// The traceback is a script call too: a script's own debug.traceback that
// fails in the engine again ends the process once, without asking for
// another traceback.
TEST_F(EngineCallsDeathTest, ATracebackThatFailsInTheEngineEndsTheProcessOnce) {
  ASSERT_EQ(Run("debug.traceback = function() Meltdown() end"), 1);
  EXPECT_EXIT(state->DoString("Meltdown()"), testing::ExitedWithCode(255), "the reactor melted");
}

// A program that must go on (the script fuzz target) has an engine error
// raised in the calling script instead: a protected call catches it and the
// script goes on. An exception that is no engine error is a fault of the
// engine's own, and aborts.
TEST_F(EngineCallsDeathTest, EngineErrorsCanBeRaisedInTheCallingScriptInstead) {
  struct Restore {
    ~Restore() { script::SetEngineErrorsEndProcess(true); }
  } restore;
  script::SetEngineErrorsEndProcess(false);
  ASSERT_EQ(Run("local ok, err = pcall(Meltdown)\n"
                "assert(not ok and err:find('the reactor melted', 1, true))\n"
                "after = 1"),
            1);
  EXPECT_EQ(state->GetInt("after"), 1);
  EXPECT_DEATH(state->DoString("pcall(OutOfRange)"), "Engine fault inside a script call");
}

}  // namespace
