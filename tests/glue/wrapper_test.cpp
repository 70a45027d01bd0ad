// The wrapper rules of the script interface, once each: missing and extra
// arguments, conversions, objects and values checked, receivers checked,
// one result; and the read-only fields, the vector makers and Input.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "glue_fixture.h"

namespace {

using WrapperTest = glue_test::GlueTest;

// A chunk's error text contains the expected part.
#define EXPECT_FAILS_WITH(code, part) EXPECT_NE(Run(code).find(part), std::string::npos) << Run(code)

TEST_F(WrapperTest, MissingArgumentsAreZerosAndExtraOnesAreIgnored) {
  // From a script Vec3(5) is (5, 0, 0): a missing number is 0, not "missing".
  EXPECT_RUNS("local v = Vec3(5) assert(v.x == 5 and v.y == 0 and v.z == 0)");
  EXPECT_RUNS("local v = Vec4(1, 2) assert(v.x == 1 and v.y == 2 and v.z == 0 and v.w == 0)");
  EXPECT_RUNS("local v = Vec3(1, 2, 3, 4, 5) assert(v.x == 1 and v.y == 2 and v.z == 3)");
  // An explicit NaN still takes the component before it, as inside the engine.
  EXPECT_RUNS("local v = Vec3(1, 0/0, 2) assert(v.y == 1 and v.z == 2)");
  EXPECT_RUNS("assert(Chr() == '\\0' and GetGlobalString() == '')");
  // A missing object is null where the function allows one.
  EXPECT_RUNS("assert(ListEnum() == nil and ListEnum(nil) == nil)");
}

TEST_F(WrapperTest, IntegersTakeBooleansAndNumericStrings) {
  EXPECT_RUNS("assert(Chr(true) == '\\1' and Chr(false) == '\\0')");
  EXPECT_RUNS("assert(Chr('65') == 'A' and Chr(66.9) == 'B')");
  EXPECT_RUNS("assert(Chr('letters') == '\\0' and Chr({}) == '\\0')");
  // Numbers take numbers and numeric strings only.
  EXPECT_RUNS("assert(Vec3('2.5').x == 2.5 and Vec3('x').x == 0 and Vec3(true).x == 0)");
  // Strings take the text of numbers and booleans; nil is "".
  EXPECT_RUNS("SetGlobalString('k', 12) assert(GetGlobalString('k') == '12')");
  EXPECT_RUNS("SetGlobalString('k', true) assert(GetGlobalString('k') == 'true')");
  EXPECT_RUNS("SetGlobalString('k', nil) assert(GetGlobalString('k') == '')");
}

TEST_F(WrapperTest, ObjectsAndValuesAreChecked) {
  // Nil where a vector is needed.
  EXPECT_FAILS_WITH("Normalize(nil)", "Argument 1 (v) of Normalize is nil, not a TVec3.");
  EXPECT_FAILS_WITH("Normalize()", "Argument 1 (v) of Normalize is nil, not a TVec3.");
  // A value that is no object.
  EXPECT_FAILS_WITH("Normalize(5)", "Value at index (1) is not an object.");
  EXPECT_FAILS_WITH("Normalize('text')", "Value at index (1) is not an object.");
  // An object or value of another class.
  EXPECT_FAILS_WITH("Normalize(Vec4(1))", "Argument 1 (v) of Normalize is a TVec4, not a TVec3.");
  EXPECT_FAILS_WITH("PositionEntity(CreateList(), Vec3(1), 0)", "Argument 1 (entity) of PositionEntity is a TList");
  // Nil where an entity is needed, and a matrix.
  EXPECT_FAILS_WITH("PositionEntity(nil, Vec3(1), 0)", "Argument 1 (entity) of PositionEntity is nil, not a TEntity.");
  EXPECT_FAILS_WITH("NewTMat3():ToMat4() NewVec3():Dot()", "Argument 1 (v) of TVec3#Dot is nil");
  // The vector form only: SetGravity(1, 2, 3) reaches it and its first number fails.
  EXPECT_FAILS_WITH("NewTWorld():SetGravity(1, 2, 3)", "Value at index (2) is not an object.");
}

TEST_F(WrapperTest, ReceiversAreChecked) {
  EXPECT_RUNS("local v = Vec3(3, 4, 0) assert(v:Length() == 5 and v.Length(v) == 5)");
  EXPECT_FAILS_WITH("local v = Vec3(1) v.Length()", "No instance for call to TVec3#Length");
  EXPECT_FAILS_WITH("local v = Vec3(1) v.Length(nil)", "No instance for call to TVec3#Length");
  EXPECT_FAILS_WITH("local v = Vec3(1) v.Length(7)", "Receiver of TVec3#Length is a number, not a TVec3");
  EXPECT_FAILS_WITH("local v = Vec3(1) v.Length(Vec4(1))", "Receiver of TVec3#Length is a TVec4, not a TVec3");
  EXPECT_FAILS_WITH("local e = NewTEntity() e.Hide(NewTWorld())",
                    "Receiver of TEntity#Hide is a TWorld, not a TEntity");
  // A method of a base class takes an instance of a derived one.
  EXPECT_RUNS("local p = NewTPivot() assert(p:Hidden() == 0)");
}

TEST_F(WrapperTest, EveryCallAnswersExactlyOneValue) {
  EXPECT_RUNS("assert(select('#', Print('one')) == 1 and Print('two') == 0)");
  EXPECT_RUNS("assert(select('#', Vec3(1):Length()) == 1)");
  EXPECT_RUNS("assert(select('#', CurrentWorld()) == 1 and CurrentWorld() == nil)");
}

TEST_F(WrapperTest, StructuralFieldsAreReadOnly) {
  for (const char* field : {"world", "parent", "octreenode", "kids", "aabb", "octreenodelink"})
    EXPECT_FAILS_WITH(std::string("NewTEntity().") + field + " = nil", "of TEntity is read-only.");
  EXPECT_FAILS_WITH("NewTBuffer().framebuffer = 3", "Field framebuffer of TBuffer is read-only.");
  EXPECT_FAILS_WITH("NewTTerrain().heightmap = nil", "Field heightmap of TTerrain is read-only.");
  // Settings stay writable, values through their references too.
  EXPECT_RUNS("local e = NewTEntity() e.order = 3 e.position.y = 2 assert(e.order == 3 and e.position.y == 2)");
  EXPECT_RUNS("local c = NewTCamera() c.zoom = 2 assert(c.zoom == 2)");
  // A read-only value field reads as a copy.
  EXPECT_RUNS("local e = NewTEntity() e.aabb.x0 = 5 assert(e.aabb.x0 == 0)");
}

TEST_F(WrapperTest, NormalizingAVectorWithANaNComponentGivesTheZeroVector) {
  EXPECT_RUNS(R"(
    local function zero(v) return v.x == 0 and v.y == 0 and v.z == 0 end
    assert(zero(Normalize(Vec3(0/0, 1, 2))))
    assert(zero(Vec3(0/0, 1, 2):Normalize()))
    local v = Vec3(1, 2, 3) v.z = 0/0
    assert(zero(v:Normalize()) and zero(Normalize(v)))
    assert(zero(NewVec3():Normalize()))
    local out = Vec3(7, 7, 7)
    assert(zero(Vec3(0, 0/0, 0):Normalize(out)) and out.x == 7, 'out is left untouched')
    local n = Vec3(3, 4, 0):Normalize(out)
    assert(math.abs(out.x - 0.6) < 1e-6 and math.abs(n.y - 0.8) < 1e-6)
  )");
}

TEST_F(WrapperTest, MakersSetComponentsAndConstructorsLeaveDefaults) {
  EXPECT_RUNS("local v = Vec3(1, 2, 3) assert(v.x == 1 and v.z == 3)");
  EXPECT_RUNS("local v = NewVec3() assert(v.x == 0 and v.y == 0 and v.z == 0)");
  EXPECT_RUNS("local q = NewTQuat() assert(q.w == 1)");
  EXPECT_RUNS(R"(
    local m = NewTMat4()
    m.ix, m.jy, m.kz, m.tw = 1, 1, 1, 1
    m.tx, m.ty, m.tz = 4, 5, 6
    local t = m:Translation()
    assert(t.x == 4 and t.y == 5 and t.z == 6)
    assert(m:I().x == 1 and m:J().y == 1 and m:K().z == 1)
    assert(m:GetRow(3).x == 4)
  )");
}

TEST_F(WrapperTest, InputReadsALineOfStandardInput) {
  std::istringstream input("first line\r\nsecond\n");
  std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
  EXPECT_EQ(Text("r = Input('Name? ')"), "first line");
  EXPECT_EQ(Text("r = Input('')"), "second");
  EXPECT_EQ(Text("r = Input('') .. '|'"), "|");
  std::cin.rdbuf(saved);
  std::cin.clear();
}

TEST_F(WrapperTest, ScriptsCanMakeFurtherStatesWithTheWholeInterface) {
  EXPECT_RUNS(R"(
    local s = NewTLuaState()
    assert(s:DoString('x = Vec3(1, 2, 3):Length() > 3 and 1 or 0') == 1)
    assert(s:GetInt('x') == 1)
  )");
}

}  // namespace
