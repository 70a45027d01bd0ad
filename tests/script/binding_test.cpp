// The object binding: identity, lifetime, constructors, the root methods and
// comparisons every object and value has, and the errors scripts get. What
// marked fields and methods do with their values is in tests/glue_marks.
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
  // std::to_string writes six decimals, so the default value reads "0.000000/1.000000".
  std::string ToString() const { return std::to_string(a) + "/" + std::to_string(b); }
  // Orders by a alone; b is ignored.
  int Compare(const ScriptPair& o) const { return a < o.a ? -1 : a > o.a ? 1 : 0; }
};

namespace {

class ScriptProbe : public Object {
  ENGINE_CLASS(ScriptProbe)
 public:
  // The optional counter is raised in the destructor, so tests can see when the object is freed.
  explicit ScriptProbe(int* deaths = nullptr) : deaths_(deaths) {}
  ~ScriptProbe() override {
    if (deaths_) ++*deaths_;
  }
  // Compares i alone; the Lua tests below rely on it for ==, < and <=.
  int Compare(const ScriptProbe& o) const { return i < o.i ? -1 : i > o.i ? 1 : 0; }

  int i = 0;

 private:
  int* deaths_;
};

}  // namespace

const ClassInfo& ScriptPair::StaticClass() { return DescribeValueClass<ScriptPair>("ScriptPair"); }
const ClassInfo& ScriptProbe::StaticClass() { return DescribeClass<ScriptProbe, Object>("ScriptProbe"); }

namespace {

class BindingTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    // Each constructor shows in scripts as a global named New plus its name, e.g. NewScriptProbe.
    script::RegisterConstructor(ScriptPair::StaticClass(), "ScriptPair");
    script::RegisterConstructor(ScriptProbe::StaticClass(), "ScriptProbe");
    ScriptTest::SetUp();
    probe = New<ScriptProbe>();
    buddy = New<ScriptProbe>();
    state->SetObject("o", probe.get());
    state->SetObject("q", buddy.get());
  }
  void TearDown() override {
    // The references are dropped before the base TearDown runs.
    probe.reset();
    buddy.reset();
    ScriptTest::TearDown();
  }
  Ref<ScriptProbe> probe, buddy;
};

TEST_F(BindingTest, OneUserdataPerObject) {
  state->SetObject("again", probe.get());
  // Pushing the same object twice gives the same userdata, so rawequal and table keys agree.
  EXPECT_RUNS("assert(rawequal(o, again)) assert(not rawequal(o, q))");
  EXPECT_RUNS("t = {} t[o] = 1 assert(t[again] == 1)");
  EXPECT_EQ(state->GetObject("again").get(), probe.get());
}

TEST_F(BindingTest, UserdataReleasesItsObjectWhenCollected) {
  int deaths = 0;
  {
    Ref<ScriptProbe> temp = New<ScriptProbe>(&deaths);
    state->SetObject("temp", temp.get());
    // Two references: temp and the userdata.
    EXPECT_EQ(temp->RefCount(), 2) << "Lua holds one reference";
  }
  Collector::Collect();
  EXPECT_EQ(deaths, 0) << "alive while Lua holds it";
  EXPECT_RUNS("temp = nil");
  // Lua's collection drops the userdata's reference first; only then does Collect free the probe.
  state->CollectGarbage();
  Collector::Collect();
  EXPECT_EQ(deaths, 1);
}

TEST_F(BindingTest, ConstructorGlobalsMakeObjectsAndValues) {
  EXPECT_RUNS("local n = NewScriptProbe() assert(n ~= nil and n:ToString() == 'ScriptProbe') made = n");
  Ref<Object> made = state->GetObject("made");
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsA(ScriptProbe::StaticClass()));
  EXPECT_RUNS("local v = NewScriptPair() assert(v:ToString() == '0.000000/1.000000', 'a default value')");
}

TEST_F(BindingTest, RootMethodsAndComparisons) {
  probe->i = 1;
  buddy->i = 1;
  // == goes by Compare, not identity: equal i makes o == q though they are different userdata.
  EXPECT_RUNS("assert(o == q and not rawequal(o, q) and o:Compare(q) == 0 and o <= q)");
  buddy->i = 2;
  EXPECT_RUNS("assert(o < q and o ~= q and q:Compare(o) == 1)");
  EXPECT_RUNS("assert(o:ToString() == 'ScriptProbe' and NewScriptPair():ToString() == '0.000000/1.000000')");
  EXPECT_RUNS("assert(o:SendMessage('hi') == 'hi')");
}

// Each pair is a script and text its error message is expected to contain.
const std::vector<script_test::ErrorCase> kErrorCases = {
    {"local x = o.nothing", "Index for object is not a valid field or method."},
    {"o.nothing = 1", "Index for object is not a valid field or method."},
    {"o.ToString = 1", "Index for object is not a valid field or method."},
    {"local x = o[1]", "Index for object is not a valid field or method."},
    {"local x = NewScriptPair().a", "Index for object is not a valid field or method."},
    {"o:ToString(1)", "Too many arguments (1 for 0) to Object#ToString"},
    {"o.ToString()", "No instance for call to Object#ToString"},
    {"o:Compare()", "Too few arguments (0 for 1) for Object#Compare"},
    {"o:Compare(q, q)", "Too many arguments (2 for 1) for Object#Compare"},
    {"local x = o < 1", "attempt to compare"},
};

TEST_F(BindingTest, ScriptMistakesAreLuaErrorsWithClearMessages) {
  ExpectEachFails(kErrorCases);
  // The location tag names the script line and the binding's source.
  const std::string error = Fails("\n\no.nothing = 1");
  EXPECT_NE(error.find("]:3: "), std::string::npos) << error;
  EXPECT_NE(error.find(".cpp("), std::string::npos) << error;
}

}  // namespace
