// The object binding as marked fields and methods use it: each kind of field
// converted on its way in and out, arrays, values copied in and referenced
// out, members found along the class chain past a class without marks, and
// the errors a script's mistakes raise.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "marks_fixture.h"

using namespace engine;
using probe::TCrate;

namespace {

// Each test starts with two crates bound as the globals o and q, and a Lua helper same that
// compares tables element by element, recursing into nested tables, and anything else with ==. The
// element-wise comparison matters because == on two distinct tables only compares identity.
class Conversions : public marks_test::MarksTest {
 protected:
  void SetUp() override {
    MarksTest::SetUp();
    crate = New<TCrate>();
    other = New<TCrate>();
    state->SetObject("o", crate.get());
    state->SetObject("q", other.get());
    EXPECT_RUNS(
        "function same(a, b)\n"
        "  if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end\n"
        "  if #a ~= #b then return false end\n"
        "  for i = 1, #a do if not same(a[i], b[i]) then return false end end\n"
        "  return true\n"
        "end");
  }
  // The crates' references are released before the base teardown runs.
  void TearDown() override {
    crate.reset();
    other.reset();
    MarksTest::TearDown();
  }
  Ref<TCrate> crate, other;
};

// One field assignment: the Lua expression written to o, the Lua expression it should read back
// as, and a check on the engine-side member. q is passed in so object fields can be compared by
// address.
struct FieldCase {
  const char* field;
  const char* value;  // Lua expression written
  const char* back;   // Lua expression the field reads back as
  bool (*engine)(const TCrate& o, const TCrate& q);
};

// Worked conversions: count takes 41.9 as 41, true as 1 and '12' as 12. tag stops at an embedded
// zero byte, so 'ab\0cd' becomes 'ab', and nil gives ''. nil gives an empty vector for counts, and
// extent takes exactly three numbers with true as 1.
const FieldCase kFieldCases[] = {
    {"count", "41.9", "41", [](auto& o, auto&) { return o.count == 41; }},
    {"count", "true", "1", [](auto& o, auto&) { return o.count == 1; }},
    {"count", "'12'", "12", [](auto& o, auto&) { return o.count == 12; }},
    {"count", "-3", "-3", [](auto& o, auto&) { return o.count == -3; }},
    {"weight", "1.5", "1.5", [](auto& o, auto&) { return o.weight == 1.5f; }},
    {"price", "0.1", "0.1", [](auto& o, auto&) { return o.price == 0.1; }},
    {"tag", "'caf\\233'", "'caf\\233'", [](auto& o, auto&) { return o.tag == "caf\xe9"; }},
    {"tag", "'ab\\0cd'", "'ab'", [](auto& o, auto&) { return o.tag == "ab"; }},
    {"tag", "42", "'42'", [](auto& o, auto&) { return o.tag == "42"; }},
    {"tag", "nil", "''", [](auto& o, auto&) { return o.tag.empty(); }},
    {"next", "q", "q", [](auto& o, auto& q) { return o.next.get() == &q; }},
    {"next", "nil", "nil", [](auto& o, auto&) { return !o.next; }},
    {"counts", "{1, 2.9, true, '7'}", "{1, 2, 1, 7}",
     [](auto& o, auto&) { return o.counts == std::vector<int>{1, 2, 1, 7}; }},
    {"counts", "nil", "{}", [](auto& o, auto&) { return o.counts.empty(); }},
    {"weights", "{0.5, -2}", "{0.5, -2}", [](auto& o, auto&) { return o.weights == std::vector<float>{0.5f, -2}; }},
    {"stack", "{q, o, q}", "{q, o, q}",
     [](auto& o, auto& q) { return o.stack.size() == 3 && o.stack[0] == &q && o.stack[1] == &o && o.stack[2] == &q; }},
    {"stack", "{}", "{}", [](auto& o, auto&) { return o.stack.empty(); }},
    {"extent", "{1, 2.5, true}", "{1, 2.5, 1}",
     [](auto& o, auto&) { return o.extent == std::array<float, 3>{1, 2.5f, 1}; }},
};

// Each case becomes a chunk such as o.count = 41.9 followed by assert(same(o.count, 41),
// tostring(o.count)), so a failure shows the value actually read back. The C++ check then confirms
// the member itself.
TEST_F(Conversions, FieldsAreWrittenAndReadByTheirType) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const std::string code = std::string("o.") + c.field + " = " + c.value + "\nassert(same(o." + c.field + ", " +
                             c.back + "), tostring(o." + c.field + "))";
    EXPECT_RUNS(code);
    EXPECT_TRUE(c.engine(*crate, *other));
  }
  crate->stack.clear();  // no cycle left behind
}

// Arrays filled in C++ reach Lua as tables. The null entry in stack reads as nil, and rawequal
// checks that the objects returned are q itself.
TEST_F(Conversions, ArraysComeOutOfTheEngineAsTables) {
  crate->counts = {3, 4};
  crate->weights = {0.25f};
  crate->stack = {other, nullptr, other};
  EXPECT_RUNS("assert(same(o.counts, {3, 4}) and same(o.weights, {0.25}))");
  EXPECT_RUNS("local k = o.stack assert(rawequal(k[1], q) and k[2] == nil and rawequal(k[3], q))");
}

// Assigning v copies it, so v.x = 4 leaves where.x at 3. Reading where gives a reference, so r.y =
// 7 changes the crate. Scaled's result is a separate value, so w.x = 100 leaves where.x at 3. held
// keeps r alive after the chunk.
TEST_F(Conversions, ValuesAreCopiedInAndReferencedOut) {
  EXPECT_RUNS(
      "local v = Vec3(3, 1, 0)\n"
      "o.where = v v.x = 4\n"
      "assert(o.where.x == 3, 'assignment copies')\n"
      "local r = o.where r.y = 7\n"
      "assert(o.where.y == 7, 'a read field is a reference')\n"
      "local w = o:Scaled(o.where) w.x = 100\n"
      "assert(w.y == 14 and o.where.x == 3, 'results are copies')\n"
      "assert(o.where == o.where and v ~= o.where)\n"
      "held = r");
  EXPECT_EQ(crate->where.x, 3);
  EXPECT_EQ(crate->where.y, 7);
  EXPECT_RUNS("collectgarbage()");  // the temporaries of the reads above
  const int refs = crate->RefCount();
  // Dropping o must release exactly one reference to the crate.
  EXPECT_RUNS("o = nil collectgarbage()");
  EXPECT_EQ(crate->RefCount(), refs - 1) << "the reference keeps its owner, not the script's variable";
  // With o gone, held still writes through to crate->where, so x becomes 11.
  EXPECT_RUNS("held.x = 11");
  EXPECT_EQ(crate->where.x, 11);
}

// TQuietDial is described without marks but sits below TDial and TGauge. Level answers 103 as for
// TDial, and level and Name are found on TGauge. NewCrate is the crate's constructor global, and
// made is read back to check its class.
TEST_F(Conversions, MembersAreFoundAlongTheChainPastAClassWithoutMarks) {
  Ref<probe::TQuietDial> quiet = New<probe::TQuietDial>();
  state->SetObject("z", quiet.get());
  EXPECT_RUNS("assert(z:Level() == 103 and z:Name() == 'gauge' and z.level == 3) z.level = 6");
  EXPECT_EQ(quiet->level, 6);
  EXPECT_RUNS("local c = NewCrate() assert(c.count == 0 and c.where.x == 0) made = c");
  Ref<Object> made = state->GetObject("made");
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsA(TCrate::StaticClass()));
}

// Each case pairs a chunk with a fragment of its error message. In field assignments the value is
// reported at index 3 because a Lua __newindex call receives the object, the key and then the
// value. Methods cannot be assigned, and numeric indices are rejected like unknown names.
const std::vector<script_test::ErrorCase> kErrorCases = {
    {"local x = o.nothing", "Index for object is not a valid field or method."},
    {"o.nothing = 1", "Index for object is not a valid field or method."},
    {"o.Scaled = 1", "Index for object is not a valid field or method."},
    {"local x = o[1]", "Index for object is not a valid field or method."},
    {"o.count = 'abc'", "Value at index (3) is not a number."},
    {"o.tag = {}", "Value at index (3) is not a string."},
    {"o.next = Vec3(1)", "Value at index (3) is not an object."},
    {"o.next = MakeGauge()", "Value at index (3) is a TGauge, not a TCrate."},
    {"o.where = 5", "Value at index (3) is not a TVec3."},
    {"o.where = nil", "Value at index (3) is not a TVec3."},
    {"o.counts = 5", "is not a table."},
    {"o.counts = {'x'}", "holds a non-number."},
    {"o.stack = {q, 1}", "is not an object."},
    {"o.stack = {q, MakeGauge()}", "is a TGauge, not a TCrate."},
    {"o.extent = {1, 2}", "Argument 1 (value) of a field: value at index (3) holds 2 elements, not 3."},
    {"o.extent = {1, 2, 3, 4}", "holds 4 elements, not 3."},
    {"o.extent = nil", "holds 0 elements, not 3."},
    {"o.extent = {1, 2, 'x'}", "holds a non-number."},
    {"local f = o.Scaled f(nil, Vec3(1))", "No instance for call to TCrate#Scaled"},
    {"local f = o.Scaled f(5, Vec3(1))", "Receiver of TCrate#Scaled is a number, not a TCrate"},
    {"local f = o.Scaled f(Vec3(1), Vec3(1))", "Receiver of TCrate#Scaled is a TVec3, not a TCrate"},
    {"o:Scaled()", "Argument 1 (v) of TCrate#Scaled is nil, not a TVec3."},
    {"o:Scaled(q)", "Argument 1 (v) of TCrate#Scaled is a TCrate, not a TVec3."},
};

TEST_F(Conversions, ScriptMistakesAreLuaErrorsWithClearMessages) { ExpectEachFails(kErrorCases); }

}  // namespace
