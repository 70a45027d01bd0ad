// Vectors: makers and their missing-component rule, normalisation, the Euler
// wrap, axis and comparison rules, text forms, and the class registry entries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/class_registry.h"
#include "engine/core/error.h"
#include "engine/core/mat3.h"
#include "engine/core/mat4.h"
#include "math_test_util.h"

using namespace engine;
using mathtest::VecNear;

// Each maker fills a NaN (kMissing) or left-out component from the one before it: Vec3(1,
// kMissing, 2) gives 1,1,2 and Vec4(1, kMissing, 3) gives 1,1,3,3, while an explicit 0 stays 0.
TEST(Vector, MakersCopyThePreviousComponentForNaN) {
  EXPECT_EQ(Vec3(5), (TVec3{5, 5, 5}));
  EXPECT_EQ(Vec3(1, kMissing, 2), (TVec3{1, 1, 2}));
  EXPECT_EQ(Vec3(1, 2), (TVec3{1, 2, 2}));
  EXPECT_EQ(Vec4(1, 2), (TVec4{1, 2, 2, 2}));
  EXPECT_EQ(Vec4(1, kMissing, 3), (TVec4{1, 1, 3, 3}));
  EXPECT_EQ(Vec2(3), (TVec2{3, 3}));
  // A script passes 0 for what it leaves out.
  EXPECT_EQ(Vec3(5, 0, 0), (TVec3{5, 0, 0}));
  // x is taken as it is, NaN included.
  EXPECT_TRUE(std::isnan(Vec3(kMissing).z));
}

TEST(Vector, NormalizeLeavesOutAloneForZeroAndNaN) {
  // The marker shows whether Normalize wrote to out: for the zero vector and for one with a NaN
  // component it returns the zero vector and out keeps 7,8,9.
  const TVec3 marker{7, 8, 9};
  for (const TVec3 v : {TVec3{0, 0, 0}, TVec3{kMissing, 1, 1}}) {
    TVec3 out = marker;
    EXPECT_EQ(v.Normalize(out), TVec3{}) << v.ToString();
    EXPECT_EQ(out, marker);
  }
  TVec3 out = marker;
  EXPECT_TRUE(VecNear(TVec3{3, 4, 0}.Normalize(out), {0.6f, 0.8f, 0}));
  EXPECT_TRUE(VecNear(out, {0.6f, 0.8f, 0}));
  TVec3 self{0, 0, 2};
  self.Normalize(self);  // out may be the vector itself
  EXPECT_EQ(self, (TVec3{0, 0, 1}));
  EXPECT_EQ(TVec2{}.Normalize(), TVec2{});
  EXPECT_EQ((TVec2{0, -4}).Normalize(), (TVec2{0, -1}));
}

TEST(Vector, ToQuatWrapsTheAnglesInPlace) {
  // Each angle loses whole turns and keeps its sign, so 370 becomes 10, -400 becomes -40 and 720
  // becomes 0, written back into v itself.
  TVec3 v{370, -400, 720};
  v.ToQuat();
  EXPECT_EQ(v, (TVec3{10, -40, 0}));
}

TEST(Vector, MainAxisAndCompare) {
  struct AxisCase {
    TVec3 v;
    int axis;
  } axes[] = {{{1, 1, 0}, 2}, {{1, 0, 1}, 3}, {{2, 1, 1}, 1}, {{0, 1, 1}, 2}, {{-3, 1, 2}, 1}, {{0, 0, 0}, 2}};
  for (const AxisCase& c : axes) EXPECT_EQ(c.v.GetMainAxis(), c.axis) << c.v.ToString();

  struct CompareCase {
    TVec3 other;
    int result;
  } compares[] = {{{1, 2, 3}, 0}, {{0, 5, 5}, -1}, {{1, 2, 2}, 1}, {{2, 0, 0}, -1}, {{0, 0, 0}, 1}};
  for (const CompareCase& c : compares) EXPECT_EQ((TVec3{1, 2, 3}).Compare(c.other), c.result) << c.other.ToString();
}

TEST(Vector, TextForms) {
  // Text forms print nine significant digits, so 1 shows as 1.00000000 and 0.5 as 0.500000000,
  // comma-separated with no spaces.
  EXPECT_EQ((TVec3{1, 2, 3}).ToString(), "1.00000000,2.00000000,3.00000000");
  EXPECT_EQ((TVec3{1, 2, 3}).ToField(), "1.00000000,2.00000000,3.00000000");
  EXPECT_EQ((TVec2{0.5f, -1}).ToString(), "0.500000000,-1.00000000");
  EXPECT_EQ((TVec4{1, 0, 0, 1}).ToString(), "1.00000000,0.00000000,0.00000000,1.00000000");

  TVec3 v{9, 9, 9};
  EXPECT_EQ(v.FromField("1,2,3"), (TVec3{1, 2, 3}));
  // Spaces around a part are skipped, so " 4 " reads as 4.
  EXPECT_EQ(v.FromField(" 4 ,x,6.5"), (TVec3{4, 0, 6.5f}));  // unreadable parts give 0
  // Fewer or more than three parts, or an empty field, throw EngineError with "Format error", and
  // w keeps 9,9,9, so no component is written before the check.
  for (const char* bad : {"1,2", "1,2,3,4", ""}) {
    TVec3 w{9, 9, 9};
    try {
      w.FromField(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), "Format error");
    }
    EXPECT_EQ(w, (TVec3{9, 9, 9})) << "changed by a bad field";
  }

  // FromString is more lenient than FromField: an empty or missing part becomes 1, parts after the
  // fourth are dropped, and spaces and tabs around parts are skipped.
  EXPECT_EQ(TVec4::FromString("0.5,,2"), (TVec4{0.5f, 1, 2, 1}));
  EXPECT_EQ(TVec4::FromString(""), (TVec4{1, 1, 1, 1}));
  EXPECT_EQ(TVec4::FromString(" 3 ,\t4,5,6,7"), (TVec4{3, 4, 5, 6}));
}

TEST(Vector, Operations) {
  const TVec3 a{1, 2, 3}, b{4, 5, 6};
  EXPECT_EQ(a.zy(), (TVec2{3, 2}));
  EXPECT_EQ(a.xz(), (TVec2{1, 3}));
  EXPECT_EQ(a.ToVec4(), (TVec4{1, 2, 3, 1}));
  // 1,2,3 cross 4,5,6 is (2*6-3*5, 3*4-1*6, 1*5-2*4) = -3,6,-3; the dot product is 4+10+18 = 32.
  EXPECT_EQ(a.Cross(b), (TVec3{-3, 6, -3}));
  EXPECT_EQ(Cross(a, b), a.Cross(b));
  EXPECT_EQ(a.Dot(b), 32);
  EXPECT_EQ(a.Blend(b, 0.5f), (TVec3{2.5f, 3.5f, 4.5f}));
  EXPECT_EQ(a.Minus(b), (TVec3{-3, -3, -3}));
  EXPECT_EQ(a.DividedBy(b), (TVec3{0.25f, 0.4f, 0.5f}));
  EXPECT_EQ(a.Reciprocal(), (TVec3{1, 0.5f, 1.0f / 3}));
  EXPECT_EQ((TVec3{0, 1, 1}).Reciprocal().x, INFINITY);
  EXPECT_FLOAT_EQ(PointDistance(a, b), std::sqrt(27.0f));
  EXPECT_EQ(PointDistanceSquared(a, b), 27);
  EXPECT_EQ(a.IsNull(1), 0);
  EXPECT_EQ((TVec3{2, 2, 2}).IsNull(2), 1);
  // The four-component cross uses only x, y and z, so x cross y gives z, and w is taken from the
  // left-hand vector.
  const TVec4 c = TVec4{1, 0, 0, 7}.Cross(TVec4{0, 1, 0, 9});
  EXPECT_EQ(c, (TVec4{0, 0, 1, 7}));  // w from this vector
  EXPECT_EQ((TVec4{1, 2, 3, 4}).Dot(TVec4{1, 1, 1, 1}), 10);
  // The k axis of ToMat4 points along the vector.
  EXPECT_TRUE(VecNear(TVec3{0, 3, 4}.ToMat4().K(), {0, 0.6f, 0.8f}));
}

// Their fields and methods as scripts see them are the script interface's
// (tests/glue).
TEST(Vector, MathClassesAreRegisteredAsValuesWithTheirTextForm) {
  struct Expect {
    const char* name;
    std::size_t size;
  } classes[] = {
      {"TVec2", sizeof(TVec2)}, {"TVec3", sizeof(TVec3)}, {"TVec4", sizeof(TVec4)},
      {"TQuat", sizeof(TQuat)}, {"TLine", sizeof(TLine)}, {"TPlane", sizeof(TPlane)},
      {"TMat3", sizeof(TMat3)}, {"TMat4", 64},            {"TAABB", sizeof(TAABB)},
  };
  for (const Expect& e : classes) {
    // Every listed math class must be registered as a value type with a toString entry and a size
    // matching the C++ type; TMat4 is checked against 64 bytes rather than its sizeof.
    const ClassInfo* ci = class_registry::Find(e.name);
    ASSERT_NE(ci, nullptr) << e.name;
    EXPECT_TRUE(ci->isValue);
    EXPECT_EQ(ci->size, e.size) << e.name;
    EXPECT_NE(ci->toString, nullptr) << e.name;
  }
  const TMat4 m = TMat4::FromTranslation({1, 2, 3});
  // The registry's toString for TMat4 takes a pointer to the value and must give the same text as
  // ToString.
  EXPECT_EQ(class_registry::Find("TMat4")->toString(&m), m.ToString());
  const ClassInfo* solid = class_registry::Find("TSolid");
  ASSERT_NE(solid, nullptr);
  EXPECT_FALSE(solid->isValue);
}
