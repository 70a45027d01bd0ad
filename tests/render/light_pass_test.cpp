// The light pass in whole frames, read back on a white wall ahead of the
// camera: the ambient light alone, a point light's fall-off, directional
// lights adding up, a spot light's shadow behind an occluder, the static
// cache and a map that cannot be made; and the pass's own state: its first
// pass replaces what the buffer held, it covers the whole current buffer
// and its programs are built once per option set.
#include "engine/render/light_pass.h"

#include <GL/glew.h>

#include <ostream>
#include <string>
#include <utility>

#include "engine/platform/glcaps.h"
#include "light_fixture.h"

namespace light_test {
namespace {

const TVec4 kAlbedo{0.8f, 0.6f, 0.4f, 1};
// Light colours with alpha 0 draw no highlight: the pixels are then the
// albedo times the light.
const TVec4 kDim{0.3f, 0.3f, 0.3f, 0};

class LightPass : public LightFrameTest {};

TEST_F(LightPass, AmbientOnlyLightsTheWallAtAmbientTimesAlbedo) {
  Ref<TMesh> wall = Wall(5, kAlbedo);
  const Image image = Frame();
  const Rgb lit = Lit(kAlbedo, kAmbient.x);
  EXPECT_EQ(image.CountUnlike(lit, 2), 0) << image.Map(lit, 2);
}

TEST_F(LightPass, APointLightIsBrighterNearThanFarAndNothingBeyondItsRange) {
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TPointLight> light = CreatePointLight(3, nullptr);
  light->SetPositionf(0, 0, 4, 1);
  light->SetColor(kDim.Pointer(), 0);
  const Image image = Frame();
  const Rgb ambient = Lit(kAlbedo, kAmbient.x);
  const Rgb near = image.At(32, 32), far = image.At(44, 32), corner = image.At(2, 2);
  EXPECT_GT(near.r, far.r + 5) << near << " " << far;
  EXPECT_GT(far.r, ambient.r) << far;
  // One unit from the light the wall gets two thirds of the light (a linear
  // fall-off over the range of 3).
  EXPECT_TRUE(Near(near, Lit(kAlbedo, kAmbient.x + kDim.x * 2 / 3), 6)) << near;
  EXPECT_TRUE(Near(corner, ambient, 2)) << corner;
}

TEST_F(LightPass, APointLightsShadowMapsLeaveAnUnblockedWallAsLitAsWithoutShadows) {
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TPointLight> light = CreatePointLight(3, nullptr);
  light->SetPositionf(0, 0, 4, 1);
  light->SetColor(kDim.Pointer(), 0);
  light->SetShadowMode(0, 0);
  const Image plain = Frame();
  light->SetShadowMode(3, 0);
  const Image shadowed = Frame();
  ASSERT_TRUE(light->HasShadowMap());
  for (int y = 0; y < kSize; y += 3)
    for (int x = 0; x < kSize; x += 3) EXPECT_TRUE(Near(plain.At(x, y), shadowed.At(x, y), 3)) << x << ", " << y;
}

struct FaceCase {
  const char* name;
  TVec3 light;  // the wall's centre lies in one side face of the light
  int shadows;
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class PointFaces : public LightFrameTest, public testing::WithParamInterface<FaceCase> {};
class PointFaceShadows : public PointFaces {};

// 1.5 in front of the wall and 2 to the side: 2.5 from the wall's centre,
// which receives 0.6 of the light (its angle) times 1 - 2.5 / 4 (the range).
TEST_P(PointFaces, EachSideFaceLightsTheWallCentre) {
  const FaceCase& c = GetParam();
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TPointLight> light = CreatePointLight(4, nullptr);
  light->SetPosition(c.light, 1);
  light->SetColor(TVec4{1, 1, 1, 0}.Pointer(), 0);
  light->SetShadowMode(c.shadows, 0);
  const Image image = Frame();
  EXPECT_TRUE(Near(image.At(32, 32), Lit(kAlbedo, kAmbient.x + 0.6f * 0.375f), 8)) << image.At(32, 32);
}

// A block half-way between the light and the wall's centre shadows the
// centre, through whichever face of the light it lies in.
TEST_P(PointFaceShadows, ABlockOnTheWayShadowsTheCentre) {
  const FaceCase& c = GetParam();
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TMesh> block = Block((c.light + TVec3{0, 0, 5}) * 0.5f, 0.4f);
  Ref<TPointLight> light = CreatePointLight(4, nullptr);
  light->SetPosition(c.light, 1);
  light->SetColor(TVec4{1, 1, 1, 0}.Pointer(), 0);
  light->SetShadowMode(c.shadows, 0);
  const Image image = Frame();
  EXPECT_TRUE(Near(image.At(32, 32), Lit(kAlbedo, kAmbient.x), 4)) << image.At(32, 32);
}

const FaceCase kFaceCases[] = {
    {"Below", {0, 2, 3.5f}, 0},        {"Above", {0, -2, 3.5f}, 0},         {"Left", {2, 0, 3.5f}, 0},
    {"Right", {-2, 0, 3.5f}, 0},       {"BelowShadowed", {0, 2, 3.5f}, 3},  {"AboveShadowed", {0, -2, 3.5f}, 3},
    {"LeftShadowed", {2, 0, 3.5f}, 3}, {"RightShadowed", {-2, 0, 3.5f}, 3},
};

INSTANTIATE_TEST_SUITE_P(Faces, PointFaces, testing::ValuesIn(kFaceCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Faces, PointFaceShadows, testing::ValuesIn(kFaceCases + 4, kFaceCases + 8),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightPass, TwoDirectionalLightsAddAndOnlyTheFirstCarriesTheAmbientLight) {
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TDirectionalLight> first = CreateDirectionalLight(nullptr);
  first->SetColor(kDim.Pointer(), 0);
  const Image one = Frame();
  Ref<TDirectionalLight> second = CreateDirectionalLight(nullptr);
  const TVec4 brighter{0.4f, 0.4f, 0.4f, 0};
  second->SetColor(brighter.Pointer(), 0);
  const Image two = Frame();
  EXPECT_TRUE(Near(one.At(32, 32), Lit(kAlbedo, kAmbient.x + kDim.x), 3)) << one.At(32, 32);
  const Rgb both = Lit(kAlbedo, kAmbient.x + kDim.x + brighter.x);
  EXPECT_EQ(two.CountUnlike(both, 3), 0) << two.Map(both, 3);
}

TEST_F(LightPass, TheFirstDirectionalPassLetsTheBackgroundThroughAndLaterOnesAddNothingToIt) {
  Renderer().SetBackgroundColor({0.1f, 0.5f, 0.3f, 1});
  Ref<TDirectionalLight> first = CreateDirectionalLight(nullptr);
  Ref<TDirectionalLight> second = CreateDirectionalLight(nullptr);
  const Image image = Frame();
  const Rgb background{Byte(0.1f), Byte(0.5f), Byte(0.3f)};
  EXPECT_EQ(image.CountUnlike(background, 1), 0) << image.Map(background, 1);
}

class SunShadow : public LightFrameTest, public testing::WithParamInterface<int> {};

// The sun shines down and away from the camera; the block above the line of
// sight casts its shadow on the wall's centre.
TEST_P(SunShadow, ABlockShadowsTheWallAtEveryQuality) {
  render::SetShadowQuality(GetParam());
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TMesh> block = Block({0, 1.5f, 3.5f}, 0.6f);
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->AlignToVectorf(0, -1, 1, 3, 1, 0);
  sun->SetColor(TVec4{0.5f, 0.5f, 0.5f, 0}.Pointer(), 0);
  sun->SetShadowMode(0, 0);
  const Image unshadowed = Frame();
  sun->SetShadowMode(3, 0);
  const Image shadowed = Frame();
  const Rgb ambient = Lit(kAlbedo, kAmbient.x);
  EXPECT_TRUE(Near(unshadowed.At(32, 32), Lit(kAlbedo, kAmbient.x + 0.5f * 0.7071f), 4)) << unshadowed.At(32, 32);
  EXPECT_TRUE(Near(shadowed.At(32, 32), ambient, 4)) << shadowed.At(32, 32);
  for (const auto& [x, y] : {std::pair{32, 48}, std::pair{12, 40}, std::pair{52, 30}})
    EXPECT_TRUE(Near(shadowed.At(x, y), unshadowed.At(x, y), 3)) << x << ", " << y << ": " << shadowed.At(x, y);
}

INSTANTIATE_TEST_SUITE_P(Qualities, SunShadow, testing::Values(1, 2, 3));

// A spot light above the camera aimed at the wall's centre, with a block
// half-way that shadows the centre.
class SpotShadow : public LightFrameTest {
 protected:
  void SetUp() override {
    LightFrameTest::SetUp();
    if (!fw_) return;
    wall_ = Wall(5, kAlbedo);
    block_ = Block({0, 1, 2.5f}, 0.6f);
    light_ = CreateSpotLight(10, nullptr);
    light_->SetPositionf(0, 2, 0, 1);
    Aim(*light_, {0, 0, 5});
    light_->SetColor(TVec4{0.6f, 0.6f, 0.6f, 0}.Pointer(), 0);
  }
  // The shadow's centre (the wall's centre) and a lit point of the cone
  // beside it.
  static constexpr int kShadowX = 32, kShadowY = 34, kLitX = 48, kLitY = 34;

  Ref<TMesh> wall_, block_;
  Ref<TSpotLight> light_;
};

TEST_F(SpotShadow, AnOccluderDarkensItsShadowRegionOnly) {
  light_->SetShadowMode(0, 0);
  const Image unshadowed = Frame();
  light_->SetShadowMode(3, 0);
  const Image shadowed = Frame();
  const Rgb ambient = Lit(kAlbedo, kAmbient.x);
  EXPECT_GT(unshadowed.At(kShadowX, kShadowY).r, ambient.r + 20) << "the cone reaches the centre";
  EXPECT_TRUE(Near(shadowed.At(kShadowX, kShadowY), ambient, 3)) << shadowed.At(kShadowX, kShadowY);
  EXPECT_TRUE(Near(shadowed.At(kLitX, kLitY), unshadowed.At(kLitX, kLitY), 3))
      << shadowed.At(kLitX, kLitY) << " " << unshadowed.At(kLitX, kLitY);
}

TEST_F(SpotShadow, TheStaticCacheGivesTheSameImageAsNone) {
  block_->SetShadowMode(2, 0);
  light_->SetShadowMode(3, 0);
  const Image plain = Frame();
  light_->SetShadowMode(7, 0);
  const Image cached = Frame();
  ASSERT_TRUE(light_->staticshadowbuffer) << "the cache exists";
  // A second frame draws the dynamic casters over the cached depth only.
  const Image again = Frame();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      ASSERT_TRUE(Near(plain.At(x, y), cached.At(x, y), 2)) << x << ", " << y;
      ASSERT_TRUE(Near(plain.At(x, y), again.At(x, y), 2)) << x << ", " << y;
    }
}

TEST_F(SpotShadow, AMapThatCannotBeMadeLeavesTheLightUnshadowed) {
  light_->SetShadowMode(0, 0);
  const Image unshadowed = Frame();
  light_->SetShadowMode(3, 0);
  EXPECT_EQ(light_->SetShadowmapSize(2 * GLMaxTextureSize()), 0);
  EXPECT_EQ(light_->GetShadowmapSize(), 0);
  const Image image = Frame();
  EXPECT_FALSE(light_->HasShadowMap());
  EXPECT_TRUE(image == unshadowed) << "drawn at shadow quality 0";
  // A size that fits gives the shadow back.
  EXPECT_EQ(light_->SetShadowmapSize(256), 1);
  const Image again = Frame();
  EXPECT_TRUE(Near(again.At(kShadowX, kShadowY), Lit(kAlbedo, kAmbient.x), 3));
}

TEST_F(SpotShadow, ShadowQualityZeroDrawsNoShadow) {
  light_->SetShadowMode(0, 0);
  const Image unshadowed = Frame();
  light_->SetShadowMode(3, 0);
  render::SetShadowQuality(0);
  EXPECT_TRUE(Frame() == unshadowed);
}

// ---- the pass's own state -------------------------------------------------------

TEST_F(LightPass, TheFirstPassReplacesWhatTheBufferHeldWhateverBlendingWasOn) {
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Frame();
  TRenderer& r = Renderer();
  SetBuffer(r.lightbuffer.get());
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  render::RenderLights(World(), *r.gbuffer);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  const Image lit(r.lightbuffer->GetPixels());
  const Rgb ambient = Lit(kAlbedo, kAmbient.x);
  EXPECT_EQ(lit.CountUnlike(ambient, 2), 0) << lit.Map(ambient, 2);
}

TEST_F(LightPass, FullBufferPassesCoverTheCurrentBufferNotTheWindow) {
  // Larger than the 64 x 64 window on both axes.
  UseTarget(150, 100);
  Ref<TMesh> wall = Wall(5, kAlbedo);
  const Image ambientOnly = Frame();
  const Rgb ambient = Lit(kAlbedo, kAmbient.x);
  EXPECT_EQ(ambientOnly.CountUnlike(ambient, 2), 0) << ambientOnly.Map(ambient, 2);
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->SetColor(kDim.Pointer(), 0);
  const Image sunlit = Frame();
  const Rgb lit = Lit(kAlbedo, kAmbient.x + kDim.x);
  EXPECT_EQ(sunlit.CountUnlike(lit, 3), 0) << sunlit.Map(lit, 3);
}

TEST(LightShaders, DefinesFollowTheirFixedOrder) {
  const struct {
    int quality, specular, texture, depth, cube, falloff, background, glow;
    const char* text;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, "#define TB_SHADOWQUALITY 0\n"},
      {2, 1, 0, 1, 0, 0, 1, 1,
       "#define TB_SHADOWQUALITY 2\n#define TB_SPECULAR\n#define TB_WRITEDEPTH\n#define TB_WRITEBACKGROUND\n"
       "#define TB_GLOW\n"},
      {3, 1, 1, 1, 1, 1, 1, 1,
       "#define TB_INVERSESQUAREFALLOFF\n#define TB_CUBESHADOWMAP\n#define TB_SHADOWQUALITY 3\n#define TB_SPECULAR\n"
       "#define TB_WRITEDEPTH\n#define TB_LIGHTTEXTURE\n#define TB_WRITEBACKGROUND\n#define TB_GLOW\n"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(
        render::LightShaderDefines(r.quality, r.specular, r.texture, r.depth, r.cube, r.falloff, r.background, r.glow),
        r.text);
}

TEST_F(LightPass, EachOptionSetBuildsOneProgramOnce) {
  // Every kind at every quality with the options the frames use builds.
  for (int kind = 1; kind <= 3; ++kind)
    for (int quality = 0; quality <= 3; ++quality)
      for (int options = 0; options < 4; ++options) {
        const int specular = options & 1, texture = (options >> 1) & 1;
        TShader* shader = render::GetLightShader(kind, quality, specular, texture, kind == 2, 0, 0, kind == 2, 1);
        ASSERT_TRUE(shader) << kind << " " << quality << " " << options;
        const int built = render::LightShaderCount();
        EXPECT_EQ(render::GetLightShader(kind, quality, specular, texture, kind == 2, 0, 0, kind == 2, 1), shader);
        EXPECT_EQ(render::LightShaderCount(), built);
      }
  EXPECT_EQ(render::GetLightShader(4, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(render::GetLightShader(1, 4, 0, 0, 0, 0, 0, 0, 0), nullptr);
}

TEST_F(LightPass, TheIntensityCallbackScalesTheColourAndKeepsItsAlpha) {
  Ref<TMesh> wall = Wall(5, kAlbedo);
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->SetColor(TVec4{0.6f, 0.6f, 0.6f, 0}.Pointer(), 0);
  const auto half = +[](void*) -> float { return 0.5f; };
  sun->SetCallback(reinterpret_cast<void*>(half), TLight::kIntensityCallback);
  const Image image = Frame();
  EXPECT_FLOAT_EQ(sun->intensity, 0.5f);
  EXPECT_TRUE(Near(image.At(32, 32), Lit(kAlbedo, kAmbient.x + 0.3f), 3)) << image.At(32, 32);
  GLfloat diffuse[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[0], 0.3f);
  EXPECT_FLOAT_EQ(diffuse[3], 0);
}

}  // namespace
}  // namespace light_test
