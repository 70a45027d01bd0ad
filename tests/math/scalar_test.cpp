// Scalar helpers: rounding, power-of-two sizes, approach, colours, float
// comparison and the bit-level approximations.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/math_util.h"

using namespace engine;

namespace {
// Positive infinity, used for the saturating cases of Round and for Log2(0).
constexpr float kInf = std::numeric_limits<float>::infinity();
}

// Halves round up toward plus infinity, so 2.5 gives 3 but -2.5 gives -2 and -0.5 gives 0. Values
// beyond the int range clamp to INT_MAX or INT_MIN instead of converting.
TEST(Scalar, RoundHalvesGoTowardPlusInfinityAndOutOfRangeSaturates) {
  struct Case {
    float x;
    int expect;
  } cases[] = {
      {2.5f, 3}, {-2.5f, -2}, {2.4999f, 2}, {-2.6f, -3}, {0.5f, 1}, {-0.5f, 0},
      // Conversions C++ leaves undefined: NaN and the infinities.
      {kMissing, 0}, {kInf, INT_MAX}, {-kInf, INT_MIN}, {3e9f, INT_MAX}, {-3e9f, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.x), c.expect) << c.x;
}

// Mode 0 takes the nearest power, mode 1 the next one up and mode -1 the next one down. Log2(1024)
// comes out slightly above 10, so rounding it up gives 11 and mode 1 turns 1024 into 2048, while
// rounding down still gives 10. Zero and negative sizes give 0.
TEST(Scalar, Pow2SizeFollowsTheSmallLogDivisor) {
  struct Case {
    int n, mode, expect;
  } cases[] = {
      {1024, 0, 1024}, {1024, 1, 2048}, {1024, -1, 1024},  // mode 1 doubles an exact power of two
      {1000, 0, 1024}, {1000, 1, 1024}, {1000, -1, 512},
      {3, 0, 4},       {3, 1, 4},       {3, -1, 2},
      {1, 0, 1},       {1, 1, 1},       {1, -1, 1},
      {1000, 2, 1000}, {-5, 7, -5},  // other modes leave the size alone
      {0, 0, 0},       {0, 1, 0},       {0, -1, 0},  // 2 raised to -infinity
      {-5, 0, 0},      {-5, 1, 0},      {-5, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Pow2Size(c.n, c.mode), c.expect) << c.n << " mode " << c.mode;
  // Log2 overshoots an exact power of two slightly; the Pow2Size mode 1 cases depend on this.
  EXPECT_GT(Log2(1024), 10.0f);
  EXPECT_NEAR(Log2(1024), 10.0000026, 1e-6);
  EXPECT_EQ(Log2(0), -kInf);
  EXPECT_TRUE(std::isnan(Log2(-1)));
}

// Curve moves current by (target - current) / divisions: 0 + 10 / 4 = 2.5, and 4 + (-8) / 2 = 0.
// With divisions of 1 or less it returns target outright.
TEST(Scalar, ClampCurveApproach) {
  EXPECT_EQ(Clamp(5, 0, 1), 1);
  EXPECT_EQ(Clamp(-3, 0, 1), 0);
  EXPECT_EQ(Clamp(0.5f, 2, 1), 1);  // low above high: high wins
  struct CurveCase {
    float target, current, divisions, expect;
  } curves[] = {{10, 0, 4, 2.5f}, {10, 0, 0.5f, 10}, {10, 0, 0, 10}, {10, 0, -1, 10}, {10, 10, 4, 10}, {-4, 4, 2, 0}};
  for (const CurveCase& c : curves) EXPECT_FLOAT_EQ(Curve(c.target, c.current, c.divisions), c.expect);
  // Approach moves by step but lands on target when it comes within threshold (9.5 is 0.5 from 10)
  // or when the step would pass it (8 + 5). Moving from 10 toward 0 with step -3 gives 7.
  struct ApproachCase {
    float target, current, step, threshold, expect;
  } approaches[] = {{10, 0, 3, 1, 3}, {10, 9.5f, 3, 1, 10}, {10, 8, 5, 1, 10}, {0, 10, -3, 1, 7}, {0, 1, 5, 0, 0}};
  for (const ApproachCase& c : approaches)
    EXPECT_FLOAT_EQ(Approach(c.target, c.current, c.step, c.threshold), c.expect) << c.current;
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.25f), 2.5f);
  EXPECT_NEAR(DegToRad(180), 3.14159265, 1e-6);
  EXPECT_NEAR(RadToDeg(1), 57.2957795, 1e-4);
}

// Alpha sits in the top byte, then red, green and blue, so (255, 128, 0) with the default alpha
// 255 packs to 0xFFFF8000.
TEST(Scalar, ColourPackingAddsModulo2To32) {
  const std::int32_t c = ColorRGB(255, 128, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(c), 0xFFFF8000u);
  const auto u = static_cast<std::uint32_t>(c);
  EXPECT_EQ(ColorRed(u), 255);
  EXPECT_EQ(ColorGreen(u), 128);
  EXPECT_EQ(ColorBlue(u), 0);
  EXPECT_EQ(ColorAlpha(u), 255);
  // Alpha above 127 needs the top bit: no signed overflow.
  EXPECT_EQ(static_cast<std::uint32_t>(ColorRGBA(255, 0, 16, 200)), 0xC8FF0010u);
  // Addition, not or: out-of-range parts carry into their neighbours.
  EXPECT_EQ(static_cast<std::uint32_t>(ColorRGB(0, 0, 256)), 0xFF000100u);
  // Blue -1 added to 0xFF000000 borrows through green, red and alpha: 0xFF000000 - 1 = 0xFEFFFFFF.
  EXPECT_EQ(static_cast<std::uint32_t>(ColorRGB(0, 0, -1)), 0xFEFFFFFFu);
}

// Adjacent floats are 1 apart and the two zeros 0 apart. The smallest subnormal and its negative
// are 2 apart, one step on each side of zero.
TEST(Scalar, UlpDistance) {
  const float next = std::nextafter(1.0f, 2.0f);
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(FloatUlpDistance(1.0f, next), 1);
  EXPECT_EQ(FloatUlpDistance(0.0f, -0.0f), 0);
  EXPECT_EQ(FloatUlpDistance(tiny, -tiny), 2);
  EXPECT_EQ(FloatUlpDistance(-1.0f, -next), 1);
  // Far apart across zero the distance passes the int32 range: it saturates.
  EXPECT_EQ(FloatUlpDistance(FLT_MAX, -FLT_MAX), INT_MAX);
  EXPECT_EQ(FloatUlpDistance(-FLT_MAX, FLT_MAX), INT_MAX);
  // FloatsAlmostEqual gives 1 when the distance is within the ulp limit: 1 ulp passes a limit of 1
  // but fails a limit of 0.
  EXPECT_EQ(FloatsAlmostEqual(1.0f, next, 1), 1);
  EXPECT_EQ(FloatsAlmostEqual(1.0f, next, 0), 0);
  EXPECT_EQ(FloatsAlmostEqual(FLT_MAX, -FLT_MAX, INT_MAX), 1);
}

// These are approximations and are pinned to their exact outputs, not to the true roots:
// FastSqrt(4) gives 1.97763 instead of 2.
TEST(Scalar, BitLevelApproximations) {
  EXPECT_NEAR(FastSqrt(4), 1.97763, 1e-5);
  EXPECT_NEAR(FastSqrt(1), 0.988815, 1e-6);
  EXPECT_NEAR(FastSqrt(0), 8.01e-20, 0.01e-20);  // not 0
  EXPECT_NEAR(FastInvSqrt(4), 0.499154, 1e-6);

  // The input and output may be the same array. The length (5) is returned and the components are
  // divided by it.
  float v[3] = {3, 4, 0};
  EXPECT_FLOAT_EQ(NormalizeFloat3(v, v), 5);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[1], 0.8f);
  // A zero vector returns length 0, and its components come out NaN, as from 0 / 0.
  float zero[3] = {0, 0, 0}, out[3];
  EXPECT_EQ(NormalizeFloat3(zero, out), 0);
  EXPECT_TRUE(std::isnan(out[0]));

  // m starts at 9 so that any entry the call leaves unwritten would show. 0 + (2 - 0) * 0.25 = 0.5
  // everywhere except column 3, which is set to 0, with 1 in the corner.
  float a[16], b[16], m[16];
  for (int i = 0; i < 16; ++i) a[i] = 0, b[i] = 2, m[i] = 9;
  LerpMat4Affine(a, b, m, 0.25f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], i == 15 ? 1 : (i % 4 == 3 ? 0 : 0.5f)) << i;
}

// Nine significant digits with trailing zeros kept. Parsing skips leading spaces, ignores trailing
// text and gives 0 when no number starts the text.
TEST(Scalar, FloatText) {
  EXPECT_EQ(FloatText(1), "1.00000000");
  EXPECT_EQ(FloatText(-0.5f), "-0.500000000");
  EXPECT_EQ(FloatText(1e20f), "1.00000002e+20");
  EXPECT_EQ(TextFloat("  2.5xyz"), 2.5f);
  EXPECT_EQ(TextFloat("abc"), 0.0f);
}
