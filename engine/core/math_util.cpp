/*
 * Bodies of the scalar helpers, each computed in double: the skewed base-2 log and the
 * power-of-two sizes built on it, saturating rounding, clamping, stepping toward a target, colour
 * packing, distance in units in the last place, and the normalising, lerping and text conversion
 * of floats.
 */
#include "engine/core/math_util.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// The float 0.693147 (not ln 2), as the power-of-two sizes rely on it.
constexpr double kLog2Divisor = static_cast<double>(0.693147f);

// Sign of v as -1, 0 or 1; NaN gives 0, and Curve compares these results.
int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
}  // namespace

float Log2(float x) { return static_cast<float>(std::log(double(x)) / kLog2Divisor); }

std::int32_t SaturatingInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// Ties go up because only a fraction strictly below 0.5 takes the floor: -2.5 has floor -3 and
// fraction 0.5, so ceil gives -2.
std::int32_t Round(float x) {
  const double v = x;
  const double f = std::floor(v);
  return SaturatingInt(v - f < 0.5 ? f : std::ceil(v));
}

// Worked: n = 5 gives l about 2.32, so mode 0 gives 4 and mode 1 gives 8; n = 8 gives l about
// 3.0000009, so mode 1 takes ceil 4 and returns 16. A result of 2^31 saturates to the int32
// maximum.
std::int32_t Pow2Size(std::int32_t n, std::int32_t mode) {
  if (mode != 0 && mode != 1 && mode != -1) return n;
  // 2 raised to the log of 0 is 0; a negative size has no power of two.
  if (n <= 0) return 0;
  const double l = Log2(static_cast<float>(n));
  double e;
  if (mode == 0)
    e = Round(static_cast<float>(l));
  else if (mode == 1)
    e = std::ceil(l);
  else
    e = std::floor(l);
  return Round(static_cast<float>(std::exp2(e)));
}

// A NaN value fails value > low, so Clamp(NaN, 0, 1) gives 0.
float Clamp(float value, float low, float high) {
  const float m = value > low ? value : low;
  return m < high ? m : high;
}

// When next would land on target or past it, the sign test fails and target is returned: target
// 10, current 0, divisions 4 gives 2.5, but divisions 0.5 would give 20, so it returns 10.
float Curve(float target, float current, float divisions) {
  if (!(divisions > 0)) return target;
  const int s = Sign(double(current) - target);
  const double next = current - (double(current) - target) / divisions;
  return Sign(next - target) == s ? static_cast<float>(next) : target;
}

float Approach(float target, float current, float step, float threshold) {
  if (std::fabs(double(current) - target) < threshold) return target;
  const double s = std::fabs(double(step));
  double c = current;
  if (c >= target) {
    c -= s;
    if (c < target) c = target;
  } else {
    c += s;
    if (c > target) c = target;
  }
  return static_cast<float>(c);
}

// Channels are added, not masked (only g is cut to 24 bits before its shift), so a value above 255
// carries upward: b = 256 reads back as green 1, blue 0.
std::int32_t ColorRGB(std::int32_t r, std::int32_t g, std::int32_t b) {
  const std::uint32_t v = (static_cast<std::uint32_t>(r) << 16) +
                          ((static_cast<std::uint32_t>(g) & 0xFFFFFFu) << 8) +
                          static_cast<std::uint32_t>(b) + 0xFF000000u;
  return static_cast<std::int32_t>(v);
}

std::int32_t ColorRGBA(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a) {
  const std::uint32_t v = static_cast<std::uint32_t>(b) +
                          (static_cast<std::uint32_t>(g) & 0xFFFFFFu) * 256u +
                          (static_cast<std::uint32_t>(r) << 16) +
                          (static_cast<std::uint32_t>(a) << 24);
  return static_cast<std::int32_t>(v);
}

std::int32_t FloatUlpDistance(float a, float b) {
  // A negative pattern maps to minus its magnitude's pattern, so the integers
  // are ordered like the floats and +0 and -0 both become 0.
  auto ordered = [](float f) -> std::int64_t {
    const std::int64_t p = std::bit_cast<std::int32_t>(f);
    return p < 0 ? -(p + 2147483648LL) : p;
  };
  // Each ordered value lies within the int32 range, so their difference fits in int64 before the
  // saturation below.
  const std::int64_t d = ordered(a) - ordered(b);
  const std::int64_t m = d < 0 ? -d : d;
  return m > 2147483647LL ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(m);
}

// All three components are read into locals before any store, so target may be the same array as
// source.
float NormalizeFloat3(const float* source, float* target) {
  const double x = source[0], y = source[1], z = source[2];
  const float l = static_cast<float>(std::sqrt(x * x + y * y + z * z));
  const double f = 1.0 / l;
  target[0] = static_cast<float>(x * f);
  target[1] = static_cast<float>(y * f);
  target[2] = static_cast<float>(z * f);
  return l;
}

// Each element of out reads only the same index of a and b, so out may be either input.
void LerpMat4Affine(const float* a, const float* b, float* out, float t) {
  const double u = 1.0 - t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int i = r * 4 + c;
      out[i] = static_cast<float>(a[i] * u + double(b[i]) * t);
    }
    out[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
  }
}

std::string FloatText(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%#.9g", double(v));
  return buf;
}

float TextFloat(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

}  // namespace engine
