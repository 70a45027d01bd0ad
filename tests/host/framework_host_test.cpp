// The framework as the host sees it through the loaded library: creation
// pins it and leaves the main world current, the layer getters, a frame of
// it drawn into the window and read back, and freeing it; and a world drawn
// by RenderWorld.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/demohost/host_binding.h"

namespace {

// Binds the library, registers the engine's data (its shaders) and opens a
// small window; the child ends when any of it fails.
void OpenWithShaders(host::Engine& e) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (!host::Bind(e, ENGINE_LIBRARY_PATH)) _exit(2);
  e.RegisterAbstractPath(ENGINE_DATA_DIR);
  if (e.Graphics(64, 48, 0, 0, 10) != 1) _exit(3);
}

// The back buffer saved as BMP: true when its first pixel has that colour
// (bytes of 0 to 255).
bool FirstPixelIs(host::Engine& e, int r, int g, int b) {
  const char* path = "framework-host-frame.bmp";
  if (e.SaveBuffer(e.BackBuffer(), path, 0) != 1) return false;
  std::ifstream f(path, std::ios::binary);
  const std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  unlink(path);
  if (bmp.size() < 54) return false;
  const std::uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | static_cast<std::uint32_t>(bmp[13]) << 24;
  if (bmp.size() < offset + 3) return false;
  return bmp[offset] == b && bmp[offset + 1] == g && bmp[offset + 2] == r;
}

// Each case runs in a child, the library bound afresh; the exit status is
// 0 when every step answered as it should.
[[noreturn]] void CreateRenderAndFree() {
  host::Engine e;
  OpenWithShaders(e);
  if (e.GetFrameworkLayer(0) != nullptr || e.GetFrameworkListener() != nullptr) _exit(4);
  void* fw = e.CreateFramework();
  if (!fw || e.ObjectValid(fw) != 1) _exit(5);
  void* main = e.GetFrameworkLayer(0);
  void* background = e.GetFrameworkLayer(-1);
  void* transparency = e.GetFrameworkLayer(1);
  if (!main || main == background || main == transparency || background == transparency) _exit(6);
  if (e.GetLayerWorld(main) != e.CurrentWorld() || !e.GetLayerCamera(main)) _exit(7);
  if (!e.GetFrameworkListener()) _exit(8);

  // A red background, no statistics: the window is red.
  const float red[4] = {1, 0, 0, 1};
  e.SetBackgroundColor(red);
  e.SetStats(0);
  e.UpdateFramework();
  e.RenderFramework();
  if (e.CurrentWorld() != e.GetLayerWorld(main)) _exit(9);
  if (!FirstPixelIs(e, 255, 0, 0)) _exit(10);
  e.FreeFramework(fw);
  _exit(e.ObjectValid(fw) == 0 && e.GetFrameworkLayer(0) == nullptr && e.CurrentWorld() == nullptr ? 0 : 11);
}

// A camera that clears to blue, drawn by RenderWorld.
[[noreturn]] void RenderWorldThroughACamera() {
  host::Engine e;
  OpenWithShaders(e);
  if (!e.CreateWorld()) _exit(4);
  void* camera = e.CreateCamera(nullptr);
  const float blue[4] = {0, 0, 1, 1};
  e.CameraClearColor(camera, blue);
  e.RenderWorld(0);
  _exit(FirstPixelIs(e, 0, 0, 255) ? 0 : 5);
}

TEST(FrameworkHost, CreateRenderAndFreeThroughTheExports) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CreateRenderAndFree(), testing::ExitedWithCode(0), "");
}

TEST(FrameworkHost, RenderWorldDrawsTheCurrentWorldsCameras) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RenderWorldThroughACamera(), testing::ExitedWithCode(0), "");
}

}  // namespace
