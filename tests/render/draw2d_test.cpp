// 2D drawing, pixel by pixel on a small target: which pixels rectangles,
// lines and points light, images at their own size, the blend modes over a
// known background, the scissor viewport inside a target smaller than the
// window, and the resting GL state every draw leaves behind.
#include <GL/glew.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>

#include "draw2d_fixture.h"
#include "engine/platform/graphics.h"
#include "engine/render/draw2d.h"

namespace draw2d_test {
namespace {

// This colour is used both as the draw colour and, through ToRgba, as the expected bytes (255, 0,
// 0, 255).
const TVec4 kRed{1, 0, 0, 1};

// ---- rectangles ----------------------------------------------------------------

struct RectCase {
  const char* name;
  int x, y, w, h;
  // The exact set of pixels the rectangle must change; every other pixel must keep the background.
  PixelSet lit;
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const RectCase& c, std::ostream* os) {
  *os << c.name << " (" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ")";
}

class DrawRectTest : public Draw2DTest, public testing::WithParamInterface<RectCase> {};

TEST_P(DrawRectTest, LightsExactlyItsPixels) {
  const RectCase& c = GetParam();
  draw2d::SetColor(kRed);
  draw2d::DrawRect(c.x, c.y, c.w, c.h);
  const Pixels p = Read();
  EXPECT_EQ(p.Changed(Background()), c.lit) << p.Map(Background());
  for (const auto& [x, y] : c.lit) EXPECT_EQ(p.At(x, y), ToRgba(kRed)) << "at " << x << ", " << y;
}

// Negative sizes reach back from the corner: (10, 10, -4, -3) covers columns 6 to 9 and rows 7 to
// 9, and (3, 12, 1, -10) covers the same pixels as "one column". In "far outside", x + w passes
// INT_MAX, and the case expects nothing lit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DrawRectTest,
    testing::Values(RectCase{"one pixel", 5, 6, 1, 1, Span(5, 6, 5, 6)},
                    RectCase{"one column", 3, 2, 1, 10, Span(3, 2, 3, 11)},
                    RectCase{"one row", 2, 3, 10, 1, Span(2, 3, 11, 3)},
                    RectCase{"four by three", 7, 8, 4, 3, Span(7, 8, 10, 10)},
                    RectCase{"negative sizes", 10, 10, -4, -3, Span(6, 7, 9, 9)},
                    RectCase{"column upwards", 3, 12, 1, -10, Span(3, 2, 3, 11)},
                    RectCase{"no width", 5, 5, 0, 4, {}},
                    RectCase{"whole target", 0, 0, 32, 24, Span(0, 0, 31, 23)},
                    RectCase{"across the corner", 30, 22, 5, 5, Span(30, 22, 31, 23)},
                    RectCase{"far outside", 2147483600, 0, 1000, 5, {}}),
    [](const testing::TestParamInfo<RectCase>& info) {
      // gtest names may hold only letters, digits and underscores, so spaces become underscores.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// ---- lines and points ------------------------------------------------------------

TEST_F(Draw2DTest, PlotLightsOnePixelAtEachCorner) {
  // Fill clears the target before each corner, because pixels from the previous pass would
  // otherwise stay in Changed.
  for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
    Fill(kBackgroundColor);
    draw2d::Plot(x, y);
    const Pixels p = Read();
    EXPECT_EQ(p.Changed(Background()), Span(x, y, x, y)) << p.Map(Background());
    // SetColor is never called here, so Plot draws in the default colour of white.
    EXPECT_EQ(p.At(x, y), ToRgba({1, 1, 1, 1}));
  }
}

struct LineCase {
  int x1, y1, x2, y2;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

class DrawLineTest : public Draw2DTest, public testing::WithParamInterface<LineCase> {};

// A line lights both ends, one pixel per step along its longer axis, and
// nothing outside the box of its ends.
TEST_P(DrawLineTest, IncludesBothEnds) {
  const LineCase& c = GetParam();
  draw2d::DrawLine(c.x1, c.y1, c.x2, c.y2);
  const Pixels p = Read();
  const PixelSet lit = p.Changed(Background());
  EXPECT_TRUE(lit.contains({c.x1, c.y1})) << p.Map(Background());
  EXPECT_TRUE(lit.contains({c.x2, c.y2})) << p.Map(Background());
  // The count is one pixel per step along the longer axis: (0, 23) to (31, 0) takes max(31, 23) =
  // 31 steps, so 32 pixels; (7, 7) to (7, 7) gives exactly 1.
  const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
  EXPECT_EQ(static_cast<int>(lit.size()), steps + 1) << p.Map(Background());
  // Rebuilt from the minima and maxima, so lines drawn right to left or bottom to top get the same
  // box.
  const PixelSet box = Span(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2), std::max(c.y1, c.y2));
  for (const auto& xy : lit) EXPECT_TRUE(box.contains(xy)) << xy.first << ", " << xy.second;
}

INSTANTIATE_TEST_SUITE_P(Directions, DrawLineTest,
                         testing::Values(LineCase{7, 7, 7, 7}, LineCase{2, 5, 12, 5}, LineCase{12, 5, 2, 5},
                                         LineCase{4, 1, 4, 9}, LineCase{4, 9, 4, 1}, LineCase{1, 1, 6, 6},
                                         LineCase{20, 3, 10, 8}, LineCase{0, 23, 31, 0},
                                         LineCase{5, 0, 7, 20}));

TEST_F(Draw2DTest, AxisLinesAreExactlyTheirPixels) {
  draw2d::DrawLine(2, 5, 12, 5);
  draw2d::DrawLine(20, 1, 20, 9);
  const Pixels p = Read();
  PixelSet expected = Span(2, 5, 12, 5);
  expected.merge(Span(20, 1, 20, 9));
  EXPECT_EQ(p.Changed(Background()), expected) << p.Map(Background());
}

// ---- images ------------------------------------------------------------------

std::uint32_t Checker(int x, int y) {
  // Every texel its own colour, opaque.
  return 0xff000000u | static_cast<std::uint32_t>(40 * x + 20) << 16 | static_cast<std::uint32_t>(60 * y + 30) << 8 |
         static_cast<std::uint32_t>(x == y ? 200 : 90);
}

// Unpacks ARGB into (r, g, b, a) order; for texel (1, 1) that is (60, 90, 200, 255).
Rgba CheckerRgba(int x, int y) {
  const std::uint32_t c = Checker(x, y);
  return {int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff), int(c >> 24)};
}

// Checks both where the image lands and each texel's value. A flipped or shifted copy fails, and
// so does a blend of neighbouring texels.
void ExpectImageAt(const Pixels& p, const Rgba& background, int x0, int y0, int w, int h) {
  EXPECT_EQ(p.Changed(background), Span(x0, y0, x0 + w - 1, y0 + h - 1)) << p.Map(background);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(p.At(x0 + x, y0 + y), CheckerRgba(x, y)) << "texel " << x << ", " << y;
}

TEST_F(Draw2DTest, ImageAtItsOwnSizeIsTexelForPixel) {
  Ref<TTexture> t = MakeTexture(4, 3, Checker);
  // -1 for width and height draws the texture at its own size of 4 x 3.
  draw2d::DrawImage(*t, 5, 6, -1, -1);
  ExpectImageAt(Read(), Background(), 5, 6, 4, 3);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the texture target is disabled after the draw";
}

TEST_F(Draw2DTest, MinusOneTakesEitherSideFromTheTexture) {
  Ref<TTexture> t = MakeTexture(4, 3, Checker);
  // Here only the height is given, so the width comes from the texture: columns 1 to 4, rows 2 to
  // 8. The next draw gives only a width of 9, which takes the height of 3: columns 10 to 18, rows
  // 2 to 4.
  draw2d::DrawImage(*t, 1, 2, -1, 7);
  draw2d::DrawImage(*t, 10, 2, 9, -1);
  const Pixels p = Read();
  PixelSet expected = Span(1, 2, 4, 8);
  expected.merge(Span(10, 2, 18, 4));
  EXPECT_EQ(p.Changed(Background()), expected) << p.Map(Background());
}

TEST_F(Draw2DTest, TextureDrawGoesThroughDrawImage) {
  Ref<TTexture> t = MakeTexture(4, 3, Checker);
  t->Draw(5, 6, -1, -1);
  ExpectImageAt(Read(), Background(), 5, 6, 4, 3);
}

// The same placement and texel values are expected from a rectangle texture as from a 2D one. The
// check on ImageScale afterwards makes sure its setting does not carry over to later draws.
TEST_F(Draw2DTest, RectangleTextureIsAddressedInPixelsAndTheScaleComesBack) {
  Ref<TTexture> t = MakeTexture(4, 3, Checker, true);
  ASSERT_EQ(t->Target(), GL_TEXTURE_RECTANGLE);
  draw2d::DrawImage(*t, 5, 6, -1, -1);
  ExpectImageAt(Read(), Background(), 5, 6, 4, 3);
  EXPECT_EQ(draw2d::ImageScale(), (TVec2{1, 1})) << "the next plain rectangle uses (1, 1) again";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE));
}

// ---- blend modes ---------------------------------------------------------------

struct BlendCase {
  const char* name;
  int mode;
  TVec4 color;
  // Receives the draw colour and kBackgroundColor and returns the colour expected at (3, 3).
  std::function<TVec4(TVec4 src, TVec4 dst)> expected;  // colour of the target after one rectangle
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

// Clamps to [0, 1], the way an 8-bit target saturates.
float Sat(float v) { return std::min(1.0f, std::max(0.0f, v)); }

class BlendTest : public Draw2DTest, public testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, MixesWithTheBackgroundAsItsModeSays) {
  const BlendCase& c = GetParam();
  draw2d::SetBlend(c.mode);
  draw2d::SetColor(c.color);
  // The rectangle covers (2, 2) to (5, 5), so (3, 3) lies inside it and (1, 1) lies outside.
  draw2d::DrawRect(2, 2, 4, 4);
  const Pixels p = Read();
  const TVec4 want = c.expected(c.color, kBackgroundColor);
  // Alpha is not compared; only the three colour channels are checked, with a tolerance of one
  // step each.
  const Rgba got = p.At(3, 3), expect = ToRgba(want);
  // One step of rounding either way.
  EXPECT_NEAR(got.r, expect.r, 1) << got << " vs " << expect;
  EXPECT_NEAR(got.g, expect.g, 1) << got << " vs " << expect;
  EXPECT_NEAR(got.b, expect.b, 1) << got << " vs " << expect;
  EXPECT_EQ(p.At(1, 1), Background()) << "outside the rectangle";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// With alpha 0.5 and kBackgroundColor, "alpha" expects red = 1 x 0.5 + 0.25 x 0.5 = 0.625, which
// is byte 159. "additive" saturates red to 1 and expects blue 0.95, which is byte 242.
const TVec4 kHalf{1.0f, 0.5f, 0.2f, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    testing::Values(
        BlendCase{"none", draw2d::kBlendNone, kHalf, [](TVec4 s, TVec4) { return s; }},
        BlendCase{"alpha", draw2d::kBlendAlpha, kHalf,
                  [](TVec4 s, TVec4 d) {
                    return TVec4{s.x * s.w + d.x * (1 - s.w), s.y * s.w + d.y * (1 - s.w),
                                 s.z * s.w + d.z * (1 - s.w), 1};
                  }},
        BlendCase{"additive", draw2d::kBlendAdd, kHalf,
                  [](TVec4 s, TVec4 d) { return TVec4{Sat(s.x + d.x), Sat(s.y + d.y), Sat(s.z + d.z), 1}; }},
        BlendCase{"multiply", draw2d::kBlendMultiply, kHalf,
                  [](TVec4 s, TVec4 d) { return TVec4{s.x * d.x, s.y * d.y, s.z * d.z, 1}; }},
        BlendCase{"modulate twice", draw2d::kBlendModulate2, kHalf,
                  [](TVec4 s, TVec4 d) {
                    // Red gives 2 x 1 x 0.25 = 0.5 and blue gives 2 x 0.2 x 0.75 = 0.3, so none of
                    // kHalf's channels saturate here.
                    return TVec4{Sat(2 * s.x * d.x), Sat(2 * s.y * d.y), Sat(2 * s.z * d.z), 1};
                  }},
        BlendCase{"alpha test passes", draw2d::kBlendAlphaTest, TVec4{1, 0.5f, 0.2f, 0.6f},
                  [](TVec4 s, TVec4) { return s; }},
        BlendCase{"alpha test rejects", draw2d::kBlendAlphaTest, TVec4{1, 0.5f, 0.2f, 0.4f},
                  [](TVec4, TVec4 d) { return d; }}),
    [](const testing::TestParamInfo<BlendCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// Every draw leaves white, blending off and the alpha test off, whatever mode
// it drew with; the mode itself stays set for the next draw.
TEST_F(Draw2DTest, EveryDrawLeavesTheRestingState) {
  // Covers every kind of draw, and the one-wide rectangle separately, since it may take another
  // path.
  Ref<TTexture> t = MakeTexture(4, 3, Checker);
  const std::pair<const char*, std::function<void()>> draws[] = {
      {"Plot", [] { draw2d::Plot(1, 1); }},
      {"DrawLine", [] { draw2d::DrawLine(1, 1, 8, 3); }},
      {"DrawRect", [] { draw2d::DrawRect(1, 1, 5, 5); }},
      {"DrawRect one wide", [] { draw2d::DrawRect(1, 1, 1, 5); }},
      {"DrawImage", [&] { draw2d::DrawImage(*t, 1, 1, -1, -1); }},
      {"DrawText", [] { draw2d::DrawText("Ab", 1, 1); }},
  };
  // Only these two modes switch on GL blending or the alpha test, so they are the ones whose
  // cleanup can be seen.
  for (const int mode : {draw2d::kBlendAlpha, draw2d::kBlendAlphaTest}) {
    for (const auto& [name, draw] : draws) {
      draw2d::SetBlend(mode);
      // Both are set again before every draw, so each check starts from the same mode and colour.
      draw2d::SetColor({0.2f, 0.4f, 0.6f, 0.8f});
      draw();
      GLfloat color[4] = {};
      // GL_CURRENT_COLOR is the colour of the fixed pipeline; draw2d's own colour, read through
      // GetColor, must keep the value that was set.
      glGetFloatv(GL_CURRENT_COLOR, color);
      EXPECT_EQ((TVec4{color[0], color[1], color[2], color[3]}), (TVec4{1, 1, 1, 1})) << name << ", mode " << mode;
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << name << ", mode " << mode;
      EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << name << ", mode " << mode;
      EXPECT_EQ(draw2d::GetBlend(), mode);
      EXPECT_EQ(draw2d::GetColor(), (TVec4{0.2f, 0.4f, 0.6f, 0.8f}));
    }
  }
}

// ---- viewport ----------------------------------------------------------------

// The scissor box counts from the bottom of the current target, not of the
// (larger) window.
TEST_F(Draw2DTest, ViewportClipsInsideASmallerTarget) {
  // The window must be taller than the target; otherwise counting from the wrong height would clip
  // the same pixels and the test could not tell.
  ASSERT_GT(platform::GraphicsHeight(), kHeight);
  // Read as (x, y, width, height) from the top left, this box gives columns 4 to 13 and rows 3 to
  // 7.
  draw2d::SetViewport(TVec4{4, 3, 10, 5});
  EXPECT_EQ(draw2d::GetViewport(), (TVec4{4, 3, 10, 5}));
  draw2d::DrawRect(0, 0, kWidth, kHeight);
  Pixels p = Read();
  EXPECT_EQ(p.Changed(Background()), Span(4, 3, 13, 7)) << p.Map(Background());

  // Clearing the viewport turns the scissor test off, so the same full-size rectangle now lights
  // the whole target.
  draw2d::SetViewport(std::nullopt);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  draw2d::DrawRect(0, 0, kWidth, kHeight);
  p = Read();
  EXPECT_EQ(p.Changed(Background()), Span(0, 0, kWidth - 1, kHeight - 1)) << p.Map(Background());
}

// The default comes from the graphics size, not from the 32 x 24 target that the fixture makes
// current.
TEST_F(Draw2DTest, ViewportDefaultsToTheGraphicsSize) {
  const TVec4 v = draw2d::GetViewport();
  const auto w = static_cast<float>(platform::GraphicsWidth()), h = static_cast<float>(platform::GraphicsHeight());
  EXPECT_EQ(v, (TVec4{0, 0, w, h}));
}

}  // namespace
}  // namespace draw2d_test
