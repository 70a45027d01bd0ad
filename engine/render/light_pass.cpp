#include "engine/platform/graphics.h"
#include "engine/render/light_pass.h"

#include <GL/glew.h>

#include "engine/core/error.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/scene/world.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine::render {

namespace {

struct PassState {
  Ref<TShader> ambient[2];
  Ref<TTexture> noise;
};

// Lives for the library's life (never destroyed).
PassState& S() {
  static auto* s = new PassState;
  return *s;
}

// The units the pass binds, unbound again at its end: a geometry texture
// left on a unit would be read while the next frame draws into it.
constexpr int kUnits[] = {0, 1, 2, 3, 5, 7};

void BindGeometry(TBuffer& gbuffer) {
  if (!S().noise) S().noise = LoadTexture("incbin::noise.dds", 0);
  if (S().noise) S().noise->Bind(5);
  for (int n : {0, 1})
    if (TTexture* t = gbuffer.GetColorBuffer(n)) t->SetFilter(ENGINE_FILTER_NEAREST);
  if (TTexture* depth = gbuffer.GetDepthBuffer()) {
    depth->SetFilter(ENGINE_FILTER_NEAREST);
    depth->Bind(1);
  }
  // Binding to a unit other than 0 makes unit 0 active again afterwards.
  const struct {
    int slot, unit;
  } colours[] = {{0, 0}, {1, 2}, {2, 3}, {3, 7}};
  glActiveTexture(GL_TEXTURE0);
  for (const auto& c : colours)
    if (TTexture* t = gbuffer.GetColorBuffer(c.slot)) t->Bind(c.unit);
}

// The ambient light of the world as a full-target pass: what every pixel
// receives before the lights add theirs.
void AmbientPass(int glow) {
  SetShader(&AmbientShader(glow));
  DrawFullTargetRect();
  SetShader(nullptr);
}

}  // namespace

TShader& AmbientShader(int glow) {
  Ref<TShader>& slot = S().ambient[glow ? 1 : 0];
  if (!slot)
    slot = LoadShader("abstract::postfilter.vert", "abstract::ambientlight.frag", glow ? "#define TB_GLOW\n" : "", 120);
  if (!slot) RuntimeError("Failed to load shader \"abstract::ambientlight.frag\".");
  return *slot;
}

void DrawFullTargetRect() {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  draw2d::DrawRect(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void RenderLights(TWorld& world, TBuffer& gbuffer) {
  Ref<TWorld> holdWorld(&world);
  Ref<TBuffer> holdBuffer(&gbuffer);
  TBuffer* target = CurrentBuffer();
  if (!target) return;
  Ref<TBuffer> holdTarget(target);
  CopyBuffer(gbuffer, *target, kBufferDepth);
  BindGeometry(gbuffer);
  const int glow = gbuffer.GetColorBuffer(3) ? 1 : 0;

  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE);
  for (const Ref<TCamera>& camera : world.cameras->Items<TCamera>()) {
    if (camera->projMode == 0 || camera->Hidden() || camera->islight) continue;
    camera->DoMatrix();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const GLfloat ambient[4] = {world.AmbientLight.x, world.AmbientLight.y, world.AmbientLight.z, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glDisable(GL_CULL_FACE);
    // The full-target passes: the directional lights of the camera's queue,
    // or one ambient pass when it has none. It is drawn with the blending
    // the caller left (off in a frame), so it replaces what the target held.
    AmbientPass(glow);
    // The light volumes (point and spot lights) add to it.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }

  // The 2D state of the current buffer.
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  glFrontFace(GL_CW);
  platform::SetPixelProjection(width, height);
  SetShader(nullptr);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  for (int unit : kUnits) BindTexture(nullptr, unit);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::render
