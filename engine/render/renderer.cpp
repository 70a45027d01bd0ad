// TRenderer: construction, the render targets, the settings and the
// post-filter cache. The frame itself is in renderer_draw.cpp, the effect
// passes in renderer_effects.cpp, the water in renderer_water.cpp.
#include "engine/render/renderer.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

const ClassInfo& TRenderer::StaticClass() {
  return DescribeClass<TRenderer, Object>("TRenderer");
}

TRenderer::TRenderer() = default;
TRenderer::~TRenderer() = default;

// ---- life ----------------------------------------------------------------------

void TRenderer::Free() {
  // Keeps this renderer referenced until Free returns, while its targets and entities are
  // released.
  Ref<TRenderer> hold(this);
  FreeBuffers();
  if (skybox) {
    if (skybox->valid) skybox->Free();
    skybox.reset();
  }
  // A paused voice left behind would be kept for ever, a playing one heard
  // after its framework is gone.
  if (source_underwater) {
    source_underwater->Stop();
    source_underwater.reset();
  }
  sound_underwater.reset();
}

void TRenderer::FreeBuffers() {
  Ref<TRenderer> hold(this);
  // Each single target has its textures and buffer freed and its slot emptied; empty slots are
  // skipped.
  for (Ref<TBuffer>* field : {&gbuffer, &lightbuffer, &transparencybuffer, &reflectionbuffer, &reflectionlightbuffer}) {
    if (!*field) continue;
    (*field)->FreeTextures();
    (*field)->Free();
    field->reset();
  }
  // The blur slots only have their textures freed before being emptied; the vector keeps its two
  // slots.
  for (Ref<TBuffer>& blur : blurbuffer) {
    if (blur) blur->FreeTextures();
    blur.reset();
  }
  for (Ref<TBuffer>& hdr : hdrbuffer)
    if (hdr) hdr->FreeTextures();
  // The HDR chain is emptied entirely, so InitBuffers sizes it again from the new target size.
  hdrbuffer.clear();
  Collector::Collect();
}

namespace {

// A texture of the renderer's targets: clamped in all three directions.
Ref<TTexture> TargetTexture(int width, int height, int format) {
  Ref<TTexture> texture = CreateTexture(width, height, format);
  if (texture) texture->Clamp(1, 1, 1);
  return texture;
}

// Replaces colour slot n of a buffer by a new texture of that format; false
// when the texture cannot be made or attached.
bool ReplaceColor(TBuffer& buffer, int n, int width, int height, int format) {
  Ref<TTexture> texture = TargetTexture(width, height, format);
  if (!texture) return false;
  // The old texture is held until the new one is attached. It is freed only if attaching succeeded
  // and it is a different texture; on failure it stays attached.
  Ref<TTexture> old = buffer.colorbuffer[n];
  if (!SetColorBuffer(buffer, texture.get(), n, 0)) return false;
  if (old && old != texture) old->Free();
  return true;
}

}  // namespace

void TRenderer::InitBuffers() {
  Ref<TRenderer> hold(this);
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  // Freed before the size test, so a target that is too small ends with no targets at all.
  FreeBuffers();
  // For example, 8 x 600 returns here while 9 x 9 goes on.
  if (width <= MINBUFFERSIZE || height <= MINBUFFERSIZE) return;
  // Colour 1 holds the packed normals; colours 2 and 3 take the HDR format when HDR is on.
  const int surfaceFormat = shader_flags::ShaderModel4() ? ENGINE_TEXTURE_RGBA16F : ENGINE_TEXTURE_RGBA8;
  const int extraFormat = hdrenabled ? hdrformat : ENGINE_TEXTURE_RGBA8;
  // A target the card cannot make leaves the frame without targets rather
  // than with some of them: Draw then draws nothing.
  const auto failed = [this] { FreeBuffers(); };

  gbuffer = TBuffer::Create(width, height, kBufferDepth | kBufferColor0);
  if (!gbuffer || !ReplaceColor(*gbuffer, 1, width, height, surfaceFormat) ||
      !ReplaceColor(*gbuffer, 2, width, height, extraFormat) || !ReplaceColor(*gbuffer, 3, width, height, extraFormat))
    return failed();
  gbuffer->colorbuffer[0]->Clamp(1, 1, 1);
  gbuffer->depthbuffer->Clamp(1, 1, 1);
  lightbuffer = TBuffer::Create(width, height, kBufferDepth | kBufferColor0);
  if (!lightbuffer) return failed();

  if (hdrenabled) {
    // The eye-adaptation chain halves the size down to 64 x 64.
    const int slots = static_cast<int>(std::floor(std::max(std::log2(double(width)), std::log2(double(height)))));
    hdrbuffer.assign(static_cast<std::size_t>(std::max(slots, 1)), nullptr);
    int w = width, h = height;
    for (std::size_t i = 0; i < hdrbuffer.size(); ++i) {
      w /= 2;
      h /= 2;
      if (w <= 64 || h <= 64) {
        w = h = 64;
        hdrbuffer.resize(i + 1);
      }
      hdrbuffer[i] = TBuffer::Create(w, h, kBufferColor0);
      if (!hdrbuffer[i] || !ReplaceColor(*hdrbuffer[i], 0, w, h, hdrformat)) return failed();
    }
  }

  // Both post buffers are full size; buffer 0 later switches to the HDR format.
  for (Ref<TBuffer>& post : postbuffer) {
    post = TBuffer::Create(width, height, kBufferColor0);
    if (!post) return failed();
  }
  if (hdrenabled &&
      (!ReplaceColor(*lightbuffer, 0, width, height, hdrformat) ||
       !ReplaceColor(*postbuffer[0], 0, width, height, hdrformat)))
    return failed();

  // Its own colour texture is only there to make a complete framebuffer; the
  // geometry buffer's colour 0 and depth take its place.
  transparencybuffer = TBuffer::Create(width, height, kBufferColor0);
  if (!transparencybuffer) return failed();
  // The placeholder is held and freed only after the geometry buffer's colour 0 and depth are
  // attached in its place.
  Ref<TTexture> placeholder = transparencybuffer->colorbuffer[0];
  if (!SetColorBuffer(*transparencybuffer, gbuffer->colorbuffer[0].get(), 0, 0) ||
      !SetDepthBuffer(*transparencybuffer, gbuffer->depthbuffer.get()))
    return failed();
  if (placeholder) placeholder->Free();
}

void TRenderer::MakeBlurBuffers(int width, int height) {
  // Slots that already exist are kept. Slot 0 is half size and slot 1 is quarter size, for example
  // 640x360 and 320x180 for 1280x720. std::max keeps each side at least 1 pixel. A slot that fails
  // stays empty and is tried again on the next call.
  for (int i = 0; i < 2; ++i) {
    if (blurbuffer[i]) continue;
    const int divisor = i == 0 ? 2 : 4;
    const int w = std::max(1, width / divisor), h = std::max(1, height / divisor);
    Ref<TBuffer> blur = TBuffer::Create(w, h, kBufferColor0);
    if (!blur) continue;
    if (hdrenabled && !ReplaceColor(*blur, 0, w, h, ENGINE_TEXTURE_RGBA16F)) continue;
    blur->colorbuffer[0]->SetFilter(ENGINE_FILTER_LINEAR);
    blurbuffer[i] = blur;
  }
}

TShader& TRenderer::Program(Ref<TShader>& slot, const char* fragment, const char* defines, const char* vertex) {
  // Loaded once per slot. A load that fails leaves the slot null, so every later call tries again
  // and raises the error again.
  if (!slot) slot = LoadShader(vertex, fragment, defines, 120);
  if (!slot) RuntimeError(std::string("Failed to load shader \"") + fragment + "\".");
  return *slot;
}

// ---- the post filter and the effects ---------------------------------------------

TShader* TRenderer::ChoosePostFilter() {
  // Each setting is reduced to 0 or 1 to index the cache; ambient occlusion counts as on for
  // either variant.
  const int f = distanceFogEnabled != 0, b = bloomEnabled != 0, s = SSAOVariant() >= 0, c = causticsenabled != 0,
            h = hdrenabled != 0;
  Ref<TShader>& cell = filter_post[f][b][s][c][h];
  if (!cell) {
    // Suffixes are appended in a fixed order: fog, bloom, ssao, caustics, hdr. With only fog and
    // HDR on, the name is "abstract::postfilter_distancefog_hdr.frag".
    std::string name = "abstract::postfilter";
    if (f) name += "_distancefog";
    if (b) name += "_bloom";
    if (s) name += "_ssao";
    if (c) name += "_caustics";
    if (h) name += "_hdr";
    name += ".frag";
    const char* defines = "#define TB_CONTRAST\n#define TB_SATURATION\n#define TB_BRIGHTNESS\n";
    cell = LoadShader("abstract::postfilter.vert", name, defines, 120);
    if (!cell) RuntimeError("Failed to load shader \"" + name + "\".");
  }
  return cell.get();
}

float TRenderer::Modulate(float value, float modulus) {
  // fmod keeps the sign of value, so a negative remainder is shifted up by one modulus. For
  // example, Modulate(-1.5, 32) gives -1.5 + 32 = 30.5.
  const float r = std::fmod(value, modulus);
  return r < 0 ? r + modulus : r;
}

// Mode 1 maps to variant 0 and mode 2 to variant 1.
int TRenderer::SSAOVariant() const { return ssaoenabled == 1 || ssaoenabled == 2 ? ssaoenabled - 1 : -1; }

// ---- settings ----------------------------------------------------------------

int TRenderer::SetContrast(float v) {
  contrast = v;
  return 0;
}

int TRenderer::SetBrightness(float v) {
  brightness = v;
  return 0;
}

int TRenderer::SetSaturation(float v) {
  saturation = v;
  return 0;
}

int TRenderer::SetHDR(int on) {
  if (!shader_flags::ShaderModel4() || on == hdrenabled) return 0;
  hdrenabled = on;
  // The format is chosen only the first time HDR is switched on; a format set earlier is kept. The
  // targets are freed because InitBuffers picks their formats from hdrenabled.
  if (hdrformat == 0) hdrformat = ENGINE_TEXTURE_RGBA16F;
  FreeBuffers();
  return 0;
}

int TRenderer::SetWireFrame(int on) {
  wiremode = on;
  return 0;
}

int TRenderer::SetCaustics(int on) {
  causticsenabled = on;
  return 0;
}

int TRenderer::SetBackgroundMode(int mode) {
  backgroundmode = mode;
  return 0;
}

int TRenderer::SetDistanceFog(int on) {
  distanceFogEnabled = on;
  return 0;
}

int TRenderer::SetNearDOF(int on) {
  neardofenabled = on;
  return 0;
}

int TRenderer::SetFarDOF(int on) {
  fardofenabled = on;
  return 0;
}

int TRenderer::SetSSAO(int mode) {
  // Only two variants exist: any other mode is off.
  ssaoenabled = mode == 1 || mode == 2 ? mode : 0;
  return 0;
}

int TRenderer::SetAntialias(int on) {
  antialiasenabled = on;
  return 0;
}

int TRenderer::SetSkybox(TMaterial* material) {
  skymaterial = Ref<TMaterial>(material);
  // The sky cube is painted only while it is valid; the material is stored either way.
  if (skybox && skybox->valid) skybox->Paint(material, 1);
  return 0;
}

int TRenderer::SetDistanceFogRange(float nearRange, float farRange) {
  fogrange = {nearRange, farRange};
  return 0;
}

int TRenderer::SetDistanceFogAngle(float x, float y) {
  fogangle = {x, y};
  return 0;
}

int TRenderer::SetNearDOFRange(float nearRange, float farRange) {
  dofnearrange = {nearRange, farRange};
  return 0;
}

int TRenderer::SetFarDOFRange(float nearRange, float farRange) {
  doffarrange = {nearRange, farRange};
  return 0;
}

int TRenderer::SetDistanceFogColor(const TVec4& color) {
  fogcolor = color;
  return 0;
}

int TRenderer::SetBackgroundColor(const TVec4& color) {
  backgroundcolor = color;
  if (skybox && skybox->valid) skybox->SetColor(backgroundcolor.Pointer(), 1);
  return 0;
}

int TRenderer::SetBloom(int on) {
  // Only a change frees the targets; setting the same value keeps them.
  if (on != bloomEnabled) {
    bloomEnabled = on;
    FreeBuffers();
  }
  return 0;
}

int TRenderer::SetGodRays(int on) {
  if (on != godraysenabled) {
    godraysenabled = on;
    FreeBuffers();
  }
  return 0;
}

int TRenderer::SetNearDOFStrength(float v) {
  neardofstrength = v;
  return 0;
}

int TRenderer::SetFarDOFStrength(float v) {
  fardofstrength = v;
  return 0;
}

namespace {

// The current world's fluid plane at the water height (none: removed);
// nothing while no world is current.
void WaterFluidPlane(bool on, float height, float amplitude) {
  if (!TWorld::Current()) return;
  // The plane (0, 1, 0, -height) is y - height = 0; for example, height 5 gives the plane y = 5.
  const float plane[4] = {0, 1, 0, -height};
  scene::SetFluidPlane(on ? plane : nullptr, amplitude);
}

}  // namespace

int TRenderer::SetWater(int on) {
  // An unchanged value returns at once, so the fluid plane is neither set nor removed again.
  if (on == waterenabled) return 0;
  waterenabled = on;
  if (on) {
    if (waterpatch && waterpatch->valid) waterpatch->Show();
    WaterFluidPlane(true, waterheight, 0);
  } else {
    if (waterpatch && waterpatch->valid) waterpatch->Hide();
    // Switching water off releases both water materials.
    for (Ref<TMaterial>& m : watermaterial) m.reset();
    WaterFluidPlane(false, 0, 0);
  }
  return 0;
}

int TRenderer::SetWaterWaveSpeed(float v) {
  wavespeed = v;
  return 0;
}

int TRenderer::SetWaterHeight(float height) {
  waterheight = height;
  // While water is off, the height is only stored and is not applied by this call.
  if (waterenabled) WaterFluidPlane(true, height, 0.04f);
  return 0;
}

int TRenderer::SetWaterColor(const TVec4& water, const TVec4* submersion) {
  watercolor = water;
  // A null submersion colour keeps the previous one.
  if (submersion) submersionfogcolor = *submersion;
  return 0;
}

int TRenderer::SetWaterSoftness(float v) {
  watersoftness = v;
  return 0;
}

int TRenderer::SetWaterVisibility(float nearRange, float farRange) {
  submersionfogrange = {nearRange, farRange};
  return 0;
}

int TRenderer::SetWaterAmplitude(float v) {
  waveamplitude = v;
  return 0;
}

}  // namespace engine
