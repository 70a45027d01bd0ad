// Directional lights: never culled, a point box, the stage distances and
// centres, the atlas, the stage views snapped to their grid, and a shadow
// render that leaves GL without errors (clip planes the driver lacks are
// left alone).
#include <GL/glew.h>

#include <string>

#include "camera_render_fixture.h"
#include "engine/render/light_commands.h"

namespace camera_render_test {
namespace {

using test_support::ExpectNear;

class DirectionalLights : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    light_ = CreateDirectionalLight(nullptr);
    // Shining straight down.
    light_->SetRotationf(90, 0, 0, 1);
  }
  void TearDown() override {
    light_.reset();
    CameraRenderTest::TearDown();
  }
  std::vector<TMat4> Stages() const { return {light_->projectionMatrix.begin(), light_->projectionMatrix.begin() + 3}; }
  Ref<TDirectionalLight> light_;
};

TEST_F(DirectionalLights, AreNeverCulledAndHaveAPointBox) {
  light_->SetPositionf(3, 4, 5, 1);
  ExpectNear(TVec3{light_->aabb.x0, light_->aabb.y0, light_->aabb.z0}, {3, 4, 5});
  ExpectNear(TVec3{light_->aabb.x1, light_->aabb.y1, light_->aabb.z1}, {3, 4, 5});
  Ref<TCamera> camera = PlaceCamera({0, 0, 0}, {0, 180, 0});
  EXPECT_EQ(light_->Culled(*camera), 0);
  camera->CopyCullRanges();
  camera->DrawBegin();
  EXPECT_EQ(camera->DirectionalLightDrawQueue.size(), 1u);
  camera->DrawMid();
  camera->DrawEnd();
}

TEST_F(DirectionalLights, StageCentresFollowTheDistances) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  camera->UpdateViewport();
  light_->Update(*camera);
  const float centres[] = {3, 13, 60, 110};
  for (int s = 0; s < 4; ++s) EXPECT_FLOAT_EQ(light_->center[static_cast<std::size_t>(s)], centres[s]) << s;
  // The radius of the slice: the view's corner at the far distance (90
  // degrees across a square view: x and y both equal the distance).
  EXPECT_NEAR(light_->area[0], std::sqrt(36.0f + 36.0f + 9.0f), 1e-3f);
  lights::SetShadowDistance(*light_, 50, 1);
  light_->Update(*camera);
  EXPECT_FLOAT_EQ(light_->center[1], 28);
}

TEST_F(DirectionalLights, StagesOutsideZeroToThreeAreIgnored) {
  const auto before = light_->viewrange;
  for (int stage : {-1, 4, 7}) {
    lights::SetShadowDistance(*light_, 42, stage);
    EXPECT_FLOAT_EQ(light_->GetShadowDistance(stage), 0) << stage;
  }
  EXPECT_EQ(light_->viewrange, before);
}

TEST_F(DirectionalLights, TheAtlasHoldsFourStagesOfTheResolution) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> caster = Cube({0, 0, 4});
  world_->ShadowsDrawn = 0;
  RenderFrame(*camera);
  EXPECT_EQ(world_->ShadowsDrawn, 1);
  ASSERT_TRUE(light_->shadowmap);
  EXPECT_EQ(light_->shadowmap->Width(0), 2048);
  EXPECT_EQ(light_->cycle, 1);
  const struct { int stage, x, y; } corners[] = {{0, 0, 0}, {1, 1024, 0}, {2, 0, 1024}, {3, 1024, 1024}};
  for (const auto& c : corners) {
    int x = -1, y = -1;
    light_->StageCorner(c.stage, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  EXPECT_EQ(lights::SetShadowmapSize(*light_, 512), 1);
  EXPECT_EQ(light_->shadowmap->Width(0), 1024);
}

TEST_F(DirectionalLights, StageViewsStayPutForSidewaysMovesBelowOneGridStep) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  RenderFrame(*camera);
  const std::vector<TMat4> before = Stages();
  const float step = light_->SnapStep(0);
  ASSERT_GT(step, 0);
  // Each stage's projection spans its area both ways over half the map's
  // texels, two at a time.
  EXPECT_NEAR(step, light_->area[0] * 2 / 512, 1e-6f);
  camera->SetPositionf(0.3f * step, 0, 0, 1);
  RenderFrame(*camera);
  const std::vector<TMat4> after = Stages();
  for (std::size_t s = 0; s < 3; ++s) ExpectNear(after[s], before[s], 1e-4f);
  // A move of more than a step moves stage 0's view by whole steps.
  camera->SetPositionf(1.3f * step, 0, 0, 1);
  RenderFrame(*camera);
  const float moved = Stages()[0].tx - before[0].tx;
  EXPECT_NEAR(std::abs(moved), step, 1e-4f);
}

TEST_F(DirectionalLights, AShadowRenderLeavesNoGLErrorAndTheLightAsItWas) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> caster = Cube({0, 0, 4});
  const TMat4 before = light_->mat;
  while (glGetError() != GL_NO_ERROR) {
  }
  RenderFrame(*camera);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(light_->mat == before);
  EXPECT_EQ(light_->projMode, 0);
  EXPECT_EQ(CurrentBuffer(), target_.get());
}

}  // namespace
}  // namespace camera_render_test
