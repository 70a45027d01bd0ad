// Every kind of //@lua mark seen working from Lua, on the small marked
// classes of fixture/engine/probe/probe.h: the build runs the glue generator
// on that folder as a layer of its own and compiles the unit in here. (A
// program of its own: its registrations join the process-wide table.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/script/lua_api.h"
#include "marks_fixture.h"
#include "support/test_files.h"

using namespace engine;
namespace fs = std::filesystem;
using marks_test::MarksTest;
using test_support::ReadFile;

namespace {

TEST_F(MarksTest, ClassMarksNameTheConstructorGlobal) {
  EXPECT_RUNS("assert(MakeGauge ~= nil and NewGauge == nil and NewTGauge == nil)");
  // nonew and static classes have none.
  EXPECT_RUNS("assert(NewTDial == nil and NewProbeFunctions == nil)");
  EXPECT_RUNS("local g = MakeGauge() assert(g:Level() == 3)");
}

TEST_F(MarksTest, FieldMarks) {
  EXPECT_RUNS(R"(
    g = MakeGauge()
    assert(g.level == 3) g.level = 7 assert(g:Level() == 7)
    assert(g.limit == 9)
    assert(g.lit == false) g.lit = 1 assert(g.lit == true)
    assert(g.name == 'gauge') g.name = 'dial' assert(g.name == 'dial')
    assert(g.twice == 14)
    g.where.x = 5
  )");
  Ref<Object> g = state->GetObject("g");
  ASSERT_TRUE(g);
  EXPECT_EQ(static_cast<probe::TGauge&>(*g).where.x, 5);
  EXPECT_EQ(static_cast<probe::TGauge&>(*g).label, "dial");
  EXPECT_NE(Run("MakeGauge().limit = 1").find("Field limit of TGauge is read-only."), std::string::npos);
  EXPECT_NE(Run("MakeGauge().twice = 1").find("read-only"), std::string::npos);
  EXPECT_NE(Run("return MakeGauge().label").find("not a valid field or method"), std::string::npos);
}

TEST_F(MarksTest, MethodMarks) {
  EXPECT_RUNS(R"(
    local g = MakeGauge()
    assert(g:IsLit() == false)
    assert(g:Raise(2) == 5 and g.level == 5)
    assert(g:I() == 1)
    assert(g:ToString() == 'gauge gauge')
    assert(g:Self() == g)
    assert(g:Doubled() == 10)
    assert(g:Describe(true, '2.5', 3, 4, g, Vec3(1, 2, 3), {7, 8}) ==
           '1|2.5|3|4|gauge|1.00000000,2.00000000,3.00000000|2')
    assert(g:Describe() == '0|0|0||nil|nil|0')
  )");
  // Hidden members, raw pointers and reserved names are not registered.
  for (const char* name : {"Secret", "Touch", "delete", "Add"})
    EXPECT_NE(Run(std::string("return MakeGauge().") + name).find("not a valid field or method"), std::string::npos)
        << name;
}

TEST_F(MarksTest, AnOverrideSharesTheBaseWrapper) {
  Ref<probe::TDial> dial = New<probe::TDial>();
  state->SetObject("dial", dial.get());
  EXPECT_RUNS(R"(
    assert(dial:Level() == 103, 'the call goes through the object')
    assert(dial:Name() == 'gauge')
    assert(dial.level == 3)
  )");
  EXPECT_NE(Run("return dial.dropped").find("not a valid field or method"), std::string::npos);
  // The registration of the override names the base's wrapper.
  const std::string unit = ReadFile(fs::path(GLUE_PROBE_UNITS) / "glue_probe.cpp");
  EXPECT_NE(unit.find("Method(luaglue_class_TDial, \"Level\", &::engine::probe::luaglue_TGauge_Level);"),
            std::string::npos);
  EXPECT_EQ(unit.find("int luaglue_TDial_Level("), std::string::npos);
}

TEST_F(MarksTest, TheReadyTestGuardsEveryMethodAndArgument) {
  Ref<probe::TMeter> meter = New<probe::TMeter>();
  state->SetObject("meter", meter.get());
  EXPECT_RUNS("assert(meter:Level() == 203 and meter:Doubled() == 6)");
  meter->armed = 0;
  // Its own methods answer 0; the base's methods do not test it.
  EXPECT_RUNS("assert(meter:Level() == 0 and meter:Doubled() == 6)");
  EXPECT_RUNS("assert(meter.level == 3, 'fields stay readable')");
}

TEST_F(MarksTest, StaticClassesAndGlobalMarksAreGlobalFunctions) {
  EXPECT_RUNS("assert(Twice(21) == 42 and Twice() == 0)");
  EXPECT_RUNS("assert(NewestGauge():Level() == 3)");
  EXPECT_RUNS("assert(CountGauges({MakeGauge(), MakeGauge()}) == 2 and CountGauges(nil) == 0)");
  EXPECT_NE(Run("CountGauges({1})").find("is not an object"), std::string::npos);
}

}  // namespace
