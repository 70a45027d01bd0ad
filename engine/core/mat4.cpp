/*
 * Implements TMat4's arithmetic: conversions, quaternion extraction, batch transforms, inverses,
 * builders for translation, scale, rotation and projection matrices, and helpers that move points,
 * vectors, normals and quaternions between two matrices' spaces. Most sums are formed in double
 * before being stored back into the float fields. The batch functions hand whole packed float
 * arrays to the wide simd routines when simd::Wide() is true and otherwise loop with the scalar
 * routines; either way they handle only the shortest span's length. Several builders write only
 * some fields of the matrix they are given, so what they leave depends on that matrix's prior
 * contents.
 */
#include "engine/core/mat4.h"

#include <cmath>
#include <algorithm>

#include "engine/core/mat3.h"

namespace engine {

namespace {
// Any index other than 0 or 1 writes row k; the w components are never touched.
void SetRow(TMat4& m, int r, const TVec3& v) {
  switch (r) {
    case 0: m.ix = v.x, m.iy = v.y, m.iz = v.z; break;
    case 1: m.jx = v.x, m.jy = v.y, m.jz = v.z; break;
    default: m.kx = v.x, m.ky = v.y, m.kz = v.z; break;
  }
}
// The floats of an array of vectors, quaternions or matrices, which are
// packed floats (even for an empty array, whose data may be null).
static_assert(sizeof(TVec3) == 3 * sizeof(float) && sizeof(TQuat) == 4 * sizeof(float));
template <typename T>
float* Floats(T* p) {
  return reinterpret_cast<float*>(p);
}
template <typename T>
const float* Floats(const T* p) {
  return reinterpret_cast<const float*>(p);
}
}  // namespace

const ClassInfo& TMat4::StaticClass() {
  return DescribeValueClass<TMat4>("TMat4");
}

// Drops the w column and the t row.
TMat3 TMat4::ToMat3() const { return {ix, iy, iz, jx, jy, jz, kx, ky, kz}; }

// ToArray's 16 values are printed in groups of four, with commas between the values of a group and
// a newline after each group.
std::string TMat4::ToString() const {
  const Array a = ToArray();
  std::string s = "Mat4{\n";
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) s += FloatText(a[r * 4 + c]) + (c < 3 ? "," : "\n");
  }
  return s + "}\n";
}

// The copy's axis rows are made unit length first, so a scaled matrix still gives a unit rotation;
// Rotation2 assumes unit rows.
TQuat TMat4::Rotation() const {
  TMat4 m = *this;
  m.SelfNormalize();
  return m.Rotation2();
}

TQuat TMat4::Rotation2() const {
  // With t = ix + jy + kz, the four sums plus one are 4w², 4x², 4y² and 4z² of the quaternion; the
  // largest is chosen so that m is far from zero before dividing by it. Example: the identity
  // gives s = {3, -1, -1, -1}, so c = 0, m = 1, f = 0.25 and the result is {0, 0, 0, 1}.
  const double s[4] = {double(ix) + jy + kz, double(ix) - jy - kz, double(jy) - ix - kz, double(kz) - ix - jy};
  int c = 0;
  for (int n = 1; n < 4; ++n)
    if (s[n] > s[c]) c = n;
  const double m = 0.5 * std::sqrt(s[c] + 1);
  const double f = 0.25 / m;
  switch (c) {
    case 0: return {F((double(ky) - jz) * f), F((double(iz) - kx) * f), F((double(jx) - iy) * f), F(m)};
    case 1: return {F(m), F((double(iy) + jx) * f), F((double(kx) + iz) * f), F((double(ky) - jz) * f)};
    case 2: return {F((double(iy) + jx) * f), F(m), F((double(jz) + ky) * f), F((double(iz) - kx) * f)};
    // This case yields every component with the opposite sign to the pattern of the other cases; q
    // and -q stand for the same rotation.
    default: return {F(-(double(kx) + iz) * f), F(-(double(jz) + ky) * f), F(-m), F((double(iy) - jx) * f)};
  }
}

// Lengths are never negative, so a mirrored axis still reports a positive scale.
TVec3 TMat4::Scale() const { return {I().Length(), J().Length(), K().Length()}; }

// Entries of `out` beyond the shorter span's length are left untouched; the scalar path widens the
// rows once and reuses them for every point.
void TMat4::TimesPoints(std::span<const TVec3> points, std::span<TVec3> out) const {
  const std::size_t count = std::min(points.size(), out.size());
  if (simd::Wide()) {
    simd::Mat4PointsWide(Pointer(), Floats(points.data()), Floats(out.data()), count);
  } else {
    const simd::Mat4Rows rows = simd::WidenRows(Pointer());
    for (std::size_t n = 0; n < count; ++n) simd::Point(rows, points[n].Pointer(), out[n].Pointer());
  }
}

// Only min(a, b, out) products are formed; the remaining outputs stay as they were.
void TMat4::TimesEach(std::span<const TMat4> a, std::span<const TMat4> b, std::span<TMat4> out) {
  const std::size_t count = std::min({a.size(), b.size(), out.size()});
  if (simd::Wide()) {
    simd::Mat4ProductsWide(Floats(a.data()), Floats(b.data()), Floats(out.data()), count);
  } else {
    for (std::size_t n = 0; n < count; ++n) simd::Mat4Product(a[n].Pointer(), b[n].Pointer(), out[n].Pointer());
  }
}

// Only min(q, out) matrices are built; the wide and scalar paths cover the same count.
void TMat4::FromRotations(std::span<const TQuat> q, std::span<TMat4> out) {
  const std::size_t count = std::min(q.size(), out.size());
  if (simd::Wide())
    simd::Mat4FromRotationsWide(Floats(q.data()), Floats(out.data()), count);
  else
    for (std::size_t n = 0; n < count; ++n) out[n] = FromRotation(q[n]);
}

// The result is not normalized, and a matrix whose determinant is 0 gives non-finite values,
// because Inverse divides by it.
TVec3 TMat4::TimesNormal(const TVec3& n) const {
  const TMat4 inv = Inverse();
  return {inv.I().Dot(n), inv.J().Dot(n), inv.K().Dot(n)};
}

// Each output component is a whole row of the inverse, w included, dotted with (n, d), and the
// resulting plane is then normalized.
TPlane TMat4::TimesPlane(const TPlane& plane) const {
  const TMat4 inv = Inverse();
  const TVec4 p{plane.nx, plane.ny, plane.nz, plane.d};
  const TVec4 i{inv.ix, inv.iy, inv.iz, inv.iw}, j{inv.jx, inv.jy, inv.jz, inv.jw};
  const TVec4 k{inv.kx, inv.ky, inv.kz, inv.kw}, t{inv.tx, inv.ty, inv.tz, inv.tw};
  return TPlane{i.Dot(p), j.Dot(p), k.Dot(p), t.Dot(p)}.Normalize();
}

// Both end points are transformed and the delta is rebuilt from them, so the translation moves the
// origin but leaves the delta unchanged.
TLine TMat4::TimesLine(const TLine& line) const {
  return TLine::FromEndPoints(TimesPoint(line.Origin()), TimesPoint(line.EndPoint()));
}

// Only the 3×3 part counts; the w column and the t row are ignored.
float TMat4::Determinant() const {
  return F(ix * (double(jy) * kz - double(jz) * ky) - iy * (double(jx) * kz - double(jz) * kx) +
           iz * (double(jx) * ky - double(jy) * kx));
}

// The fourth component is always kMissing, never the stored iw, jw, kw or tw; an index outside 0
// to 3 gives nothing.
std::optional<TVec4> TMat4::GetRow(int n) const {
  switch (n) {
    case 0: return Vec4(ix, iy, iz, kMissing);
    case 1: return Vec4(jx, jy, jz, kMissing);
    case 2: return Vec4(kx, ky, kz, kMissing);
    case 3: return Vec4(tx, ty, tz, kMissing);
    default: return std::nullopt;
  }
}

// Only the nine 3×3 cofactors are written; every other field keeps the default a fresh TMat4 has.
TMat4 TMat4::Cofactor() const {
  TMat4 m;
  m.ix = F(double(jy) * kz - double(jz) * ky);
  m.iy = F(-(double(jx) * kz - double(jz) * kx));
  m.iz = F(double(jx) * ky - double(jy) * kx);
  m.jx = F(-(double(iy) * kz - double(iz) * ky));
  m.jy = F(double(ix) * kz - double(iz) * kx);
  m.jz = F(-(double(ix) * ky - double(iy) * kx));
  m.kx = F(double(iy) * jz - double(iz) * jy);
  m.ky = F(-(double(ix) * jz - double(iz) * jx));
  m.kz = F(double(ix) * jy - double(iy) * jx);
  return m;
}

TMat4 TMat4::Inverse() const {
  TMat4 out;
  return Inverse(out);
}

// The 3×3 part is inverted as its adjugate times 1/determinant, and the new translation is the old
// one passed through the new 3×3 and negated. Example: identity axes with t = (1, 2, 3) give t =
// (-1, -2, -3). A determinant of 0 makes every value non-finite. Every field of `out` except iw,
// jw and kw is written; those three keep what `out` held.
TMat4& TMat4::Inverse(TMat4& out) const {
  const double f = 1.0 / Determinant();
  const double oix = f * (double(jy) * kz - double(jz) * ky), oiy = -f * (double(iy) * kz - double(iz) * ky),
               oiz = f * (double(iy) * jz - double(iz) * jy);
  const double ojx = -f * (double(jx) * kz - double(jz) * kx), ojy = f * (double(ix) * kz - double(iz) * kx),
               ojz = -f * (double(ix) * jz - double(iz) * jx);
  const double okx = f * (double(jx) * ky - double(jy) * kx), oky = -f * (double(ix) * ky - double(iy) * kx),
               okz = f * (double(ix) * jy - double(iy) * jx);
  // The stored (rounded) 3×3 part turns the translation back.
  const float r[9] = {F(oix), F(oiy), F(oiz), F(ojx), F(ojy), F(ojz), F(okx), F(oky), F(okz)};
  const double x = tx, y = ty, z = tz;
  out.ix = r[0], out.iy = r[1], out.iz = r[2];
  out.jx = r[3], out.jy = r[4], out.jz = r[5];
  out.kx = r[6], out.ky = r[7], out.kz = r[8];
  out.tx = F(-(x * r[0] + y * r[3] + z * r[6]));
  out.ty = F(-(x * r[1] + y * r[4] + z * r[7]));
  out.tz = F(-(x * r[2] + y * r[5] + z * r[8]));
  out.tw = 1;
  return out;
}

// The 3×3 transpose equals the inverse only when the axis rows are orthonormal; the w column is
// then reset and the translation rebuilt from the transposed rows.
TMat4 TMat4::MyInverse() const {
  TMat4 m = Transpose();
  m.iw = m.jw = m.kw = 0;
  m.tw = 1;
  const double x = tx, y = ty, z = tz;
  m.tx = F(-(x * m.ix + y * m.jx + z * m.kx));
  m.ty = F(-(x * m.iy + y * m.jy + z * m.ky));
  m.tz = F(-(x * m.iz + y * m.jz + z * m.kz));
  return m;
}

// All 16 values are swapped, so the w column and the t row trade places too.
TMat4 TMat4::Transpose() const {
  const Array a = ToArray();
  Array r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r[row * 4 + c] = a[c * 4 + row];
  return FromArray(r);
}

TMat4 TMat4::FromDirection(const TVec3& dir, const TVec3& up) {
  TMat4 m;
  return FromDirection(dir, up, m);
}

// When up is parallel to dir the cross product is zero and normalizes to the zero vector, so i and
// j come out zero. Only the axis rows and tw are written; the translation and w column of `out`
// keep their earlier values.
TMat4& TMat4::FromDirection(const TVec3& dir, const TVec3& up, TMat4& out) {
  const TVec3 k = dir.Normalize();
  const TVec3 i = up.Normalize().Cross(k).Normalize();
  const TVec3 j = k.Cross(i).Normalize();
  SetRow(out, 0, i);
  SetRow(out, 1, j);
  SetRow(out, 2, k);
  out.tw = 1;
  return out;
}

// Example: v = (0, 0, 1) gives pitch 0 and yaw 0, so the identity; with axis 1 the rows become i =
// (0, 0, 1), j = (0, -1, 0) and k = (1, 0, 0). An axis other than 1 or 2 keeps the rows as
// FromYawPitchRoll gives them.
TMat4 TMat4::FromDir(const TVec3& v, int axis) {
  const double pitch = ATan2Deg(-double(v.y), std::sqrt(double(v.x) * v.x + double(v.z) * v.z));
  const double yaw = ATan2Deg(-double(v.x), v.z);
  TMat4 m = FromYawPitchRoll(F(yaw), F(pitch), 0);
  if (axis == 1) {
    const TVec3 i = m.I(), j = m.J(), k = m.K();
    SetRow(m, 0, k);
    SetRow(m, 1, j.Inverse());
    SetRow(m, 2, i);
  } else if (axis == 2) {
    const TVec3 i = m.I(), j = m.J(), k = m.K();
    SetRow(m, 0, i.Inverse());
    SetRow(m, 1, k);
    SetRow(m, 2, j);
  }
  return m;
}

TMat4 TMat4::FromTranslation(const TVec3& v) {
  TMat4 m = Identity();
  m.tx = v.x, m.ty = v.y, m.tz = v.z;
  return m;
}

TMat4 TMat4::FromScale(const TVec3& v) {
  TMat4 m;
  // Only the diagonal and tw are set; every other field keeps the default of a fresh TMat4.
  m.ix = v.x, m.jy = v.y, m.kz = v.z, m.tw = 1;
  return m;
}

TMat4 TMat4::FromUniformScale(float s) { return FromScale({s, s, s}); }

void TMat4::MakeRotation(const TQuat& q) {
  SetRotation(q);
  // Clears only the translation; the w column keeps whatever SetRotation left.
  tx = ty = tz = 0;
  tw = 1;
}

void TMat4::MakeScale(const TVec3& v) {
  // Every field except iw, jw and kw is overwritten; those three keep their earlier values.
  ix = v.x, iy = 0, iz = 0;
  jx = 0, jy = v.y, jz = 0;
  kx = 0, ky = 0, kz = v.z;
  tx = ty = tz = 0;
  tw = 1;
}

void TMat4::MakeTranslation(const TVec3& v) {
  ix = 1, iy = 0, iz = 0;
  jx = 0, jy = 1, jz = 0;
  kx = 0, ky = 0, kz = 1;
  tx = v.x, ty = v.y, tz = v.z;
  tw = 1;
}

TMat4 TMat4::FromTransRotScale(const TVec3& position, const TQuat& q, const TVec3& scale) {
  TMat4 m = FromTranslation(position);
  TMat4 rot, sc;
  rot.MakeRotation(q);
  sc.MakeScale(scale);
  Mat4MulAffine(m, rot, m);  // rotate, then move
  Mat4MulAffine(m, sc, m);   // scale first
  return m;
}

void TMat4::MakeTransRotScale(const TVec3& position, const TQuat& q, const TVec3& scale) {
  SetRotation(q);
  // Multiplying each rotation row by one scale component gives the same result as scaling before
  // rotating, without a full matrix product.
  ix = F(double(ix) * scale.x), iy = F(double(iy) * scale.x), iz = F(double(iz) * scale.x);
  jx = F(double(jx) * scale.y), jy = F(double(jy) * scale.y), jz = F(double(jz) * scale.y);
  kx = F(double(kx) * scale.z), ky = F(double(ky) * scale.z), kz = F(double(kz) * scale.z);
  iw = jw = kw = 0;
  tx = position.x, ty = position.y, tz = position.z;
  tw = 1;
}

TMat4 TMat4::FromYaw(float angle) {
  TMat4 m;
  return FromYaw(angle, m);
}

TMat4& TMat4::FromYaw(float angle, TMat4& out) {
  const double s = SinDeg(angle), c = CosDeg(angle);
  // Writes only the yaw entries, jy and tw; every other field of `out` keeps what it held.
  // Example: at 90° c is about 0 and s about 1, so row i is about (0, 0, 1) and row k about (-1,
  // 0, 0). FromPitch and FromRoll below follow the same rule.
  out.ix = F(c), out.iz = F(s), out.jy = 1, out.kx = F(-s), out.kz = F(c), out.tw = 1;
  return out;
}

TMat4 TMat4::FromPitch(float angle) {
  TMat4 m;
  return FromPitch(angle, m);
}

TMat4& TMat4::FromPitch(float angle, TMat4& out) {
  const double s = SinDeg(angle), c = CosDeg(angle);
  out.ix = 1, out.jy = F(c), out.jz = F(s), out.ky = F(-s), out.kz = F(c), out.tw = 1;
  return out;
}

TMat4 TMat4::FromRoll(float angle) {
  TMat4 m;
  return FromRoll(angle, m);
}

TMat4& TMat4::FromRoll(float angle, TMat4& out) {
  const double s = SinDeg(angle), c = CosDeg(angle);
  out.ix = F(c), out.iy = F(s), out.jx = F(-s), out.jy = F(c), out.kz = 1, out.tw = 1;
  return out;
}

TMat4 TMat4::FromYawPitchRoll(float yaw, float pitch, float roll) {
  // Each factor is applied before the product so far: roll, then pitch, then yaw.
  std::optional<TMat4> m;
  // A zero angle adds no factor at all, so yaw 0, pitch 30, roll 0 gives exactly FromPitch(30);
  // with all three angles zero the result is the identity.
  if (yaw != 0) m = FromYaw(yaw);
  if (pitch != 0) m = m ? m->Times(FromPitch(pitch)) : FromPitch(pitch);
  if (roll != 0) m = m ? m->Times(FromRoll(roll)) : FromRoll(roll);
  return m ? *m : Identity();
}

TMat4 TMat4::FromOrtho(float left, float right, float bottom, float top, float near, float far) {
  TMat4 m;
  // Each range maps to -1 to 1, with left, bottom and near at -1. Equal bounds on any axis divide
  // by zero.
  const double w = double(right) - left, h = double(top) - bottom, d = double(far) - near;
  m.ix = F(2 / w);
  m.jy = F(2 / h);
  m.kz = F(2 / d);
  m.tx = F(-(double(right) + left) / w);
  m.ty = F(-(double(top) + bottom) / h);
  m.tz = F(-(double(far) + near) / d);
  m.tw = 1;
  return m;
}

// kw = 1 and tw = 0 carry the view depth into w, so after dividing by w, near maps to -1 and far
// to 1. Example: near 1 and far 3 give kz = 2 and tz = -3; z = 1 gives (2 − 3)/1 = -1, and z = 3
// gives (6 − 3)/3 = 1.
TMat4 TMat4::FromFrustum(float left, float right, float bottom, float top, float near, float far) {
  TMat4 m;
  const double w = double(right) - left, h = double(top) - bottom, d = double(far) - near;
  m.ix = F(2 * double(near) / w);
  m.jy = F(2 * double(near) / h);
  m.kx = F((double(right) + left) / w);
  m.ky = F((double(top) + bottom) / h);
  m.kz = F((double(far) + near) / d);
  m.kw = 1;
  m.tz = F(-2 * double(near) * far / d);
  m.tw = 0;
  return m;
}

TMat4 TMat4::FromInfiniteFrustum(float left, float right, float bottom, float top, float near) {
  TMat4 m;
  const double w = double(right) - left, h = double(top) - bottom;
  m.ix = F(2 * double(near) / w);
  m.jy = F(2 * double(near) / h);
  m.kx = F((double(right) + left) / w);
  m.ky = F((double(top) + bottom) / h);
  // With kz = 0.999 and tz = -0.999·near, depth after the divide is 0.999·(1 − near/z): 0 at near,
  // rising toward 0.999 as z grows without bound.
  m.kz = F(1 - 0.001);
  m.kw = 1;
  m.tz = F(near * (0.001 - 1));
  m.tw = 0;
  return m;
}

// A zero axis row stays zero; the translation is kept while the w column is cleared and tw set to
// 1.
void TMat4::SelfNormalize() {
  TVec3 i = I(), j = J(), k = K();
  i.Normalize(i);
  j.Normalize(j);
  k.Normalize(k);
  SetRow(*this, 0, i);
  SetRow(*this, 1, j);
  SetRow(*this, 2, k);
  iw = jw = kw = 0;
  tw = 1;
}

// Unlike SelfNormalize, this builds a fresh matrix, so the w column takes the defaults of a fresh
// TMat4.
TMat4 TMat4::Normalize() const {
  TMat4 m;
  SetRow(m, 0, I().Normalize());
  SetRow(m, 1, J().Normalize());
  SetRow(m, 2, K().Normalize());
  m.tx = tx, m.ty = ty, m.tz = tz, m.tw = 1;
  return m;
}

// All three arrays are copied into matrices before anything is stored back, so a, b and out may be
// the same array. Out is read as well as written, so whatever the matrix form leaves unwritten
// keeps out's values.
void Mat4MulAffine(const float* a, const float* b, float* out) {
  auto load = [](const float* p) {
    TMat4::Array r;
    std::copy_n(p, 16, r.begin());
    return TMat4::FromArray(r);
  };
  TMat4 mo = load(out);
  Mat4MulAffine(load(a), load(b), mo);
  const TMat4::Array r = mo.ToArray();
  std::copy_n(r.begin(), 16, out);
}

// A null src or dst skips that step; dst is inverted anew on every call.
TVec3 TFormPointMat(const TVec3& p, const TMat4* src, const TMat4* dst) {
  TVec3 out = p;
  if (src) out = src->TimesPoint(out);
  if (dst) out = dst->Inverse().TimesPoint(out);
  return out;
}

TVec3 TFormVectorMat(const TVec3& v, const TMat4* src, const TMat4* dst) {
  TVec3 out = v;
  if (src) out = src->TimesVector(out);
  if (dst) out = dst->Inverse().TimesVector(out);
  return out;
}

TVec3 TFormNormalMat(const TVec3& n, const TMat4* src, const TMat4* dst) {
  // Normalize's result, not its out: a zero or NaN length leaves the out as
  // it was and gives the zero vector.
  return TFormVectorMat(n, src, dst).Normalize();
}

// The translation is cleared on each copy, and Rotation normalizes the axis rows, so translation
// and scale in src or dst never reach the quaternion; the result is normalized only after the dst
// step.
TQuat TFormQuatMat(const TQuat& q, const TMat4* src, const TMat4* dst) {
  TQuat out = q;
  auto turn = [&out](TMat4 m) {
    m.tx = m.ty = m.tz = 0;
    out = m.Times(TMat4::FromRotation(out)).Rotation();
  };
  if (src) turn(*src);
  if (dst) {
    turn(dst->Inverse());
    out = out.Normalize();
  }
  return out;
}

}  // namespace engine
