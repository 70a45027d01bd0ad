// Collision shapes and the shape file: the header, clean failures on bad
// files, and a save and load round trip of every kind of shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/stream.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

using Shape = SceneTest;

// Ray fractions through a shape from a ring of rays around it.
std::vector<float> RayFractions(const TShape& s) {
  std::vector<float> out;
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 0.5236f;
    // Each ray starts on a circle of radius 5 in the xz plane, and its height steps through -0.6,
    // -0.3, 0, 0.3 and 0.6 as i runs modulo 5, so the rays cross the shape at several heights.
    const float p0[3] = {5 * std::cos(a), 0.3f * static_cast<float>(i % 5) - 0.6f, 5 * std::sin(a)};
    // The end point lies on the far side at a fifth of the radius. For i = 0 the ray runs from (5,
    // -0.6, 0) to (-1, -0.2, 0), crossing the y axis.
    const float p1[3] = {-p0[0] * 0.2f, p0[1] * 0.5f + 0.1f, -p0[2] * 0.2f};
    float normal[3];
    int attribute = 0;
    // The fraction along p0 to p1 is what gets compared; the test counts a value above 1 as a
    // miss, and normal and attribute are scratch outputs only.
    out.push_back(physics::NewtonCollisionRayCast(s.newtonCollision, p0, p1, normal, &attribute));
  }
  return out;
}

TEST_F(Shape, EveryKindRoundTripsThroughAShapeFileWithTheSameRayCasts) {
  const float pos[3] = {0.2f, 0.1f, -0.1f};
  struct Case {
    const char* name;
    std::function<Ref<TShape>()> make;
  };
  // Cylinder, chamfer cylinder and capsule take the offset pos, so the round trip must carry an
  // offset too; the sphere passes null for it.
  const Case cases[] = {
      {"box", [] { return CreateShapeBox(1, 2, 3); }},
      {"sphere", [] { return CreateShapeSphere(1.5f, nullptr); }},
      {"cylinder", [&] { return CreateShapeCylinder(1, 2, pos); }},
      {"chamfer cylinder", [&] { return CreateShapeChamferCylinder(1, 0.5f, pos); }},
      {"capsule", [&] { return CreateShapeCapsule(0.5f, 2, pos); }},
      {"cone", [] { return CreateShapeCone(1, 2); }},
      {"compound",
       [] {
         // a and b stay held until the lambda returns, which is after CreateShapeCompound has used
         // them.
         Ref<TShape> a = CreateShapeBox(1, 1, 1), b = CreateShapeSphere(0.7f, nullptr);
         TShape* members[] = {a.get(), b.get()};
         return CreateShapeCompound(members, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TShape> s = c.make();
    ASSERT_TRUE(s && s->newtonCollision);
    MemoryStream file;
    // Save reports success as 1.
    ASSERT_EQ(s->Save(file), 1);
    const auto& bytes = file.Bytes();
    ASSERT_GT(bytes.size(), 4u);
    // Every saved file begins with these four header bytes; BadFilesFailCleanly builds its cases
    // around them.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{0xDC, 0, 0, 0}));
    MemoryStream in(bytes);
    Ref<TShape> back = TShape::Load(in);
    ASSERT_TRUE(back && back->newtonCollision);
    // Load must read exactly the bytes Save wrote, leaving the stream at its end.
    EXPECT_EQ(in.Pos(), static_cast<std::int64_t>(bytes.size()));
    const auto fractions = RayFractions(*s);
    // At least one ray must hit; otherwise two equal lists of misses would prove nothing about the
    // loaded shape.
    EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(), [](float t) { return t <= 1; })) << "no ray hits";
    // Exact equality: the loaded collision must answer every ray with the same float as the
    // original.
    EXPECT_EQ(RayFractions(*back), fractions);
  }
}

TEST_F(Shape, CompoundOfAMemberWithoutCollisionIsNull) {
  // A bare TShape has no newtonCollision, and one such member makes the whole compound a null Ref
  // rather than a compound of one.
  Ref<TShape> a = CreateShapeBox(1, 1, 1), empty = New<TShape>();
  TShape* members[] = {a.get(), empty.get()};
  EXPECT_FALSE(CreateShapeCompound(members, 2));
}

TEST_F(Shape, UprightOffsetCarriesThePosition) {
  const float pos[3] = {1, 2, 3};
  // The last four floats of the 16 are the position followed by w = 1.
  const auto m = UprightMatrix(pos);
  EXPECT_EQ(std::vector<float>(m.begin() + 12, m.end()), (std::vector<float>{1, 2, 3, 1}));
  // The library's x axis becomes world y.
  EXPECT_EQ(std::vector<float>(m.begin(), m.begin() + 4), (std::vector<float>{0, 1, 0, 0}));
}

TEST_F(Shape, BadFilesFailCleanly) {
  MemoryStream good;
  CreateShapeBox(1, 1, 1)->Save(good);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int64_t posAfter;  // -1: not checked
  };
  // Ten bytes: the four header bytes plus only the first six of a record.
  std::vector<std::uint8_t> truncated(good.Bytes().begin(), good.Bytes().begin() + 10);
  std::vector<std::uint8_t> garbage{0xDC, 0, 0, 0};
  // The header is right, but the 40 bytes after it run down from 0xFF to 0xD8, and the record
  // reader must reject them.
  for (int i = 0; i < 40; ++i) garbage.push_back(static_cast<std::uint8_t>(0xFF - i));
  // Only the wrong header case checks the position: the reader stops right after the four header
  // bytes it rejected, while -1 leaves the others unchecked.
  const Case cases[] = {
      {"wrong header", {221, 0, 0, 0, 1, 2, 3}, 4},
      {"shorter than the header", {0xDC, 0}, -1},
      {"header alone", {0xDC, 0, 0, 0}, -1},
      {"truncated record", truncated, -1},
      {"garbage record", garbage, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream in(c.bytes);
    EXPECT_FALSE(TShape::Load(in));
    if (c.posAfter >= 0) {
      EXPECT_EQ(in.Pos(), c.posAfter);
    }
  }
}

TEST_F(Shape, FreeTwiceIsHarmless) {
  Ref<TShape> s = CreateShapeSphere(1, nullptr);
  // Free clears newtonCollision, and a second Free on the cleared shape must neither fail nor
  // bring it back.
  s->Free();
  s->Free();
  EXPECT_EQ(s->newtonCollision, nullptr);
}

}  // namespace
