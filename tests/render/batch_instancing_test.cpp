// Instanced passes: 65 instances of one surface go out in passes of the
// start-up's pass size (32 on this driver class: 32, 32 and 1), and give the
// same image and triangle count as the one-draw-per-instance path, which a
// child process gets by hiding GL_ARB_draw_instanced from the driver.
#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera_render_fixture.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/glcaps.h"
#include "engine/render/batch.h"
#include "engine/render/render_startup.h"
#include "engine/render/triangle_counters.h"
#include "engine/surface/surface.h"
#include "platform/child.h"
#include "render/startup_fixture.h"

namespace camera_render_test {
namespace {

constexpr int kColumns = 13, kRows = 5, kInstances = kColumns * kRows;
constexpr const char* kOutputVariable = "THORNBEAM_BATCH_TEST_OUTPUT";

// What a frame of the grid gave: the triangles counted and the image.
struct GridFrame {
  int triangles = 0;
  int passes = 0;
  int meshes = 0;
  int batches = 0;
  std::vector<std::uint8_t> pixels;
};

class BatchInstancingTest : public CameraRenderTest {
 protected:
  // 65 copies of one cube (one shared surface) in a grid in front of the
  // camera, each in a colour of its own.
  GridFrame RenderGrid() {
    Ref<TCamera> camera = PlaceCamera({0, 0, 0});
    Ref<TMesh> first = Cube({0, 0, 0});
    std::vector<Ref<TEntity>> cubes;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kColumns; ++col) {
        Ref<TEntity> e = cubes.empty() ? Ref<TEntity>(first) : first->Copy(0);
        e->SetScale(TVec3{0.5f, 0.5f, 0.5f});
        e->SetPosition(TVec3{(col - 6) * 0.7f, (row - 2) * 0.7f, 5}, 1);
        e->SetColorf(col / 12.0f, row / 4.0f, 0.5f, 1, 0);
        cubes.push_back(e);
      }
    }
    RenderFrame(*camera);
    GridFrame f;
    f.triangles = render::triangles::Take(render::triangles::kView);
    f.passes = world_->BatchPassesDrawn;
    f.meshes = world_->MeshesDrawn;
    f.batches = world_->BatchesDrawn;
    f.pixels = Read(0).Bytes();
    return f;
  }
};

TEST_F(BatchInstancingTest, SixtyFiveInstancesGoOutInThreePasses) {
  ASSERT_EQ(shader_flags::InstancingSupported(), 1);
  ASSERT_EQ(shader_flags::PassSize(), 32) << "Mesa is of the other-vendor class";
  const GridFrame f = RenderGrid();
  EXPECT_EQ(f.passes, 3);
  EXPECT_EQ(f.meshes, kInstances);
  EXPECT_EQ(f.batches, 1);
  EXPECT_EQ(f.triangles, kInstances * 12);
  // Every instance is in the image in its own colour, wherever the walk
  // put it among the passes, and nothing else is.
  const Image image(kSize, kSize, f.pixels);
  std::vector<Rgba> palette;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) palette.push_back(ToRgba(col / 12.0f, row / 4.0f, 0.5f, 1));
  std::vector<int> found(palette.size());
  int strays = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Rgba c = image.At(x, y);
      if (c == kBackground) continue;
      const auto it = std::find_if(palette.begin(), palette.end(), [&](const Rgba& p) { return Near(c, p, 1); });
      if (it == palette.end())
        ++strays;
      else
        ++found[static_cast<std::size_t>(it - palette.begin())];
    }
  }
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), 0), 0) << image.Map(kBackground);
}

// Child of MatchesTheDrawPerInstance: the driver offers no instancing, so
// every batch draws each instance by itself. Writes what it drew to the
// file the parent names.
TEST_F(BatchInstancingTest, DISABLED_DrawsEachInstance) {
  ASSERT_EQ(GLExtensionSupported("GL_ARB_draw_instanced"), 0);
  ASSERT_EQ(shader_flags::InstancingSupported(), 0);
  ASSERT_EQ(shader_flags::PassSize(), 1);
  const GridFrame f = RenderGrid();
  EXPECT_EQ(f.passes, 0) << "no instanced passes";
  const char* path = std::getenv(kOutputVariable);
  ASSERT_NE(path, nullptr);
  std::ofstream out(path, std::ios::binary);
  out << f.triangles << ' ' << f.meshes << ' ' << f.batches << '\n';
  out.write(reinterpret_cast<const char*>(f.pixels.data()), static_cast<std::streamsize>(f.pixels.size()));
  ASSERT_TRUE(out.good());
}

TEST_F(BatchInstancingTest, MatchesTheDrawPerInstance) {
  const GridFrame instanced = RenderGrid();
  startup_test::TempFolder folder;
  const std::string output = folder.Path() + "/frame.bin";
  auto r = platform_test::RunChildTest("BatchInstancingTest.DISABLED_DrawsEachInstance",
                                       {"MESA_EXTENSION_OVERRIDE=-GL_ARB_draw_instanced",
                                        std::string(kOutputVariable) + "=" + output});
  ASSERT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);

  std::ifstream in(output, std::ios::binary);
  GridFrame each;
  in >> each.triangles >> each.meshes >> each.batches;
  in.get();
  each.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  EXPECT_EQ(each.triangles, instanced.triangles);
  EXPECT_EQ(each.meshes, instanced.meshes);
  EXPECT_EQ(each.batches, instanced.batches);
  ASSERT_EQ(each.pixels.size(), instanced.pixels.size());
  const Image a(kSize, kSize, instanced.pixels), b(kSize, kSize, each.pixels);
  int different = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) different += Near(a.At(x, y), b.At(x, y), 1) ? 0 : 1;
  EXPECT_EQ(different, 0) << "instanced:\n" << a.Map(kBackground) << "each instance:\n" << b.Map(kBackground);
}

}  // namespace
}  // namespace camera_render_test
