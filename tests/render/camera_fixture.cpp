#include "camera_fixture.h"

#include <GL/glew.h>

#include "engine/material/shader_environment.h"
#include "engine/render/buffer.h"
#include "support/test_log.h"
#include "support/test_world.h"

namespace camera_test {

void CameraTest::SetUp() {
  test_support::UseOwnLog("camera");
  test_support::EnsureWindow();
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
  SetBuffer(BackBuffer());
}

void CameraTest::TearDown() {
  // The state a view sets up is the renderer's to undo; the tests that
  // share this window expect OpenGL's defaults and the engine's depth
  // writes off.
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_NORMALIZE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glClearColor(0, 0, 0, 0);
  test_support::CloseWorld(world_);
  ShaderEnv().hasCamera = false;
  SetCurrentCamera(nullptr);
  test_support::RemoveOwnLog();
}

Ref<TCamera> CameraTest::PlaceCamera(const TVec3& position, const TVec3& angles) {
  Ref<TCamera> c = CreateCamera(nullptr);
  c->SetRotation(angles, 1);
  c->SetPosition(position, 1);
  return c;
}

int CameraTest::TargetWidth() {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  return width;
}

int CameraTest::TargetHeight() {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  return height;
}

}  // namespace camera_test
