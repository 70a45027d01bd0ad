// Shared pieces of the buffer tests: a 64 x 48 window with a depth buffer,
// the back buffer current around each test, and ways to paint and read
// pixels and depths that do not go through the code under test (scissored
// clears, direct reads).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/core/vec4.h"
#include "engine/render/buffer.h"

namespace buffer_test {

using namespace engine;
// The engine's commands, not the exports of the same names (include/engine.h).
using engine::BackBuffer;
using engine::BufferHeight;
using engine::BufferWidth;
using engine::ClearBuffer;
using engine::CopyBuffer;
using engine::CurrentBuffer;
using engine::MaxColorBuffers;
using engine::SaveBuffer;
using engine::SetBuffer;
using engine::SetColorBuffer;
using engine::SetDepthBuffer;

using RGB = std::array<int, 3>;

class BufferTest : public testing::Test {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  // Paints a rectangle (2D coordinates from the top left) of the buffer's
  // colour attachments and leaves the buffer current.
  static void PaintRect(TBuffer& buffer, int x, int y, int w, int h, RGB color);
  // Sets the depth of a rectangle (2D coordinates) of the buffer.
  static void PaintDepth(TBuffer& buffer, int x, int y, int w, int h, float depth);
  // A one-pixel checker over the whole buffer: black where x + y is even.
  static void PaintChecker(TBuffer& buffer, RGB odd);

  // A pixel of colour slot n of a framebuffer, 2D coordinates.
  static RGB TexturePixel(TBuffer& buffer, int n, int x, int y);
  // A pixel of the window's back buffer, 2D coordinates.
  static RGB WindowPixel(int x, int y);
  // The depth at a pixel (2D coordinates) of a buffer or the window.
  static float DepthAt(TBuffer& buffer, int x, int y);
  // The colour-attachment name GL has for slot n (0 for none) and the
  // depth attachment's, of a framebuffer.
  static int AttachedColor(TBuffer& buffer, int n);
  static int AttachedDepth(TBuffer& buffer);
  // GL's draw-buffer list of a framebuffer, entries 0 to 3.
  static std::array<int, 4> DrawBuffers(TBuffer& buffer);

 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace buffer_test
