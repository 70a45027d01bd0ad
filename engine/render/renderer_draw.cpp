// TRenderer: one frame (Draw), the background, the transparency world, the
// statistics overlay and the flipped full-target image the passes draw with.
#include <GL/glew.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/globals.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/platform/apptime.h"
#include "engine/platform/clock.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/framework.h"
#include "engine/render/light_pass.h"
#include "engine/render/render_startup.h"
#include "engine/render/renderer.h"
#include "engine/render/world_render.h"
#include "engine/render/triangle_counters.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

namespace {

// The settings a frame changes for itself (below the water, without a sun):
// the user's values come back on every way out of Draw.
class RememberedSettings {
 public:
  explicit RememberedSettings(TRenderer& r)
      : r_(r),
        fardofenabled_(r.fardofenabled),
        doffarrange_(r.doffarrange),
        godraysenabled_(r.godraysenabled),
        bloomEnabled_(r.bloomEnabled) {}
  ~RememberedSettings() {
    r_.fardofenabled = fardofenabled_;
    r_.doffarrange = doffarrange_;
    r_.godraysenabled = godraysenabled_;
    r_.bloomEnabled = bloomEnabled_;
  }
  RememberedSettings(const RememberedSettings&) = delete;
  RememberedSettings& operator=(const RememberedSettings&) = delete;

  int GodRays() const { return godraysenabled_; }

 private:
  TRenderer& r_;
  int fardofenabled_;
  TVec2 doffarrange_;
  int godraysenabled_;
  int bloomEnabled_;
};

// The plain state every pass of the frame starts from: no blending, no
// alpha test, no depth test or writes, no culling, a white colour. The 2D
// blend mode and colour are the host's between frames: a HUD that ends with
// additive blending must not blend the next frame's passes.
void PlainPassState() {
  draw2d::SetBlend(draw2d::kBlendNone);
  draw2d::SetColor(draw2d::kWhite);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
}

// Takes the host's 2D blend mode for the frame and gives it back at the end
// (with the colour white, the engine's resting colour).
class HostDrawState {
 public:
  HostDrawState() : blend_(draw2d::GetBlend()) { PlainPassState(); }
  ~HostDrawState() {
    draw2d::SetColor(draw2d::kWhite);
    draw2d::SetBlend(blend_);
  }
  HostDrawState(const HostDrawState&) = delete;
  HostDrawState& operator=(const HostDrawState&) = delete;

 private:
  int blend_;
};

// The engine-wide wireframe switch, set for the main pass and put back.
class WireframeFor {
 public:
  explicit WireframeFor(int on) : previous_(render::Wireframe()) { render::SetWireframe(on); }
  ~WireframeFor() { render::SetWireframe(previous_); }
  WireframeFor(const WireframeFor&) = delete;
  WireframeFor& operator=(const WireframeFor&) = delete;

 private:
  int previous_;
};

// The first directional light of the world that is not hidden.
Ref<TEntity> FindSun(TWorld& world) {
  for (const Ref<TEntity>& e : world.lights->Items<TEntity>())
    if (e->GetClass() == kClassDirectionalLight && !e->Hidden()) return e;
  return nullptr;
}

// Makes a world current (none for null).
void MakeWorldCurrent(TWorld* world) {
  if (world)
    scene::SetWorld(*world);
  else
    TWorld::SetCurrent(nullptr);
}

// The texture units the frame binds for its post filter.
constexpr int kPostUnits[] = {0, 1, 2, 3, 4, 5, 7, 10, 11};

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

// ---- drawing helpers -------------------------------------------------------------

void TRenderer::DrawFlippedImage(TTexture& texture) {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  draw2d::DrawImage(texture, 0, height, width, -height);
}

void TRenderer::DrawShadowText(const std::string& text, int x, int y) {
  draw2d::SetColor({0, 0, 0, 1});
  draw2d::DrawText(text, x + 1, y + 1);
  draw2d::SetColor(draw2d::kWhite);
  draw2d::DrawText(text, x, y);
}

// ---- one frame -------------------------------------------------------------------

void TRenderer::Draw(TLayer& main, TLayer& background, TLayer& transparency) {
  Ref<TRenderer> hold(this);
  Ref<TLayer> holdMain(&main), holdBackground(&background), holdTransparency(&transparency);
  Ref<TBuffer> output(CurrentBuffer());
  if (!output || !main.world || !main.camera || !background.world || !background.camera || !transparency.world ||
      !transparency.camera)
    return;
  Ref<TCamera> camera = main.camera;
  const int width = output->Width(), height = output->Height();

  // The sun, caustics, and the settings this frame may change.
  const Ref<TEntity> sun = FindSun(*main.world);
  causticsenabled = waterenabled && sun ? 1 : 0;
  const RememberedSettings remembered(*this);
  if (!sun) godraysenabled = 0;
  const HostDrawState hostState;

  // Targets for the output's size.
  if (gbuffer && (gbuffer->Width() != width || gbuffer->Height() != height)) FreeBuffers();
  bool fresh = false;
  if (!gbuffer) {
    InitBuffers();
    fresh = true;
  }
  if (!gbuffer) return;

  // What the host freed of the renderer's own entities is made again below.
  ForgetFreedEntities();

  // Below the water the far depth of field is forced and bloom and god rays
  // are off for this frame.
  const bool submerged = waterenabled && PointSubmerged(camera->GetPosition(1));
  if (!submerged) {
    if (waterbackdrop && waterbackdrop->valid) waterbackdrop->Hide();
  } else {
    fardofenabled = 1;
    doffarrange = {0, 10};
    godraysenabled = 0;
    bloomEnabled = 0;
    PlaceBackdrop(main);
  }
  UpdateSound(*camera);

  // The blur targets of the effects that are on.
  if (bloomEnabled || neardofenabled || fardofenabled || remembered.GodRays() || SSAOVariant() >= 0)
    MakeBlurBuffers(width, height);

  // The background.
  SetBuffer(gbuffer.get());
  FillBackground(main, background, *gbuffer, width, height);

  // The main world into the geometry buffer.
  {
    const WireframeFor wireframe(wiremode);
    const auto t0 = platform::MilliSecs();
    scene::SetWorld(*main.world);
    render::RenderWorld(*main.world, kRenderAll);
    rendertime = static_cast<int>(platform::MilliSecs() - t0);
  }
  PlainPassState();

  // The light pass.
  SetBuffer(lightbuffer.get());
  render::RenderLights(*main.world, *gbuffer);
  PlainPassState();

  // The composed image in post buffer 0.
  Compose(*camera, sun.get());
  globals::SetObject("rendercolor", postbuffer[0]->colorbuffer[0].get());
  globals::SetObject("renderdepth", lightbuffer->depthbuffer.get());

  // The water patch with its material and reflection.
  if (waterenabled) {
    DrawWater(main, background, transparency, sun.get(), submerged);
    PlainPassState();
  }

  // With an effect chain the transparency goes into the transparency buffer
  // first, else straight onto the output.
  const bool far = fardofenabled && doffarrange.x < camera->farRange && fardofstrength > 0;
  const bool near = neardofenabled && dofnearrange.y > 0 && neardofstrength > 0;
  const bool chain = far || near || remembered.GodRays() || antialiasenabled || submerged;
  if (!chain) {
    CopyBuffer(*postbuffer[0], *output, kBufferColor0);
    CopyBuffer(*transparencybuffer, *output, kBufferDepth);
    SetBuffer(output.get());
  } else {
    CopyBuffer(*postbuffer[0], *transparencybuffer, kBufferColor0);
    SetBuffer(transparencybuffer.get());
  }

  // The transparency world.
  TTexture& composed = *postbuffer[0]->colorbuffer[0];
  TTexture* surface = gbuffer->GetColorBuffer(1);
  composed.SetFilter(ENGINE_FILTER_LINEAR);
  if (surface) surface->SetFilter(ENGINE_FILTER_LINEAR);
  DrawTransparency(transparency, main);
  composed.SetFilter(ENGINE_FILTER_NEAREST);
  if (surface) surface->SetFilter(ENGINE_FILTER_NEAREST);
  PlainPassState();

  // The effects.
  if (chain) RunEffectChain(*output, main, *camera, sun.get(), far, near, submerged);

  // The output again, then the eye adaptation.
  SetBuffer(output.get());
  SetShader(nullptr);
  AdaptEye(*output, fresh);
  for (int unit : kPostUnits) BindTexture(nullptr, unit);
  glActiveTexture(GL_TEXTURE0);
}

void TRenderer::FillBackground(TLayer& main, TLayer& background, TBuffer& target, int width, int height) {
  if (skymaterial) {
    DrawBackground(main, background, 0, nullptr);
    PlainPassState();
    return;
  }
  draw2d::SetColor(backgroundcolor);
  target.Clear(kBufferDepth);
  if (backgroundmode != 0) {
    // The program writes the 2D colour into every colour target.
    SetShader(&Program(filter_clearcolor, "abstract::clearcolor.frag"));
    draw2d::DrawRect(0, 0, width, height);
    SetShader(nullptr);
  }
  draw2d::SetColor(draw2d::kWhite);
}

void TRenderer::Compose(TCamera& camera, TEntity* sun) {
  TShader* post = ChoosePostFilter();
  post->SetFloat("saturation", saturation);
  post->SetFloat("brightness", brightness);
  post->SetFloat("contrast", contrast);
  TTexture& lit = *lightbuffer->colorbuffer[0];

  // Bloom reads the quarter-size blur of the lit image on unit 3.
  if (bloomEnabled && blurbuffer[0] && blurbuffer[1]) {
    BlurForBloom(lit);
    blurbuffer[1]->colorbuffer[0]->Bind(3);
  }
  // The adapted image of the previous frame on unit 4.
  if (hdrenabled && !hdrbuffer.empty()) hdrbuffer.back()->colorbuffer[0]->Bind(4);
  // Ambient occlusion into post buffer 1, read on unit 11.
  const bool occlusion = SSAOVariant() >= 0 && ssaostrength > 0;
  if (occlusion) {
    SetBuffer(postbuffer[1].get());
    gbuffer->colorbuffer[1]->SetFilter(ENGINE_FILTER_LINEAR);
    DrawEffectSSAO(lit, *gbuffer->depthbuffer, *gbuffer->colorbuffer[1], SSAOVariant());
    TTexture& result = *postbuffer[1]->colorbuffer[0];
    result.SetFilter(ENGINE_FILTER_LINEAR);
    result.Bind(11);
    PlainPassState();
  }
  // The caustics of the water under the sun, on units 5 and 7.
  if (causticsenabled && sun) BindCaustics(*post, camera, *sun);

  // The lit image, composed with what the units above hold.
  SetBuffer(postbuffer[0].get());
  SetShader(post);
  // A strength of 0 or less leaves the image as it is; the program of an
  // occlusion variant still reads its strength (the one of an earlier frame
  // would apply an occlusion result this frame did not make).
  if (SSAOVariant() >= 0) post->SetFloat("ssaostrength", occlusion ? ssaostrength : 0);
  if (distanceFogEnabled) {
    post->SetVec4("fogcolor", fogcolor.Pointer(), 1);
    post->SetVec2("fogrange", &fogrange.x, 1);
  }
  gbuffer->depthbuffer->Bind(1);
  gbuffer->colorbuffer[1]->Bind(2);
  glActiveTexture(GL_TEXTURE0);
  DrawFlippedImage(lit);
  SetShader(nullptr);
}

void TRenderer::RunEffectChain(TBuffer& output, TLayer& main, TCamera& camera, TEntity* sun, bool far, bool near,
                               bool submerged) {
  TTexture& depth = *transparencybuffer->depthbuffer;
  int remaining = (antialiasenabled ? 1 : 0) + (submerged ? 1 : 0);
  int p = 1;
  CopyBuffer(*transparencybuffer, *postbuffer[0], kBufferColor0);
  if (remaining == 0) {
    CopyBuffer(*transparencybuffer, output, kBufferColor0);
    SetBuffer(&output);
  } else {
    SetBuffer(postbuffer[0].get());
  }
  TTexture& image = *postbuffer[0]->colorbuffer[0];
  if (far) DrawEffectFarDOF(image, depth, camera);
  if (near) DrawEffectNearDOF(image, depth, camera);
  if (godraysenabled && sun) DrawEffectGodRays(image, depth, gbuffer->GetColorBuffer(3), main, *sun);
  PlainPassState();
  if (antialiasenabled) {
    SetBuffer(remaining == 1 ? &output : postbuffer[1].get());
    CopyBuffer(*postbuffer[0], *CurrentBuffer(), kBufferDepth | kBufferColor0 | kBufferColor1 | kBufferColor2 |
                                                      kBufferColor3);
    DrawEffectAntialias(image, depth, *gbuffer->colorbuffer[1], camera);
    PlainPassState();
    p = 0;
    --remaining;
  }
  if (submerged) {
    SetBuffer(remaining == 1 ? &output : postbuffer[p].get());
    DrawEffectUnderwater(*postbuffer[1 - p]->colorbuffer[0], depth);
    PlainPassState();
  }
}

void TRenderer::AdaptEye(TBuffer& output, bool fresh) {
  if (!hdrenabled || hdrbuffer.empty()) return;
  const std::size_t n = hdrbuffer.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    CopyBuffer(i == 0 ? *lightbuffer : *hdrbuffer[i - 1], *hdrbuffer[i], kBufferColor0);
  TTexture& source = n == 1 ? *lightbuffer->colorbuffer[0] : *hdrbuffer[n - 2]->colorbuffer[0];
  SetBuffer(hdrbuffer[n - 1].get());
  SetShader(&Program(filter_irisadjustmentblend, "abstract::irisadjustmentblend.frag"));
  if (fresh) {
    // A new chain starts from this frame's image.
    draw2d::SetBlend(draw2d::kBlendNone);
    glDisable(GL_BLEND);
    draw2d::SetColor(draw2d::kWhite);
  } else {
    draw2d::SetBlend(draw2d::kBlendAlpha);
    draw2d::SetColor({1, 1, 1, IRISADJUSTMENTSPEED * apptime::Speed()});
  }
  DrawFlippedImage(source);
  SetShader(nullptr);
  PlainPassState();
  SetBuffer(&output);
}

// ---- the background and the transparency -----------------------------------------

void TRenderer::DrawBackground(TLayer& main, TLayer& background, int reflection, TCamera* camera) {
  if (!main.camera || !background.world) return;
  Ref<TCamera> mainCamera = main.camera;
  Ref<TCamera> view(camera ? camera : background.camera.get());
  if (!view) return;
  ClearBuffer(kBufferDepth);
  scene::SetWorld(*background.world);
  if (!skybox || !skybox->valid) {
    skybox = CreateCube(nullptr);
    FlipMesh(*skybox);
    skybox->Paint(skymaterial.get(), 1);
  }
  skybox->SetColor(backgroundcolor.Pointer(), 1);
  const float s = mainCamera->farRange * 0.5f;
  skybox->SetScalef(s, s, s);
  view->SetZoom(mainCamera->zoom);
  view->SetViewRange(mainCamera->nearRange, mainCamera->farRange);
  if (skymaterial) {
    if (TShader* shader = skymaterial->GetShader(0)) {
      if (distanceFogEnabled) {
        shader->SetVec2("fogangle", &fogangle.x, 1);
        shader->SetVec4("fogcolor", fogcolor.Pointer(), 1);
      } else {
        const float none[4] = {0, 0, 0, 0};
        shader->SetVec4("fogcolor", none, 1);
      }
    }
  }
  TVec3 rotation = mainCamera->GetRotation(1);
  if (reflection) {
    view->SetScalef(1, -1, 1);
    rotation.x = -rotation.x;
  } else {
    view->SetScalef(1, 1, 1);
  }
  view->SetRotation(rotation, 1);
  render::RenderWorld(*background.world, kRenderAll);
  ClearBuffer(kBufferDepth);
  scene::SetWorld(*main.world);
}

void TRenderer::DrawTransparency(TLayer& transparency, TLayer& main) {
  if (!transparency.world || !transparency.camera || !main.camera) return;
  Ref<TWorld> remembered(TWorld::Current());
  Ref<TCamera> view = transparency.camera, mainCamera = main.camera;
  scene::SetWorld(*transparency.world);
  view->SetMatrix(mainCamera->mat);
  view->SetZoom(mainCamera->zoom);
  view->SetViewRange(mainCamera->nearRange, mainCamera->farRange);
  // The same projection too: what it draws lies over the main world's image
  // and depth, and the effects after it read that depth through its view.
  view->projMode = mainCamera->projMode;
  render::RenderWorld(*transparency.world, kRenderAll);
  MakeWorldCurrent(remembered.get());
}

// ---- statistics ------------------------------------------------------------------

void TRenderer::DrawStats(int mode, TCamera& camera) {
  if (mode == 0) return;
  const int hostBlend = draw2d::GetBlend();
  draw2d::SetBlend(draw2d::kBlendAlpha);
  DrawShadowText("FPS: " + std::to_string(static_cast<int>(std::lround(apptime::Ups()))), 1, 1);
  if (mode == 2 && camera.world) {
    TWorld& w = *camera.world;
    const std::string lines[] = {
        std::to_string(render::triangles::Take(render::triangles::kView)) + " polys",
        std::to_string(render::triangles::Take(render::triangles::kShadow)) + " shadow polys",
        "Mem Usage: " + std::to_string(mallinfo2().uordblks),
        std::to_string(w.ShadowsDrawn) + " shadows rendered",
        "World render time:" + Number(w.stats_rendertime),
        "Entity cull time:" + Number(w.stats_entityculltime),
        "Entity draw time:" + Number(w.stats_entitydrawtime),
        "Terrain draw time:" + Number(w.stats_terraindrawtime),
        "Vegetation draw time:" + Number(w.stats_vegetationdrawtime),
        "Octree update time:" + Number(w.stats_octreeupdatetime),
        std::to_string(w.stats_entitiesdrawn) + "  entities drawn",
        "Batch draw time: " + Number(w.stats_batchdrawtime),
        std::to_string(w.stats_batchesdrawn) + " batches drawn",
        std::to_string(w.stats_lightsdrawn) + " lights drawn",
    };
    int y = 17;
    for (const std::string& line : lines) {
      DrawShadowText(line, 1, y);
      y += 16;
    }
  }
  draw2d::SetBlend(hostBlend);
}

}  // namespace engine
