// CopyBuffer: colour by blit and by drawing (exact at equal sizes,
// interpolated when the sizes differ), depth between framebuffers and into
// the window, the components asked for and nothing else, and the GL state
// and current buffer left as they were.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/graphics.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/pixmap.h"
#include "render/buffer_fixture.h"

namespace buffer_test {
namespace {

// Each channel differs from black and from the other channels, so a blend shows in every channel
// and a swapped channel also shows.
constexpr RGB kOdd{255, 128, 64};

// The one-pixel checker in 2D coordinates.
RGB Checker(int x, int y) { return (x + y) % 2 ? kOdd : RGB{0, 0, 0}; }

// Fills colour slot 0 of a framebuffer with the checker (texture rows run
// from GL's bottom row up).
void UploadChecker(TBuffer& buffer) {
  const int w = buffer.Width(), h = buffer.Height();
  Ref<TPixmap> pixels = TPixmap::Create(w, h, kPixelRGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const RGB c = Checker(x, y);
      // Pixmap row h - 1 - y receives 2D row y, since the texture's first row is GL's bottom row;
      // with h = 2, 2D row 0 goes to pixmap row 1. Alpha is 255.
      pixels->SetARGB(x, h - 1 - y, 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2]);
    }
  buffer.GetColorBuffer(0)->SetPixels(*pixels, 0, 0);
}

// Draws the checker into the window's back buffer with no engine code.
void DrawWindowChecker() {
  const int w = platform::GraphicsWidth(), h = platform::GraphicsHeight();
  // Three tightly packed bytes per pixel, with rows from GL's bottom row up to match glDrawPixels,
  // hence the h - 1 - y row index.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const RGB c = Checker(x, y);
      for (int i = 0; i < 3; ++i) rgb[(static_cast<std::size_t>(h - 1 - y) * w + x) * 3 + i] = static_cast<std::uint8_t>(c[i]);
    }
  SetBuffer(BackBuffer());
  PixelStoreScope store;
  store.Unpack(0, 1);
  // glWindowPos2i sets the raster position in window coordinates without going through the
  // modelview and projection matrices, so the image starts at the bottom-left pixel whatever
  // transforms are set.
  glWindowPos2i(0, 0);
  glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

// Channel by channel: false as soon as one channel is off by more than tolerance, so {255, 128,
// 64} against {254, 128, 66} fails at tolerance 1.
bool Near(const RGB& a, const RGB& b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// Strictly between black and the odd colour in every channel: a mix.
bool Mixed(const RGB& c) {
  // Both bounds are exclusive, so a pixel left exactly black or exactly kOdd in any channel fails;
  // {128, 64, 32} passes, {255, 64, 32} does not.
  for (int i = 0; i < 3; ++i)
    if (c[i] <= 0 || c[i] >= kOdd[i]) return false;
  return true;
}

// One copy direction with its sizes; Side looks only at the width, so a zero width alone picks the
// back buffer.
struct Route {
  const char* name;
  int sourceW, sourceH;  // 0: the back buffer
  int destW, destH;      // 0: the back buffer
};

// gtest prints a Route by its name in failure messages instead of dumping its bytes.
void PrintTo(const Route& r, std::ostream* os) { *os << r.name; }

class CopyColor : public BufferTest, public testing::WithParamInterface<Route> {
 protected:
  static Ref<TBuffer> Side(int w, int h) {
    // A nonzero width makes a new framebuffer with one colour attachment; zero gives the window's
    // back buffer.
    return w ? TBuffer::Create(w, h, kBufferColor0) : Ref<TBuffer>(BackBuffer());
  }
  // The window is read back with glReadPixels on its back buffer, a framebuffer through the
  // texture in colour slot 0.
  static RGB Pixel(TBuffer& b, int x, int y) { return b.IsWindow() ? WindowPixel(x, y) : TexturePixel(b, 0, x, y); }
};

TEST_P(CopyColor, CheckerIsExactAtEqualSizeAndInterpolatedWhenScaled) {
  const Route& r = GetParam();
  Ref<TBuffer> source = Side(r.sourceW, r.sourceH);
  Ref<TBuffer> destination = Side(r.destW, r.destH);
  ASSERT_TRUE(source && destination);
  // The source gets the checker without CopyBuffer: through glDrawPixels for the window and a
  // texture upload for a framebuffer.
  if (source->IsWindow())
    DrawWindowChecker();
  else
    UploadChecker(*source);
  CopyBuffer(*source, *destination, kBufferColor0);

  const int w = destination->Width(), h = destination->Height();
  // Only the width decides between the exact and the scaled check; every route in kRoutes either
  // keeps both sizes or doubles both.
  if (w == source->Width()) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(Pixel(*destination, x, y), Checker(x, y)) << x << ", " << y;
    return;
  }
  // Twice the size: the corners keep the corner pixels, the inside mixes
  // neighbours.
  EXPECT_TRUE(Near(Pixel(*destination, 0, 0), Checker(0, 0), 1));
  // The right-hand corners are compared with the source's last column: for 2 x 2 to 4 x 4,
  // destination (3, 0) against source (1, 0), which is kOdd.
  EXPECT_TRUE(Near(Pixel(*destination, w - 1, 0), Checker(source->Width() - 1, 0), 1));
  EXPECT_TRUE(Near(Pixel(*destination, w - 1, h - 1), Checker(source->Width() - 1, source->Height() - 1), 1));
  // Every pixel but the one-pixel border must be a blend; a 4 x 4 destination has 2 x 2 = 4 of
  // them.
  int mixed = 0;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) mixed += Mixed(Pixel(*destination, x, y));
  EXPECT_EQ(mixed, (w - 2) * (h - 2)) << "every inside pixel is a blend";
}

// Equal sizes give the exact check, and sizes doubled (or a half-size source) give the
// interpolated one, in each direction between a framebuffer and the window.
const Route kRoutes[] = {
    {"BufferToBuffer", 2, 2, 2, 2},
    {"BufferToDoubleBuffer", 2, 2, 4, 4},
    {"BufferToBackBuffer", BufferTest::kWidth, BufferTest::kHeight, 0, 0},
    {"HalfBufferToBackBuffer", BufferTest::kWidth / 2, BufferTest::kHeight / 2, 0, 0},
    {"BackBufferToBuffer", 0, 0, BufferTest::kWidth, BufferTest::kHeight},
    {"BackBufferToDoubleBuffer", 0, 0, BufferTest::kWidth * 2, BufferTest::kHeight * 2},
};

// The name generator turns each Route's name into the test name, so a failure names the copy
// direction.
INSTANTIATE_TEST_SUITE_P(Buffer, CopyColor, testing::ValuesIn(kRoutes),
                         [](const testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

// ---- depth ---------------------------------------------------------------------------------

struct DepthRow {
  const char* name;
  // Flags passed to TBuffer::Create for the source; the last row makes it with kBufferDepthCompare
  // alone.
  int sourceFlags;
  // True copies into the window's back buffer, false into a new framebuffer with colour and depth.
  bool toWindow;
};

void PrintTo(const DepthRow& r, std::ostream* os) { *os << r.name; }

class CopyDepth : public BufferTest, public testing::WithParamInterface<DepthRow> {};

TEST_P(CopyDepth, ReadsBackTheSame) {
  const DepthRow& row = GetParam();
  Ref<TBuffer> source = TBuffer::Create(kWidth, kHeight, row.sourceFlags);
  Ref<TBuffer> destination =
      row.toWindow ? Ref<TBuffer>(BackBuffer()) : TBuffer::Create(kWidth, kHeight, kBufferColor0 | kBufferDepth);
  ASSERT_TRUE(source && destination);
  // Left half 0.25, right half 0.75 and a 3 x 2 patch at 0.5 from (5, 7), so a shift, a flip or a
  // copy of half the area shows at the sample points.
  PaintDepth(*source, 0, 0, kWidth / 2, kHeight, 0.25f);
  PaintDepth(*source, kWidth / 2, 0, kWidth / 2, kHeight, 0.75f);
  PaintDepth(*source, 5, 7, 3, 2, 0.5f);
  // The destination starts with depth 0.125 and colour {9, 8, 7}, which the source never has, so a
  // missed pixel or a stray colour write is caught.
  PaintDepth(*destination, 0, 0, kWidth, kHeight, 0.125f);
  PaintRect(*destination, 0, 0, kWidth, kHeight, {9, 8, 7});
  // The back buffer is made current before the copy, so the last check shows that CopyBuffer
  // leaves it current.
  SetBuffer(BackBuffer());

  CopyBuffer(*source, *destination, kBufferDepth);
  // Points on both sides of the boundary between the halves, in the corners, and around the patch:
  // (5, 7) and (7, 8) lie inside it, (8, 9) just outside.
  const int points[][2] = {{0, 0}, {kWidth / 2 - 1, kHeight - 1}, {kWidth / 2, 0}, {kWidth - 1, kHeight - 1},
                           {5, 7}, {7, 8}, {8, 9}};
  for (const auto& p : points)
    EXPECT_NEAR(DepthAt(*destination, p[0], p[1]), DepthAt(*source, p[0], p[1]), 1e-6) << p[0] << ", " << p[1];
  // (6, 8) lies inside the patch, so its depth must be exactly 0.5, not just the same as the
  // source.
  EXPECT_FLOAT_EQ(DepthAt(*destination, 6, 8), 0.5f);
  const RGB untouched = row.toWindow ? WindowPixel(3, 3) : TexturePixel(*destination, 0, 3, 3);
  EXPECT_EQ(untouched, (RGB{9, 8, 7})) << "a depth copy writes no colour";
  EXPECT_EQ(CurrentBuffer(), BackBuffer());
}

const DepthRow kDepthRows[] = {
    {"BufferToBuffer", kBufferColor0 | kBufferDepth, false},
    {"BufferToBackBuffer", kBufferColor0 | kBufferDepth, true},
    {"CompareBufferToBackBuffer", kBufferDepthCompare, true},
};

INSTANTIATE_TEST_SUITE_P(Buffer, CopyDepth, testing::ValuesIn(kDepthRows),
                         [](const testing::TestParamInfo<DepthRow>& info) { return std::string(info.param.name); });

// ---- components and state -------------------------------------------------------------------

TEST_F(BufferTest, CopyTakesOnlyTheComponentsAsked) {
  // All three colour slots and depth exist on both sides, so copying one component can be checked
  // against the others staying put.
  const int all = kBufferColor0 | kBufferColor1 | kBufferColor2 | kBufferDepth;
  Ref<TBuffer> source = TBuffer::Create(8, 8, all);
  Ref<TBuffer> destination = TBuffer::Create(8, 8, all);
  ASSERT_TRUE(source && destination);
  PaintRect(*source, 0, 0, 8, 8, {200, 100, 50});
  PaintDepth(*source, 0, 0, 8, 8, 0.25f);
  PaintRect(*destination, 0, 0, 8, 8, {1, 2, 3});
  PaintDepth(*destination, 0, 0, 8, 8, 0.75f);

  // Only slot 2 is asked for: slots 0 and 1 keep {1, 2, 3} and the depth keeps 0.75.
  CopyBuffer(*source, *destination, kBufferColor2);
  EXPECT_EQ(TexturePixel(*destination, 2, 4, 4), (RGB{200, 100, 50}));
  EXPECT_EQ(TexturePixel(*destination, 0, 4, 4), (RGB{1, 2, 3}));
  EXPECT_EQ(TexturePixel(*destination, 1, 4, 4), (RGB{1, 2, 3}));
  EXPECT_FLOAT_EQ(DepthAt(*destination, 4, 4), 0.75f);

  // Slot 1 and depth are now copied while slot 0 is still left as painted.
  CopyBuffer(*source, *destination, kBufferColor1 | kBufferDepth);
  EXPECT_EQ(TexturePixel(*destination, 1, 4, 4), (RGB{200, 100, 50}));
  EXPECT_EQ(TexturePixel(*destination, 0, 4, 4), (RGB{1, 2, 3}));
  EXPECT_FLOAT_EQ(DepthAt(*destination, 4, 4), 0.25f);

  // The draw-buffer lists survive the blits.
  EXPECT_EQ(DrawBuffers(*destination), (std::array<int, 4>{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                           GL_COLOR_ATTACHMENT2, GL_NONE}));
  // Both lists are read with their own framebuffer bound and must still name attachments 0 to 2
  // after blits of single slots.
  EXPECT_EQ(DrawBuffers(*source), (std::array<int, 4>{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                      GL_COLOR_ATTACHMENT2, GL_NONE}));

  // To itself nothing happens.
  PaintRect(*source, 0, 0, 8, 8, {7, 7, 7});
  // Source and destination are the same buffer here, and {7, 7, 7} must survive it.
  CopyBuffer(*source, *source, all);
  EXPECT_EQ(TexturePixel(*source, 0, 4, 4), (RGB{7, 7, 7}));
}

// A 16 x 16 current buffer, a 2 x 2 scissor, additive blending and a current colour are set first;
// afterwards each must be as it was, and both copies must still cover their whole targets.
TEST_F(BufferTest, CopyIgnoresTheScissorAndLeavesTheStateAsItWas) {
  Ref<TBuffer> source = TBuffer::Create(kWidth, kHeight, kBufferColor0 | kBufferDepth);
  Ref<TBuffer> other = TBuffer::Create(kWidth, kHeight, kBufferColor0 | kBufferDepth);
  Ref<TBuffer> current = TBuffer::Create(16, 16, kBufferColor0);
  ASSERT_TRUE(source && other && current);
  PaintRect(*source, 0, 0, kWidth, kHeight, {0, 255, 0});
  PaintDepth(*source, 0, 0, kWidth, kHeight, 0.5f);
  PaintRect(*BackBuffer(), 0, 0, kWidth, kHeight, {0, 0, 0});
  SetBuffer(current.get());
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 2, 2);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(0.5f, 0.25f, 1, 1);

  CopyBuffer(*source, *BackBuffer(), kBufferColor0 | kBufferDepth);
  CopyBuffer(*source, *other, kBufferColor0 | kBufferDepth);

  EXPECT_EQ(CurrentBuffer(), current.get());
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // The fixture's painting leaves the depth test and depth writes off, so the copies must not
  // leave either of them on.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_FALSE);
  GLfloat color[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_FLOAT_EQ(color[1], 0.25f);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A viewport width of 16 belongs to the current buffer, not to the 64 x 48 targets, so the
  // copies must put it back.
  EXPECT_EQ(viewport[2], 16);
  // TearDown resets only the buffer and the draw colour, so the scissor, the blending and the GL
  // current colour are turned back here.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);

  // The copies covered the whole targets, scissor and blending regardless.
  EXPECT_EQ(WindowPixel(kWidth - 1, 0), (RGB{0, 255, 0}));
  // Both samples lie outside the 2 x 2 scissor box at GL's bottom-left corner, so green there
  // shows that the copy ignored the scissor.
  EXPECT_EQ(WindowPixel(kWidth / 2, kHeight / 2), (RGB{0, 255, 0}));
  EXPECT_EQ(TexturePixel(*other, 0, kWidth - 1, 0), (RGB{0, 255, 0}));
  EXPECT_FLOAT_EQ(DepthAt(*other, kWidth - 1, 0), 0.5f);
  EXPECT_NEAR(DepthAt(*BackBuffer(), kWidth - 1, 0), 0.5f, 1e-6);
}

}  // namespace
}  // namespace buffer_test
