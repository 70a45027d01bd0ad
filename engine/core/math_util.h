// Scalar helpers shared by the math types and the rest of the engine:
// power-of-two sizes, rounding, clamping, degree trigonometry, smooth
// approach, packed ARGB colours, float comparison by units in the last place
// and a few bit-level float approximations.
//
// Arithmetic runs in double and is rounded to float where a float is kept.
// Angles are degrees.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine {

inline constexpr double kPi = 3.14159265358979323846;

// The marker the value makers take for a missing argument.
inline constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();

// ln(x) / 0.693147, the divisor being the float 0.693147 (not ln 2): the log
// of an exact power of two comes out a little above the whole number.
float Log2(float x);

// A power of two near n: mode 0 nearest, 1 up, -1 down (all through Log2,
// so mode 1 doubles an exact power of two); any other mode returns n.
// A size of 0 or below gives 0 in modes 0, 1 and -1.
std::int32_t Pow2Size(std::int32_t n, std::int32_t mode);

// Float to int32 without undefined behaviour: NaN gives 0, values beyond the
// int32 range give the nearest end of the range; otherwise truncates.
std::int32_t SaturatingInt(double x);

// Nearest whole number; a fraction of exactly 0.5 rounds toward +infinity
// (2.5 is 3, -2.5 is -2).
std::int32_t Round(float x);

// The smaller of high and (the larger of value and low): high when low > high.
float Clamp(float value, float low, float high);

inline float DegToRad(float x) { return static_cast<float>(x * kPi / 180.0); }
inline float RadToDeg(float x) { return static_cast<float>(x / kPi * 180.0); }
inline float DoubleToFloat(double x) { return static_cast<float>(x); }
inline float Lerp(float a, float b, float t) { return static_cast<float>(double(a) * (1.0 - t) + double(b) * t); }

// Trigonometry in degrees.
inline double SinDeg(double a) { return std::sin(a * kPi / 180.0); }
inline double CosDeg(double a) { return std::cos(a * kPi / 180.0); }
inline double TanDeg(double a) { return std::tan(a * kPi / 180.0); }
inline double ASinDeg(double x) { return std::asin(x) * 180.0 / kPi; }
inline double ACosDeg(double x) { return std::acos(x) * 180.0 / kPi; }
inline double ATanDeg(double x) { return std::atan(x) * 180.0 / kPi; }
inline double ATan2Deg(double y, double x) { return std::atan2(y, x) * 180.0 / kPi; }

// One step of 1/divisions of the remaining difference toward target, never
// past it; divisions not above 0 give target.
//@lua global float Curve(float target, float current, float divisions)
float Curve(float target, float current, float divisions);
// Moves current toward target by |step| without passing it; within threshold
// of target it snaps there.
float Approach(float target, float current, float step, float threshold);

// Packed ARGB colours (A in the top byte), packed by addition modulo 2^32.
inline std::int32_t ColorBlue(std::uint32_t argb) { return static_cast<std::int32_t>(argb & 255u); }
inline std::int32_t ColorGreen(std::uint32_t argb) { return static_cast<std::int32_t>((argb >> 8) & 255u); }
inline std::int32_t ColorRed(std::uint32_t argb) { return static_cast<std::int32_t>((argb >> 16) & 255u); }
inline std::int32_t ColorAlpha(std::uint32_t argb) { return static_cast<std::int32_t>(argb >> 24); }
std::int32_t ColorRGB(std::int32_t r, std::int32_t g, std::int32_t b);
std::int32_t ColorRGBA(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a);

// Distance of two floats in units in the last place (+0 and -0 meet at 0);
// saturates at the int32 maximum for floats far apart across zero.
std::int32_t FloatUlpDistance(float a, float b);
inline std::int32_t FloatsAlmostEqual(float a, float b, std::int32_t maxUlps) {
  return maxUlps >= FloatUlpDistance(a, b) ? 1 : 0;
}

// Bit-level square root approximation (relative error about -2.2 % to
// +4.5 %); FastSqrt(0) is 8.01e-20, not 0. Boxes take their radius from it.
inline float FastSqrt(float x) {
  const std::int32_t bits = std::bit_cast<std::int32_t>(x);
  return std::bit_cast<float>((bits >> 1) + 0x1FBD22FE);
}
// Bit-level inverse square root with one Newton step.
inline float FastInvSqrt(float x) {
  const std::uint32_t half = static_cast<std::uint32_t>(std::bit_cast<std::int32_t>(x) >> 1);
  const float y = std::bit_cast<float>(0x5F3759DFu - half);
  return static_cast<float>(double(y) * (1.5 - 0.5 * double(x) * y * y));
}

// target := source / |source|; returns the length. No zero test: a zero
// vector gives NaN. source and target may be the same array.
float NormalizeFloat3(const float* source, float* target);

// out := a * (1 - t) + b * t for the xyz of the four rows of two 16-float
// affine matrices; out's w column becomes (0, 0, 0, 1). Not re-orthonormalised.
void LerpMat4Affine(const float* a, const float* b, float* out, float t);

// A float as text in the C form "%#.9g" (1 becomes 1.00000000).
std::string FloatText(float v);
// The C library's decimal conversion of the text's leading number (0 when
// there is none).
float TextFloat(const std::string& text);

}  // namespace engine
