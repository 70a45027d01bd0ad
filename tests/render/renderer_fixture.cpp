/*
 * Implements the frame-test helpers. Image reads a pixmap's packed ARGB words as 0 to 255
 * components and scans them row by row against one colour, counting each component as near within
 * a tolerance. FrameTest opens a framework for each test under its own log and can make a target
 * of a given size the current buffer. Frame renders once and reads back the buffer that was
 * current when it was called. TearDown closes the framework together with the target, if one was
 * made.
 */
#include "renderer_fixture.h"

#include "engine/mesh/primitives.h"
#include "support/test_framework.h"
#include "support/test_log.h"

namespace renderer_test {

Rgb Image::At(int x, int y) const {
  const std::uint32_t argb = pixmap_->GetARGB(x, y);
  // Alpha in the top byte is dropped; for example 0xFF336699 gives (51, 102, 153).
  return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff), static_cast<int>(argb & 0xff)};
}

int Image::CountUnlike(const Rgb& color, int tolerance) const {
  int n = 0;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (!Near(At(x, y), color, tolerance)) ++n;
  return n;
}

int Image::FirstRowUnlike(const Rgb& color, int tolerance) const {
  // The scan runs from the top row, so the first row holding any unlike pixel is returned.
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (!Near(At(x, y), color, tolerance)) return y;
  return -1;
}

int Image::LastRowUnlike(const Rgb& color, int tolerance) const {
  // Scanning from the bottom row finds the last such row without visiting the rows below it twice.
  for (int y = Height() - 1; y >= 0; --y)
    for (int x = 0; x < Width(); ++x)
      if (!Near(At(x, y), color, tolerance)) return y;
  return -1;
}

std::string Image::Map(const Rgb& color, int tolerance) const {
  std::string map;
  for (int y = 0; y < Height(); ++y) {
    // Near pixels print as '.', and each row ends in a newline so the failure message reads as a
    // grid.
    for (int x = 0; x < Width(); ++x) map += Near(At(x, y), color, tolerance) ? '.' : '#';
    map += '\n';
  }
  return map;
}

bool Image::operator==(const Image& other) const {
  // Images of different sizes are unequal without reading a pixel, and two images without pixmaps
  // are equal.
  if (Width() != other.Width() || Height() != other.Height()) return false;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (!(At(x, y) == other.At(x, y))) return false;
  return true;
}

void FrameTest::SetUp() {
  test_support::UseOwnLog("renderer");
  fw_ = test_support::OpenFramework();
  // A failed assertion only leaves SetUp, so derived SetUps return early when fw_ is null.
  ASSERT_TRUE(fw_) << "the physics or audio library did not load";
}

void FrameTest::TearDown() {
  test_support::CloseFramework(fw_, target_);
  test_support::RemoveOwnLog();
}

void FrameTest::UseTarget(int width, int height) {
  target_ = test_support::UseFrameTarget(width, height);
  ASSERT_TRUE(target_) << LastBufferError();
}

void FrameTest::Plain(const TVec4& background, int width, int height) {
  fw_->SetStats(0);
  Renderer().SetBackgroundColor(background);
  // A width of 0 keeps the window as the current buffer.
  if (width > 0) UseTarget(width, height);
}

Ref<TMesh> FrameTest::Box(const TVec3& at, const TVec4& color, const TVec3& size) {
  Ref<TMesh> box = CreateCube(nullptr);
  box->SetScalef(size.x, size.y, size.z);
  box->SetPositionf(at.x, at.y, at.z, 1);
  box->SetColor(color.Pointer(), 0);
  return box;
}

Image FrameTest::Frame() {
  // The buffer is taken before rendering, so the pixels come from the buffer that was current when
  // Frame was called.
  Ref<TBuffer> output(CurrentBuffer());
  fw_->Render();
  return Image(output->GetPixels());
}

}  // namespace renderer_test
