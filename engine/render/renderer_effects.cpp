// TRenderer: the full-target passes of the effect chain: bloom, ambient
// occlusion, near and far depth of field, god rays, edge antialiasing and
// the underwater distortion. Each program is loaded the first time its pass
// runs and kept in its field; the passes draw with the 2D layer.
#include <GL/glew.h>

#include <cmath>
#include <string>

#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/framework.h"
#include "engine/render/optional_uniforms.h"
#include "engine/render/renderer.h"
#include "engine/scene/space_transform.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

namespace {

// Values a program of the host's own may leave out.
using render::optional_uniforms::SetFloat;
using render::optional_uniforms::SetVec2;
using render::optional_uniforms::SetVec3;
using render::optional_uniforms::SetVec4;

// The 2D drawing colour and blend mode of an overlay pass, back to white
// and no blending afterwards.
class Overlay {
 public:
  Overlay(int blend, const TVec4& color) {
    draw2d::SetBlend(blend);
    draw2d::SetColor(color);
  }
  ~Overlay() {
    draw2d::SetBlend(draw2d::kBlendNone);
    glDisable(GL_BLEND);
  }
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;
};

// Makes a target current for a pass and the one before current again.
class TargetFor {
 public:
  explicit TargetFor(TBuffer& target) : previous_(CurrentBuffer()) { SetBuffer(&target); }
  ~TargetFor() {
    if (previous_) SetBuffer(previous_.get());
  }
  TargetFor(const TargetFor&) = delete;
  TargetFor& operator=(const TargetFor&) = delete;

 private:
  Ref<TBuffer> previous_;
};

}  // namespace

// ---- bloom -----------------------------------------------------------------------

void TRenderer::BlurForBloom(TTexture& lit) {
  if (!blurbuffer[0] || !blurbuffer[1]) return;
  Ref<TBuffer> previous(CurrentBuffer());
  // The bright part of the lit image, blurred across at half size, then
  // down at quarter size.
  SetBuffer(blurbuffer[0].get());
  SetShader(&Program(filter_bloomblurx, "abstract::bloomblurx.frag"));
  lit.Clamp(1, 1, 1);
  lit.SetFilter(ENGINE_FILTER_LINEAR);
  DrawFlippedImage(lit);
  SetBuffer(blurbuffer[1].get());
  SetShader(&Program(filter_bloomblury, "abstract::bloomblury.frag"));
  DrawFlippedImage(*blurbuffer[0]->colorbuffer[0]);
  SetShader(nullptr);
  SetBuffer(previous.get());
}

// ---- ambient occlusion -------------------------------------------------------------

int TRenderer::DrawEffectSSAO(TTexture& color, TTexture& depth, TTexture& surface, int variant) {
  Ref<TRenderer> hold(this);
  // Both variants are made together, whichever is asked for first.
  Program(filter_ssao[0], "abstract::ssao.frag");
  Program(filter_ssao[1], "abstract::ssrt.frag");
  if (!texture_noise) {
    texture_noise = LoadTexture("abstract::noise.dds", 1);
    // The embedded copy of the same noise serves a run folder without it.
    if (!texture_noise) texture_noise = LoadTexture("incbin::noise.dds", 0);
  }
  if (variant != 0 && variant != 1) {
    // No variant: nothing is occluded.
    draw2d::SetColor(draw2d::kWhite);
    ClearBuffer(kBufferColor);
    return 0;
  }
  TShader& shader = *filter_ssao[static_cast<std::size_t>(variant)];
  SetShader(&shader);
  SetFloat(shader, "aosizereduce", 2);
  if (gbuffer && gbuffer->depthbuffer) {
    gbuffer->depthbuffer->Clamp(1, 1, 1);
    gbuffer->depthbuffer->SetFilter(ENGINE_FILTER_NEAREST);
    gbuffer->depthbuffer->Bind(1);
  }
  if (texture_noise) texture_noise->Bind(10);
  depth.Bind(1);
  surface.Bind(2);
  DrawFlippedImage(color);
  SetShader(nullptr);
  return 0;
}

// ---- depth of field ---------------------------------------------------------------

void TRenderer::DepthOfField(Ref<TShader>& blurx, Ref<TShader>& blury, const char* defines, const TVec2& nearRange,
                             float strength, TTexture& color, TTexture& depth) {
  if (!blurbuffer[0] || !blurbuffer[1]) return;
  {
    // Across at half size, with the amount of blur each pixel takes from
    // its depth in alpha; then down at quarter size.
    TargetFor half(*blurbuffer[0]);
    TShader& x = Program(blurx, "abstract::dofblurx.frag", defines);
    SetShader(&x);
    SetVec2(x, "dofnearrange", nearRange);
    SetVec2(x, "doffarrange", doffarrange);
    depth.Bind(1);
    DrawFlippedImage(color);
    SetBuffer(blurbuffer[1].get());
    SetShader(&Program(blury, "abstract::dofblury.frag", defines));
    DrawFlippedImage(*blurbuffer[0]->colorbuffer[0]);
    SetShader(nullptr);
  }
  // The blurred image over the sharp one, as far as its alpha and the
  // strength go. The 2D colour keeps the strength until the frame ends.
  const Overlay blend(draw2d::kBlendAlpha, {1, 1, 1, strength});
  DrawFlippedImage(*blurbuffer[1]->colorbuffer[0]);
}

int TRenderer::DrawEffectNearDOF(TTexture& color, TTexture& depth, TCamera&) {
  Ref<TRenderer> hold(this);
  DepthOfField(filter_neardofblurx, filter_neardofblury, "", dofnearrange, neardofstrength, color, depth);
  return 0;
}

int TRenderer::DrawEffectFarDOF(TTexture& color, TTexture& depth, TCamera&) {
  Ref<TRenderer> hold(this);
  DepthOfField(filter_fardofblurx, filter_fardofblury, "#define DOFMODE 1\n", {0, 0}, fardofstrength, color, depth);
  return 0;
}

// ---- god rays ----------------------------------------------------------------------

int TRenderer::DrawEffectGodRays(TTexture& color, TTexture& depth, TTexture*, TLayer& main, TEntity& sun) {
  Ref<TRenderer> hold(this);
  Ref<TEntity> holdSun(&sun);
  if (!blurbuffer[0] || !main.camera) return 0;
  Ref<TCamera> camera = main.camera;
  {
    TargetFor half(*blurbuffer[0]);
    TShader& shader = Program(filter_godrays, "abstract::postfilter_godrays.frag");
    SetShader(&shader);
    // The way the light travels, seen from the camera.
    SetVec3(shader, "lightvector", TFormNormal({0, 0, 1}, &sun, camera.get()));
    // Where the sun stands on the screen: one unit from the camera against
    // the light, projected into the current target (blur buffer 0), in
    // texture coordinates.
    const TVec3 toward = TFormVector({0, 0, 1}, &sun, nullptr);
    const TVec3 eye = camera->GetPosition(1);
    TVec3 screen = camera->FromWorld({eye.x - toward.x, eye.y - toward.y, eye.z - toward.z});
    const auto w = static_cast<float>(blurbuffer[0]->Width()), h = static_cast<float>(blurbuffer[0]->Height());
    screen.x /= w;
    screen.y = 1 - screen.y / h;
    SetVec3(shader, "screenlightpos", screen);
    const float length = std::sqrt(screen.x * screen.x + screen.y * screen.y + screen.z * screen.z);
    SetVec3(shader, "screenlightposn",
            length > 0 ? TVec3{screen.x / length, screen.y / length, screen.z / length} : TVec3{0, 0, 0});
    const TVec4& c = sun.color;
    SetVec4(shader, "raycolor", {c.x * 0.3f, c.y * 0.3f, c.z * 0.3f, c.w});
    depth.Bind(1);
    DrawFlippedImage(color);
    SetShader(nullptr);
  }
  const Overlay add(draw2d::kBlendAdd, draw2d::kWhite);
  DrawFlippedImage(*blurbuffer[0]->colorbuffer[0]);
  return 0;
}

// ---- edge antialiasing ----------------------------------------------------------------

int TRenderer::DrawEffectAntialias(TTexture& color, TTexture& depth, TTexture& surface, TCamera&) {
  Ref<TRenderer> hold(this);
  SetShader(&Program(filter_antialias, "abstract::edge_antialiasing.frag", "", "abstract::edge_antialiasing.vert"));
  color.SetFilter(ENGINE_FILTER_LINEAR);
  color.Bind(1);
  surface.SetFilter(ENGINE_FILTER_LINEAR);
  surface.Bind(2);
  depth.Bind(3);
  glActiveTexture(GL_TEXTURE0);
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  draw2d::DrawRect(0, 0, width, height);
  SetShader(nullptr);
  return 0;
}

// ---- under water ----------------------------------------------------------------------

int TRenderer::DrawEffectUnderwater(TTexture& color, TTexture& depth) {
  Ref<TRenderer> hold(this);
  TShader& shader = Program(filter_underwater, "abstract::postfilter_distancefog_wobble.frag");
  if (!texture_wobble) texture_wobble = LoadTexture("abstract::wobbledot3.dds", 0);
  SetShader(&shader);
  depth.Bind(1);
  if (texture_wobble) texture_wobble->Bind(7);
  SetVec4(shader, "fogcolor", submersionfogcolor);
  SetVec2(shader, "fogrange", submersionfogrange);
  color.SetFilter(ENGINE_FILTER_NEAREST);
  DrawFlippedImage(color);
  SetShader(nullptr);
  return 0;
}

}  // namespace engine
