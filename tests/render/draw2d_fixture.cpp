/*
 * Supplies the shared helpers for the 2D tests: pixel sets, failure maps, the fixture's setup and
 * teardown, texture building and fixture files. SetUp turns on the test's own log and makes sure a
 * window exists. It then calls UseTarget, which creates a framebuffer, makes it current and clears
 * it. Read copies that target back with the top row first, and Changed and Map compare the copy
 * against the background. TearDown puts the blend, colour, viewport and font back, binds the back
 * buffer again and only then releases target_.
 */
#include "draw2d_fixture.h"
#include "support/test_files.h"

#include <GL/glew.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/log.h"
#include "engine/render/draw2d.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_reference.h"
#include "include/engine.h"
#include "support/test_log.h"

namespace fs = std::filesystem;

namespace draw2d_test {
namespace {

// Every file that WriteFixture writes lands in this one subfolder.
fs::path FixtureFolder() { return test_support::FixtureFolder("draw2d-fixtures"); }

}  // namespace

// Both ends are inclusive, so Span(5, 6, 5, 6) is the single pixel (5, 6); an x1 below x0 or a y1
// below y0 gives an empty set.
PixelSet Span(int x0, int y0, int x1, int y1) {
  PixelSet s;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) s.insert({x, y});
  return s;
}

// Pixels are compared with Rgba's ==, and the set is ordered by (x, y), so a test can check it
// against a Span with EXPECT_EQ.
PixelSet Pixels::Changed(const Rgba& background) const {
  PixelSet s;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (!(At(x, y) == background)) s.insert({x, y});
  return s;
}

// Gives one line per row, top row first, each line ending in a newline; the 32 x 24 default target
// yields 24 lines of 32 characters.
std::string Pixels::Map(const Rgba& background) const {
  std::string map;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) map += At(x, y) == background ? '.' : '#';
    map += '\n';
  }
  return map;
}

void Draw2DTest::SetUp() {
  log::SetMode(1);
  test_support::UseOwnLog("draw2d");
  test_support::EnsureWindow();
  // Unbinds any shader program an earlier test left bound, so the 2D draws use the fixed pipeline.
  glUseProgram(0);
  UseTarget(kWidth, kHeight);
}

void Draw2DTest::TearDown() {
  draw2d::SetBlend(draw2d::kBlendNone);
  draw2d::SetColor({1, 1, 1, 1});
  draw2d::SetViewport(std::nullopt);
  draw2d::SetFont(nullptr);
  engine::SetBuffer(engine::BackBuffer());
  target_.reset();
  Collector::Collect();
  test_support::RemoveOwnLog();
}

void Draw2DTest::UseTarget(int width, int height) {
  // If creation fails, ASSERT_TRUE returns from this helper only, so nothing is made current or
  // cleared; the test is still marked failed.
  target_ = TBuffer::Create(width, height, kBufferColor0);
  ASSERT_TRUE(target_) << LastBufferError();
  engine::SetBuffer(target_.get());
  Fill(kBackgroundColor);
}

void Draw2DTest::Fill(const TVec4& color) {
  // glClear obeys the scissor test, so the test is switched off to clear the whole target and then
  // switched back on if it was enabled.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(color.x, color.y, color.z, color.w);
  glClear(GL_COLOR_BUFFER_BIT);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

Pixels Draw2DTest::Read() const {
  const int width = target_->Width(), height = target_->Height();
  // The caller's pack settings are saved here and restored after the read; row length 0 with
  // alignment 1 packs rows tightly at width x 4 bytes, which matches the buffer size below.
  GLint rowLength = 0, alignment = 4;
  glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The default target needs 32 x 24 x 4 = 3072 bytes.
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
  glFinish();
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  // GL counts rows from the bottom; the 2D layer from the top.
  return Pixels(width, height, test_support::TopFirst(bottomUp, width, height, 4));
}

// The callback fills an RGBA pixmap one texel at a time; rectangle swaps the reference's GL target
// before the pixels are uploaded.
Ref<TTexture> MakeTexture(int width, int height, std::uint32_t (*argb)(int x, int y), bool rectangle) {
  Ref<TPixmap> pixmap = TPixmap::Create(width, height, kPixelRGBA8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixmap->SetARGB(x, y, argb(x, y));
  Ref<TTextureReference> ref = New<TTextureReference>();
  if (rectangle) ref->_target = GL_TEXTURE_RECTANGLE;
  ref->clampmode = {1, 1, 1};
  ref->SetPixels(*pixmap, 0, 0);
  Ref<TTexture> texture = ref->Instance();
  texture->SetFilter(ENGINE_FILTER_LINEAR);
  return texture;
}

// Creates the folder if it is missing and truncates any file of the same name; the returned path
// is the one the tests open.
std::string WriteFixture(const std::string& name, const void* data, std::size_t size) {
  const fs::path dir = FixtureFolder();
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path.string();
}

}  // namespace draw2d_test
