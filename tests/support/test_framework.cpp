/*
 * Opens a framework after the window, data paths and fixed clock are set up. CloseFramework
 * undoes, in order, the framework, the current buffer, the 2D draw state, the GL and shader state,
 * the current world and camera, then runs a collection and stops the clock.
 */
#include "support/test_framework.h"

#include <GL/glew.h>

#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/scene/world.h"
#include "support/test_log.h"
#include "support/test_world.h"

namespace test_support {

using namespace engine;

Ref<TFramework> OpenFramework() {
  EnsureWindow();
  UseEngineData();
  platform::SetFixedClockStep(16);
  SetBuffer(BackBuffer());
  return TFramework::Create();
}

Ref<TBuffer> UseFrameTarget(int width, int height) {
  Ref<TBuffer> target = TBuffer::Create(width, height, kBufferColor0);
  // The buffer is switched only on success, so a failed creation leaves the previous buffer
  // current.
  if (target) SetBuffer(target.get());
  return target;
}

void CloseFramework(Ref<TFramework>& fw, Ref<TBuffer>& target) {
  if (fw) fw->Free();
  fw.reset();
  // The back buffer is made current before the target reference is dropped, so the current buffer
  // never names the released target.
  SetBuffer(BackBuffer());
  target.reset();
  draw2d::SetBlend(draw2d::kBlendNone);
  draw2d::SetColor({1, 1, 1, 1});
  // The tests that share the window expect OpenGL's defaults, and the
  // engine no program in use.
  SetShader(nullptr);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  TWorld::SetCurrent(nullptr);
  ShaderEnv().hasCamera = false;
  SetCurrentCamera(nullptr);
  // Runs last, after every reference above is dropped, so the freed framework and target can be
  // reclaimed.
  Collector::Collect();
  platform::SetFixedClockStep(0);
}

}  // namespace test_support
