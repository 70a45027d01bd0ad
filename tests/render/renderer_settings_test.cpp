// The renderer without frames: its defaults, its setters, the render targets
// InitBuffers makes (the HDR halving chain), the post-filter cache over all
// 32 files and the renderer's other shader files.
#include <set>
#include <string>
#include <vector>

#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

using RendererSettings = FrameTest;

// Builds a renderer with New rather than the fixture's Renderer(), so every field is at its
// constructor value; InitBuffers has not run, which is why the targets and the sky material are
// still empty.
TEST_F(RendererSettings, ANewRendererHasThePartsDefaults) {
  const Ref<TRenderer> r = New<TRenderer>();
  // Flags, enums and slot counts are cast to float so one table and one loop cover every field;
  // each expected value, 0.5f and 0.25f included, is exact in binary, so plain equality holds.
  const struct {
    const char* name;
    float value, expected;
  } values[] = {
      {"contrast", r->contrast, 1},
      {"brightness", r->brightness, 1},
      {"saturation", r->saturation, 1},
      {"hdrenabled", float(r->hdrenabled), 0},
      {"hdrformat", float(r->hdrformat), 0},
      {"backgroundcolor.w", r->backgroundcolor.w, 0},
      {"backgroundmode", float(r->backgroundmode), 1},
      {"wiremode", float(r->wiremode), 0},
      {"distanceFogEnabled", float(r->distanceFogEnabled), 0},
      {"fogcolor.x", r->fogcolor.x, 0.5f},
      {"fogcolor.w", r->fogcolor.w, 0.5f},
      {"fogrange.y", r->fogrange.y, 1000},
      {"fogangle.y", r->fogangle.y, 15},
      {"bloomEnabled", float(r->bloomEnabled), 0},
      {"dofnearrange.y", r->dofnearrange.y, 10},
      {"doffarrange.x", r->doffarrange.x, 300},
      {"doffarrange.y", r->doffarrange.y, 500},
      {"neardofstrength", r->neardofstrength, 1},
      {"fardofstrength", r->fardofstrength, 1},
      {"godraysenabled", float(r->godraysenabled), 0},
      {"causticsenabled", float(r->causticsenabled), 1},
      {"ssaoenabled", float(r->ssaoenabled), 0},
      {"ssaostrength", r->ssaostrength, 8},
      {"antialiasenabled", float(r->antialiasenabled), 0},
      {"waterenabled", float(r->waterenabled), 0},
      {"waterreflectionquality", float(r->waterreflectionquality), 1},
      {"watercolor.x", r->watercolor.x, 1},
      {"watersoftness", r->watersoftness, 1},
      {"waterheight", r->waterheight, 0},
      {"submersionfogcolor.x", r->submersionfogcolor.x, 0.25f},
      {"submersionfogcolor.w", r->submersionfogcolor.w, 1},
      {"submersionfogrange.y", r->submersionfogrange.y, 50},
      {"reflectionshadowquality", float(r->reflectionshadowquality), 0},
      {"reflectionrendercomponents", float(r->reflectionrendercomponents), 16},
      {"waveamplitude", r->waveamplitude, 4},
      {"wavespeed", r->wavespeed, 1},
      {"watertexture slots", float(r->watertexture.size()), 32},
      {"causticstexture slots", float(r->causticstexture.size()), 32},
      {"watermaterial slots", float(r->watermaterial.size()), 2},
  };
  // The name is streamed into each failure, so a wrong default says which field it is.
  for (const auto& v : values) EXPECT_EQ(v.value, v.expected) << v.name;
  EXPECT_FALSE(r->gbuffer);
  EXPECT_TRUE(r->hdrbuffer.empty());
  EXPECT_FALSE(r->skymaterial);
}

// For SetHDR, SetBloom and SetGodRays in turn, 0 matches the value the defaults test expects, so
// the targets survive, while 1 is a change and frees gbuffer; that is why each pass must call
// InitBuffers again first.
TEST_F(RendererSettings, SettersThatChangeTargetFormatsFreeTheTargetsOnlyOnAChange) {
  if (!shader_flags::ShaderModel4()) GTEST_SKIP() << "HDR needs shader model 4";
  UseTarget(32, 32);
  TRenderer& r = Renderer();
  const struct {
    const char* name;
    int (TRenderer::*set)(int);
  } setters[] = {
      {"SetHDR", &TRenderer::SetHDR}, {"SetBloom", &TRenderer::SetBloom}, {"SetGodRays", &TRenderer::SetGodRays}};
  for (const auto& s : setters) {
    SCOPED_TRACE(s.name);
    r.InitBuffers();
    ASSERT_TRUE(r.gbuffer);
    (r.*s.set)(0);  // unchanged
    EXPECT_TRUE(r.gbuffer);
    (r.*s.set)(1);
    EXPECT_FALSE(r.gbuffer);
  }
  // By the end, with HDR on, hdrformat has gone from its 0 default to the 16-bit float format.
  EXPECT_EQ(r.hdrformat, ENGINE_TEXTURE_RGBA16F);
}

TEST_F(RendererSettings, ColourSettersTakeTheirValues) {
  TRenderer& r = Renderer();
  r.SetWaterColor({0.1f, 0.2f, 0.3f, 0.4f}, nullptr);
  EXPECT_EQ(r.watercolor.y, 0.2f);
  EXPECT_EQ(r.submersionfogcolor.x, 0.25f) << "a missing submersion colour keeps the old one";
  const TVec4 under{0.5f, 0.6f, 0.7f, 0.8f};
  r.SetWaterColor({0, 0, 0, 1}, &under);
  EXPECT_EQ(r.submersionfogcolor.z, 0.7f);
  r.SetDistanceFogRange(2, 3);
  r.SetDistanceFogAngle(4, 5);
  r.SetNearDOFRange(6, 7);
  r.SetFarDOFRange(8, 9);
  // Each sum adds the four components set just above: 2 + 3 + 4 + 5 = 14 and 6 + 7 + 8 + 9 = 30.
  EXPECT_EQ(r.fogrange.x + r.fogrange.y + r.fogangle.x + r.fogangle.y, 14);
  EXPECT_EQ(r.dofnearrange.x + r.dofnearrange.y + r.doffarrange.x + r.doffarrange.y, 30);
}

// Setting the height alone adds no fluid plane; SetWater(1) adds one at d = -height (3 gives -3),
// and while water is on, a new height moves the plane at once (-2 gives 2).
TEST_F(RendererSettings, WaterOnAndOffSetAndRemoveTheFluidPlane) {
  TRenderer& r = Renderer();
  TWorld& world = *fw_->main->world;
  r.SetWaterHeight(3);
  EXPECT_EQ(world.hasfluidplane, 0);
  r.SetWater(1);
  EXPECT_EQ(world.hasfluidplane, 1);
  EXPECT_EQ(world.fluidplane.d, -3);
  r.SetWaterHeight(-2);
  EXPECT_EQ(world.fluidplane.d, 2);
  // The renderer's default wave amplitude of 4 shows up on the world as 0.04.
  EXPECT_FLOAT_EQ(world.fluidwaveamplitude, 0.04f);
  r.SetWater(0);
  EXPECT_EQ(world.hasfluidplane, 0);
}

// Per the table, halvings of the output are kept while both sides stay above 64 (128 x 96 stays,
// 64 x 48 does not; 150 x 70 stays, 75 x 35 does not), and each chain ends in a 64 x 64 target,
// even for a 9 x 9 output.
TEST_F(RendererSettings, TargetsFollowTheOutputSizeWithTheHdrHalvingChain) {
  if (!shader_flags::ShaderModel4()) GTEST_SKIP() << "HDR needs shader model 4";
  struct Size {
    int width, height;
  };
  const struct {
    Size output;
    std::vector<Size> chain;
  } cases[] = {
      {{1024, 768}, {{512, 384}, {256, 192}, {128, 96}, {64, 64}}},
      {{300, 140}, {{150, 70}, {64, 64}}},
      {{200, 100}, {{64, 64}}},
      {{9, 9}, {{64, 64}}},
  };
  TRenderer& r = Renderer();
  // HDR is switched on once; each case then resizes the output and rebuilds the targets with
  // InitBuffers.
  r.SetHDR(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.output.width << " x " << c.output.height);
    UseTarget(c.output.width, c.output.height);
    r.InitBuffers();
    ASSERT_TRUE(r.gbuffer);
    ASSERT_EQ(r.hdrbuffer.size(), c.chain.size());
    for (std::size_t i = 0; i < c.chain.size(); ++i) {
      EXPECT_EQ(r.hdrbuffer[i]->Width(), c.chain[i].width) << i;
      EXPECT_EQ(r.hdrbuffer[i]->Height(), c.chain[i].height) << i;
      EXPECT_EQ(TextureFormat(*r.hdrbuffer[i]->colorbuffer[0]), ENGINE_TEXTURE_RGBA16F);
    }
    // HDR formats for the lit image and the composed image.
    EXPECT_EQ(TextureFormat(*r.lightbuffer->colorbuffer[0]), ENGINE_TEXTURE_RGBA16F);
    EXPECT_EQ(TextureFormat(*r.postbuffer[0]->colorbuffer[0]), ENGINE_TEXTURE_RGBA16F);
    EXPECT_EQ(TextureFormat(*r.gbuffer->colorbuffer[2]), ENGINE_TEXTURE_RGBA16F);
    EXPECT_EQ(TextureFormat(*r.gbuffer->colorbuffer[3]), ENGINE_TEXTURE_RGBA16F);
  }
  // Without HDR: no chain, 8-bit targets but the surface target.
  r.SetHDR(0);
  // UseTarget comes before InitBuffers again, so the rebuilt targets take the new 64 x 48 size
  // with HDR off.
  UseTarget(64, 48);
  r.InitBuffers();
  ASSERT_TRUE(r.gbuffer);
  EXPECT_TRUE(r.hdrbuffer.empty());
  EXPECT_EQ(TextureFormat(*r.gbuffer->colorbuffer[1]), ENGINE_TEXTURE_RGBA16F);
  EXPECT_EQ(TextureFormat(*r.gbuffer->colorbuffer[2]), ENGINE_TEXTURE_RGBA8);
  EXPECT_EQ(TextureFormat(*r.postbuffer[0]->colorbuffer[0]), ENGINE_TEXTURE_RGBA8);
}

// Five switches give 2^5 = 32 masks, one bit each: bit 0 fog, 1 bloom, 2 ambient occlusion, 3
// caustics, 4 HDR; mask 13 (binary 01101) turns on fog, ambient occlusion and caustics. A second
// call must return the same pointer, and the set must end with 32 distinct programs.
TEST_F(RendererSettings, EachPostFilterCombinationIsItsOwnProgramBuiltOnce) {
  TRenderer& r = Renderer();
  std::set<TShader*> programs;
  for (int mask = 0; mask < 32; ++mask) {
    SCOPED_TRACE(testing::Message() << "combination " << mask);
    r.distanceFogEnabled = mask & 1;
    r.bloomEnabled = (mask >> 1) & 1;
    r.ssaoenabled = (mask >> 2) & 1;
    r.causticsenabled = (mask >> 3) & 1;
    r.hdrenabled = (mask >> 4) & 1;
    TShader* program = r.ChoosePostFilter();
    ASSERT_TRUE(program);
    EXPECT_EQ(r.ChoosePostFilter(), program);
    programs.insert(program);
    // The uniforms the frame sets exist in every file that needs them.
    std::vector<std::string> uniforms = {"saturation", "brightness", "contrast"};
    if (r.distanceFogEnabled) uniforms.insert(uniforms.end(), {"fogcolor", "fogrange"});
    if (r.ssaoenabled) uniforms.push_back("ssaostrength");
    // The expected uniforms grow with the switches: saturation, brightness and contrast always,
    // the two fog uniforms only with fog, and ssaostrength only with ambient occlusion.
    for (const std::string& u : uniforms) EXPECT_TRUE(program->reference->GetUniform(u, 0)) << u;
  }
  EXPECT_EQ(programs.size(), 32u);
  // The two ambient-occlusion variants share the post filter.
  r.ssaoenabled = 1;
  // The other switches still hold mask 31's values, all on; only ssaoenabled changes between the
  // two calls, so 1 and 2 must map to one cached program.
  TShader* first = r.ChoosePostFilter();
  r.ssaoenabled = 2;
  EXPECT_EQ(r.ChoosePostFilter(), first);
}

// Each listed vertex and fragment pair, with the ambient light file loaded once plain and once
// with TB_GLOW defined, must load and report compiled as 1.
TEST_F(RendererSettings, TheRenderersShaderFilesBuild) {
  const struct {
    const char* vertex;
    const char* fragment;
    const char* defines;
  } files[] = {
      {"abstract::postfilter.vert", "abstract::clearcolor.frag", ""},
      {"abstract::postfilter.vert", "abstract::ambientlight.frag", ""},
      {"abstract::postfilter.vert", "abstract::ambientlight.frag", "#define TB_GLOW\n"},
      {"abstract::postfilter.vert", "abstract::irisadjustmentblend.frag", ""},
      {"abstract::guide.vert", "abstract::guide.frag", ""},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.fragment);
    Ref<TShader> shader = LoadShader(f.vertex, f.fragment, f.defines, 120);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->reference->compiled, 1);
  }
}

// In every case here Modulate lands in [0, modulus), unlike C's fmod, which keeps the sign: -1
// gives 31 rather than -1, -33 gives 31, 32 gives 0, and -0.5 with modulus 2 gives 1.5.
TEST(RendererModulate, IsTheNonNegativeRemainder) {
  const struct {
    float value, modulus, expected;
  } cases[] = {{-1, 32, 31}, {33, 32, 1}, {32, 32, 0}, {-33, 32, 31}, {5.5f, 2, 1.5f}, {-0.5f, 2, 1.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TRenderer::Modulate(c.value, c.modulus), c.expected) << c.value;
}

}  // namespace
}  // namespace renderer_test
