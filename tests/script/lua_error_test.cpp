#include <gtest/gtest.h>

#include "engine/script/lua_error.h"
#include "script_fixture.h"

using engine::script::TLuaError;

namespace {

struct ParseCase {
  const char* input;
  const char* file;
  int line;
  const char* text;
};

const ParseCase kParseCases[] = {
    // A chunk named by its bare path, as DoFile names them.
    {"[string \"init\"]:12: attempt to call a nil value", "init", 12, " attempt to call a nil value"},
    {"[string \"scripts/start/a.lua\"]:3: boom", "scripts/start/a.lua", 3, " boom"},
    // A Windows path: slashes turned, the drive colon kept, case kept.
    {"C:\\Games\\Star\\Init.lua:3: bad thing", "C:/Games/Star/Init.lua", 3, " bad thing"},
    // A quoted colon does not split; it shows as "|" in the message.
    {"[string \"m.lua\"]:5: bad key 'a:b' here", "m.lua", 5, " bad key 'a|b' here"},
    // No line number where one is expected reads as 0.
    {"x.lua:abc: odd", "x.lua", 0, " odd"},
    // Two parts only: a line but the message stays the whole text.
    {"x.lua:7", "x.lua", 7, "x.lua:7"},
    // Reports that name no file.
    {"cannot open scripts/none.lua", "", -1, "cannot open scripts/none.lua"},
    {"[C]: in function 'error'", "", 0, "[C]: in function 'error'"},
    {"", "", -1, ""},
};

TEST(LuaErrorParse, TakesFileLineAndMessageApart) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.input);
    auto e = TLuaError::Create(c.input);
    EXPECT_EQ(e->fulltext, c.input);
    EXPECT_EQ(e->file, c.file);
    EXPECT_EQ(e->linenumber, c.line);
    EXPECT_EQ(e->text, c.text);
  }
}

using LuaErrorRecord = script_test::ScriptTest;

TEST_F(LuaErrorRecord, RealErrorsOfFilesAndStringsAreRecordedAndPrinted) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(state->DoString("local x = nil\nx()"), 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  auto* e = engine::script::LastLuaError();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->linenumber, 2);
  EXPECT_NE(printed.find("Lua error: " + e->fulltext), std::string::npos) << printed;
  EXPECT_EQ(state->StackSize(), base + 1) << "the error value stays for the caller";
}

}  // namespace
