// The station level drawn through the framework as the game draws it: with
// the game's faint ambient light and no lamp lit (the flashlight is the
// level's only light) the light panels shine at full brightness while the
// ceiling round them stays dark.
#include <algorithm>
#include <sstream>

#include "content_fixture.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/framework.h"
#include "engine/scene/pivot.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/texture/pixmap.h"
#include "support/test_framework.h"

namespace content_test {
namespace {

using namespace engine;

class StationFrame : public FrameContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenFrame({0.01f, 0.01f, 0.01f}));
    // The framework's main world is current: the level goes there.
    root_ = LoadScene("abstract::station004.zne");
    ASSERT_TRUE(root_);
  }
  void TearDown() override {
    if (root_) root_->Free();
    root_.reset();
    FrameContentTest::TearDown();
  }

  // The brightest of a pixel's red, green and blue.
  static int Brightness(const TPixmap& image, int x, int y) {
    const std::uint32_t argb = image.GetARGB(x, y);
    return static_cast<int>(std::max({(argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff}));
  }

  Ref<TPivot> root_;
};

TEST_F(StationFrame, LightPanelsShineInTheDarkStation) {
  // Below the room's panel at x 3.5 and a metre behind it, looking up at its
  // centre (it hangs from the ceiling at 4.5 and glows from 4.44).
  TCamera& camera = *fw_->main->camera;
  camera.SetPositionf(3.5f, 1.5f, -1.0f, 1);
  camera.AlignToVectorf(0, 2.94f, 1.0f, 3, 1, 0);
  fw_->Render();
  Ref<TPixmap> image = target_->GetPixels();
  ASSERT_TRUE(image);
  std::ostringstream map;
  for (int y = 0; y < image->height; y += 3) {
    for (int x = 0; x < image->width; x += 2) map << (Brightness(*image, x, y) > 100 ? '#' : '.');
    map << '\n';
  }
  const int w = image->width, h = image->height;
  EXPECT_GT(Brightness(*image, w / 2, h / 2), 150) << "the panel's centre\n" << map.str();
  // The ceiling towards the edges of the view gets only the ambient light.
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h - 2}, std::pair{w - 2, h - 2}})
    EXPECT_LT(Brightness(*image, x, y), 20) << x << ", " << y << "\n" << map.str();
}

}  // namespace
}  // namespace content_test
