// Entity transforms: setters, motion, turning, alignment, matrices under
// parents, parenting with and without keeping the global matrix, and the
// exports' argument forms.
#include <cmath>
#include <functional>

#include "include/engine.h"
#include "scene_fixture.h"

using namespace engine;
using scene_test::ExpectNear;
using scene_test::SceneTest;
using scene_test::Transform;

namespace {

using TransformTest = SceneTest;

TEST_F(TransformTest, EulerConventionYawTurnsZOntoMinusX) {
  Ref<TPivot> p = Pivot();
  // Yaw 90 about y sends +z to -x, pitch 90 about x sends +z to -y, and roll 90 about z sends +x
  // to +y.
  p->SetRotationf(0, 90, 0, 0);
  ExpectNear(p->mat.TimesVector({0, 0, 1}), {-1, 0, 0});
  p->SetRotationf(90, 0, 0, 0);
  ExpectNear(p->mat.TimesVector({0, 0, 1}), {0, -1, 0});
  p->SetRotationf(0, 0, 90, 0);
  ExpectNear(p->mat.TimesVector({1, 0, 0}), {0, 1, 0});
  // Setting a rotation leaves networkmatrixreset at 1.
  EXPECT_EQ(p->networkmatrixreset, 1);
}

TEST_F(TransformTest, RootEntityIgnoresTheGlobalFlag) {
  using Op = std::function<void(TEntity&, int)>;
  // Each op runs once with global 0 and once with global 1 on two roots set up alike.
  const Op ops[] = {
      [](TEntity& e, int g) { e.SetPositionf(1, 2, 3, g); },
      [](TEntity& e, int g) { e.SetRotationf(10, 20, 30, g); },
      [](TEntity& e, int g) { e.SetQuat(EulerToQuat(5, 6, 7), g); },
      [](TEntity& e, int g) { e.Translatef(1, -2, 0.5f, g); },
  };
  for (const Op& op : ops) {
    Ref<TPivot> local = Pivot(), global = Pivot();
    // Both roots start with the same yaw and scale, so any effect of the flag would show as a
    // different matrix.
    for (TEntity* e : {(TEntity*)local.get(), (TEntity*)global.get()}) {
      e->SetRotationf(0, 45, 0, 0);
      e->SetScalef(2, 2, 2);
    }
    op(*local, 0);
    op(*global, 1);
    // With no parent, local and world space coincide, so the two matrices match.
    ExpectNear(local->mat, global->mat);
  }
}

TEST_F(TransformTest, LocalRotationWrapsGlobalRotationNormalises) {
  Ref<TPivot> p = Pivot();
  // Without a parent the angles are stored modulo 360: 370 becomes 10, and -725 plus 720 becomes
  // -5.
  p->SetRotationf(0, 370, -725, 0);
  ExpectNear(p->rotation, {0, 10, -5});

  Ref<TPivot> parent = Pivot();
  parent->SetRotationf(30, 200, 0, 0);
  Ref<TPivot> child = Pivot(parent.get());
  // With the global flag, the stored local angles come out of a world rotation in normal ranges:
  // pitch within ±90, yaw and roll within ±180.
  child->SetRotationf(10, 370, -725, 1);
  const TVec3 r = child->rotation;
  EXPECT_TRUE(r.x >= -90 && r.x <= 90) << r.x;
  EXPECT_TRUE(r.y >= -180 && r.y <= 180) << r.y;
  EXPECT_TRUE(r.z >= -180 && r.z <= 180) << r.z;
  // Whatever the parent's rotation, the child's global matrix shows the wrapped angles (10, 10,
  // -5).
  ExpectNear(child->mat, Transform({10, 10, -5}, {0, 0, 0}));
}

TEST_F(TransformTest, MoveAlongOwnAxesWithAndWithoutScale) {
  struct Case {
    int flag;
    TVec3 want;
  };
  // After yaw 90, +z points along -x. Flag 1 moves one unit, and flag 0 lets the scale of 2 double
  // the step to two.
  for (const Case& c : {Case{1, {-1, 0, 0}}, Case{0, {-2, 0, 0}}}) {
    Ref<TPivot> p = Pivot();
    p->SetRotationf(0, 90, 0, 0);
    p->SetScalef(2, 2, 2);
    p->Movef(0, 0, 1, c.flag);
    ExpectNear(p->position, c.want);
  }
  // Under a scaled parent a local move grows with the parent's scale too.
  Ref<TPivot> parent = Pivot();
  parent->SetScalef(3, 3, 3);
  Ref<TPivot> child = Pivot(parent.get());
  child->SetScalef(2, 2, 2);
  // Flag 1 moves one world unit along z, ignoring both scales.
  child->Movef(0, 0, 1, 1);
  ExpectNear(child->mat.Translation(), {0, 0, 1});
  // Flag 0 scales the step by the child's 2 and the parent's 3, adding 6 to reach z = 7.
  child->Movef(0, 0, 1, 0);
  ExpectNear(child->mat.Translation(), {0, 0, 7});
}

TEST_F(TransformTest, TurnAboutOwnOrWorldAxes) {
  // Starting rolled 90 about z, the same 90 yaw gives rolled times yaw on own axes and yaw times
  // rolled on world axes; the two differ because the turns do not commute.
  const TMat4 rolled = Transform({0, 0, 90}, {0, 0, 0});
  const TMat4 yaw = Transform({0, 90, 0}, {0, 0, 0});
  struct Case {
    int global;
    TMat4 want;
  };
  // Own axes: the turn first, then the current rotation; world axes: after.
  for (const Case& c : {Case{0, rolled.Times(yaw)}, Case{1, yaw.Times(rolled)}}) {
    Ref<TPivot> p = Pivot();
    p->SetRotationf(0, 0, 90, 0);
    p->Turnf(0, 90, 0, c.global);
    ExpectNear(p->mat, c.want);
  }
  // Under a parent the local rotation is what remains after the parent's.
  Ref<TPivot> parent = Pivot();
  parent->SetRotationf(0, 0, 90, 0);
  Ref<TPivot> child = Pivot(parent.get());
  // A world-axis turn of the child on top of the parent's roll matches the root's world-axis case.
  child->Turnf(0, 90, 0, 1);
  ExpectNear(child->mat, yaw.Times(rolled));
}

TEST_F(TransformTest, TranslateAlongParentOrWorldAxes) {
  Ref<TPivot> parent = Pivot();
  parent->SetRotationf(0, 90, 0, 0);
  Ref<TPivot> child = Pivot(parent.get());
  // Flag 1 moves along world x, so the rotated parent does not turn the step.
  child->Translatef(1, 0, 0, 1);
  ExpectNear(child->mat.Translation(), {1, 0, 0});
  // Flag 0 moves along the parent's x axis, turned by its 90 yaw, and adds to the earlier (1, 0,
  // 0).
  child->Translatef(1, 0, 0, 0);
  ExpectNear(child->mat.Translation(), TVec3{1, 0, 0}.Plus(parent->mat.TimesVector({1, 0, 0})));
}

TEST_F(TransformTest, SetParentKeepsGlobalOrLocal) {
  Ref<TPivot> parent = Pivot();
  parent->SetRotationf(10, 20, 30, 0);
  parent->SetPositionf(4, 5, 6, 0);
  parent->SetScalef(2, 2, 2);

  Ref<TPivot> keep = Pivot();
  keep->SetRotationf(0, 45, 0, 0);
  keep->SetPositionf(1, 2, 3, 0);
  const TMat4 global = keep->mat;
  // With keep = 1 the global matrix survives attaching to the rotated, scaled parent and detaching
  // again, and the local position and rotation return once it is a root.
  keep->SetParent(parent.get(), 1);
  ExpectNear(keep->mat, global);
  keep->SetParent(nullptr, 1);
  ExpectNear(keep->mat, global);
  ExpectNear(keep->position, {1, 2, 3});
  ExpectNear(keep->rotation, {0, 45, 0});

  Ref<TPivot> local = Pivot();
  local->SetPositionf(1, 2, 3, 0);
  // With keep = 0 the local position stays (1, 2, 3), so the global translation becomes the
  // parent's matrix applied to that point.
  local->SetParent(parent.get(), 0);
  ExpectNear(local->position, {1, 2, 3});
  ExpectNear(local->mat.Translation(), parent->mat.TimesPoint({1, 2, 3}));

  // A new child starts with no local offset, so its global matrix equals the parent's.
  Ref<TPivot> atParent = Pivot(parent.get());
  ExpectNear(atParent->mat, parent->mat);
}

TEST_F(TransformTest, SetMatrixUnderAScaledParentKeepsTheGlobalScale) {
  Ref<TPivot> parent = Pivot();
  parent->SetScalef(3, 3, 3);
  Ref<TPivot> child = Pivot(parent.get());
  const TMat4 m = Transform({0, 30, 0}, {1, 2, 3}, {2, 2, 2});
  child->SetMatrix(m);
  ExpectNear(child->mat, m);
  ExpectNear(child->GetScale(0), {2, 2, 2});
  // The local position is the world (1, 2, 3) divided by the parent's scale of 3.
  ExpectNear(child->position, {1.0f / 3, 2.0f / 3, 1});
  EXPECT_EQ(child->localOrientationChanged, 0);
  // After UpdateMatrix(1), GetScale(1) reports 6, the child's 2 times the parent's 3.
  child->UpdateMatrix(1);
  ExpectNear(child->GetScale(1), {6, 6, 6});
}

TEST_F(TransformTest, AlignToVector) {
  struct Case {
    TVec3 v;
    int axis;
    float rate;
    TVec3 wantRotation;
  };
  // Axis 3 means +z. Turning +z onto +x takes yaw -90, and rate 0.5 stops half way at -45.
  const Case cases[] = {
      {{0, 0, 1}, 3, 1, {0, 0, 0}},
      {{1, 0, 0}, 3, 1, {0, -90, 0}},
      {{1, 0, 0}, 3, 2, {0, -90, 0}},   // a rate above 1 acts as 1
      {{1, 0, 0}, 3, 0.5f, {0, -45, 0}}, // half way
  };
  for (const Case& c : cases) {
    Ref<TPivot> p = Pivot();
    p->AlignToVector(c.v, c.axis, c.rate, 0);
    ExpectNear(p->rotation, c.wantRotation, 1e-3f);
  }
  Ref<TPivot> x = Pivot();
  x->AlignToVectorf(0, 1, 1, 1, 1, 0);  // axis 1: +x along the vector
  ExpectNear(x->mat.I(), TVec3{0, 1, 1}.Normalize());
  Ref<TPivot> y = Pivot();
  y->AlignToVectorf(1, 0, 0, 2, 1, 0);  // axis 2: +y along the vector
  ExpectNear(y->mat.J(), {1, 0, 0});

  Ref<TPivot> target = Pivot();
  target->SetPositionf(0, 5, 0, 0);
  Ref<TPivot> pointer = Pivot();
  // Point aims +z at the target at rate 1, so from the origin +z faces straight up toward (0, 5,
  // 0).
  pointer->Point(*target, 3, 1, 0);
  ExpectNear(pointer->mat.K(), {0, 1, 0});
}

TEST_F(TransformTest, ExportArgumentForms) {
  void* parent = ::CreatePivot(nullptr);
  const float at[3] = {10, 0, 0};
  PositionEntity(parent, at, 0);
  void* e = ::CreatePivot(parent);

  const float nan = std::nanf("");
  const float partial[3] = {1, nan, nan};
  // For PositionEntity, NaN components take the first value: (1, NaN, NaN) gives local (1, 1, 1),
  // which is global (11, 1, 1) under the parent at x = 10.
  PositionEntity(e, partial, 0);
  float out[3];
  EntityPosition(e, out, 0);
  EXPECT_EQ((TVec3{out[0], out[1], out[2]}), (TVec3{1, 1, 1}));
  EntityPosition(e, out, 1);
  EXPECT_EQ((TVec3{out[0], out[1], out[2]}), (TVec3{11, 1, 1}));

  // RotateEntity keeps the NaNs instead: only the first angle reads 1, and the other two come back
  // NaN.
  RotateEntity(e, partial, 0);
  EntityRotation(e, out, 0);
  EXPECT_EQ(out[0], 1);
  EXPECT_TRUE(std::isnan(out[1]) && std::isnan(out[2]));

  void* box = ::CreatePivot(nullptr);
  const float p[3] = {2, 3, 4};
  PositionEntity(box, p, 0);
  float b[6];
  // The box of this pivot is a point: both corners, minimum then maximum, equal its position.
  GetEntityAABB(box, b);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], p[i % 3]) << i;

  float m[16];
  GetEntityMatrix(parent, m);
  EXPECT_EQ(m[12], 10);
  // The parent's matrix is copied with its y translation set to 7 and given to box, which moves
  // box to (10, 7, 0).
  m[13] = 7;
  SetEntityMatrix(box, m);
  EntityPosition(box, out, 1);
  EXPECT_EQ((TVec3{out[0], out[1], out[2]}), (TVec3{10, 7, 0}));
  // From (10, 0, 0) to (10, 7, 0) the distance is 7.
  EXPECT_FLOAT_EQ(EntityDistance(parent, box), 7);
  EXPECT_EQ(GetParent(e), parent);
  EXPECT_EQ(CountChildren(parent), 1);
  // GetChild counts from 1.
  EXPECT_EQ(GetChild(parent, 1), e);
}

}  // namespace
