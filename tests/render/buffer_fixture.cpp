/*
 * Implements the buffer-test fixture. SetUp opens or reopens the window at kWidth x kHeight with a
 * depth buffer and makes the back buffer current; TearDown sets that again and runs the collector.
 * Painting makes the target current and uses scissored glClear calls. Reading binds a framebuffer
 * directly through WithBound, queries GL, then calls Restore on the engine's current buffer.
 * Callers pass 2D coordinates from the top left, which are flipped to GL's bottom-up rows as
 * height - 1 - y, or height - y - h for rectangles.
 */
#include "render/buffer_fixture.h"

#include <GL/glew.h>

#include "engine/platform/graphics.h"
#include "engine/render/draw2d.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/pixmap.h"
#include "support/test_world.h"

namespace buffer_test {

namespace {

// Binds a buffer's framebuffer for a look and rebinds the current buffer.
template <class F>
void WithBound(TBuffer& buffer, F&& look) {
  // Raw binding skips SetBuffer, so CurrentBuffer() still names the earlier buffer when Restore is
  // called on it afterwards; every reader below depends on this to leave the current buffer as it
  // found it.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(buffer.framebuffer));
  look();
  CurrentBuffer()->Restore();
}

}  // namespace

void BufferTest::SetUp() {
  GLint depthBits = 0;
  // GL_DEPTH_BITS is queried only when a window is open; with none, depthBits stays 0 and the open
  // below runs anyway.
  if (platform::GraphicsOpen()) glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  // Reopens when there is no window, when a window of another size is open, or when it has no
  // depth bits, so every test starts with kWidth x kHeight and a depth buffer.
  if (!platform::GraphicsOpen() || platform::GraphicsWidth() != kWidth || platform::GraphicsHeight() != kHeight ||
      depthBits == 0) {
    ASSERT_TRUE(platform::OpenGraphics(kWidth, kHeight, 0, 0, platform::kBackBuffer | platform::kDepthBuffer));
  }
  test_support::UseEngineData();
  SetBuffer(BackBuffer());
  draw2d::SetColor(TVec4{1, 1, 1, 1});
}

void BufferTest::TearDown() {
  SetBuffer(BackBuffer());
  draw2d::SetColor(TVec4{1, 1, 1, 1});
  Collector::Collect();
}

void BufferTest::PaintRect(TBuffer& buffer, int x, int y, int w, int h, RGB color) {
  buffer.MakeCurrent();
  glEnable(GL_SCISSOR_TEST);
  // GL's scissor origin is the bottom-left, so a rectangle at 2D row y with height h starts at GL
  // row Height - y - h; in a 48-high buffer, y = 0 and h = 24 give 24, the top half.
  glScissor(x, buffer.Height() - y - h, w, h);
  glClearColor(static_cast<float>(color[0]) / 255, static_cast<float>(color[1]) / 255,
               static_cast<float>(color[2]) / 255, 1);
  // glClear is clipped by the scissor box but not blended, so the rectangle gets exactly this
  // colour whatever blend state is set.
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void BufferTest::PaintDepth(TBuffer& buffer, int x, int y, int w, int h, float depth) {
  buffer.MakeCurrent();
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, buffer.Height() - y - h, w, h);
  // Depth writes must be on for glClear to reach the depth buffer; afterwards the clear depth goes
  // back to 1 and the mask is left off.
  glDepthMask(GL_TRUE);
  glClearDepth(depth);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);
  glDepthMask(GL_FALSE);
  glDisable(GL_SCISSOR_TEST);
}

void BufferTest::PaintChecker(TBuffer& buffer, RGB odd) {
  // Black first, then one 1 x 1 clear per odd square: a 64 x 48 buffer takes 1536 scissored
  // clears.
  PaintRect(buffer, 0, 0, buffer.Width(), buffer.Height(), {0, 0, 0});
  for (int y = 0; y < buffer.Height(); ++y)
    for (int x = 0; x < buffer.Width(); ++x)
      if ((x + y) % 2) PaintRect(buffer, x, y, 1, 1, odd);
}

RGB BufferTest::TexturePixel(TBuffer& buffer, int n, int x, int y) {
  TTexture* texture = buffer.GetColorBuffer(n);
  // {-1, -1, -1} marks a missing colour slot and can never equal a colour read from GL.
  if (!texture) return {-1, -1, -1};
  Ref<TPixmap> pixels = texture->GetPixels(0, buffer.colorface[n]);
  // Texture rows run from GL's bottom row up.
  const std::uint32_t argb = pixels->GetARGB(x, pixels->height - 1 - y);
  return {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255), static_cast<int>(argb & 255)};
}

RGB BufferTest::WindowPixel(int x, int y) {
  std::uint8_t rgb[3] = {};
  WithBound(*BackBuffer(), [&] {
    glReadBuffer(GL_BACK);
    PixelStoreScope store;
    store.Pack(0, 1);
    // The row is flipped to GL's bottom-up order: in a 48-high window, 2D row 0 is GL row 47.
    glReadPixels(x, platform::GraphicsHeight() - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  });
  return {rgb[0], rgb[1], rgb[2]};
}

float BufferTest::DepthAt(TBuffer& buffer, int x, int y) {
  // -1 lies outside GL's depth range of 0 to 1, so a read that wrote nothing stands out.
  float depth = -1;
  WithBound(buffer, [&] {
    PixelStoreScope store;
    store.Pack(0, 1);
    glReadPixels(x, buffer.Height() - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  });
  return depth;
}

int BufferTest::AttachedColor(TBuffer& buffer, int n) {
  GLint type = GL_NONE, name = 0;
  WithBound(buffer, [&] {
    const auto attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + n);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // The name is asked for only when something is attached; otherwise the result stays 0.
    if (type != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  });
  return name;
}

int BufferTest::AttachedDepth(TBuffer& buffer) {
  GLint type = GL_NONE, name = 0;
  WithBound(buffer, [&] {
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                            &name);
  });
  return name;
}

std::array<int, 4> BufferTest::DrawBuffers(TBuffer& buffer) {
  std::array<int, 4> list{};
  // The list is the framebuffer's own state, whatever is current.
  WithBound(buffer, [&] {
    // GL_DRAW_BUFFER0 to GL_DRAW_BUFFER3 are consecutive enums, so adding i walks entries 0 to 3
    // of the bound framebuffer's list.
    for (int i = 0; i < 4; ++i) glGetIntegerv(static_cast<GLenum>(GL_DRAW_BUFFER0 + i), &list[i]);
  });
  return list;
}

}  // namespace buffer_test
