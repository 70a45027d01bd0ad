// Key frames: wrapping of frame numbers, interpolation between keys and
// blending with the current pose.
#include "animation_fixture.h"

using namespace engine;
using namespace animation_test;

namespace {

using KeyFrameTest = AnimationTest;

TEST_F(KeyFrameTest, FramesWrapByTheLastKeyAndInterpolate) {
  Ref<TPivot> p = CreatePivot(nullptr);
  GiveKeys(*p, {{{0, 0, 0}, {}}, {{10, 0, 0}, {}}, {{20, 0, 0}, {}}});
  struct Case {
    float frame, x;
  };
  // Three keys: the remainder is taken by 2, so frame 2 itself is reached
  // only as the upper key of a frame just below it.
  for (Case c : {Case{0, 0}, Case{1, 10}, Case{1.5f, 15}, Case{2, 0}, Case{2.5f, 5}, Case{4.25f, 2.5f},
                 Case{-0.5f, 15}, Case{-3, 10}}) {
    p->Animate(c.frame, 1, 0, 0);
    EXPECT_NEAR(p->position.x, c.x, 1e-4f) << "frame " << c.frame;
    EXPECT_NEAR(p->mat.tx, c.x, 1e-4f) << "frame " << c.frame << ": the matrix follows";
  }
}

TEST_F(KeyFrameTest, SingleKeyHoldsForEveryFrame) {
  Ref<TPivot> p = CreatePivot(nullptr);
  GiveKeys(*p, {{{1, 2, 3}, AboutZ(30)}});
  for (float frame : {0.0f, 0.7f, 5.0f, -2.0f}) {
    p->SetPosition(TVec3{9, 9, 9}, 0);
    p->Animate(frame, 1, 0, 0);
    ExpectNear(p->position, {1, 2, 3});
    ExpectSameRotation(p->quaternion, AboutZ(30));
  }
}

TEST_F(KeyFrameTest, BlendEasesFromTheCurrentPose) {
  Ref<TPivot> p = CreatePivot(nullptr);
  GiveKeys(*p, {{{8, 0, 0}, AboutZ(80)}});
  p->Animate(0, 0.25f, 0, 0);
  ExpectNear(p->position, {2, 0, 0});
  ExpectSameRotation(p->quaternion, AboutZ(20));
  // Repeated, it keeps closing a quarter of the remaining distance.
  p->Animate(0, 0.25f, 0, 0);
  ExpectNear(p->position, {3.5f, 0, 0});
  // Blend 0 (or below) leaves the pose; 1 or more replaces it.
  p->Animate(0, -1, 0, 0);
  ExpectNear(p->position, {3.5f, 0, 0});
  p->Animate(0, 3, 0, 0);
  ExpectNear(p->position, {8, 0, 0});
}

TEST_F(KeyFrameTest, BlendingTwoSequencesMeetsHalfway) {
  // Sequence 0 stands at the origin; sequence 1, taken from another tree,
  // stands at x = 10 turned 90 degrees.
  Ref<TPivot> p = CreatePivot(nullptr);
  GiveKeys(*p, {{{0, 0, 0}, {}}});
  Ref<TPivot> other = CreatePivot(nullptr);
  GiveKeys(*other, {{{10, 0, 0}, AboutZ(90)}});
  AnimationOf(*other).SetFirstLength(1);
  p->CopyFrames(*other);
  ASSERT_EQ(p->CountAnimations(), 2);

  p->Animate(0, 1, 0, 0);
  p->Animate(0, 0.5f, 1, 0);
  ExpectNear(p->position, {5, 0, 0});
  ExpectSameRotation(p->quaternion, AboutZ(45));
}

TEST_F(KeyFrameTest, ChildrenFollowUnlessHiddenAndKeylessEntitiesKeepTheirPose) {
  Ref<TPivot> root = CreatePivot(nullptr);
  Ref<TPivot> shown = CreatePivot(root.get()), hidden = CreatePivot(root.get());
  GiveKeys(*shown, {{{0, 0, 0}, {}}, {{4, 0, 0}, {}}});
  GiveKeys(*hidden, {{{0, 0, 0}, {}}, {{4, 0, 0}, {}}});
  hidden->Hide();
  root->SetPosition(TVec3{1, 1, 1}, 0);

  root->Animate(0.5f, 1, 0, 1);
  ExpectNear(root->position, {1, 1, 1});
  ExpectNear(shown->position, {2, 0, 0});
  ExpectNear(shown->mat.Translation(), {3, 1, 1});
  ExpectNear(hidden->position, {0, 0, 0});

  // A sequence nobody has changes nothing.
  root->Animate(0.9f, 1, 5, 1);
  ExpectNear(shown->position, {2, 0, 0});
}

}  // namespace
