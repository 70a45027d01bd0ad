// TRenderer: the deferred frame of a framework. One Draw fills the geometry
// buffer with the sky or the background colour and the main world, lights it
// into the light buffer, composes the lit image with a post filter into post
// buffer 0, hands it to the output target, draws the transparency world over
// it, runs the effect chain and, with HDR, the eye-adaptation chain. The
// renderer owns every intermediate target; they are made on the first frame
// and made again when the output size or a setting that changes their
// formats changes.
//
// Geometry-buffer layout (the main world's material shaders write it, the
// light pass and the post filters read it):
//   depth     the scene depth;
//   colour 0  8-bit RGBA: albedo and alpha (the background colour where
//             nothing was drawn); the transparency world is later drawn
//             onto it;
//   colour 1  16-bit float with shader model 4, else 8-bit: the eye-space
//             normal packed as n * 0.5 + 0.5 in rgb, the gloss in a;
//   colour 2  the specular intensity in r and the gloss in g (HDR format
//             with HDR on);
//   colour 3  glow: light the surface gives off in rgb, which the ambient
//             pass adds (HDR format with HDR on).
//
// The frame's effects (bloom, ambient occlusion, depth of field, god rays,
// edge antialiasing, underwater) and the water have their places in Draw;
// until their passes exist, each leaves the image as it is.
#pragma once

#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/texture/texture.h"

namespace engine {

class TEntity;
class TLayer;

class TRenderer : public Object {
  ENGINE_CLASS(TRenderer)
 public:
  static constexpr int MINBUFFERSIZE = 8;
  static constexpr float IRISADJUSTMENTSPEED = 0.025f;
  // The mask a frame renders its worlds with.
  static constexpr int kRenderAll = 0xB313;

  TRenderer();
  ~TRenderer() override;

  Ref<TBuffer> gbuffer;
  Ref<TBuffer> lightbuffer;
  std::vector<Ref<TBuffer>> postbuffer = std::vector<Ref<TBuffer>>(2);
  // Half and quarter size.
  std::vector<Ref<TBuffer>> blurbuffer = std::vector<Ref<TBuffer>>(2);
  // Colour 0 and depth are the geometry buffer's.
  Ref<TBuffer> transparencybuffer;
  Ref<TBuffer> reflectionbuffer;
  Ref<TBuffer> reflectionlightbuffer;
  // The eye-adaptation chain, halving down to 64 x 64.
  std::vector<Ref<TBuffer>> hdrbuffer;
  // The post-filter cache: [fog][bloom][ambient occlusion][caustics][hdr].
  Ref<TShader> filter_post[2][2][2][2][2];
  Ref<TShader> filter_bloomblurx, filter_bloomblury, filter_neardofblurx, filter_neardofblury, filter_fardofblurx,
      filter_fardofblury, filter_godrays, filter_antialias;
  Ref<TShader> filter_neardof, filter_fardof;  // not used
  std::vector<Ref<TShader>> filter_ssao = std::vector<Ref<TShader>>(2);
  Ref<TShader> filter_underwater, filter_irisadjustmentblend, filter_clearcolor;
  float contrast = 1, brightness = 1, saturation = 1;
  int hdrenabled = 0;
  int hdrformat = 0;  // texture format of the HDR targets, 6 once HDR is switched on
  int rendertime = 0;  // milliseconds of the last main-world pass
  Ref<TTexture> texture_noise;
  Ref<TMesh> skybox;  // the sky cube, made on first use in the background world
  Ref<TMaterial> skymaterial;
  TVec4 backgroundcolor{0, 0, 0, 0};
  int backgroundmode = 1;  // 0: clear depth only; else also fill with the background colour
  int wiremode = 0;
  int distanceFogEnabled = 0;
  TVec4 fogcolor{0.5f, 0.5f, 0.5f, 0.5f};
  TVec2 fogrange{0, 1000};
  TVec2 fogangle{0, 15};
  int bloomEnabled = 0;
  int neardofenabled = 0, fardofenabled = 0;
  TVec2 dofnearrange{0, 10}, doffarrange{300, 500};
  float neardofstrength = 1, fardofstrength = 1;
  int godraysenabled = 0;
  int causticsenabled = 1;  // recomputed at the start of every frame
  int ssaoenabled = 0;      // 0 off, 1 or 2 the variant
  float ssaostrength = 8;
  int antialiasenabled = 0;

  // ---- water ---------------------------------------------------------------
  Ref<TMesh> waterpatch;
  Ref<TMesh> waterbackdrop;
  Ref<TCamera> waterreflectioncamera, waterbackgroundreflectioncamera, watertransparencyreflectioncamera;
  std::vector<Ref<TMaterial>> watermaterial = std::vector<Ref<TMaterial>>(2);
  int waterenabled = 0;
  int waterreflectionquality = 1;
  TVec4 watercolor{1, 1, 1, 1};
  float watersoftness = 1;
  float waterheight = 0;
  TVec4 submersionfogcolor{0.25f, 0.25f, 0.25f, 1};
  TVec2 submersionfogrange{0, 50};
  int reflectionshadowquality = 0;
  int reflectionrendercomponents = 16;
  float waveamplitude = 4;
  std::vector<Ref<TTexture>> watertexture = std::vector<Ref<TTexture>>(32);
  std::vector<Ref<TTexture>> causticstexture = std::vector<Ref<TTexture>>(32);
  float wavespeed = 1;
  Ref<Object> sound_underwater;   // the TSound
  Ref<Object> source_underwater;  // the TSource
  float source_underwater_volume = 0;

  // ---- life ----------------------------------------------------------------

  // FreeBuffers, then frees the sky cube.
  virtual void Free();
  // Releases every render target and runs a collection point.
  virtual void FreeBuffers();
  // Makes the render targets for the size of the current render target;
  // nothing for a target of MINBUFFERSIZE pixels or less either way.
  virtual void InitBuffers();

  // ---- drawing -------------------------------------------------------------

  // The texture over the whole current target, flipped vertically.
  static void DrawFlippedImage(TTexture& texture);
  // The text in black one pixel down and right, then in white.
  static void DrawShadowText(const std::string& text, int x, int y);
  // Clears depth and draws the background world (the sky cube) through the
  // camera given or the background layer's, as seen from the main camera.
  virtual void DrawBackground(TLayer& main, TLayer& background, int reflection, TCamera* camera);
  // One frame of the three layers into the render target current at entry.
  virtual void Draw(TLayer& main, TLayer& background, TLayer& transparency);
  // The transparency world through its camera placed as the main camera.
  virtual void DrawTransparency(TLayer& transparency, TLayer& main);
  // The statistics overlay: 0 nothing, 1 the frames-per-second line, 2 that
  // and fourteen lines of the camera's world's counters.
  virtual void DrawStats(int mode, TCamera& camera);

  // ---- the post filter and the effects ------------------------------------

  // The composing program for the current settings, built once per
  // combination of fog, bloom, ambient occlusion, caustics and HDR.
  virtual TShader* ChoosePostFilter();
  // The floating remainder of value by modulus, made non-negative.
  static float Modulate(float value, float modulus);
  // Each draws into (or blends onto) the current target. Until the effect
  // passes exist they leave the image as it is.
  virtual int DrawEffectSSAO(TTexture& color, TTexture& depth, TTexture& surface, int variant);
  virtual int DrawEffectNearDOF(TTexture& color, TTexture& depth, TCamera& camera);
  virtual int DrawEffectFarDOF(TTexture& color, TTexture& depth, TCamera& camera);
  virtual int DrawEffectGodRays(TTexture& color, TTexture& depth, TTexture* surface, TLayer& main, TEntity& sun);
  virtual int DrawEffectAntialias(TTexture& color, TTexture& depth, TTexture& surface, TCamera& camera);
  virtual int DrawEffectUnderwater(TTexture& color, TTexture& depth);

  // ---- water ---------------------------------------------------------------

  // 1 when the point lies below the water height.
  virtual int PointSubmerged(const TVec3& point) const;
  // The underwater sound's volume follows the camera (nothing while the
  // sound does not exist).
  virtual void UpdateSound(TCamera& camera);

  // ---- settings (each returns 0) -------------------------------------------

  virtual int SetContrast(float v);
  virtual int SetBrightness(float v);
  virtual int SetSaturation(float v);
  // Ignored without shader model 4 or when unchanged; frees the buffers.
  virtual int SetHDR(int on);
  virtual int SetWireFrame(int on);
  virtual int SetCaustics(int on);
  virtual int SetBackgroundMode(int mode);
  virtual int SetDistanceFog(int on);
  virtual int SetNearDOF(int on);
  virtual int SetFarDOF(int on);
  virtual int SetSSAO(int mode);
  virtual int SetAntialias(int on);
  // Also paints the sky cube when it exists.
  virtual int SetSkybox(TMaterial* material);
  virtual int SetDistanceFogRange(float nearRange, float farRange);
  virtual int SetDistanceFogAngle(float x, float y);
  virtual int SetNearDOFRange(float nearRange, float farRange);
  virtual int SetFarDOFRange(float nearRange, float farRange);
  virtual int SetDistanceFogColor(const TVec4& color);
  // Also colours the sky cube when it exists.
  virtual int SetBackgroundColor(const TVec4& color);
  // When changed: stored, and the buffers are freed.
  virtual int SetBloom(int on);
  virtual int SetGodRays(int on);
  virtual int SetNearDOFStrength(float v);
  virtual int SetFarDOFStrength(float v);
  // Water: on and off also set and remove the current world's fluid plane.
  virtual int SetWater(int on);
  virtual int SetWaterWaveSpeed(float v);
  virtual int SetWaterHeight(float height);
  // The submersion colour only when one is given.
  virtual int SetWaterColor(const TVec4& water, const TVec4* submersion);
  virtual int SetWaterSoftness(float v);
  virtual int SetWaterVisibility(float nearRange, float farRange);
  virtual int SetWaterAmplitude(float v);

 private:
  // The steps of Draw (renderer_draw.cpp).
  void FillBackground(TLayer& main, TLayer& background, TBuffer& target, int width, int height);
  void Compose();
  void BlurForBloom(TTexture& lit);
  void RunEffectChain(TBuffer& output, TLayer& main, TCamera& camera, TEntity* sun, bool far, bool near,
                      bool submerged);
  void AdaptEye(TBuffer& output, bool fresh);
  void MakeBlurBuffers(int width, int height);
  // A program of the renderer's shaders, loaded on first use into `slot`.
  TShader& Program(Ref<TShader>& slot, const char* fragment);
};

}  // namespace engine
