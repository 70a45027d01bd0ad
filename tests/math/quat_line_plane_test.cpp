// Quaternions (the Euler convention, products, interpolation, angular
// velocity), lines and planes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mat4.h"
#include "math_test_util.h"

using namespace engine;
using mathtest::EulerQuat;
using mathtest::QuatNear;
using mathtest::SameRotation;
using mathtest::VecNear;

TEST(Quat, NewQuatIsTheIdentity) {
  const TQuat q;
  EXPECT_EQ(q, (TQuat{0, 0, 0, 1}));
  EXPECT_EQ(q.IsNull(), 1);
  EXPECT_EQ((TQuat{0, 0, 0, -1}).IsNull(), 0);
  EXPECT_EQ(q.ToString(), "Quat(0.00000000,0.00000000,0.00000000,1.00000000)");
}

TEST(Quat, EulerRoundTripsThroughQuaternionAndMatrix) {
  const float angles[][3] = {{0, 0, 0},     {30, 0, 0},     {0, 45, 0},   {0, 0, 60},     {10, 20, 30},
                             {-80, 170, -170}, {85, -120, 45}, {-45, -90, 90}, {12.5f, 179, 1}, {60, -30, -150}};
  for (const auto& a : angles) {
    const TVec3 euler{a[0], a[1], a[2]};
    const TQuat q = EulerQuat(a[0], a[1], a[2]);
    EXPECT_TRUE(VecNear(q.ToEuler(), euler, 2e-3)) << euler.ToString();
    // Matrix and back: the rotation matrix of q and Roll·Pitch·Yaw agree.
    const TMat4 m = TMat4::FromRotation(q);
    EXPECT_TRUE(mathtest::MatNear(m, TMat4::FromYawPitchRoll(a[1], a[0], a[2]), 1e-5)) << euler.ToString();
    EXPECT_TRUE(SameRotation(m.Rotation2(), q)) << euler.ToString();
    EXPECT_TRUE(VecNear(m.Rotation2().ToEuler(), euler, 2e-3)) << euler.ToString();
  }
  // Beyond a pitch of 90 the angles come back the other way round.
  const TVec3 e = EulerQuat(95, 0, 0).ToEuler();
  EXPECT_NEAR(e.x, 85, 1e-3);
  EXPECT_NEAR(std::fabs(e.y), 180, 1e-3);
  EXPECT_NEAR(std::fabs(e.z), 180, 1e-3);
}

TEST(Quat, SingleAxisTurnsFollowTheConvention) {
  struct Case {
    TVec3 euler, point, expect;
  } cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {-1, 0, 0}},  // yaw +90: +z onto -x
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch +90: nose down
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll +90: +x onto +y
  };
  for (Case& c : cases)
    EXPECT_TRUE(VecNear(TMat4::FromRotation(c.euler.ToQuat()).TimesPoint(c.point), c.expect)) << c.euler.ToString();
}

TEST(Quat, ProductTurnsByTheLeftFactorFirst) {
  const TQuat a = EulerQuat(20, 0, 0), b = EulerQuat(0, 70, 0);
  const TMat4 ma = TMat4::FromRotation(a), mb = TMat4::FromRotation(b);
  // first a, then b: mb.Times(ma) in row-vector order
  EXPECT_TRUE(mathtest::MatNear(TMat4::FromRotation(a.Times(b)), mb.Times(ma)));
  // Euler angles are the product Z·X·Y of their single-axis quaternions.
  EXPECT_TRUE(QuatNear(EulerQuat(10, 20, 30), EulerQuat(0, 0, 30).Times(EulerQuat(10, 0, 0)).Times(EulerQuat(0, 20, 0))));
  EXPECT_EQ((TQuat{1, 2, 3, 4}).Inverse(), (TQuat{-1, -2, -3, 4}));
  EXPECT_EQ((TQuat{1, 0, 0, 5}).Cross(TQuat{0, 1, 0, 9}), (TQuat{0, 0, 1, 5}));
  EXPECT_TRUE(QuatNear((TQuat{0, 3, 0, 4}).Normalize(), {0, 0.6f, 0, 0.8f}));
}

TEST(Quat, SlerpEndsMiddleAndDoubleCover) {
  const TQuat id, yaw90 = EulerQuat(0, 90, 0), q = EulerQuat(10, 20, 30);
  const TQuat neg{-q.x, -q.y, -q.z, -q.w};
  for (float t : {0.0f, 0.3f, 1.0f, 1.5f}) {
    EXPECT_TRUE(QuatNear(q.Slerp(q, t), q)) << t;
    EXPECT_TRUE(QuatNear(q.Slerp(neg, t), q)) << t;  // the same rotation: the shorter way is to stay
  }
  EXPECT_TRUE(QuatNear(id.Slerp(yaw90, 0), id));
  EXPECT_TRUE(QuatNear(id.Slerp(yaw90, 1), yaw90));
  EXPECT_TRUE(QuatNear(id.Slerp(yaw90, 0.5f), EulerQuat(0, 45, 0)));
  // Across the double cover the other form still takes the short way.
  const TQuat negYaw90{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
  EXPECT_TRUE(SameRotation(id.Slerp(negYaw90, 0.5f), EulerQuat(0, 45, 0)));
}

TEST(Quat, AverageOmegaIsAxisTimesAnglePerTime) {
  struct Case {
    TQuat from, to;
    double dt;
    TVec3 expect;
  } cases[] = {
      {TQuat{}, EulerQuat(0, 90, 0), 1, {0, 90, 0}},                  // from the identity
      {EulerQuat(0, 30, 0), EulerQuat(0, 60, 0), 0.5, {0, 60, 0}},    // about a shared axis
      {TQuat{}, TQuat::FromAngleAxis(40, {1, 0, 0}), 2, {20, 0, 0}},
      {EulerQuat(0, 170, 0), EulerQuat(0, -170, 0), 1, {0, 20, 0}},  // the shorter way round
      {EulerQuat(10, 20, 30), EulerQuat(10, 20, 30), 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(VecNear(c.from.CalcAverageOmega(c.to, c.dt), c.expect, 1e-3)) << c.to.ToString();
    const TQuat neg{-c.to.x, -c.to.y, -c.to.z, -c.to.w};
    EXPECT_TRUE(VecNear(c.from.CalcAverageOmega(neg, c.dt), c.expect, 1e-3)) << "negated " << c.to.ToString();
  }
  // The angular velocity, applied for dt, turns the first rotation into the second.
  const TQuat a = EulerQuat(10, 20, 30), b = EulerQuat(-40, 50, 5);
  const TVec3 w = a.CalcAverageOmega(b, 0.25);
  const float angle = w.Length() * 0.25f;
  EXPECT_TRUE(SameRotation(a.Times(TQuat::FromAngleAxis(angle, w.Normalize())), b, 1e-4));
}

TEST(Quat, AngleAxisAndPitchClamp) {
  float angle = 0;
  TVec3 axis{9, 9, 9};
  EXPECT_EQ(TQuat::FromAngleAxis(60, {0, 0, 1}).ToAngleAxis(angle, axis), 0);
  EXPECT_NEAR(angle, 60, 1e-4);
  EXPECT_TRUE(VecNear(axis, {0, 0, 1}));
  TQuat{}.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(axis, TVec3{});
  // Not normalised: Pitch's arc sine leaves its range, ToEuler clamps.
  const TQuat big{0.8f, 0, 0, 0.8f};
  EXPECT_TRUE(std::isnan(big.Pitch()));
  EXPECT_FLOAT_EQ(big.ToEuler().x, -90);
  EXPECT_TRUE(VecNear(TVec3::FromQuat(EulerQuat(5, 6, 7)), {5, 6, 7}, 1e-3));
}

TEST(Line, ClosestApproach) {
  const TLine xAxis = Line(0, 0, 0, 1, 0, 0);
  const TLine above = Line(3, -1, 2, 0, 1, 0);  // along y, 2 above the x axis at x = 3
  EXPECT_FLOAT_EQ(xAxis.DistanceTo(above), 2);
  auto p = xAxis.Intersects(above, -1);  // -1 skips the radius test
  ASSERT_TRUE(p);
  EXPECT_TRUE(VecNear(*p, {3, 0, 0}));
  EXPECT_TRUE(xAxis.Intersects(above, 2.5f));
  EXPECT_FALSE(xAxis.Intersects(above, 2));  // the gap must be below the radius

  const TLine crossing = Line(1, -1, 0, 0, 2, 0);
  EXPECT_FLOAT_EQ(xAxis.DistanceTo(crossing), 0);
  EXPECT_FALSE(xAxis.Intersects(crossing, 0));  // radius 0 never passes
  ASSERT_TRUE(xAxis.Intersects(crossing, -1));

  // Parallel lines: the distance between them, not a division by zero.
  const TLine parallel = Line(5, 3, 0, -2, 0, 0);
  EXPECT_FLOAT_EQ(xAxis.DistanceTo(parallel), 3);
  auto q = xAxis.Intersects(parallel, 4);
  ASSERT_TRUE(q);
  EXPECT_TRUE(VecNear(*q, {0, 0, 0}));
  EXPECT_FLOAT_EQ(Line(0, 0, 0, 0, 0, 0).DistanceTo(Line(1, 1, 0, 0, 0, 0)), std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(xAxis.DistanceTo(Line(7, 0, 4, 0, 0, 0)), 4);  // a point against a line

  EXPECT_EQ(TLine::FromEndPoints({1, 2, 3}, {2, 2, 2}), Line(1, 2, 3, 1, 0, -1));
  EXPECT_EQ(Line(1, 2, 3, 1, 0, -1).Evaluate(2), (TVec3{3, 2, 1}));
  EXPECT_EQ(Line(1, 2, 3, 1, 0, -1).EndPoint(), (TVec3{2, 2, 2}));
  EXPECT_EQ(Line(1, 2, 3, 4, 5, 6).ToString(),
            "Line(1.00000000,2.00000000,3.00000000,4.00000000,5.00000000,6.00000000)");
}

TEST(Plane, SegmentAndLineCrossings) {
  const TPlane ground = TPlane::Ground();
  EXPECT_EQ(ground, Plane(0, 1, 0, 0));
  struct Case {
    TVec3 p0, p1;
    int hit;
    TVec3 at;
  } cases[] = {
      {{0, 1, 0}, {0, -1, 0}, 1, {0, 0, 0}},
      {{1, 0, 1}, {5, 0, 5}, 0, {}},    // lying in the plane
      {{2, 0, 0}, {2, 3, 0}, 1, {2, 0, 0}},  // t exactly 0
      {{2, 3, 0}, {2, 0, 0}, 1, {2, 0, 0}},  // t exactly 1
      {{0, 2, 0}, {0, 1, 0}, 0, {}},    // stops short
  };
  for (const Case& c : cases) {
    TVec3 out{9, 9, 9};
    EXPECT_EQ(ground.IntersectsRay(c.p0, c.p1, out), c.hit) << c.p0.ToString();
    EXPECT_EQ(out, (c.hit ? c.at : TVec3{9, 9, 9}));
  }
  const TPlane p = TPlane::FromPointNormal({0, 2, 0}, {0, 2, 0});
  EXPECT_EQ(p, Plane(0, 2, 0, -4));
  EXPECT_FLOAT_EQ(p.DistanceToPoint({5, 3, 5}), 2);
  EXPECT_FLOAT_EQ(p.t_IntersectLine(Line(0, 0, 0, 0, 4, 0)), 0.5f);
  EXPECT_EQ(p.IntersectsLine(Line(1, 0, 0, 0, 4, 0)), (TVec3{1, 2, 0}));
  EXPECT_EQ(p.Normalize(), Plane(0, 1, 0, -2));
  EXPECT_EQ(p.Inverse(), Plane(0, -2, 0, 4));
  TPlane q = p;
  q.Invert();
  EXPECT_EQ(q, p.Inverse());
  EXPECT_EQ(Plane(1, 1, 1, -3).SolveY({1, 0, 1}), (TVec3{1, 1, 1}));
  EXPECT_EQ(Plane(2, 0, 0, -4).SolveX({0, 5, 6}), (TVec3{2, 5, 6}));
  EXPECT_EQ(Plane(0, 0, 1, 1).SolveZ({3, 4, 0}), (TVec3{3, 4, -1}));
  EXPECT_EQ(Plane(0, 1, 0, 0).ToString(), "Plane(0.00000000,1.00000000,0.00000000,0.00000000)");
}

TEST(Plane, TriangleAxesAndHalfSpaces) {
  EXPECT_EQ(TPlane::FromTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Plane(0, 0, 1, 0));
  EXPECT_EQ(TPlane::FromTriangle({0, 5, 0}, {0, 5, 1}, {1, 5, 0}), Plane(0, 1, 0, -5));
  // Ties: the plane goes to the later axis (from 0), the vector toward y (from 1).
  EXPECT_EQ(Plane(0, 1, 1, 0).MajorAxis(), 2);
  EXPECT_EQ((TVec3{0, 1, 1}).GetMainAxis(), 2);
  EXPECT_EQ(Plane(1, 1, 0, 0).MajorAxis(), 1);
  EXPECT_EQ((TVec3{1, 1, 0}).GetMainAxis(), 2);
  EXPECT_EQ(Plane(-3, 1, 2, 0).MajorAxis(), 0);

  const TPlane planes[] = {Plane(1, 0, 0, -1), Plane(-1, 0, 0, -1)};  // |x| <= 1
  EXPECT_EQ(PointBehindPlanes(planes, {0.5f, 9, 9}), 1);
  EXPECT_EQ(PointBehindPlanes(planes, {1, 0, 0}), 1);
  EXPECT_EQ(PointBehindPlanes(planes, {-1.5f, 0, 0}), 0);
}

TEST(Plane, LineAgainstTriangle) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  struct Case {
    float p0[3], p1[3], tolerance;
    int hit;
    TVec3 at;
  } cases[] = {
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 0, 1, {0.2f, 0.2f, 0}},
      {{0.2f, 0.2f, 3}, {0.2f, 0.2f, 2}, 0, 1, {0.2f, 0.2f, 0}},  // the hit lies beyond p1
      {{0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}, 0, 0, {}},              // outside the hypotenuse
      {{-0.05f, 0.5f, 1}, {-0.05f, 0.5f, -1}, 0, 0, {}},
      {{-0.05f, 0.5f, 1}, {-0.05f, 0.5f, -1}, 0.1f, 1, {-0.05f, 0.5f, 0}},  // widened edges
      {{0, 0, 1}, {1, 1, 1}, 0, 0, {}},                                   // parallel
  };
  for (const Case& k : cases) {
    TVec3 out{9, 9, 9};
    EXPECT_EQ(LineIntersectsTriangle(k.p0, k.p1, a, b, c, k.tolerance, out), k.hit) << k.p0[0] << "," << k.p0[1];
    if (k.hit) {
      EXPECT_TRUE(VecNear(out, k.at));
    }
  }
}
