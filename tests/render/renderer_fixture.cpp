#include "renderer_fixture.h"

#include <GL/glew.h>

#include "engine/material/shader_environment.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/scene/world.h"
#include "support/test_log.h"
#include "support/test_world.h"

namespace renderer_test {

Rgb Image::At(int x, int y) const {
  const std::uint32_t argb = pixmap_->GetARGB(x, y);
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
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (!Near(At(x, y), color, tolerance)) return y;
  return -1;
}

int Image::LastRowUnlike(const Rgb& color, int tolerance) const {
  for (int y = Height() - 1; y >= 0; --y)
    for (int x = 0; x < Width(); ++x)
      if (!Near(At(x, y), color, tolerance)) return y;
  return -1;
}

std::string Image::Map(const Rgb& color, int tolerance) const {
  std::string map;
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) map += Near(At(x, y), color, tolerance) ? '.' : '#';
    map += '\n';
  }
  return map;
}

bool Image::operator==(const Image& other) const {
  if (Width() != other.Width() || Height() != other.Height()) return false;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (!(At(x, y) == other.At(x, y))) return false;
  return true;
}

void FrameTest::SetUp() {
  test_support::UseOwnLog("renderer");
  test_support::EnsureWindow();
  test_support::UseEngineData();
  platform::SetFixedClockStep(16);
  SetBuffer(BackBuffer());
  fw_ = TFramework::Create();
  ASSERT_TRUE(fw_) << "the physics or audio library did not load";
}

void FrameTest::TearDown() {
  if (fw_) fw_->Free();
  fw_.reset();
  SetBuffer(BackBuffer());
  target_.reset();
  draw2d::SetBlend(draw2d::kBlendNone);
  draw2d::SetColor({1, 1, 1, 1});
  // The tests that share this window expect OpenGL's defaults.
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  TWorld::SetCurrent(nullptr);
  ShaderEnv().hasCamera = false;
  SetCurrentCamera(nullptr);
  Collector::Collect();
  platform::SetFixedClockStep(0);
  test_support::RemoveOwnLog();
}

void FrameTest::UseTarget(int width, int height) {
  target_ = TBuffer::Create(width, height, kBufferColor0);
  ASSERT_TRUE(target_) << LastBufferError();
  SetBuffer(target_.get());
}

Image FrameTest::Frame() {
  Ref<TBuffer> output(CurrentBuffer());
  fw_->Render();
  return Image(output->GetPixels());
}

}  // namespace renderer_test
