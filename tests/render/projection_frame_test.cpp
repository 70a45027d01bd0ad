// The same scene through a perspective and an orthographic main camera, in
// whole frames of 64 x 48: the light pass, distance fog, depth of field,
// ambient occlusion, edge antialiasing and the caustics read the scene depth
// back into eye space through whichever projection drew it.
//
// The wall's front face lies 4 units ahead, where both views are 8 by 6
// units wide (the perspective one at zoom 1, the orthographic one at zoom
// 8): every pixel of it shows the same point of the world in both, so what
// falls on it comes out alike.
#include <algorithm>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/render/point_light.h"
#include "engine/render/spot_light.h"
#include "engine/scene/world.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

constexpr int kPerspective = TCamera::kPerspective, kOrthographic = TCamera::kOrthographic;

const char* Name(int mode) { return mode == kPerspective ? "perspective" : "orthographic"; }

class Projections : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!fw_) return;
    Plain({0, 0, 0, 1}, kWidth, kHeight);
    fw_->main->world->AmbientLight = {0.1f, 0.1f, 0.1f};
  }
  // A grey wall filling the view, its front face 4 ahead.
  void Wall() { walls_.push_back(Box({0, 0, 5}, {0.8f, 0.8f, 0.8f, 1}, {40, 40, 2})); }
  // One frame through the main camera in that projection.
  Image Through(int mode) {
    MainCamera().projMode = mode;
    MainCamera().SetZoom(mode == kPerspective ? 1.0f : 8.0f);
    return Frame();
  }
  // The largest difference of a pixel between two frames.
  static int Largest(const Image& a, const Image& b, int& x, int& y) {
    int most = -1;
    for (int j = 0; j < kHeight; ++j)
      for (int i = 0; i < kWidth; ++i)
        if (const int d = Distance(a.At(i, j), b.At(i, j)); d > most) most = d, x = i, y = j;
    return most;
  }
  void ExpectAlike(const Image& perspective, const Image& orthographic, int tolerance) {
    int x = 0, y = 0;
    const int most = Largest(perspective, orthographic, x, y);
    EXPECT_LE(most, tolerance) << "at " << x << ", " << y << ": perspective " << perspective.At(x, y)
                               << ", orthographic " << orthographic.At(x, y);
  }

  std::vector<Ref<TMesh>> walls_;
};

enum class Lighting { kPoint, kSpot, kDirectional, kFog };

struct LightCase {
  const char* name;
  Lighting lighting;
};

class ProjectionLighting : public Projections, public testing::WithParamInterface<LightCase> {
 protected:
  // The light of the case; its colour's alpha 0 leaves out the highlight,
  // which a perspective view sees from the eye and an orthographic one
  // from straight ahead.
  Ref<TEntity> Light() {
    const float white[4] = {1, 1, 1, 0};
    Ref<TLight> light;
    switch (GetParam().lighting) {
      case Lighting::kPoint:
        light = CreatePointLight(3, nullptr);
        light->SetPositionf(0.5f, 0.3f, 2.5f, 1);
        break;
      case Lighting::kSpot:
        light = CreateSpotLight(10, nullptr);
        light->SetConeAngles(12.5f, 27.5f);
        light->SetPositionf(0.3f, 0, 0.5f, 1);
        break;
      case Lighting::kDirectional:
        light = CreateDirectionalLight(nullptr);
        light->SetRotationf(10, -15, 0, 1);
        break;
      case Lighting::kFog:
        Renderer().SetDistanceFog(1);
        Renderer().SetDistanceFogColor({1, 0, 0, 1});
        Renderer().SetDistanceFogRange(0, 9);
        return nullptr;
    }
    light->SetColor(white, 0);
    return light;
  }
};

TEST_P(ProjectionLighting, TheWallComesOutAlikeThroughEitherProjection) {
  Wall();
  const Image unlit = Through(kPerspective);
  Ref<TEntity> light = Light();
  const Image perspective = Through(kPerspective);
  const Image orthographic = Through(kOrthographic);
  // The light (or the fog) shows in the middle of the view...
  EXPECT_GT(Distance(perspective.At(32, 24), unlit.At(32, 24)), 60)
      << "unlit " << unlit.At(32, 24) << ", lit " << perspective.At(32, 24);
  // ...and falls the same on every pixel of the wall.
  ExpectAlike(perspective, orthographic, 9);
}

const LightCase kLightCases[] = {
    {"PointLight", Lighting::kPoint},
    {"SpotLight", Lighting::kSpot},
    {"DirectionalLight", Lighting::kDirectional},
    {"DistanceFog", Lighting::kFog},
};

INSTANTIATE_TEST_SUITE_P(Lights, ProjectionLighting, testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ProjectionEffects : public Projections, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Projections::SetUp();
    if (!fw_) return;
    fw_->main->world->AmbientLight = {1, 1, 1};
    // The wall in two colours, meeting down the middle of the view, and a
    // box turned on it above the middle, half a unit deep.
    walls_.push_back(Box({-10, 0, 5}, {1, 0, 0, 1}, {20, 40, 2}));
    walls_.push_back(Box({10, 0, 5}, {0, 0, 1, 1}, {20, 40, 2}));
    box_ = Box({0.6f, 1, 3.75f}, {1, 1, 0, 1}, {1, 1, 0.5f});
    box_->SetRotationf(0, 0, 30, 1);
  }
  Image Frame() { return Through(GetParam()); }

  Ref<TMesh> box_;
};

// Far depth of field, ambient occlusion and edge antialiasing decide by the
// distances the depth gives: the wall 4 ahead, the box face 3.5.
TEST_P(ProjectionEffects, DepthEffectsJudgeDistancesAlike) {
  const Image plain = Frame();
  // Where the two colours meet, low in the view, far from the box.
  const auto seamChanged = [&](const Image& image) {
    int changed = 0;
    for (int y = 34; y < 46; ++y)
      for (int x = 28; x < 36; ++x) changed += Distance(image.At(x, y), plain.At(x, y)) > 12 ? 1 : 0;
    return changed;
  };
  TRenderer& r = Renderer();
  r.SetFarDOF(1);
  r.SetFarDOFRange(1, 2);
  EXPECT_GT(seamChanged(Frame()), 10) << "the wall lies beyond the far blur";
  r.SetFarDOFRange(10, 20);
  EXPECT_EQ(seamChanged(Frame()), 0) << "the wall lies before the far blur";
  r.SetFarDOF(0);

  // The box's rim stands out from the wall by depth alone (the same facing).
  r.SetAntialias(1);
  const Image smooth = Frame();
  r.SetAntialias(0);
  int softened = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Sum(smooth.At(x, y)) != Sum(plain.At(x, y))) ++softened;
  EXPECT_GT(softened, 10) << "the box's rim is softened";
  EXPECT_LT(seamChanged(smooth), 3) << "the seam between the colours is no rim";

  for (int variant : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "ambient occlusion " << variant);
    r.SetSSAO(variant);
    const Image occluded = Frame();
    int darker = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_LE(Sum(occluded.At(x, y)), Sum(plain.At(x, y)) + 3) << x << ", " << y;
        if (Sum(occluded.At(x, y)) + 10 < Sum(plain.At(x, y))) ++darker;
      }
    EXPECT_GT(darker, 0) << "the wall around the box is shut in";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ProjectionEffects, testing::Values(kPerspective, kOrthographic),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Under water with the sun behind the camera (without a highlight, as
// above): the caustics on the wall, the submersion fog and the forced far
// depth of field. (The caustics frame and the wobble follow the application
// time, which only an update moves.)
TEST_F(Projections, UnderWaterTheWallComesOutAlikeThroughEitherProjection) {
  Wall();
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 0};
  sun->SetColor(grey, 0);
  TRenderer& r = Renderer();
  r.SetWater(1);
  r.SetWaterHeight(100);
  r.SetWaterVisibility(0, 40);
  const Image perspective = Through(kPerspective);
  const Image orthographic = Through(kOrthographic);
  ASSERT_EQ(r.causticsenabled, 1);
  // The caustics draw a pattern on the evenly lit wall.
  int lo = 3 * 255, hi = 0;
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 56; ++x) {
      lo = std::min(lo, Sum(perspective.At(x, y)));
      hi = std::max(hi, Sum(perspective.At(x, y)));
    }
  EXPECT_GT(hi - lo, 15) << "no caustics";
  ExpectAlike(perspective, orthographic, 9);
}

}  // namespace
}  // namespace renderer_test
