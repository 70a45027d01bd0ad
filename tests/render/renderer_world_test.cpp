// The world's render (RenderWorld): which cameras draw, the render mask, the
// statistics it starts from 0, and the 2D state it leaves.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/world_render.h"
#include "engine/scene/world.h"
#include "support/test_log.h"
#include "support/test_world.h"

namespace {

using namespace engine;

// Each test renders into its own 32 x 24 target with colour and depth. TearDown makes the back
// buffer current before releasing the target and turns off the GL states a render may leave on, so
// one test's state does not carry into the next.
class WorldRender : public testing::Test {
 protected:
  void SetUp() override {
    test_support::UseOwnLog("world-render");
    test_support::EnsureWindow();
    world_ = test_support::OpenWorld();
    ASSERT_TRUE(world_);
    target_ = TBuffer::Create(32, 24, kBufferColor0 | kBufferDepth);
    ASSERT_TRUE(target_);
    SetBuffer(target_.get());
  }
  void TearDown() override {
    SetBuffer(BackBuffer());
    target_.reset();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    test_support::CloseWorld(world_);
    SetCurrentCamera(nullptr);
    test_support::RemoveOwnLog();
  }
  Ref<TWorld> world_;
  Ref<TBuffer> target_;
};

// Whether a camera drew is read twice: renderticks rises by one for each render that drew, and the
// drawing camera is left current.
TEST_F(WorldRender, DrawsThroughEveryShownCameraWithAProjectionThatIsNotALight) {
  struct Case {
    const char* what;
    void (*prepare)(TCamera&);
    bool draws;
  };
  const Case cases[] = {
      {"a plain camera", [](TCamera&) {}, true},
      {"a hidden camera", [](TCamera& c) { c.Hide(); }, false},
      {"no projection", [](TCamera& c) { c.projMode = 0; }, false},
      {"orthographic", [](TCamera& c) { c.projMode = TCamera::kOrthographic; }, true},
      {"a light's camera", [](TCamera& c) { c.islight = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<TCamera> camera = CreateCamera(nullptr);
    camera->clsmode = 0;
    c.prepare(*camera);
    const int ticks = world_->renderticks;
    render::RenderWorld(0);
    EXPECT_EQ(world_->renderticks, ticks + (c.draws ? 1 : 0));
    EXPECT_EQ(CurrentCamera() == camera.get(), c.draws);
    // Freeing the camera and clearing the current one keeps each case to its single new camera.
    camera->Free();
    SetCurrentCamera(nullptr);
  }
}

// Mode 0 is stored as the full element mask 0xB313 and any other mode as given, and each render
// zeroes the draw counters that were set beforehand.
TEST_F(WorldRender, ModeZeroMeansEverythingAndTheStatisticsStartAgain) {
  Ref<TCamera> camera = CreateCamera(nullptr);
  world_->stats_entitiesdrawn = 7;
  world_->stats_batchdrawtime = 3;
  world_->ShadowsDrawn = 2;
  world_->MeshesDrawn = 9;
  render::RenderWorld(0);
  EXPECT_EQ(world_->renderelements, 0xB313);
  EXPECT_EQ(world_->ShadowsDrawn, 0);
  EXPECT_EQ(world_->MeshesDrawn, 0) << "nothing to draw";
  EXPECT_EQ(world_->stats_entitiesdrawn, 0);
  render::RenderWorld(0x10);
  EXPECT_EQ(world_->renderelements, 0x10);
}

TEST_F(WorldRender, LeavesTheTwoDimensionalStateOfTheCurrentBuffer) {
  Ref<TCamera> camera = CreateCamera(nullptr);
  // The camera's 8 x 8 viewport is used only during the render: afterwards the viewport covers the
  // whole 32 x 24 target again, with depth testing and depth writes off.
  camera->SetViewport(4, 4, 8, 8);
  render::RenderWorld(0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 24);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_FALSE);
}

TEST_F(WorldRender, NeedsACurrentWorld) {
  TWorld::SetCurrent(nullptr);
  EXPECT_THROW(render::RenderWorld(0), EngineError);
  // The world is made current again so TearDown can close it.
  TWorld::SetCurrent(world_.get());
}

}  // namespace
