// A terrain-sized height field whose samples are written through its info
// record after it was made: bodies resting on it, convex casts and ray
// casts all see the written samples and attributes at once, with nothing
// copied back into the library.
#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.h"

namespace physics_test {
namespace {

class HeightField : public PhysicsTest {
 protected:
  // 256 x 256 samples of 0, one unit apart, 500 / 65535 units per step,
  // with a static body on it.
  void SetUp() override {
    PhysicsTest::SetUp();
    std::vector<unsigned short> zeros(256 * 256, 0);
    std::vector<unsigned char> visible(256 * 256, 0xFF);
    field_ = Keep(NewtonCreateHeightFieldCollision(world_, 256, 256, 0, zeros.data(), visible.data(), 1.0f,
                                                   500.0f / 65535.0f, 0));
    ASSERT_NE(field_, nullptr);
    NewtonCollisionInfoRecord info;
    NewtonCollisionGetInfo(field_, &info);
    param_ = info.param.heightField;
    ASSERT_NE(param_.elevation, zeros.data()) << "the library keeps its own array";
    NewtonCreateBody(world_, field_, Translation(0, 0, 0).data());
  }
  // Raises the samples of x, z in [lo, hi) to `height` units.
  void Plateau(int lo, int hi, float height) {
    for (int z = lo; z < hi; ++z)
      for (int x = lo; x < hi; ++x) param_.elevation[x + z * 256] = static_cast<unsigned short>(height / 500 * 65535);
  }

  NewtonCollision* field_ = nullptr;
  NewtonHeightFieldCollisionParam param_{};
};

TEST_F(HeightField, ABodyRestsOnSamplesWrittenInPlace) {
  Plateau(100, 140, 50);
  NewtonBody* box = Body(Box(1, 1, 1), Translation(120, 52, 120), 1);
  Step(240);
  EXPECT_NEAR(PositionOf(box)[1], 50.5f, 0.05f);
  // Lowered under it, the box falls onto the new height.
  Plateau(100, 140, 20);
  NewtonBodySetFreezeState(box, 0);
  Step(900);
  EXPECT_NEAR(PositionOf(box)[1], 20.5f, 0.05f);
}

TEST_F(HeightField, CastsSeeWrittenSamplesAndAttributes) {
  Plateau(10, 20, 30);
  float from[3] = {15.5f, 100, 15.5f}, to[3] = {15.5f, -1, 15.5f}, normal[3];
  int attribute = -1;
  const float t = NewtonCollisionRayCast(field_, from, to, normal, &attribute);
  EXPECT_NEAR(from[1] + (to[1] - from[1]) * t, 30, 0.01f);
  EXPECT_EQ(attribute, 0xFF);
  param_.attributes[15 + 15 * 256] = 0;
  NewtonCollisionRayCast(field_, from, to, normal, &attribute);
  EXPECT_EQ(attribute, 0);

  // A sphere swept down onto the plateau stops at its top.
  NewtonCollision* ball = Keep(NewtonCreateSphere(world_, 0.5f, 0.5f, 0.5f, 0, nullptr));
  const Matrix start = Translation(12.5f, 60, 12.5f);
  const float target[3] = {12.5f, 0, 12.5f};
  float hit = 2;
  NewtonWorldConvexCastReturnInfo info[8];
  ASSERT_GT(NewtonWorldConvexCast(world_, start.data(), target, ball, &hit, nullptr, nullptr, info, 8, 0), 0);
  EXPECT_NEAR(60 - 60 * hit, 30.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
