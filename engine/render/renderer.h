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
// edge antialiasing, underwater distortion) are in renderer_effects.cpp; the
// water (its patch and backdrop, the mirrored reflection cameras, caustics,
// the underwater material and sound) in renderer_water.cpp.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/audio/source.h"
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

//@lua include engine/mesh/mesh.h
//@lua class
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
  //@lua field readonly
  Ref<TMesh> waterpatch;
  Ref<TMesh> waterbackdrop;
  //@lua field watertransparencyreflectioncamera readonly
  Ref<TCamera> waterreflectioncamera, waterbackgroundreflectioncamera, watertransparencyreflectioncamera;
  std::vector<Ref<TMaterial>> watermaterial = std::vector<Ref<TMaterial>>(2);
  //@lua field readonly
  int waterenabled = 0;
  int waterreflectionquality = 1;
  TVec4 watercolor{1, 1, 1, 1};
  float watersoftness = 1;
  //@lua field readonly
  float waterheight = 0;
  TVec4 submersionfogcolor{0.25f, 0.25f, 0.25f, 1};
  TVec2 submersionfogrange{0, 50};
  int reflectionshadowquality = 0;
  int reflectionrendercomponents = 16;
  float waveamplitude = 4;
  std::vector<Ref<TTexture>> watertexture = std::vector<Ref<TTexture>>(32);
  std::vector<Ref<TTexture>> causticstexture = std::vector<Ref<TTexture>>(32);
  //@lua field readonly
  float wavespeed = 1;
  Ref<TSound> sound_underwater;
  Ref<TSource> source_underwater;
  float source_underwater_volume = 0;
  // The underwater pass's wobble map, loaded on its first run (the ambient
  // occlusion keeps its own noise in texture_noise).
  Ref<TTexture> texture_wobble;

  // ---- life ----------------------------------------------------------------

  // FreeBuffers, then frees the sky cube and stops the underwater sound.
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
  // The ambient-occlusion variant of the setting: 0 for mode 1, 1 for mode
  // 2, -1 (off) for every other mode.
  int SSAOVariant() const;
  // The passes of the effect chain (renderer_effects.cpp); each returns 0.
  // The occlusion of the lit image's pixels into the current target (white:
  // none), variant 0 "ssao.frag", 1 "ssrt.frag"; another variant leaves
  // the target white.
  virtual int DrawEffectSSAO(TTexture& color, TTexture& depth, TTexture& surface, int variant);
  // The colour blurred where it lies nearer than dofnearrange (near) or
  // farther than doffarrange (far), blended over the current target at the
  // strength's opacity. Nothing without the blur targets.
  virtual int DrawEffectNearDOF(TTexture& color, TTexture& depth, TCamera& camera);
  virtual int DrawEffectFarDOF(TTexture& color, TTexture& depth, TCamera& camera);
  // Rays of the sun's colour streaming from where the sun stands on the
  // screen, added to the current target (they never darken it). The
  // surface texture is not read.
  virtual int DrawEffectGodRays(TTexture& color, TTexture& depth, TTexture* surface, TLayer& main, TEntity& sun);
  // The colour softened across depth and normal edges into the current
  // target; elsewhere the pixels stay as they are. The camera is not read.
  virtual int DrawEffectAntialias(TTexture& color, TTexture& depth, TTexture& surface, TCamera& camera);
  // The colour bent by the wobble map and sunk into the submersion fog.
  //@lua int DrawEffectUnderwater(TTexture& color, TTexture& depth)
  virtual int DrawEffectUnderwater(TTexture& color, TTexture& depth);

  // ---- water ---------------------------------------------------------------

  // 1 when the point lies below the water height.
  //@lua int PointSubmerged(TVec3& point)
  virtual int PointSubmerged(const TVec3& point) const;
  // The underwater sound: water off drops it; else its volume steps by 0.1
  // x AppSpeed towards 1 under water and towards 0 above, it plays (and
  // starts again after its end) while the volume is above 0 and pauses at 0.
  virtual void UpdateSound(TCamera& camera);
  // The water's reflection: the three worlds through their mirrored
  // cameras into the reflection targets (renderer_water.cpp).
  virtual void DrawReflection(TLayer& main, TLayer& background, TLayer& transparency);
  // A flat grid of x by z segments over -0.5 .. 0.5 in x and z, facing up
  // (view-range class 3); the water patch is one of 20 by 20.
  static Ref<TMesh> CreatePatch(int xsegs, int zsegs);
  // The open box x, z in -0.5 .. 0.5, y in -1 .. 0 under the water (view-
  // range class 3), painted with "abstract::default.mat".
  static Ref<TMesh> CreateBackdropMesh();
  // The animation frame (0 to 31) at frame position f: the whole part of f
  // taken modulo 32 downwards, so a falling position (a negative wave
  // speed) runs the frames backwards and never leaves the range.
  static int FrameIndex(float f);

  // ---- settings (each returns 0) -------------------------------------------

  //@lua int SetContrast(float contrast)
  virtual int SetContrast(float v);
  //@lua int SetBrightness(float brightness)
  virtual int SetBrightness(float v);
  //@lua int SetSaturation(float saturation)
  virtual int SetSaturation(float v);
  // Ignored without shader model 4 or when unchanged; frees the buffers.
  //@lua int SetHDR(int on)
  virtual int SetHDR(int on);
  //@lua int SetWireFrame(int on)
  virtual int SetWireFrame(int on);
  //@lua int SetCaustics(int on)
  virtual int SetCaustics(int on);
  //@lua int SetBackgroundMode(int mode)
  virtual int SetBackgroundMode(int mode);
  //@lua int SetDistanceFog(int on)
  virtual int SetDistanceFog(int on);
  //@lua int SetNearDOF(int on)
  virtual int SetNearDOF(int on);
  //@lua int SetFarDOF(int on)
  virtual int SetFarDOF(int on);
  //@lua int SetSSAO(int mode)
  virtual int SetSSAO(int mode);
  //@lua int SetAntialias(int on)
  virtual int SetAntialias(int on);
  // Also paints the sky cube when it exists.
  //@lua int SetSkybox(TMaterial* material)
  virtual int SetSkybox(TMaterial* material);
  //@lua int SetDistanceFogRange(float nearRange, float farRange)
  virtual int SetDistanceFogRange(float nearRange, float farRange);
  //@lua int SetDistanceFogAngle(float x, float y)
  virtual int SetDistanceFogAngle(float x, float y);
  //@lua int SetNearDOFRange(float nearRange, float farRange)
  virtual int SetNearDOFRange(float nearRange, float farRange);
  //@lua int SetFarDOFRange(float nearRange, float farRange)
  virtual int SetFarDOFRange(float nearRange, float farRange);
  //@lua int SetDistanceFogColor(TVec4& color)
  virtual int SetDistanceFogColor(const TVec4& color);
  // Also colours the sky cube when it exists.
  //@lua int SetBackgroundColor(TVec4& color)
  virtual int SetBackgroundColor(const TVec4& color);
  // When changed: stored, and the buffers are freed.
  //@lua int SetBloom(int on)
  virtual int SetBloom(int on);
  //@lua int SetGodRays(int on)
  virtual int SetGodRays(int on);
  //@lua int SetNearDOFStrength(float strength)
  virtual int SetNearDOFStrength(float v);
  //@lua int SetFarDOFStrength(float strength)
  virtual int SetFarDOFStrength(float v);
  // Water: on and off also set and remove the current world's fluid plane.
  //@lua int SetWater(int on)
  virtual int SetWater(int on);
  //@lua int SetWaterWaveSpeed(float speed)
  virtual int SetWaterWaveSpeed(float v);
  //@lua int SetWaterHeight(float height)
  virtual int SetWaterHeight(float height);
  // The submersion colour only when one is given.
  //@lua int SetWaterColor(TVec4& water, TVec4* submersion)
  virtual int SetWaterColor(const TVec4& water, const TVec4* submersion);
  //@lua int SetWaterSoftness(float softness)
  virtual int SetWaterSoftness(float v);
  //@lua int SetWaterVisibility(float nearRange, float farRange)
  virtual int SetWaterVisibility(float nearRange, float farRange);
  //@lua int SetWaterAmplitude(float amplitude)
  virtual int SetWaterAmplitude(float v);

 private:
  // The steps of Draw (renderer_draw.cpp).
  void FillBackground(TLayer& main, TLayer& background, TBuffer& target, int width, int height);
  void Compose(TCamera& camera, TEntity* sun);
  void BlurForBloom(TTexture& lit);
  void RunEffectChain(TBuffer& output, TLayer& main, TCamera& camera, TEntity* sun, bool far, bool near,
                      bool submerged);
  void AdaptEye(TBuffer& output, bool fresh);
  void MakeBlurBuffers(int width, int height);
  // The water steps (renderer_water.cpp): the backdrop under a submerged
  // camera, the caustics inputs of the post filter, and the patch with its
  // material and reflection.
  void PlaceBackdrop(TLayer& main);
  // Drops the kept entities (sky cube, water patch and backdrop, reflection
  // cameras) that the host freed, through ClearWorld or FreeEntity: each is
  // made again when it is next needed, never used or shown freed.
  void ForgetFreedEntities();
  void BindCaustics(TShader& post, TCamera& camera, TEntity& sun);
  void DrawWater(TLayer& main, TLayer& background, TLayer& transparency, TEntity* sun, bool submerged);
  void MakeReflectionBuffers(int width, int height);
  // Frame i of an animation, loaded on first use from prefix + the number
  // with two digits + ".dds"; null when it cannot be loaded.
  static TTexture* AnimationFrame(std::vector<Ref<TTexture>>& frames, const std::string& prefix, int i);
  // One blur of the depth of field through the two blur targets, blended
  // over the current target.
  void DepthOfField(Ref<TShader>& blurx, Ref<TShader>& blury, const char* defines, const TVec2& nearRange,
                    float strength, TTexture& color, TTexture& depth);
  // A program of the renderer's shaders, loaded on first use into `slot`.
  TShader& Program(Ref<TShader>& slot, const char* fragment, const char* defines = "",
                   const char* vertex = "abstract::postfilter.vert");
};

}  // namespace engine
