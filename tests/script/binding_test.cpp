// The object binding: identity, lifetime, fields by type tag, arrays,
// values, methods, constructors and the errors scripts get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/script/script_binding.h"
#include "script_fixture.h"

using namespace engine;

// A small value type, described like the engine's vectors.
struct ScriptPair {
  float a = 0;
  float b = 1;  // not zero: a default value is made by its constructor
  static const ClassInfo& StaticClass();
  std::string ToString() const { return std::to_string(a) + "/" + std::to_string(b); }
  int Compare(const ScriptPair& o) const { return a < o.a ? -1 : a > o.a ? 1 : 0; }
};
template <>
struct engine::FieldTypeOf<ScriptPair> {
  static constexpr FieldType value = FieldType::Vec2;
};

namespace {

class ScriptProbe : public Object {
  ENGINE_CLASS(ScriptProbe)
 public:
  explicit ScriptProbe(int* deaths = nullptr) : deaths_(deaths) {}
  ~ScriptProbe() override {
    if (deaths_) ++*deaths_;
  }
  int Compare(const ScriptProbe& o) const { return i < o.i ? -1 : i > o.i ? 1 : 0; }

  int i = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Ref<ScriptProbe> other;
  void* p = nullptr;
  ScriptPair pair;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<Ref<ScriptProbe>> kids;

 private:
  int* deaths_;
};

class SubProbe : public ScriptProbe {
  ENGINE_CLASS(SubProbe)
 public:
  int extra = 5;
};

// A class that registers nothing between SubProbe and ScriptProbe.
class QuietProbe : public SubProbe {
  ENGINE_CLASS(QuietProbe)
};

ScriptProbe* Self(void* self) { return ClassBuilder<ScriptProbe>::Self(self); }

}  // namespace

const ClassInfo& ScriptPair::StaticClass() {
  return DescribeValueClass<ScriptPair>("ScriptPair", [](auto& c) {
    c.template Field<&ScriptPair::a>("a");
    c.template Field<&ScriptPair::b>("b");
  });
}

const ClassInfo& ScriptProbe::StaticClass() {
  return DescribeClass<ScriptProbe, Object>("ScriptProbe", [](auto& c) {
    c.template Field<&ScriptProbe::i>("i");
    c.template Field<&ScriptProbe::f>("f");
    c.template Field<&ScriptProbe::d>("d");
    c.template Field<&ScriptProbe::s>("s");
    c.template Field<&ScriptProbe::other>("other");
    c.template Field<&ScriptProbe::p>("p");
    c.template Field<&ScriptProbe::pair>("pair");
    c.template Field<&ScriptProbe::ints>("ints");
    c.template Field<&ScriptProbe::floats>("floats");
    c.template Field<&ScriptProbe::kids>("kids");
    c.Method("Add", [](void* self, MethodCall& call) { call.ReturnNumber(Self(self)->i + call.NumberArg(0)); });
    c.Method("Need", [](void*, MethodCall& call) { call.ReturnNumber(call.ObjectArgOf<ScriptProbe>(0).i); });
    c.Method("Twice", [](void*, MethodCall& call) {
      ScriptPair v = call.ValueArgOf<ScriptPair>(0);
      call.ReturnValueOf(ScriptPair{v.a * 2, v.b * 2});
    });
    c.Method("Nothing", [](void*, MethodCall&) {});
  });
}
const ClassInfo& SubProbe::StaticClass() {
  return DescribeClass<SubProbe, ScriptProbe>("SubProbe", [](auto& c) { c.template Field<&SubProbe::extra>("extra"); });
}
const ClassInfo& QuietProbe::StaticClass() { return DescribeClass<QuietProbe, SubProbe>("QuietProbe", [](auto&) {}); }

namespace {

class BindingTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    script::ExposeClass(ScriptPair::StaticClass());
    script::ExposeClass(ScriptProbe::StaticClass());
    script::ExposeClass(SubProbe::StaticClass());
    script::RegisterMethod(nullptr, "Sum", [](void*, MethodCall& c) {
      c.ReturnNumber(c.NumberArg(0) + c.NumberArg(1) + c.NumberArg(2) + c.ArgCount() * 1000);
    });
    ScriptTest::SetUp();
    probe = New<ScriptProbe>();
    buddy = New<ScriptProbe>();
    state->SetObject("o", probe.get());
    state->SetObject("q", buddy.get());
    EXPECT_RUNS(
        "function same(a, b)\n"
        "  if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end\n"
        "  if #a ~= #b then return false end\n"
        "  for i = 1, #a do if not same(a[i], b[i]) then return false end end\n"
        "  return true\n"
        "end");
  }
  void TearDown() override {
    probe.reset();
    buddy.reset();
    ScriptTest::TearDown();
  }
  Ref<ScriptProbe> probe, buddy;
};

TEST_F(BindingTest, OneUserdataPerObject) {
  state->SetObject("again", probe.get());
  EXPECT_RUNS("assert(rawequal(o, again)) assert(not rawequal(o, q))");
  EXPECT_RUNS("t = {} t[o] = 1 assert(t[again] == 1)");
  EXPECT_EQ(state->GetObject("again").get(), probe.get());
}

TEST_F(BindingTest, UserdataReleasesItsObjectWhenCollected) {
  int deaths = 0;
  {
    Ref<ScriptProbe> temp = New<ScriptProbe>(&deaths);
    state->SetObject("temp", temp.get());
    EXPECT_EQ(temp->RefCount(), 2) << "Lua holds one reference";
  }
  Collector::Collect();
  EXPECT_EQ(deaths, 0) << "alive while Lua holds it";
  EXPECT_RUNS("temp = nil");
  state->CollectGarbage();
  Collector::Collect();
  EXPECT_EQ(deaths, 1);
}

struct FieldCase {
  const char* field;
  const char* value;   // Lua expression written
  const char* back;    // Lua expression the field reads back as
  bool (*engine)(const ScriptProbe& p, const ScriptProbe& q);
};

const FieldCase kFieldCases[] = {
    {"i", "41.9", "41", [](auto& p, auto&) { return p.i == 41; }},
    {"i", "true", "1", [](auto& p, auto&) { return p.i == 1; }},
    {"i", "'12'", "12", [](auto& p, auto&) { return p.i == 12; }},
    {"i", "-3", "-3", [](auto& p, auto&) { return p.i == -3; }},
    {"f", "1.5", "1.5", [](auto& p, auto&) { return p.f == 1.5f; }},
    {"d", "0.1", "0.1", [](auto& p, auto&) { return p.d == 0.1; }},
    {"s", "'caf\\233'", "'caf\\233'", [](auto& p, auto&) { return p.s == "caf\xe9"; }},
    {"s", "'ab\\0cd'", "'ab'", [](auto& p, auto&) { return p.s == "ab"; }},
    {"s", "42", "'42'", [](auto& p, auto&) { return p.s == "42"; }},
    {"s", "nil", "''", [](auto& p, auto&) { return p.s.empty(); }},
    {"other", "q", "q", [](auto& p, auto& q) { return p.other.get() == &q; }},
    {"other", "nil", "nil", [](auto& p, auto&) { return !p.other; }},
    {"p", "nil", "nil", [](auto& p, auto&) { return p.p == nullptr; }},
    {"ints", "{1, 2.9, true, '7'}", "{1, 2, 1, 7}", [](auto& p, auto&) { return p.ints == std::vector<int>{1, 2, 1, 7}; }},
    {"ints", "nil", "{}", [](auto& p, auto&) { return p.ints.empty(); }},
    {"floats", "{0.5, -2}", "{0.5, -2}", [](auto& p, auto&) { return p.floats == std::vector<float>{0.5f, -2}; }},
    {"kids", "{q, o, q}", "{q, o, q}",
     [](auto& p, auto& q) { return p.kids.size() == 3 && p.kids[0] == &q && p.kids[1] == &p && p.kids[2] == &q; }},
    {"kids", "{}", "{}", [](auto& p, auto&) { return p.kids.empty(); }},
};

TEST_F(BindingTest, FieldsAreWrittenAndReadByTypeTag) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const std::string code = std::string("o.") + c.field + " = " + c.value + "\nassert(same(o." + c.field + ", " +
                             c.back + "), tostring(o." + c.field + "))";
    EXPECT_RUNS(code);
    EXPECT_TRUE(c.engine(*probe, *buddy));
  }
  probe->kids.clear();  // no cycle left behind
}

TEST_F(BindingTest, ArraysAndPointersComeOutOfTheEngine) {
  probe->ints = {3, 4};
  probe->floats = {0.25f};
  probe->kids = {buddy, nullptr, buddy};
  int marker = 0;
  probe->p = &marker;
  EXPECT_RUNS("assert(same(o.ints, {3, 4}) and same(o.floats, {0.25}))");
  EXPECT_RUNS("local k = o.kids assert(rawequal(k[1], q) and k[2] == nil and rawequal(k[3], q))");
  EXPECT_RUNS("assert(type(o.p) == 'userdata') o.p = o.p");
  EXPECT_EQ(probe->p, &marker);
  EXPECT_RUNS("o.p = nil");
  EXPECT_EQ(probe->p, nullptr);
}

TEST_F(BindingTest, FieldsOfBaseClassesAreFoundAlongTheChain) {
  Ref<QuietProbe> quiet = New<QuietProbe>();
  state->SetObject("z", quiet.get());
  EXPECT_RUNS("z.i = 9 z.extra = 6 assert(z.i == 9 and z.extra == 6 and z:Add(1) == 10)");
  EXPECT_EQ(quiet->extra, 6);
  EXPECT_RUNS("local w = NewSubProbe() assert(w.extra == 5 and w.i == 0)");
}

TEST_F(BindingTest, ValuesAreCopiedInAndReferencedOut) {
  EXPECT_RUNS(
      "local v = NewScriptPair() assert(v.a == 0 and v.b == 1)\n"
      "v.a = 3 o.pair = v v.a = 4\n"
      "assert(o.pair.a == 3, 'assignment copies')\n"
      "local r = o.pair r.b = 7\n"
      "assert(o.pair.b == 7, 'a read field is a reference')\n"
      "local w = o:Twice(o.pair) w.a = 100\n"
      "assert(w.b == 14 and o.pair.a == 3, 'results are copies')\n"
      "assert(o.pair == o.pair and v ~= o.pair and v > o.pair)\n"
      "held = r");
  EXPECT_EQ(probe->pair.a, 3);
  EXPECT_EQ(probe->pair.b, 7);
  EXPECT_RUNS("collectgarbage()");  // the temporaries of the reads above
  const int refs = probe->RefCount();
  EXPECT_RUNS("o = nil collectgarbage()");
  EXPECT_EQ(probe->RefCount(), refs - 1) << "the reference keeps its owner, not the script's variable";
  EXPECT_RUNS("held.a = 11");
  EXPECT_EQ(probe->pair.a, 11);
}

TEST_F(BindingTest, MethodsConstructorsAndGlobals) {
  probe->i = 40;
  EXPECT_RUNS("assert(o:Add(2) == 42 and o:Add() == 40 and o:Nothing() == 0)");
  EXPECT_RUNS("assert(o:Need(q) == 0)");
  EXPECT_RUNS("assert(Sum(1, 2) == 2003 and Sum(true, '4', 'x', 9) == 4005)");
  EXPECT_RUNS("local n = NewScriptProbe() n.i = 3 assert(n:Add(1) == 4) made = n");
  Ref<Object> made = state->GetObject("made");
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsA(ScriptProbe::StaticClass()));
}

TEST_F(BindingTest, RootMethodsAndComparisons) {
  probe->i = 1;
  buddy->i = 1;
  EXPECT_RUNS("assert(o == q and not rawequal(o, q) and o:Compare(q) == 0 and o <= q)");
  buddy->i = 2;
  EXPECT_RUNS("assert(o < q and o ~= q and q:Compare(o) == 1)");
  EXPECT_RUNS("assert(o:ToString() == 'ScriptProbe' and NewScriptPair():ToString() == '0.000000/1.000000')");
  EXPECT_RUNS("assert(o:SendMessage('hi') == 'hi')");
}

struct ErrorCase {
  const char* code;
  const char* message;
};

const ErrorCase kErrorCases[] = {
    {"local x = o.nothing", "Index for object is not a valid field or method."},
    {"o.nothing = 1", "Index for object is not a valid field or method."},
    {"o.Add = 1", "Index for object is not a valid field or method."},
    {"local x = o[1]", "Index for object is not a valid field or method."},
    {"o.i = 'abc'", "Value at index (3) is not a number."},
    {"o.s = {}", "Value at index (3) is not a string."},
    {"o.other = NewScriptPair()", "Value at index (3) is not an object."},
    {"o.other = NewTLuaStream()", "Value at index (3) is a TLuaStream, not a ScriptProbe."},
    {"o.pair = 5", "Value at index (3) is not a ScriptPair."},
    {"o.pair = nil", "Value at index (3) is not a ScriptPair."},
    {"o.ints = 5", "Value at index (3) is not a table."},
    {"o.ints = {'x'}", "Element 1 of the table at index (3) is not a number."},
    {"o.kids = {q, 1}", "Element 2 of the table at index (3) is not an object."},
    {"o.p = 1", "Value at index (3) is not a pointer."},
    {"local f = o.Add f(nil, 1)", "No instance for call to ScriptProbe#Add"},
    {"local f = o.Add f()", "No instance for call to ScriptProbe#Add"},
    {"local f = o.Add f(5, 1)", "Receiver of ScriptProbe#Add is a number, not a ScriptProbe"},
    {"local f = o.Add f(NewScriptPair(), 1)", "Receiver of ScriptProbe#Add is a ScriptPair, not a ScriptProbe"},
    {"local f = o.Add f(NewTLuaStream(), 1)", "Receiver of ScriptProbe#Add is a TLuaStream, not a ScriptProbe"},
    {"o:Need(nil)", "ScriptProbe#Need: Argument 1 is nil where a ScriptProbe is needed"},
    {"o:Need(NewTLuaStream())", "ScriptProbe#Need: Argument 1 is a TLuaStream, not a ScriptProbe"},
    {"o:Need(5)", "Value at index (2) is not an object."},
    {"o:Twice()", "ScriptProbe#Twice: Argument 1 is nil where a ScriptPair is needed"},
    {"o:Twice(q)", "Value at index (2) is not a ScriptPair."},
    {"o:ToString(1)", "Too many arguments (1 for 0) to Object#ToString"},
    {"o.ToString()", "No instance for call to Object#ToString"},
    {"o:Compare()", "Too few arguments (0 for 1) for Object#Compare"},
    {"o:Compare(q, q)", "Too many arguments (2 for 1) for Object#Compare"},
    {"local x = o < 1", "attempt to compare"},
};

TEST_F(BindingTest, ScriptMistakesAreLuaErrorsWithClearMessages) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.code);
    testing::internal::CaptureStdout();
    const std::string error = Run(c.code);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(state->StackSize(), base);
  }
  // The location tag names the script line and the binding's source.
  testing::internal::CaptureStdout();
  const std::string error = Run("\n\no.nothing = 1");
  testing::internal::GetCapturedStdout();
  EXPECT_NE(error.find("]:3: "), std::string::npos) << error;
  EXPECT_NE(error.find(".cpp("), std::string::npos) << error;
}

}  // namespace
