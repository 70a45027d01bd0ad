// The NPC, a skinned figure, lit by one spot light the way the player's
// flashlight lights it (range 10, cones 12.5 and 27.5), from 4 units before
// it at chest height, with the texture settings the game starts with (the
// card's largest anisotropy): wherever the figure stands and whichever way
// it faces, the light placed alike relative to it lights it alike.
#include <cmath>

#include "content_fixture.h"
#include "engine/model/model.h"
#include "engine/model/model_commands.h"
#include "engine/render/camera.h"
#include "engine/render/framework.h"
#include "engine/render/spot_light.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "support/test_framework.h"

namespace content_test {
namespace {

using namespace engine;

class SkinnedLighting : public FrameContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(OpenFrame({0, 0, 0}));
    TFilter(1);
    AFilter(static_cast<float>(MaxAFilter()));
    npc_ = LoadModel("abstract::sw_npc.gmf", nullptr, nullptr);
    ASSERT_TRUE(npc_);
    light_ = CreateSpotLight(10, nullptr);
    light_->SetConeAngles(12.5f, 27.5f);
    // Its shadow has no part in this (and small frames sample the map
    // coarsely).
    light_->castshadows = 0;
    fw_->main->camera->SetZoom(2.5f);
  }
  void TearDown() override {
    if (npc_) npc_->Free();
    if (light_) light_->Free();
    npc_.reset();
    light_.reset();
    AFilter(1);
    TFilter(0);
    FrameContentTest::TearDown();
  }

  // The mean brightness (0 to 255) of the figure's middle, with the NPC at
  // x, z turned by `yaw`, the light before it pointing at it and the camera
  // just behind the light.
  double Brightness(float x, float z, float yaw) {
    npc_->SetPositionf(x, 0, z, 1);
    npc_->SetRotationf(0, yaw, 0, 1);
    // The NPC faces its own +z.
    const double a = yaw * 3.14159265358979 / 180;
    const float fx = static_cast<float>(-std::sin(a)), fz = static_cast<float>(std::cos(a));
    light_->SetPositionf(x + 4 * fx, 1.2f, z + 4 * fz, 1);
    light_->SetRotationf(0, yaw + 180, 0, 1);
    TCamera& camera = *fw_->main->camera;
    camera.SetPositionf(x + 4.5f * fx, 1.1f, z + 4.5f * fz, 1);
    camera.SetRotationf(0, yaw + 180, 0, 1);
    fw_->Render();
    Ref<TPixmap> image = target_->GetPixels();
    if (!image) return -1;
    // Chest, hips and legs.
    double sum = 0;
    int n = 0;
    for (int y = 18; y < 38; ++y)
      for (int px = 29; px < 35; ++px, ++n) {
        const std::uint32_t argb = image->GetARGB(px, y);
        sum += (((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff)) / 3.0;
      }
    return sum / n;
  }

  Ref<TModel> npc_;
  Ref<TSpotLight> light_;
};

TEST_F(SkinnedLighting, TheLightFallsAlikeWhereverTheFigureStandsAndFaces) {
  const double atOrigin = Brightness(0, 0, 0);
  EXPECT_GT(atOrigin, 30) << "the figure is lit";
  // The far crew member's place in the corridor, facing the start.
  EXPECT_NEAR(Brightness(-0.8f, 53, 180), atOrigin, 4) << "in the corridor";
  struct Place {
    float x, z;
  };
  for (const Place& p : {Place{0, 60}, Place{0, 12}, Place{40, -25}})
    for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 35.0f})
      EXPECT_NEAR(Brightness(p.x, p.z, yaw), atOrigin, 4) << "at " << p.x << ", " << p.z << " turned " << yaw;
}

}  // namespace
}  // namespace content_test
