// The effect chain in whole frames of 64 x 48: each effect switched on
// changes the image the way it should and leaves alone what it should not
// touch (distance fog, bloom, ambient occlusion, near and far depth of
// field, god rays, edge antialiasing, the underwater pass, eye adaptation),
// and the renderer's effect shaders and generated files load.
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/sound_reference.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/platform/apptime.h"
#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/scene/world.h"
#include "engine/texture/texture_commands.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

class Effects : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!fw_) return;
    Plain(kBackground, kWidth, kHeight);
  }
  void SetAmbient(float v) { fw_->main->world->AmbientLight = {v, v, v}; }
};

TEST_F(Effects, TheRenderersShaderFilesAndMaterialsBuild) {
  const struct {
    const char* vertex;
    const char* fragment;
    const char* defines;
  } files[] = {
      {"abstract::postfilter.vert", "abstract::bloomblurx.frag", ""},
      {"abstract::postfilter.vert", "abstract::bloomblury.frag", ""},
      {"abstract::postfilter.vert", "abstract::ssao.frag", ""},
      {"abstract::postfilter.vert", "abstract::ssrt.frag", ""},
      {"abstract::postfilter.vert", "abstract::dofblurx.frag", ""},
      {"abstract::postfilter.vert", "abstract::dofblury.frag", ""},
      {"abstract::postfilter.vert", "abstract::dofblurx.frag", "#define DOFMODE 1\n"},
      {"abstract::postfilter.vert", "abstract::dofblury.frag", "#define DOFMODE 1\n"},
      {"abstract::postfilter.vert", "abstract::postfilter_godrays.frag", ""},
      {"abstract::edge_antialiasing.vert", "abstract::edge_antialiasing.frag", ""},
      {"abstract::postfilter.vert", "abstract::postfilter_distancefog_wobble.frag", ""},
      {"abstract::water.vert", "abstract::water.frag", ""},
      {"abstract::water.vert", "abstract::underwater.frag", ""},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(testing::Message() << f.fragment << " " << f.defines);
    Ref<TShader> shader = LoadShader(f.vertex, f.fragment, f.defines, 120);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->reference->compiled, 1);
  }
  for (const char* name : {"abstract::water.mat", "abstract::underwater.mat", "abstract::default.mat"}) {
    SCOPED_TRACE(name);
    Ref<TMaterial> material = LoadMaterial(name, 0);
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->GetShader(0));
    EXPECT_EQ(material->GetShader(0)->reference->compiled, 1);
  }
}

TEST_F(Effects, TheGeneratedTexturesAndSoundLoad) {
  std::vector<std::string> textures = {"abstract::wobbledot3.dds", "abstract::noise.dds"};
  for (int i = 0; i < 32; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    textures.push_back("abstract::water02_" + n + ".dds");
    textures.push_back("abstract::caustics_0" + n + ".dds");
  }
  for (const std::string& name : textures) {
    Ref<TTexture> texture = LoadTexture(name, 0);
    ASSERT_TRUE(texture) << name;
    EXPECT_EQ(texture->Width(0), 128) << name;
  }
  EXPECT_TRUE(audio::LoadSound("abstract::underwater.ogg"));
}

TEST_F(Effects, DistanceFogTintsFarPixelsTowardTheFogColour) {
  // A box 3.5 in front on the left, a large one 40 away on the right.
  Ref<TMesh> nearBox = Box({-1.2f, 0, 4}, {1, 1, 1, 1});
  Ref<TMesh> farBox = Box({12, 0, 45}, {1, 1, 1, 1}, {10, 10, 10});
  const Rgb fog{255, 0, 0};
  const Image plain = Frame();
  Renderer().SetDistanceFog(1);
  Renderer().SetDistanceFogColor({1, 0, 0, 1});
  Renderer().SetDistanceFogRange(0, 50);
  const Image fogged = Frame();
  // Pixels of the near and the far box, and how much closer to the fog
  // colour each came.
  const auto gain = [&](int x, int y) { return Distance(plain.At(x, y), fog) - Distance(fogged.At(x, y), fog); };
  const int nearGain = gain(21, 24), farGain = gain(41, 24);
  EXPECT_GT(nearGain, 0) << plain.At(21, 24) << " " << fogged.At(21, 24);
  EXPECT_GT(farGain, 4 * nearGain) << plain.At(41, 24) << " " << fogged.At(41, 24);
  // The sky draws its own fog: the background is left alone.
  EXPECT_EQ(fogged.At(1, 1), plain.At(1, 1));
}

TEST_F(Effects, BloomBrightensAroundABrightQuadAndDarkensNothing) {
  SetAmbient(1);
  Renderer().SetBackgroundColor({0.05f, 0.05f, 0.05f, 1});
  Ref<TMesh> box = Box({0, 0, 3}, {1, 1, 1, 1});
  const Image plain = Frame();
  Renderer().SetBloom(1);
  const Image bloom = Frame();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_GE(Sum(bloom.At(x, y)) + 3, Sum(plain.At(x, y))) << x << ", " << y;
  // The face covers columns 26 to 38 and rows 18 to 30: just beside it the
  // glow shows; far from it, nothing changes.
  for (const auto& [x, y] : {std::pair{23, 24}, std::pair{41, 24}, std::pair{32, 15}, std::pair{32, 33}}) {
    EXPECT_GT(Sum(bloom.At(x, y)), Sum(plain.At(x, y)) + 15) << x << ", " << y << ": " << bloom.At(x, y);
  }
  EXPECT_TRUE(Near(bloom.At(1, 1), plain.At(1, 1), 1)) << bloom.At(1, 1);
}

TEST_F(Effects, AmbientOcclusionDarkensTheCornerAndOtherModesAreOff) {
  // A box in front of a wall: the wall around the box is shut in.
  SetAmbient(1);
  Ref<TMesh> box = Box({0, 0, 3}, {1, 1, 1, 1});
  Ref<TMesh> wall = Box({0, 0, 4}, {1, 1, 1, 1}, {40, 40, 1});
  const Image plain = Frame();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    Renderer().SetSSAO(mode);
    const Image occluded = Frame();
    int darker = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_LE(Sum(occluded.At(x, y)), Sum(plain.At(x, y)) + 3) << x << ", " << y;
        if (Sum(occluded.At(x, y)) + 10 < Sum(plain.At(x, y))) ++darker;
      }
    }
    EXPECT_GT(darker, 0);
  }
  // Modes other than 1 and 2 switch it off: the plain image, and no
  // occlusion program is made for them.
  for (int mode : {0, 3, -1, 100}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    const Ref<TRenderer> fresh = New<TRenderer>();
    fresh->SetSSAO(mode);
    EXPECT_EQ(fresh->ssaoenabled, 0);
    EXPECT_EQ(fresh->SSAOVariant(), -1);
    Renderer().SetSSAO(mode);
    EXPECT_TRUE(Frame() == plain);
  }
  Renderer().ssaoenabled = 7;  // written past the setter
  EXPECT_TRUE(Frame() == plain);
  // A strength of 0 after frames at full strength: nothing is occluded.
  Renderer().SetSSAO(2);
  Frame();
  Renderer().ssaostrength = 0;
  EXPECT_TRUE(Frame() == plain);
}

TEST_F(Effects, NearDepthOfFieldBlursTheNearBoxAtItsStrength) {
  Ref<TMesh> box = Box({0, 0, 2.5f}, {1, 1, 0, 1});
  const Image plain = Frame();
  TRenderer& r = Renderer();
  r.SetNearDOF(1);
  r.SetNearDOFRange(4, 6);
  r.SetNearDOFStrength(0);
  EXPECT_TRUE(Frame() == plain) << "strength 0 changes nothing";
  r.SetNearDOFStrength(1);
  const Image full = Frame();
  r.SetNearDOFStrength(0.5f);
  const Image half = Frame();
  int changed = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int whole = Distance(full.At(x, y), plain.At(x, y));
      if (whole < 12) continue;
      ++changed;
      // Half the strength blends the blurred image at half opacity.
      EXPECT_NEAR(Distance(half.At(x, y), plain.At(x, y)), whole / 2, whole / 4 + 3) << x << ", " << y;
    }
  }
  EXPECT_GT(changed, 10) << full.Map(ToRgb(kBackground), 2);
  // The background far from the box is past the near range: untouched.
  EXPECT_TRUE(Near(full.At(1, 1), plain.At(1, 1), 1));
}

TEST_F(Effects, FarDepthOfFieldBlursOnlyWhatLiesBeyondItsStart) {
  // A near box over the left part of every row, a far one on the right.
  Ref<TMesh> nearBox = Box({-2, 0, 3}, {1, 1, 0, 1}, {3, 6, 1});
  Ref<TMesh> farBox = Box({8, 0, 30}, {1, 0, 1, 1}, {4, 4, 4});
  const Image plain = Frame();
  TRenderer& r = Renderer();
  r.SetFarDOF(1);
  r.SetFarDOFRange(10, 20);
  const Image blurred = Frame();
  // The near box's inside stays sharp; the far box's edges soften.
  EXPECT_TRUE(Near(blurred.At(8, 24), plain.At(8, 24), 1)) << blurred.At(8, 24);
  int changed = 0;
  for (int y = 18; y < 30; ++y)
    for (int x = 35; x < 47; ++x)
      if (Distance(blurred.At(x, y), plain.At(x, y)) > 12) ++changed;
  EXPECT_GT(changed, 5) << blurred.Map(ToRgb(kBackground), 2);
  // A start beyond the camera's range skips the pass.
  r.SetFarDOFRange(2000, 3000);
  EXPECT_TRUE(Frame() == plain);
}

TEST_F(Effects, AntialiasingSoftensEdgesAndKeepsFlatRegions) {
  Ref<TMesh> box = Box({0, 0, 3}, {1, 1, 0, 1});
  box->SetRotationf(0, 0, 30, 1);
  const Image plain = Frame();
  Renderer().SetAntialias(1);
  const Image smooth = Frame();
  int changed = 0;
  for (int y = 1; y < kHeight - 1; ++y) {
    for (int x = 1; x < kWidth - 1; ++x) {
      // A pixel whose 3 x 3 neighbourhood is one colour is flat.
      bool flat = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) flat = flat && plain.At(x + dx, y + dy) == plain.At(x, y);
      if (flat) {
        ASSERT_EQ(smooth.At(x, y), plain.At(x, y)) << x << ", " << y;
      } else if (!(smooth.At(x, y) == plain.At(x, y))) {
        ++changed;
      }
    }
  }
  EXPECT_GT(changed, 10);
}

TEST_F(Effects, GodRaysAddTheSunsLightAndNeverDarken) {
  SetAmbient(1);
  // The sun low ahead, shining back toward the camera, over a bright sky;
  // a box stands in front of it.
  Renderer().SetBackgroundColor({0.9f, 0.9f, 0.9f, 1});
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->SetRotationf(10, 180, 0, 1);
  Ref<TMesh> box = Box({0, 0, 6}, {0.1f, 0.1f, 0.1f, 1}, {2, 2, 2});
  const Image plain = Frame();
  Renderer().SetGodRays(1);
  const Image rays = Frame();
  int brighter = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_GE(Sum(rays.At(x, y)) + 1, Sum(plain.At(x, y))) << x << ", " << y;
      if (Sum(rays.At(x, y)) > Sum(plain.At(x, y)) + 6) ++brighter;
    }
  }
  EXPECT_GT(brighter, 10);
  EXPECT_EQ(Renderer().godraysenabled, 1);
}

TEST_F(Effects, UnderWaterTheSubmersionFogDominates) {
  TRenderer& r = Renderer();
  const TVec4 murk{0.1f, 0.3f, 0.4f, 1};
  const Rgb murkRgb = ToRgb(murk);
  Ref<TMesh> box = Box({0, 0, 3}, {1, 0, 0, 1});
  const Image dry = Frame();
  r.SetWater(1);
  r.SetWaterHeight(100);  // far over the camera: its surface lies in the fog
  r.SetWaterColor({1, 1, 1, 1}, &murk);
  r.SetWaterVisibility(0, 50);
  const Image wet = Frame();
  // Away from the box everything is the fog colour.
  int fogged = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Near(wet.At(x, y), murkRgb, 3)) ++fogged;
  EXPECT_GT(fogged, kWidth * kHeight * 3 / 4) << wet.Map(murkRgb, 3);
  // The box shows through, drawn toward the fog colour.
  const Rgb boxDry = dry.At(32, 24), boxWet = wet.At(32, 24);
  EXPECT_FALSE(Near(boxWet, murkRgb, 3)) << boxWet;
  EXPECT_LT(Distance(boxWet, murkRgb), Distance(boxDry, murkRgb)) << boxDry << " " << boxWet;
}

TEST_F(Effects, TheUnderwaterPassAndTheOcclusionKeepTheirOwnTextures) {
  SetAmbient(1);
  Ref<TMesh> box = Box({0, 0, 3}, {1, 1, 1, 1});
  const auto fileOf = [](const Ref<TTexture>& t) {
    if (!t) return std::string("none");
    const std::string name = t->Name();
    return name.substr(name.find_last_of("/\\") + 1);
  };
  const auto underwater = [&] {
    Renderer().SetWater(1);
    Renderer().SetWaterHeight(100);
    Frame();
    Renderer().SetWater(0);
  };
  const auto occlusion = [&] {
    Renderer().SetSSAO(1);
    Frame();
    Renderer().SetSSAO(0);
  };
  for (const bool underwaterFirst : {true, false}) {
    SCOPED_TRACE(underwaterFirst ? "the underwater pass first" : "the occlusion first");
    Renderer().Free();
    fw_->renderer = New<TRenderer>();
    Renderer().SetBackgroundColor(kBackground);
    if (underwaterFirst) {
      underwater();
      occlusion();
    } else {
      occlusion();
      underwater();
    }
    EXPECT_EQ(fileOf(Renderer().texture_wobble), "wobbledot3.dds");
    EXPECT_EQ(fileOf(Renderer().texture_noise), "noise.dds");
    // Each again: the same textures, not loaded anew.
    const Ref<TTexture> wobble = Renderer().texture_wobble, noise = Renderer().texture_noise;
    underwater();
    occlusion();
    EXPECT_EQ(Renderer().texture_wobble, wobble);
    EXPECT_EQ(Renderer().texture_noise, noise);
  }
}

TEST_F(Effects, EyeAdaptationStartsFromTheImageThenFollowsItSlowly) {
  if (!shader_flags::ShaderModel4()) GTEST_SKIP() << "HDR needs shader model 4";
  TRenderer& r = Renderer();
  r.SetHDR(1);
  // The background passes the light pass unlit: the lit image is its
  // colour. A new chain takes the first frame's image as it is.
  Frame();
  ASSERT_FALSE(r.hdrbuffer.empty());
  // The adapted image (a float target) read through an 8-bit copy.
  const auto adapted = [&] {
    TBuffer& last = *r.hdrbuffer.back();
    Ref<TBuffer> probe = TBuffer::Create(last.Width(), last.Height(), kBufferColor0);
    CopyBuffer(last, *probe, kBufferColor0);
    SetBuffer(target_.get());
    Ref<TPixmap> pixels = probe->GetPixels();
    if (!pixels) return Rgb{-1, -1, -1};
    const std::uint32_t argb = pixels->GetARGB(pixels->width / 2, pixels->height / 2);
    return Rgb{static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
               static_cast<int>(argb & 0xff)};
  };
  EXPECT_TRUE(Near(adapted(), ToRgb(kBackground), 1)) << adapted();
  // Then each frame moves it by IRISADJUSTMENTSPEED x AppSpeed of the way.
  r.SetBackgroundColor({1, 1, 1, 1});
  Frame();
  const float k = TRenderer::IRISADJUSTMENTSPEED * apptime::Speed();
  const TVec4 expected{kBackground.x + k * (1 - kBackground.x), kBackground.y + k * (1 - kBackground.y),
                       kBackground.z + k * (1 - kBackground.z), 1};
  EXPECT_TRUE(Near(adapted(), ToRgb(expected), 1)) << adapted() << " not " << ToRgb(expected);
}

}  // namespace
}  // namespace renderer_test
