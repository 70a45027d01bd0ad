// Joints: the fixed joint's pose under gravity, the library joints' limits,
// the joint library's absence, freeing with bodies, and limits given to a
// joint of another kind.
#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/math_util.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/joint_custom.h"
#include "engine/scene/joint_fixed.h"
#include "joints_fixture.h"
#include "support/test_log.h"

using namespace engine;
using namespace joints_test;
using scene_test::ExpectNear;

namespace {

using Joints = JointsTest;

// The angle in degrees between a vector and an axis.
float AngleTo(TVec3 v, TVec3 axis) {
  const double c = v.Normalize().Dot(axis.Normalize());
  return static_cast<float>(std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / kPi);
}

TEST_F(Joints, FixedJointHoldsThePose) {
  // A child far out on a static parent far from the origin, two falling
  // bodies turned against each other, and a spinning pair far apart. The
  // pivot given is not used.
  struct Case {
    const char* name;
    TVec3 parentAt, parentTurn, childAt, childTurn;
    float parentMass;
    TVec3 spin;  // degrees per second, gravity off while spinning
  };
  for (const Case& c : {Case{"cantilever", {900, 300, -900}, {0, 30, 0}, {906, 301, -900}, {}, 0, {}},
                        Case{"falling", {0, 20, 0}, {10, 0, 20}, {0.5f, 22, 1}, {45, 10, 0}, 2, {}},
                        Case{"spinning", {0, 100, 0}, {}, {3, 120, 0}, {0, 0, 30}, 1, {100, 200, 50}}}) {
    SCOPED_TRACE(c.name);
    Ref<TBody> parent = Box(c.parentAt, c.parentMass, {1, 1, 1}, c.parentTurn);
    Ref<TBody> child = Box(c.childAt, 3, {0.5f, 0.5f, 0.5f}, c.childTurn);
    const TVec3 at = PositionIn(*child, *parent), x = AxisIn(*child, *parent, {1, 0, 0}),
                y = AxisIn(*child, *parent, {0, 1, 0});
    Ref<TJoint> j = scene::CreateJointFixed(*parent, *child, {123, 456, 789});
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->IsA(TJointFixed::StaticClass()));
    if (c.spin.Length() > 0) {
      parent->SetGravityMode(0);
      child->SetGravityMode(0);
      parent->SetOmega(c.spin, 1);
    }
    const TVec3 start = child->mat.Translation(), startAxis = child->mat.I();
    float drift = 0, turn = 0;
    for (int i = 0; i < 120; ++i) {
      Step(1);
      drift = std::max(drift, (PositionIn(*child, *parent) - at).Length());
      turn = std::max({turn, AngleTo(AxisIn(*child, *parent, {1, 0, 0}), x),
                       AngleTo(AxisIn(*child, *parent, {0, 1, 0}), y)});
    }
    if (c.parentMass > 0) {
      EXPECT_TRUE((child->mat.Translation() - start).Length() > 1 || AngleTo(child->mat.I(), startAxis) > 30)
          << "the pair moves";
    }
    EXPECT_LT(drift, 0.02f);
    EXPECT_LT(turn, 0.1f) << "degrees";
    parent->Free();
    child->Free();
  }
}

TEST_F(Joints, HingeLimitsInDegreesAndZeroZeroFreesIt) {
  // A bar hinged at its end about z swings down under gravity.
  struct Case {
    float minimum, maximum;
    bool free;
  };
  for (const Case c : {Case{0, 0, true}, Case{-20, 20, false}, Case{-90, 0, true}, Case{-10, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.minimum << ", " << c.maximum);
    Ref<TBody> post = Box({0, 10, 0}, 0, {0.2f, 0.2f, 0.2f});
    Ref<TBody> bar = Box({1.5f, 10, 0}, 1, {2, 0.2f, 0.2f});
    Ref<TJoint> hinge = scene::CreateJointHinge(*post, *bar, {0, 10, 0}, {0, 0, 1});
    ASSERT_TRUE(hinge);
    if (!c.free) scene::SetHingeJointLimits(*hinge, -30, 30);  // changed again below
    scene::SetHingeJointLimits(*hinge, c.minimum, c.maximum);
    Step(90);
    const float drop = AngleTo(bar->mat.Translation() - TVec3{0, 10, 0}, {1, 0, 0});
    if (c.free)
      EXPECT_GT(drop, 60);
    else
      EXPECT_LT(drop, std::max(-c.minimum, c.maximum) + 5);
    EXPECT_NEAR((bar->mat.Translation() - TVec3{0, 10, 0}).Length(), 1.5f, 0.05f) << "held at the pivot";
    post->Free();
    bar->Free();
  }
}

TEST_F(Joints, SliderLimitsAndMaximumBelowMinimumFreesIt) {
  // A block on a vertical slider falls along it.
  struct Case {
    float minimum, maximum, lowest;  // lowest: the block's lowest travel, or none for free
    bool free;
  };
  for (const Case c : {Case{1, -1, 0, true}, Case{-0.5f, 0.5f, -0.5f, false}, Case{0, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.minimum << ", " << c.maximum);
    Ref<TBody> rail = Box({0, 10, 0}, 0, {0.2f, 0.2f, 0.2f});
    Ref<TBody> block = Box({2, 10, 0}, 1);
    Ref<TJoint> slider = scene::CreateJointSlider(*rail, *block, {0, 10, 0}, {0, 1, 0});
    ASSERT_TRUE(slider);
    scene::SetSliderJointLimits(*slider, c.minimum, c.maximum);
    Step(60);
    const TVec3 p = block->mat.Translation();
    EXPECT_NEAR(p.x, 2, 0.05f) << "it only slides along the pin";
    EXPECT_NEAR(p.z, 0, 0.05f);
    if (c.free)
      EXPECT_LT(p.y, 10 - 3);
    else
      EXPECT_NEAR(p.y, 10 + c.lowest, 0.1f);
    rail->Free();
    block->Free();
  }
}

TEST_F(Joints, BallJointConeLimitHolds) {
  // A weight on a rod from a fixed point, pinned along the rod: free it
  // swings down, limited to a cone it stays near the pin.
  for (const float cone : {0.0f, 25.0f}) {
    SCOPED_TRACE(cone);
    Ref<TBody> anchor = Box({0, 10, 0}, 0, {0.2f, 0.2f, 0.2f});
    Ref<TBody> weight = Box({2, 10, 0}, 1, {0.4f, 0.4f, 0.4f});
    const TVec3 pivot{0, 10, 0}, pin{1, 0, 0};
    Ref<TJoint> ball = scene::CreateJointBall(*anchor, *weight, &pivot, &pin);
    ASSERT_TRUE(ball);
    if (cone > 0) scene::SetBallJointLimits(*ball, cone, -0.5f, 0.5f);
    Step(120);
    const TVec3 rod = weight->mat.Translation() - pivot;
    // The library's limits are soft: a loaded joint gives a little.
    EXPECT_NEAR(rod.Length(), 2, 0.12f);
    if (cone > 0)
      EXPECT_LT(AngleTo(rod, pin), cone + 6);
    else
      EXPECT_GT(AngleTo(rod, pin), 60);
    anchor->Free();
    weight->Free();
  }
}

TEST_F(Joints, BallJointDefaultsPivotAtTheParentAlongTheChildToParentLine) {
  Ref<TBody> anchor = Box({3, 10, 0}, 0, {0.2f, 0.2f, 0.2f});
  Ref<TBody> weight = Box({5, 10, 0}, 1, {0.4f, 0.4f, 0.4f});
  Ref<TJoint> ball = scene::CreateJointBall(*anchor, *weight, nullptr, nullptr);
  ASSERT_TRUE(ball);
  // A narrow cone about the pin keeps the rod along the line it started on.
  scene::SetBallJointLimits(*ball, 5, 0, 0);
  Step(60);
  const TVec3 rod = weight->mat.Translation() - TVec3{3, 10, 0};
  EXPECT_NEAR(rod.Length(), 2, 0.12f);
  EXPECT_LT(AngleTo(rod, {1, 0, 0}), 5 + 6);
}

TEST_F(Joints, FreeingABodyFreesItsJoints) {
  Ref<TBody> a = Box({0, 5, 0}), b = Box({2, 5, 0}), c = Box({4, 5, 0});
  Ref<TJoint> ab = scene::CreateJointFixed(*a, *b, {});
  Ref<TJoint> bc = scene::CreateJointHinge(*b, *c, {3, 5, 0}, {0, 0, 1});
  ASSERT_TRUE(ab && bc);
  EXPECT_EQ(a->joints->Count(), 1);
  EXPECT_EQ(b->joints->Count(), 2);
  Ref<TVehicle> car = scene::CreateVehicle(*b);
  EXPECT_EQ(world_->vehicles->Count(), 1);

  b->Free();
  for (TJoint* j : {ab.get(), bc.get(), static_cast<TJoint*>(car.get())}) {
    EXPECT_FALSE(j->newtonJoint);
    EXPECT_FALSE(j->parent);
    EXPECT_FALSE(j->child);
  }
  EXPECT_TRUE(a->joints->IsEmpty());
  EXPECT_TRUE(c->joints->IsEmpty());
  EXPECT_TRUE(world_->vehicles->IsEmpty());
  // The freed joints no longer hold the others: c falls freely now.
  const float y = c->mat.ty;
  Step(30);
  EXPECT_LT(c->mat.ty, y - 1);
  scene::FreeJoint(*ab);  // a second free only clears again
}

TEST_F(Joints, FreeJointLeavesBothBodiesJointLists) {
  Ref<TBody> a = Box({0, 5, 0}), b = Box({1, 5, 0});
  Ref<TJoint> j = scene::CreateJointBall(*a, *b, nullptr, nullptr);
  ASSERT_TRUE(j);
  scene::FreeJoint(*j);
  EXPECT_TRUE(a->joints->IsEmpty());
  EXPECT_TRUE(b->joints->IsEmpty());
  EXPECT_FALSE(j->world);
}

TEST_F(Joints, StiffnessAndCollisionMode) {
  Ref<TBody> a = Box({0, 5, 0}), b = Box({1, 5, 0});
  Ref<TJoint> j = scene::CreateJointFixed(*a, *b, {});
  scene::SetJointStiffness(*j, 0.25f);
  EXPECT_EQ(j->GetStiffness(), 0.25f);
  EXPECT_EQ(physics::NewtonJointGetCollisionState(j->newtonJoint), 0);
  scene::SetJointCollisionMode(*j, 1);
  EXPECT_EQ(physics::NewtonJointGetCollisionState(j->newtonJoint), 1);
}

TEST_F(Joints, LimitsForAnotherKindAreAnError) {
  Ref<TBody> a = Box({0, 5, 0}), b = Box({1, 5, 0});
  Ref<TJoint> hinge = scene::CreateJointHinge(*a, *b, {0.5f, 5, 0}, {0, 0, 1});
  Ref<TJoint> fixed = scene::CreateJointFixed(*a, *b, {});
  Ref<TVehicle> car = scene::CreateVehicle(*a);
  try {
    scene::SetBallJointLimits(*hinge, 30, 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "The joint is a TJointCustom6DOFHinge, not a TJointCustomBall");
  }
  EXPECT_THROW(scene::SetSliderJointLimits(*hinge, 0, 1), EngineError);
  EXPECT_THROW(scene::SetHingeJointLimits(*fixed, 0, 1), EngineError);
  EXPECT_THROW(scene::SetHingeJointLimits(*car, 0, 1), EngineError);
  EXPECT_NO_THROW(scene::SetHingeJointLimits(*hinge, -10, 10));
}

TEST_F(Joints, JointsNeedTwoBodiesOfOneWorld) {
  Ref<TBody> a = Box({0, 5, 0});
  EXPECT_THROW(scene::CreateJointFixed(*a, *a, {}), EngineError);
  EXPECT_THROW(scene::CreateJointHinge(*a, *a, {}, {0, 0, 1}), EngineError);
}

TEST_F(Joints, WithoutTheJointLibraryLibraryJointsAreNullAndNothingIsLogged) {
  test_support::UseOwnLog("joints");
  physics::SetJointLibraryName("/nonexistent/libjointlibrary.so");
  Ref<TBody> a = Box({0, 5, 0}), b = Box({1, 5, 0});
  const std::string before = test_support::LogText();
  const TVec3 pivot{0, 5, 0}, pin{1, 0, 0};
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(scene::CreateJointBall(*a, *b, &pivot, &pin));
    EXPECT_FALSE(scene::CreateJointHinge(*a, *b, pivot, pin));
    EXPECT_FALSE(scene::CreateJointSlider(*a, *b, pivot, pin));
  }
  EXPECT_EQ(test_support::LogText(), before);
  EXPECT_TRUE(a->joints->IsEmpty());
  // The engine's own joint does not need the library.
  EXPECT_TRUE(scene::CreateJointFixed(*a, *b, pivot));
  physics::SetJointLibraryName("libjointlibrary.so");
  EXPECT_TRUE(scene::CreateJointBall(*a, *b, &pivot, &pin));
  test_support::RemoveOwnLog();
}

}  // namespace
