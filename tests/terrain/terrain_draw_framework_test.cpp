// A terrain in a framework's main world, through the whole frame: the
// deferred renderer lights it with the world's ambient light, and a terrain
// that casts shadows darkens the ground behind its ridge under a spot light.
#include <gtest/gtest.h>

#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/framework.h"
#include "engine/render/renderer.h"
#include "engine/render/spot_light.h"
#include "engine/scene/world.h"
#include "engine/terrain/terrain_commands.h"
#include "support/test_framework.h"
#include "support/test_log.h"
#include "terrain_draw_fixture.h"

namespace terrain_test {
namespace {

class TerrainInAFramework : public testing::Test {
 protected:
  void SetUp() override {
    test_support::UseOwnLog("terrain-frame");
    fw_ = test_support::OpenFramework();
    ASSERT_TRUE(fw_) << "the physics or audio library did not load";
    fw_->SetStats(0);
    target_ = test_support::UseFrameTarget(48, 48);
    ASSERT_TRUE(target_) << LastBufferError();
  }
  void TearDown() override {
    test_support::CloseFramework(fw_, target_);
    test_support::RemoveOwnLog();
  }

  // The frame's pixel at a world point seen through the main camera.
  Rgba At(const TVec3& point) {
    const TVec3 p = fw_->main->camera->FromWorld(point);
    const std::uint32_t argb = target_->GetPixels()->GetARGB(static_cast<int>(p.x), static_cast<int>(p.y));
    return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
            static_cast<int>(argb & 0xff), 255};
  }

  Ref<TFramework> fw_;
  Ref<TBuffer> target_;
};

TEST_F(TerrainInAFramework, TheTerrainIsLitByTheAmbientLight) {
  const TVec4 background{0.2f, 0.4f, 0.6f, 1};
  fw_->renderer->SetBackgroundColor(background);
  TWorld& world = *fw_->main->world;
  world.AmbientLight = {0.5f, 0.75f, 1};
  // A 64-tile terrain (-32 to 32) seen from 48 units straight above: it
  // covers the middle two thirds of the view.
  Ref<TTerrain> t = CreateTerrain(64);
  ASSERT_TRUE(t);
  const TVec4 albedo{0.8f, 0.4f, 0.2f, 1};
  t->layer[0]->color = albedo;
  TCamera& camera = *fw_->main->camera;
  camera.SetPosition({0, 48, 0}, 1);
  camera.SetRotation(TVec3{90, 0, 0}, 1);

  fw_->Render();
  Ref<TPixmap> image = target_->GetPixels();
  ASSERT_TRUE(image);
  const auto at = [&](int x, int y) {
    const std::uint32_t argb = image->GetARGB(x, y);
    return Rgba{static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                static_cast<int>(argb & 0xff), 255};
  };
  const Rgba lit = ToRgba({albedo.x * 0.5f, albedo.y * 0.75f, albedo.z * 1, 1});
  for (int y = 12; y < 36; ++y)
    for (int x = 12; x < 36; ++x) ASSERT_TRUE(Near(at(x, y), lit, 3)) << x << ", " << y << ": " << at(x, y);
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{46, 1}, std::pair{1, 46}, std::pair{46, 46}})
    EXPECT_TRUE(Near(at(x, y), ToRgba(background), 1)) << x << ", " << y << ": " << at(x, y);
}

TEST_F(TerrainInAFramework, ARidgeCastsItsShadowWhenTheTerrainCastsShadows) {
  fw_->main->world->AmbientLight = {0.25f, 0.25f, 0.25f};
  // A 64-tile terrain with a ridge 10 units high from x = -2 to 1, seen from
  // 40 units above; a spot light low on the ridge's left aims past it.
  Ref<TTerrain> t = CreateTerrain(64);
  ASSERT_TRUE(t);
  t->layer[0]->color = {0.8f, 0.6f, 0.4f, 1};
  for (int x = 30; x < 34; ++x)
    for (int y = 0; y < 64; ++y) t->SetHeight(x, y, 0.02f, 1);
  t->UpdateNormals(-1, -1, 1, 1);
  t->UpdateSectorAABBs();
  TCamera& camera = *fw_->main->camera;
  camera.SetPosition({0, 40, 0}, 1);
  camera.SetRotation(TVec3{90, 0, 0}, 1);
  Ref<TSpotLight> light = CreateSpotLight(60, nullptr);
  light->SetPosition({-20, 12, 0}, 1);
  light->AlignToVectorf(30, -12, 0, 3, 1, 0);
  light->SetColor(TVec4{0.6f, 0.6f, 0.6f, 0}.Pointer(), 0);

  // Behind the ridge the light passes 3.4 units above the ground at x = 0;
  // in front of it nothing stands in its way.
  const TVec3 behind{8, 0, 0}, before{-10, 0, 0};
  t->castshadows = 0;
  fw_->Render();
  const Rgba litBehind = At(behind), litBefore = At(before);
  t->castshadows = 1;
  light->ForceUpdate();  // the terrain's casting is no move the light notices
  fw_->Render();
  const Rgba ambient = ToRgba({0.8f * 0.25f, 0.6f * 0.25f, 0.4f * 0.25f, 1});
  EXPECT_GT(litBehind.r, ambient.r + 15) << "the light reaches behind the ridge";
  EXPECT_TRUE(Near(At(behind), ambient, 3)) << At(behind) << " was " << litBehind;
  EXPECT_TRUE(Near(At(before), litBefore, 3)) << At(before) << " was " << litBefore;
}

}  // namespace
}  // namespace terrain_test
