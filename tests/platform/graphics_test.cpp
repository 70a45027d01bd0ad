// The graphics window under Xvfb: sizes, flip, read-back, display modes, the
// capability queries on a real context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child.h"
#include "engine/core/log.h"
#include "engine/platform/browser.h"
#include "engine/platform/frame_capture.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "include/engine.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(Graphics, OpensWindowsOfTheAskedSize) {
  ASSERT_EQ(Graphics(1024, 768, 0, 60, 10), 1);
  EXPECT_EQ(GraphicsWidth(), 1024);
  EXPECT_EQ(GraphicsHeight(), 768);
  EXPECT_NE(GLVersionString(), "");

  // A second call replaces the window; small sizes work.
  for (int size : {1, 16, 64}) {
    ASSERT_EQ(Graphics(size, size / 2 + 1, 0, 0, 10), 1) << size;
    EXPECT_EQ(GraphicsWidth(), size);
    EXPECT_EQ(GraphicsHeight(), size / 2 + 1);
  }
  // A size that cannot be opened fails and leaves the open window alone.
  EXPECT_EQ(Graphics(0, 10, 0, 0, 10), 0);
  EXPECT_EQ(GraphicsWidth(), 64);
  EXPECT_NE(GLVersionString(), "");

  platform::CloseGraphics();
  EXPECT_EQ(GraphicsWidth(), 0);
  EXPECT_EQ(GLVersionString(), "");  // no context: empty, not a crash
}

TEST(Graphics, EndRenderClosesTheWindow) {
  ASSERT_EQ(Graphics(32, 32, 0, 0, 10), 1);
  EXPECT_EQ(EndRender(), 0);
  log::SetMode(1);  // EndRender turned the log off
  EXPECT_FALSE(platform::GraphicsOpen());
  EXPECT_EQ(GraphicsWidth(), 0);
  EXPECT_EQ(GLVersionString(), "");
}

TEST(Graphics, ContextIsCompatibilityProfile) {
  ASSERT_EQ(Graphics(32, 32, 0, 0, 10), 1);
  GLint mask = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  EXPECT_FALSE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
  // Fixed-function state works, as the renderer's start-up relies on it.
  glEnable(GL_NORMALIZE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(glGenQueries != nullptr);  // GLEW loaded the entry points
}

TEST(Graphics, ClearedColourIsPresentedByFlip) {
  ASSERT_EQ(Graphics(40, 30, 0, 0, 10), 1);
  // The frame capture reads the back buffer at the Flip, as it is presented.
  const fs::path dir = fs::current_path() / ("flip_" + std::to_string(getpid()));
  fs::create_directories(dir);
  platform::SetFrameCapture(dir.string(), {platform::FlipCount()});
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(Flip(0), 0);
  platform::SetFrameCapture("", {});
  std::ifstream f(dir / ("frame_" + std::to_string(platform::FlipCount() - 1) + ".ppm"), std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n40 30\n255\n";
  ASSERT_EQ(data.size(), header.size() + 40 * 30 * 3);
  for (std::size_t i = header.size(); i < data.size(); i += 3) {
    ASSERT_NEAR(static_cast<unsigned char>(data[i]), 51, 1);
    ASSERT_NEAR(static_cast<unsigned char>(data[i + 1]), 102, 1);
    ASSERT_NEAR(static_cast<unsigned char>(data[i + 2]), 153, 1);
  }
  fs::remove_all(dir);
}

TEST(Graphics, FlipRunsHooksBeforeTheSwapInEverySyncMode) {
  ASSERT_EQ(Graphics(16, 16, 0, 30, 10), 1);
  static long seen = -1;
  static int calls = 0;
  platform::AddFlipHook(0, [](void*) {
    seen = platform::FlipCount();
    ++calls;
  }, nullptr);
  for (int sync : {0, 1, -1, 0}) {
    const long before = platform::FlipCount();
    EXPECT_EQ(Flip(sync), 0);
    EXPECT_EQ(seen, before) << "sync " << sync;  // the hook ran inside this Flip, before it counted
    EXPECT_EQ(platform::FlipCount(), before + 1);
  }
  EXPECT_EQ(calls, 4);
}

TEST(Graphics, ModeExistsAgainstTheModeList) {
  const auto modes = platform::GraphicsModes();
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(GraphicsModeExists(0, 0, 0, 0), 1);
  const auto& m = modes.front();
  EXPECT_EQ(GraphicsModeExists(m.width, m.height, 0, 0), 1);
  EXPECT_EQ(GraphicsModeExists(m.width, m.height, m.depth, m.hz), 1);
  EXPECT_EQ(GraphicsModeExists(m.width + 12345, 0, 0, 0), 0);
  EXPECT_EQ(GraphicsModeExists(0, 0, 7, 0), 0);
}

// Child of NoDisplayGivesZero, started without DISPLAY.
TEST(PlatformChild, DISABLED_HasNoDisplay) {
  EXPECT_EQ(Graphics(64, 64, 0, 0, 10), 0);
  EXPECT_EQ(GraphicsWidth(), 0);
  EXPECT_EQ(GraphicsModeExists(0, 0, 0, 0), 0);
  EXPECT_EQ(Flip(0), 0);  // nothing to present, nothing breaks
  EXPECT_EQ(KeyHit(27), 0);
  EXPECT_EQ(MakeFPSGame(), 0);  // no display: no browser either
  EXPECT_FALSE(platform::OpenWebAddress("https://example.org/"));
}

TEST(Graphics, NoDisplayGivesZero) {
  auto r = platform_test::RunChildTest("PlatformChild.DISABLED_HasNoDisplay", {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
}

TEST(GLCaps, AnswersFromTheContextAndCachesLimits) {
  ASSERT_EQ(Graphics(16, 16, 0, 0, 10), 1);
  glcaps::ResetCaches();
  EXPECT_EQ(GLVendorId(), glcaps::VendorIdFromString(GLVendorString()));
  EXPECT_EQ(GLMaxClipPlanes(), GLGetInteger(GL_MAX_CLIP_PLANES));
  EXPECT_GE(GLMaxClipPlanes(), 6);
  EXPECT_GT(GLMaxTextureSize(), 0);
  EXPECT_GT(GLMaxRenderbufferSize(), 0);
  EXPECT_GE(GLMaxColorAttachments(), 1);
  EXPECT_GE(GLMaxTextureImageUnits(), 8);
  EXPECT_GE(GLMaxLights(), 8);
  EXPECT_GT(GLMaxCubeMapTextureSize(), 0);
  EXPECT_EQ(GLExtensionSupported("GL_ARB_multitexture"), 1);
  EXPECT_EQ(GLExtensionSupported("GL_NO_such_extension"), 0);

  // Limits stay as first read, even without a context later.
  const int maxTexture = GLMaxTextureSize();
  platform::CloseGraphics();
  EXPECT_EQ(GLMaxTextureSize(), maxTexture);
  EXPECT_EQ(GLGetInteger(GL_MAX_TEXTURE_SIZE), 0);
}

TEST(GLCaps, NothingEmptyIsCachedBeforeAContext) {
  platform::CloseGraphics();
  glcaps::ResetCaches();
  EXPECT_EQ(GLVendorString(), "");
  EXPECT_EQ(GLVendorId(), 3);
  EXPECT_EQ(GLMaxClipPlanes(), -1);
  EXPECT_EQ(GLMaxTextureImageUnits(), 0);
  EXPECT_EQ(GLExtensionSupported("GL_ARB_multitexture"), 0);
  EXPECT_EQ(GLNonPowerOfTwoSupported(), 0);
  ASSERT_EQ(Graphics(16, 16, 0, 0, 10), 1);
  EXPECT_EQ(GLVendorId(), glcaps::VendorIdFromString(GLVendorString()));
  EXPECT_GE(GLMaxClipPlanes(), 6);
  EXPECT_EQ(GLExtensionSupported("GL_ARB_multitexture"), 1);
  EXPECT_EQ(GLNonPowerOfTwoSupported(), 1);
}

// Child of ExtensionOverrideIsFollowed: MESA_EXTENSION_OVERRIDE has removed
// two extensions before the context was made. Without the texture one the
// driver counts itself below OpenGL 2.1, so this also opens the window through
// the legacy-context fallback.
TEST(PlatformChild, DISABLED_ReportsRemovedExtensions) {
  ASSERT_EQ(Graphics(16, 16, 0, 0, 10), 1);
  EXPECT_EQ(GLExtensionSupported("GL_EXT_gpu_shader4"), 0);
  EXPECT_EQ(GLExtensionSupported("GL_ARB_texture_non_power_of_two"), 0);
  EXPECT_EQ(GLNonPowerOfTwoSupported(), 0);
  EXPECT_EQ(GLExtensionSupported("GL_ARB_draw_instanced"), 1);
  GLint mask = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  EXPECT_FALSE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
}

TEST(GLCaps, ExtensionOverrideIsFollowed) {
  ASSERT_EQ(Graphics(16, 16, 0, 0, 10), 1);
  ASSERT_EQ(GLExtensionSupported("GL_EXT_gpu_shader4"), 1);  // present without the override
  ASSERT_EQ(GLNonPowerOfTwoSupported(), 1);
  auto r = platform_test::RunChildTest(
      "PlatformChild.DISABLED_ReportsRemovedExtensions",
      {"MESA_EXTENSION_OVERRIDE=-GL_EXT_gpu_shader4 -GL_ARB_texture_non_power_of_two"});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
}
