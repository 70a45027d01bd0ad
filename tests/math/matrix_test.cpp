// Matrices: layout and product order, makers and their partial writes,
// quaternion conversion, inverses and the transforms between spaces.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mat3.h"
#include "engine/core/mat4.h"
#include "math_test_util.h"

using namespace engine;
using mathtest::EulerQuat;
using mathtest::MatNear;
using mathtest::SameRotation;
using mathtest::VecNear;

namespace {

// A few transforms with rotation, translation and uneven scale.
struct Trs {
  TVec3 position;
  // Pitch, yaw and roll in degrees, passed to EulerQuat as x, y, z.
  TVec3 euler;
  TVec3 scale;
};
// Only the second entry has unit scale. The inverse test relies on that to tell rigid transforms
// from scaled ones.
const Trs kTransforms[] = {
    {{1, 2, 3}, {10, 20, 30}, {2, 3, 4}},
    {{-5, 0, 7}, {-80, 170, 5}, {1, 1, 1}},
    {{0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {{100, -50, 3}, {45, -90, 180}, {1, 2, 1}},
};

// Sets all sixteen values to v. Filled(7) serves as a background, so entries a maker leaves alone
// still read 7.
TMat4 Filled(float v) {
  TMat4::Array a;
  a.fill(v);
  return TMat4::FromArray(a);
}
}  // namespace

TEST(Matrix, LayoutIsOpenGLColumnMajorAndNewIsZero) {
  // A default-built matrix is all zeros, not the identity.
  EXPECT_EQ(TMat4{}, Filled(0));
  TMat4 m = Filled(5);
  m.LoadIdentity();
  EXPECT_EQ(m, TMat4::Identity());
  EXPECT_EQ(TMat4::Identity().ToArray(), (TMat4::Array{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  // Translation lands at indices 12 to 14, which is the column-major order OpenGL reads. Pointer
  // returns the start of the object itself.
  const TMat4 t = TMat4::FromTranslation({1, 2, 3});
  const TMat4::Array a = t.ToArray();
  EXPECT_EQ(a[12], 1);
  EXPECT_EQ(a[13], 2);
  EXPECT_EQ(a[14], 3);
  EXPECT_EQ(a[15], 1);
  EXPECT_EQ(static_cast<const void*>(t.Pointer()), static_cast<const void*>(&t));
  EXPECT_EQ(t.TimesPoint({0, 0, 0}), (TVec3{1, 2, 3}));
  // TimesPoint applies the translation, while TimesVector ignores it.
  EXPECT_EQ(t.TimesVector({1, 0, 0}), (TVec3{1, 0, 0}));
  EXPECT_EQ(t.Translation(), (TVec3{1, 2, 3}));
}

TEST(Matrix, TimesAppliesTheArgumentFirst) {
  const TMat4 move = TMat4::FromTranslation({1, 0, 0}), grow = TMat4::FromUniformScale(2);
  // a.Times(b) applies b first. For (1,0,0), scaling then moving gives 2+1 = 3, and moving then
  // scaling gives (1+1)×2 = 4.
  EXPECT_EQ(move.Times(grow).TimesPoint({1, 0, 0}), (TVec3{3, 0, 0}));  // scale, then move
  EXPECT_EQ(grow.Times(move).TimesPoint({1, 0, 0}), (TVec3{4, 0, 0}));  // move, then scale
  // The result may be written over either factor.
  for (int which = 0; which < 3; ++which) {
    TMat4 a = TMat4::FromTransRotScale({1, 2, 3}, EulerQuat(10, 20, 30), {1, 2, 3});
    TMat4 b = TMat4::FromYawPitchRoll(40, 50, 60);
    // The expected product is taken before any in-place call overwrites a or b. Cases 0, 1 and 2
    // write the output over a, over b and over both.
    const TMat4 expect = which == 2 ? a.Times(a) : a.Times(b);
    if (which == 0) a.Times(b, a);
    if (which == 1) a.Times(b, b);
    TMat4& result = which == 1 ? b : a;
    if (which == 2) a.Times(a, a);
    EXPECT_EQ(result, expect) << "aliased output " << which;
  }
}

TEST(Matrix, SingleAxisMakersWriteOnlyTheirValues) {
  struct Case {
    // Each maker takes an angle in degrees and an output matrix, and returns that matrix.
    TMat4& (*make)(float, TMat4&);
    TVec3 point, expect;
    // For yaw the pattern writes indices 0, 2, 5, 8, 10 and 15, so jy and tw are set to 1 as well
    // as the four rotation values.
    const char* written;  // the sixteen values in memory order: w written, . kept
  } cases[] = {
      {&TMat4::FromYaw, {0, 0, 1}, {-1, 0, 0}, "w.w..w..w.w....w"},
      {&TMat4::FromPitch, {0, 0, 1}, {0, -1, 0}, "w....ww..ww....w"},
      {&TMat4::FromRoll, {1, 0, 0}, {0, 1, 0}, "ww..ww....w....w"},
  };
  for (const Case& c : cases) {
    TMat4 m = Filled(7);
    c.make(90, m);
    const TMat4::Array a = m.ToArray();
    for (int i = 0; i < 16; ++i)
      if (c.written[i] == '.') {
        EXPECT_EQ(a[i], 7) << c.written << " element " << i;
      }
    // On a new matrix the same maker is the rotation.
    TMat4 fresh;
    // fresh starts all zero. It still becomes a full rotation because the maker also writes the
    // other diagonal one and tw.
    EXPECT_TRUE(VecNear(c.make(90, fresh).TimesPoint(c.point), c.expect)) << c.written;
  }
  EXPECT_TRUE(VecNear(TMat4::FromYaw(90).TimesPoint({0, 0, 1}), {-1, 0, 0}));
  // FromYawPitchRoll takes yaw first, so (0, 30, 0) is a pitch of 30 alone.
  EXPECT_EQ(TMat4::FromYawPitchRoll(0, 0, 0), TMat4::Identity());
  EXPECT_TRUE(MatNear(TMat4::FromYawPitchRoll(0, 30, 0), TMat4::FromPitch(30)));
}

TEST(Matrix, Rotation2ReachesAllFourCases) {
  // The identity and a turn of 180° about each axis each make a different component the largest.
  // That steers Rotation2 into each of its four cases.
  const TQuat cases[] = {
      TQuat{},                                  // s0
      TQuat::FromAngleAxis(180, {1, 0, 0}),     // s1
      TQuat::FromAngleAxis(180, {0, 1, 0}),     // s2
      TQuat::FromAngleAxis(180, {0, 0, 1}),     // s3 (comes back negated)
      EulerQuat(10, 20, 30),
      TQuat::FromAngleAxis(170, TVec3{1, 1, 0}.Normalize()),
  };
  for (const TQuat& q : cases) {
    TMat4 m;
    m.MakeRotation(q);
    EXPECT_TRUE(SameRotation(m.Rotation2(), q)) << q.ToString();
  }
  TMat4 m;
  m.MakeRotation(TQuat::FromAngleAxis(180, {0, 0, 1}));
  EXPECT_LT(m.Rotation2().z, 0);  // the negated form
  // Rotation first takes the scale out of the rows.
  const TQuat q = EulerQuat(-30, 60, 10);
  // With scale 2, 3, 4 the extracted rotation is still q.
  EXPECT_TRUE(SameRotation(TMat4::FromTransRotScale({4, 5, 6}, q, {2, 3, 4}).Rotation(), q));
}

TEST(Matrix, TransRotScaleAndInverses) {
  for (const Trs& t : kTransforms) {
    const TQuat q = EulerQuat(t.euler.x, t.euler.y, t.euler.z);
    const TMat4 m = TMat4::FromTransRotScale(t.position, q, t.scale);
    TMat4 direct;
    direct.MakeTransRotScale(t.position, q, t.scale);
    EXPECT_TRUE(MatNear(m, direct, 1e-4)) << t.euler.ToString();
    // First scale, then rotate, then move.
    const TVec3 p{0.5f, -1, 2};
    // The order checked here is component-wise scale, then rotate, then translate.
    EXPECT_TRUE(VecNear(m.TimesPoint(p),
                        TMat4::FromRotation(q).TimesPoint(p.Times(t.scale)).Plus(t.position), 1e-4));
    EXPECT_TRUE(MatNear(m.Inverse().Times(m), TMat4::Identity(), 1e-4)) << t.euler.ToString();
    EXPECT_TRUE(MatNear(m.Times(m.Inverse()), TMat4::Identity(), 1e-4)) << t.euler.ToString();
    const bool rigid = t.scale == TVec3{1, 1, 1};
    // MyInverse is expected to invert only the rigid entry. For every scaled entry its product
    // must differ from the identity.
    EXPECT_EQ(static_cast<bool>(MatNear(m.MyInverse().Times(m), TMat4::Identity(), 1e-4)), rigid);
    TMat4 self = m;
    // Inverting into the same matrix must equal the returned inverse.
    self.Inverse(self);  // into itself
    EXPECT_EQ(self, m.Inverse());
  }
  // Inverse's out form leaves iw, jw, kw as they were.
  TMat4 out = Filled(7);
  // The out form sets tw to 1 but leaves the 7 in iw.
  TMat4::Identity().Inverse(out);
  EXPECT_EQ(out.iw, 7);
  EXPECT_EQ(out.tw, 1);
}

TEST(Matrix, RowsAndSmallOperations) {
  const TMat4 t = TMat4::FromTranslation({1, 2, 3});
  EXPECT_EQ(t.GetRow(3), (TVec4{1, 2, 3, 3}));  // w repeats z
  EXPECT_EQ(t.GetRow(0), (TVec4{1, 0, 0, 0}));
  // Rows outside 0 to 3 give an empty result rather than reading out of range.
  EXPECT_FALSE(t.GetRow(4));
  EXPECT_FALSE(t.GetRow(-1));

  const TMat4 s = TMat4::FromScale({2, 3, 4});
  EXPECT_EQ(s.Scale(), (TVec3{2, 3, 4}));
  EXPECT_EQ(s.Determinant(), 24);
  // The determinant is 2·3·4 = 24. TimesNormal divides by the scale, so (1,1,1) becomes (1/2, 1/3,
  // 1/4).
  EXPECT_TRUE(VecNear(s.TimesNormal({1, 1, 1}), {0.5f, 1.0f / 3, 0.25f}));
  const TMat4 c = s.Cofactor();
  // The cofactors of diag(2,3,4) are 3·4 = 12, 2·4 = 8 and 2·3 = 6. The tw entry comes out 0.
  EXPECT_EQ(c.ToArray(), (TMat4::Array{12, 0, 0, 0, 0, 8, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}));
  TMat4 odd = Filled(0);
  odd.iy = 5, odd.tw = 2, odd.kw = 3;
  const TMat4 tr = odd.Transpose();
  // iy moves to jx and kw moves to tz, while tw on the diagonal stays.
  EXPECT_EQ(tr.jx, 5);
  EXPECT_EQ(tr.tz, 3);
  EXPECT_EQ(tr.tw, 2);
  // For a pure scale with no translation, converting to 3×3 and back loses nothing.
  EXPECT_EQ(s.ToMat3().ToMat4(), s);

  // A plane carried by a move: y = 0 becomes y = 5.
  EXPECT_EQ(TMat4::FromTranslation({0, 5, 0}).TimesPlane(TPlane::Ground()), Plane(0, 1, 0, -5));
  // The line's origin moves as a point and its direction stays as a vector.
  EXPECT_EQ(t.TimesLine(Line(0, 0, 0, 1, 0, 0)), Line(1, 2, 3, 1, 0, 0));

  TMat4 n = TMat4::FromTransRotScale({1, 2, 3}, EulerQuat(0, 30, 0), {2, 2, 2});
  n.iw = 9;
  // Normalize scales each axis row to unit length and clears iw, which was set to 9 above, while
  // keeping the translation.
  TMat4 normalized = n.Normalize();
  EXPECT_TRUE(VecNear(normalized.Scale(), {1, 1, 1}));
  EXPECT_EQ(normalized.iw, 0);
  EXPECT_EQ(normalized.Translation(), n.Translation());
  n.SelfNormalize();
  EXPECT_TRUE(MatNear(n, normalized));
  TMat4 zeroRow = TMat4::FromScale({0, 2, 1});
  // A zero row stays zero instead of turning into NaN, so scale (0,2,1) becomes (0,1,1).
  zeroRow.SelfNormalize();
  EXPECT_EQ(zeroRow, TMat4::FromScale({0, 1, 1}));
}

TEST(Matrix, DirectionMakers) {
  // The second argument picks which axis takes the normalised direction: 1 for I, 2 for J, 3 for
  // K. A zero direction gives the identity.
  EXPECT_TRUE(MatNear(TMat4::FromDir({0, 0, 1}, 3), TMat4::Identity()));
  EXPECT_TRUE(MatNear(TMat4::FromDir({0, 0, 0}, 3), TMat4::Identity()));
  const TMat4 x = TMat4::FromDir({1, 0, 0}, 1);
  EXPECT_TRUE(VecNear(x.I(), {1, 0, 0}));
  EXPECT_TRUE(VecNear(x.J(), {0, -1, 0}));
  EXPECT_TRUE(VecNear(x.K(), {0, 0, -1}));
  // The basis stays right-handed.
  EXPECT_TRUE(VecNear(x.I().Cross(x.J()), x.K()));
  EXPECT_TRUE(VecNear(TMat4::FromDir({0, 5, 0}, 2).J(), {0, 1, 0}));
  EXPECT_TRUE(VecNear(TMat4::FromDir({3, -2, 6}, 3).K(), TVec3{3, -2, 6}.Normalize()));

  const TMat4 d = TMat4::FromDirection({0, 0, 2});
  // A direction of +z of any length gives the identity.
  EXPECT_TRUE(MatNear(d, TMat4::Identity()));
  TMat4 out = Filled(7);
  TMat4::FromDirection({1, 0, 0}, {0, 1, 0}, out);
  EXPECT_TRUE(VecNear(out.I(), {0, 0, -1}));
  EXPECT_TRUE(VecNear(out.K(), {1, 0, 0}));
  EXPECT_EQ(out.iw, 7);  // w column and translation are left
  EXPECT_EQ(out.tx, 7);
  EXPECT_EQ(out.tw, 1);
}

TEST(Matrix, Projections) {
  const TMat4 o = TMat4::FromOrtho(-2, 2, -1, 1, 0, 10);
  // For the range x -2..2, y -1..1, z 0..10: ix = 2/4 = 0.5, jy = 2/2 = 1, kz = 2/10 = 0.2 and tz
  // = -(10+0)/10 = -1.
  EXPECT_EQ(o.ix, 0.5f);
  EXPECT_EQ(o.jy, 1);
  EXPECT_EQ(o.kz, 0.2f);
  EXPECT_EQ(o.tz, -1);
  EXPECT_EQ(o.tw, 1);
  const TMat4 f = TMat4::FromFrustum(-1, 1, -1, 1, 1, 3);
  // With near 1 and far 3: ix = 2·1/2 = 1, kz = (3+1)/(3-1) = 2, tz = -2·3·1/2 = -3. kw = 1 with
  // tw = 0 makes w equal z.
  EXPECT_EQ(f.ix, 1);
  EXPECT_EQ(f.kz, 2);
  EXPECT_EQ(f.kw, 1);
  EXPECT_EQ(f.tz, -3);
  EXPECT_EQ(f.tw, 0);
  const TMat4 inf = TMat4::FromInfiniteFrustum(-1, 1, -1, 1, 2);
  EXPECT_EQ(inf.kz, 0.999f);
  EXPECT_EQ(inf.tz, -1.998f);
}

TEST(Matrix, AffineProductOnRawArrays) {
  const TMat4 a = TMat4::FromTransRotScale({1, 2, 3}, EulerQuat(10, 20, 30), {1, 2, 3});
  const TMat4 b = TMat4::FromTransRotScale({-4, 0, 1}, EulerQuat(-50, 5, 0), {2, 2, 2});
  TMat4 out = Filled(7);
  Mat4MulAffine(a, b, out);
  // The affine product skips the w column, so that column is zeroed before comparing with the full
  // product.
  EXPECT_EQ(out.iw, 7);  // not written
  out.iw = out.jw = out.kw = 0;
  EXPECT_TRUE(MatNear(out, a.Times(b), 1e-4));
  // Raw arrays, output over the first input.
  TMat4::Array ra = a.ToArray();
  const TMat4::Array rb = b.ToArray();
  // The raw-array overload may write its output over the first input.
  Mat4MulAffine(ra.data(), rb.data(), ra.data());
  EXPECT_TRUE(MatNear(TMat4::FromArray(ra), out, 1e-6));
}

TEST(Matrix, TransformsBetweenSpaces) {
  const TVec3 p{1, 2, 3};
  // Null matrices mean no change.
  EXPECT_EQ(TFormPointMat(p, nullptr, nullptr), p);
  for (const Trs& t : kTransforms) {
    const TMat4 m = TMat4::FromTransRotScale(t.position, EulerQuat(t.euler.x, t.euler.y, t.euler.z), t.scale);
    // TFormPointMat applies the first matrix and then undoes the second, so the same matrix on
    // both sides gives p back.
    EXPECT_TRUE(VecNear(TFormPointMat(p, &m, &m), p, 1e-4));
    EXPECT_TRUE(VecNear(TFormPointMat(p, &m, nullptr), m.TimesPoint(p)));
    EXPECT_TRUE(VecNear(TFormPointMat(m.TimesPoint(p), nullptr, &m), p, 1e-4));
    EXPECT_TRUE(VecNear(TFormVectorMat(p, &m, nullptr), m.TimesVector(p)));
    // Normals come back with unit length, while a zero normal stays zero.
    EXPECT_NEAR(TFormNormalMat(p, &m, nullptr).Length(), 1, 1e-6);
  }
  EXPECT_EQ(TFormNormalMat({0, 0, 0}, nullptr, nullptr), TVec3{});

  const TQuat q = EulerQuat(10, 20, 30), turn = EulerQuat(0, 90, 0);
  const TMat4 src = TMat4::FromTransRotScale({5, 5, 5}, turn, {2, 2, 2});
  EXPECT_EQ(TFormQuatMat(q, nullptr, nullptr), q);
  // The uniform scale of 2 in src does not reach the rotation.
  EXPECT_TRUE(SameRotation(TFormQuatMat(q, &src, nullptr), q.Times(turn)));  // q, then src's turn
  EXPECT_TRUE(SameRotation(TFormQuatMat(q.Times(turn), nullptr, &src), q));
  EXPECT_TRUE(SameRotation(TFormQuatMat(q, &src, &src), q));
}

TEST(Matrix, TextForms) {
  EXPECT_EQ(TMat4::Identity().ToString(),
            "Mat4{\n1.00000000,0.00000000,0.00000000,0.00000000\n0.00000000,1.00000000,0.00000000,0.00000000\n"
            "0.00000000,0.00000000,1.00000000,0.00000000\n0.00000000,0.00000000,0.00000000,1.00000000\n}\n");
  // TMat3's text also opens with "Mat4{", and each of its rows of three ends with a comma.
  EXPECT_EQ(TMat3{}.ToString(),
            "Mat4{\n0.00000000,0.00000000,0.00000000,\n0.00000000,0.00000000,0.00000000,\n"
            "0.00000000,0.00000000,0.00000000,\n}\n");
}
