/*
 * Tests the Lua state wrapper's file and stack handling: Require, DeterminePath, DoFile and
 * LoadFile, the push and pop helpers, the call convention, the startup folder runner and the
 * protocol helpers. StateTest gives each test a folder of its own, emptied in SetUp, and the
 * scripts a test needs are written into it. The fixture's base is the stack size of a fresh state,
 * and most tests check that the stack is back at it afterwards. Errors are read through
 * LastLuaError, which the fixture clears before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/file_lookup.h"
#include "engine/script/script_binding.h"
#include "engine/script/script_calls.h"
#include "script_fixture.h"

namespace fs = std::filesystem;
using engine::script::LastLuaError;

namespace {

// Parent folders are made first so that a nested path such as Lib/Counter.lua can be written in
// one call; binary mode keeps the text's line endings exactly as given.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class StateTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Short: Lua shortens long chunk names in its error texts.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // Only the first 12 characters of the test name are used, so
    // RequireRunsOncePerResolvedPathAcrossCaseAndSeparators writes under st/RequireRunsO.
    folder = fs::path("st") / name.substr(0, 12);
    // Clears what an earlier run left behind, so each test sees only the files it writes itself.
    fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(StateTest, RequireRunsOncePerResolvedPathAcrossCaseAndSeparators) {
  WriteFile(folder / "Lib" / "Counter.lua", "runs = (runs or 0) + 1");
  WriteFile(folder / "Lib" / "Broken.lua", "fails = (fails or 0) + 1\nerror('no')");
  const std::string dir = folder.string();

  // All three calls resolve to the one Lib/Counter.lua despite the different case, separators and
  // extension, so only the first runs it and runs stays 1.
  EXPECT_EQ(state->Require(dir + "/lib/counter"), 1);
  EXPECT_EQ(state->Require(dir + "\\LIB\\Counter.lua"), 1);
  EXPECT_EQ(state->Require(dir + "/lib/counter.txt"), 1) << "any extension is replaced";
  EXPECT_EQ(state->GetInt("runs"), 1);

  // Broken.lua fails on its first Require (0) but is still recorded as executed, so the second
  // Require returns 1 without running it again and fails stays 1.
  EXPECT_EQ(state->Require(dir + "/lib/broken"), 0);
  EXPECT_EQ(state->Require(dir + "\\Lib\\BROKEN.lua"), 1) << "a failed script counts as run";
  EXPECT_EQ(state->GetInt("fails"), 1);
  EXPECT_EQ(state->executedfiles.size(), 2u);
  // The executedfiles keys are the lowercased resolved paths, which is why the Counter and Broken
  // spellings each collapse to one entry.
  for (const auto& [path, same] : state->executedfiles) EXPECT_EQ(path, engine::files::Lower(path));
}

TEST_F(StateTest, DeterminePathPrefersLuaOverLuac) {
  WriteFile(folder / "only.luac", "x = 1");
  WriteFile(folder / "both.lua", "x = 1");
  WriteFile(folder / "both.luac", "x = 1");
  const std::string dir = folder.string();
  // With only.luac present, the .luac is used; for both, a .lua is preferred even though .luac was
  // asked for; with neither, the result is "".
  const std::string only = state->DeterminePath(dir + "/only");
  const std::string both = state->DeterminePath(dir + "/both.luac");
  EXPECT_TRUE(only.ends_with("/only.luac")) << only;
  EXPECT_TRUE(both.ends_with("/both.lua")) << both;
  EXPECT_EQ(state->DeterminePath(dir + "/missing"), "");
}

TEST_F(StateTest, RequireOfMissingNameRecordsOnlyTheFirstError) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(state->Require("no/such/script"), 0);
  ASSERT_NE(LastLuaError(), nullptr);
  EXPECT_EQ(LastLuaError()->text, "cannot open no/such/script");
  // The second missing name neither replaces the recorded error nor prints anything, so only the
  // first failure shows. The printed text says "can't open" where the recorded one says "cannot
  // open".
  EXPECT_EQ(state->Require("no/other/script"), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(LastLuaError()->text, "cannot open no/such/script");
  EXPECT_NE(out.find("can't open no/such/script"), std::string::npos) << out;
  EXPECT_EQ(out.find("can't open no/other/script"), std::string::npos) << out;
}

TEST_F(StateTest, DoFilePassesArgumentsAndNamesTheChunkByPath) {
  WriteFile(folder / "args.lua", "local a, b = ...\nsum = a + b\nreturn sum\n");
  WriteFile(folder / "bad.lua", "\n\nlocal t = nil\nreturn t.x\n");
  const std::string dir = folder.string();
  state->PushInt(2);
  state->PushInt(3);
  // The two ints pushed above are the chunk's arguments, read through "..."; its returned sum, 5,
  // is left on the stack and popped below.
  EXPECT_EQ(state->DoFile(dir + "/args.lua", 2), 1);
  EXPECT_EQ(state->PopInt(), 5);
  EXPECT_EQ(state->StackSize(), base);

  EXPECT_EQ(state->DoFile(dir + "/bad.lua", 0), 0);
  ASSERT_NE(LastLuaError(), nullptr);
  EXPECT_EQ(LastLuaError()->file, dir + "/bad.lua");
  EXPECT_EQ(LastLuaError()->linenumber, 4);
  // A failed DoFile leaves its error value on the stack, so the size is put back by hand.
  state->SetStackSize(base);

  // Cleared so that the check below sees LoadFile's own error and not the one from bad.lua.
  engine::script::SetLastLuaError(nullptr);
  EXPECT_EQ(state->LoadFile(dir + "/absent.lua", 0), 0);
  EXPECT_EQ(LastLuaError()->text, "cannot open " + dir + "/absent.lua");
}

TEST_F(StateTest, StackOperations) {
  state->PushString("text");
  // PopInt on a string yields 0 and leaves the string in place, as the size check shows; PopString
  // then removes it.
  EXPECT_EQ(state->PopInt(), 0) << "a string is no number";
  EXPECT_EQ(state->StackSize(), base + 1);
  EXPECT_EQ(state->PopString(), "text");

  state->PushFloat(2.5);
  EXPECT_EQ(state->PopString(), "2.5") << "numbers read as text";
  // -7.9 reads as -7: the fraction is cut toward zero, not rounded.
  state->PushFloat(-7.9);
  EXPECT_EQ(state->PopInt(), -7);

  state->PushInt(1);
  EXPECT_THROW(state->PopObject(), engine::script::ScriptError);
  EXPECT_EQ(state->StackSize(), base) << "PopObject pops also when it fails";

  state->PushInt(1);
  // SetStackSize only shrinks the stack: base + 5 is more than there is, so nothing changes.
  state->SetStackSize(base + 5);
  EXPECT_EQ(state->StackSize(), base + 1) << "never pushes";
  // Pop(10) empties the stack, taking it below the fixture's base to 0; the checks from here on
  // count from 0.
  state->Pop(10);
  EXPECT_EQ(state->StackSize(), 0) << "pops at most what is there";

  // SetFunction pushes the global only when it is a function: print goes from 0 to 1, and math, a
  // table, pushes nothing, leaving 1.
  EXPECT_EQ(state->SetFunction("print"), 1);
  EXPECT_EQ(state->SetFunction("math"), 0);
  EXPECT_EQ(state->StackSize(), 1);
  state->ClearStack();

  state->SetInt("i", 7);
  state->SetFloat("f", 0.25f);
  state->SetString("s", "hey");
  EXPECT_EQ(state->GetInt("i"), 7);
  EXPECT_EQ(state->GetFloat("f"), 0.25f);
  EXPECT_EQ(state->GetString("s"), "hey");
  EXPECT_EQ(state->GetInt("s"), 0);
  EXPECT_EQ(state->GetObject("nothing").get(), nullptr);
  EXPECT_EQ(state->StackSize(), 0);
}

// The call convention: save the size, push, protected call, restore.
TEST_F(StateTest, CallConventionLeavesTheStackAsItFoundIt) {
  EXPECT_RUNS(
      "function ok(a, b) return a .. b end\n"
      "function fails() error('nope') end");
  state->PushString("below");  // something of the caller's
  // Expected results: ok returns 1 and leaves "ab", fails returns 0, and missing never gets past
  // SetFunction, so it keeps -1. In every case SetStackSize(size) drops the error value or the
  // leftovers.
  for (const char* fn : {"ok", "fails", "missing"}) {
    SCOPED_TRACE(fn);
    const int size = state->StackSize();
    int result = -1;
    if (state->SetFunction(fn)) {
      state->PushString("a");
      state->PushString("b");
      result = state->Invoke(2, 1);
      if (result) {
        EXPECT_EQ(state->PopString(), "ab");
      }
    }
    state->SetStackSize(size);
    EXPECT_EQ(state->StackSize(), size);
    EXPECT_EQ(result, std::string(fn) == "ok" ? 1 : std::string(fn) == "fails" ? 0 : -1);
  }
  EXPECT_EQ(state->PopString(), "below");
}

TEST_F(StateTest, StartupFolderRunsLuaFilesInNameOrder) {
  // A.LUA counts despite its upper-case extension, c.txt is skipped, and the folder named d.lua is
  // not run.
  WriteFile(folder / "b.lua", "order = (order or '') .. 'b'");
  WriteFile(folder / "A.LUA", "order = (order or '') .. 'A'");
  WriteFile(folder / "a2.lua", "order = (order or '') .. 'a2'\nerror('stop here')");
  WriteFile(folder / "c.txt", "order = (order or '') .. 'c'");
  fs::create_directories(folder / "d.lua");  // a folder, not a script
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  engine::script::RunScriptFolder(*state, folder.string());
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // Upper case sorts first, giving A.LUA, a2.lua, b.lua. a2 appends its part before raising, and b
  // still runs after it.
  EXPECT_EQ(state->GetString("order"), "Aa2b") << "a failing script does not stop the rest";
  EXPECT_EQ(LastLuaError(), nullptr) << "the runner clears the error it reported";
  EXPECT_NE(out.find("Invoking script " + folder.string() + "/\"A.LUA\"..."), std::string::npos) << out;
  EXPECT_NE(out.find("stop here"), std::string::npos) << out;
  EXPECT_EQ(out.find("c.txt"), std::string::npos) << out;
  EXPECT_EQ(state->StackSize(), base);

  // A folder that does not exist: the call is expected to return without running or failing
  // anything.
  engine::script::RunScriptFolder(*state, (folder / "none").string());  // nothing at all
}

TEST_F(StateTest, ProtocolHelpers) {
  // Only the leading "ABSTRACT::" is stripped, and the "::" inside the rest stays; ExtractProtocol
  // returns the prefix in lower case, and "" when there is none.
  EXPECT_EQ(engine::script::TLuaState::StripProtocol("ABSTRACT::x::y.lua"), "x::y.lua");
  EXPECT_EQ(engine::script::TLuaState::ExtractProtocol("ABSTRACT::x.lua"), "abstract");
  EXPECT_EQ(engine::script::TLuaState::StripProtocol("x.lua"), "x.lua");
  EXPECT_EQ(engine::script::TLuaState::ExtractProtocol("x.lua"), "");
}

}  // namespace
