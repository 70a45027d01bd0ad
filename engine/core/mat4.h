// TMat4: the engine's transform. Rows i, j, k are the images of the x, y and
// z axes and t is the translation; points are row vectors on the left:
// p' = x·i + y·j + z·k + t. The sixteen floats in memory order (ix, iy, iz,
// iw, jx, ... tw) are, unchanged, the OpenGL column-major form of the same
// transform. A new TMat4 is all zero, not the identity.
//
// A·B in row-vector order means first A, then B. `Times` with this matrix A
// and argument B gives B·A (first B, then A).
#pragma once

#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/line.h"
#include "engine/core/plane.h"
#include "engine/core/quat.h"
#include "engine/core/simd.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"

namespace engine {

struct TMat3;

//@lua class
struct TMat4 {
  //@lua field ix
  //@lua field iy
  //@lua field iz
  //@lua field iw
  float ix = 0, iy = 0, iz = 0, iw = 0;
  //@lua field jx
  //@lua field jy
  //@lua field jz
  //@lua field jw
  float jx = 0, jy = 0, jz = 0, jw = 0;
  //@lua field kx
  //@lua field ky
  //@lua field kz
  //@lua field kw
  float kx = 0, ky = 0, kz = 0, kw = 0;
  //@lua field tx
  //@lua field ty
  //@lua field tz
  //@lua field tw
  float tx = 0, ty = 0, tz = 0, tw = 0;

  using Array = std::array<float, 16>;

  static const ClassInfo& StaticClass();

  // The sixteen values in memory order, and back.
  Array ToArray() const { return std::bit_cast<Array>(*this); }
  static TMat4 FromArray(const Array& a) { return std::bit_cast<TMat4>(a); }

  TMat3 ToMat3() const;
  TMat4 Copy() const { return *this; }
  // "Mat4{\n", each row's four values joined by "," and ended by "\n", "}\n".
  std::string ToString() const;
  // Address of ix; the sixteen values follow in memory order (for OpenGL).
  float* Pointer() { return &ix; }
  const float* Pointer() const { return &ix; }
  //@lua TVec3 Translation()
  TVec3 Translation() const { return {tx, ty, tz}; }
  // The rotation of this matrix after its rows are normalised.
  TQuat Rotation() const;
  // The quaternion of the 3×3 part, taken to be orthonormal.
  TQuat Rotation2() const;
  // The lengths of rows i, j and k.
  TVec3 Scale() const;

  // other·this: first other, then this. Row r of the result is row r of
  // other, as a 4-vector, times this matrix.
  TMat4 Times(const TMat4& other) const {
    Array r;  // every element written below
    if (simd::Wide())
      simd::Mat4ProductWide(Pointer(), other.Pointer(), r.data());
    else
      simd::Mat4Product(Pointer(), other.Pointer(), r.data());
    return FromArray(r);
  }
  // out[n] := a[n].Times(b[n]) for each n below the shortest length; out may
  // be a or b.
  static void TimesEach(std::span<const TMat4> a, std::span<const TMat4> b, std::span<TMat4> out);
  // The same into out, which may be this matrix or other.
  TMat4& Times(const TMat4& other, TMat4& out) const { return out = Times(other); }

  TVec3 TimesPoint(const TVec3& p) const {
    TVec3 r;
    simd::Mat4Point(Pointer(), p.Pointer(), r.Pointer());
    return r;
  }
  // out[n] := TimesPoint(points[n]) for each n below the shorter length;
  // out may be points.
  void TimesPoints(std::span<const TVec3> points, std::span<TVec3> out) const;
  TVec3 TimesVector(const TVec3& v) const {
    TVec3 r;
    simd::Mat4Vector(Pointer(), v.Pointer(), r.Pointer());
    return r;
  }
  // The normal through the inverse: each row of Inverse() dotted with n.
  // Not normalised.
  TVec3 TimesNormal(const TVec3& n) const;
  // The plane through the inverse, then normalised.
  TPlane TimesPlane(const TPlane& plane) const;
  TLine TimesLine(const TLine& line) const;
  // Determinant of the 3×3 part.
  float Determinant() const;
  // Row n (0 i, 1 j, 2 k, 3 t) made with Vec4 from its x, y, z and a missing
  // w, so w repeats z; nothing for any other n.
  //@lua TVec4 GetRow(int n)
  std::optional<TVec4> GetRow(int n) const;
  //@lua TVec3 I()
  TVec3 I() const { return {ix, iy, iz}; }
  //@lua TVec3 J()
  TVec3 J() const { return {jx, jy, jz}; }
  //@lua TVec3 K()
  TVec3 K() const { return {kx, ky, kz}; }
  // The cofactors of the 3×3 part in place; every other value 0.
  TMat4 Cofactor() const;
  // The affine inverse (no zero test: a singular matrix gives infinities).
  TMat4 Inverse() const;
  // The same into out, whose iw, jw, kw are not written. out may be this.
  TMat4& Inverse(TMat4& out) const;
  // The rigid inverse: transpose of the 3×3 part with the translation turned
  // back. Right only without scale.
  TMat4 MyInverse() const;
  TMat4 Transpose() const;

  // k = normalize(dir), i = normalize(normalize(up) × k), j = k × i
  // normalised, tw = 1. The out form leaves out's iw, jw, kw and translation.
  static TMat4 FromDirection(const TVec3& dir, const TVec3& up = {0, 1, 0});
  static TMat4& FromDirection(const TVec3& dir, const TVec3& up, TMat4& out);
  // A rotation pointing axis (1 i, 2 j, anything else k) along v.
  static TMat4 FromDir(const TVec3& v, int axis);
  static TMat4 FromTranslation(const TVec3& v);
  // The rotation rows of q and tw = 1; the out form writes nothing else.
  static TMat4 FromRotation(const TQuat& q) {
    Array m;  // every element written below
    if (simd::Wide()) {
      simd::Mat4FromRotationWide(&q.x, m.data());
    } else {
      simd::Row4 r[3];
      RotationRows(q, r);
      simd::Store4(&m[0], r[0]);
      simd::Store4(&m[4], r[1]);
      simd::Store4(&m[8], r[2]);
      simd::Store4(&m[12], simd::MakeRow(0, 0, 0, 1));
    }
    return FromArray(m);
  }
  // out[n] := FromRotation(q[n]) for each n below the shorter length.
  static void FromRotations(std::span<const TQuat> q, std::span<TMat4> out);
  static TMat4& FromRotation(const TQuat& q, TMat4& out) {
    out.SetRotation(q);
    out.tw = 1;
    return out;
  }
  static TMat4 FromScale(const TVec3& v);
  static TMat4 FromUniformScale(float s);
  // The 3×3 part from q, t = 0, tw = 1; iw, jw, kw unchanged.
  void MakeRotation(const TQuat& q);
  // The 3×3 part diagonal v, t = 0, tw = 1; iw, jw, kw unchanged.
  void MakeScale(const TVec3& v);
  // The 3×3 part identity, t = v, tw = 1; iw, jw, kw unchanged.
  void MakeTranslation(const TVec3& v);
  // First scale, then rotate, then move.
  static TMat4 FromTransRotScale(const TVec3& position, const TQuat& q, const TVec3& scale);
  void MakeTransRotScale(const TVec3& position, const TQuat& q, const TVec3& scale);
  // Single-axis rotations (degrees). The out forms write only the values of
  // their axis (ix, iz, jy, kx, kz for yaw; ix, jy, jz, ky, kz for pitch;
  // ix, iy, jx, jy, kz for roll) and tw = 1.
  static TMat4 FromYaw(float angle);
  static TMat4& FromYaw(float angle, TMat4& out);
  static TMat4 FromPitch(float angle);
  static TMat4& FromPitch(float angle, TMat4& out);
  static TMat4 FromRoll(float angle);
  static TMat4& FromRoll(float angle, TMat4& out);
  // Roll·Pitch·Yaw of the non-zero angles (roll first); all zero gives the
  // identity. Equals the matrix of the Euler angles (pitch, yaw, roll).
  static TMat4 FromYawPitchRoll(float yaw, float pitch, float roll);
  static TMat4 FromOrtho(float left, float right, float bottom, float top, float near, float far);
  static TMat4 FromFrustum(float left, float right, float bottom, float top, float near, float far);
  static TMat4 FromInfiniteFrustum(float left, float right, float bottom, float top, float near);
  void LoadIdentity() { *this = Identity(); }
  static TMat4 Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
  // Rows i, j, k scaled to unit length in place (a zero or NaN row is left),
  // w column (0, 0, 0, 1), t unchanged.
  void SelfNormalize();
  // A new matrix of the normalised rows (a zero or NaN row becomes zero),
  // w column (0, 0, 0, 1), t copied.
  TMat4 Normalize() const;

  // The 3×3 part from the rotation matrix of q (not normalised first);
  // nothing else is written.
  void SetRotation(const TQuat& q) {
    simd::Row4 r[3];
    RotationRows(q, r);
    simd::Store3(&ix, r[0]);
    simd::Store3(&jx, r[1]);
    simd::Store3(&kx, r[2]);
  }

  friend bool operator==(const TMat4&, const TMat4&) = default;

 private:
  static float F(double v) { return static_cast<float>(v); }
  // Rows i, j, k of the rotation of q, unrounded, each with w = 0. Whole
  // rows go to memory in one store each: a row written in pieces and read
  // back whole could not be forwarded from the store buffer.
  static void RotationRows(const TQuat& q, simd::Row4 (&r)[3]) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    r[0] = simd::MakeRow(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0);
    r[1] = simd::MakeRow(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0);
    r[2] = simd::MakeRow(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0);
  }
};

static_assert(sizeof(TMat4) == 64 && std::is_standard_layout_v<TMat4>, "TMat4 must be sixteen packed floats");

// out := b·a, both taken as affine (w column 0, 0, 0, 1): the 3×3 rows of b
// times a's 3×3 part, out's t = b's t times a's 3×3 part plus a's t, tw = 1.
// out's iw, jw, kw are not written. out may be a or b.
inline void Mat4MulAffine(const TMat4& a, const TMat4& b, TMat4& out) {
  if (simd::Widest())
    simd::Mat4AffineProductWidest(a.Pointer(), b.Pointer(), out.Pointer());
  else if (simd::Wide())
    simd::Mat4AffineProductWide(a.Pointer(), b.Pointer(), out.Pointer());
  else
    simd::Mat4AffineProduct(a.Pointer(), b.Pointer(), out.Pointer());
}
// The same on raw arrays of sixteen floats.
void Mat4MulAffine(const float* a, const float* b, float* out);

// Carry a point, direction, normal or rotation from the space of src into
// that of dst; null stands for world space.
TVec3 TFormPointMat(const TVec3& p, const TMat4* src, const TMat4* dst);
TVec3 TFormVectorMat(const TVec3& v, const TMat4* src, const TMat4* dst);
// TFormVectorMat normalised (a zero or NaN result gives the zero vector); not the inverse
// transpose.
TVec3 TFormNormalMat(const TVec3& n, const TMat4* src, const TMat4* dst);
TQuat TFormQuatMat(const TQuat& q, const TMat4* src, const TMat4* dst);

}  // namespace engine
