// Whole frames of the framework's renderer, read back: the background, a lit
// cube, new targets after a resize, the settings a frame changes for itself,
// the host's 2D state around a frame, the statistics overlay and the named
// globals of the composed image.
#include <GL/glew.h>

#include "engine/core/globals.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/scene/world.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

class RendererFrame : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!fw_) return;
    Plain(kBackground);
  }
  // A cube of edge 1 with that colour, `distance` in front of the main
  // camera (which looks along +z from the origin).
  Ref<TMesh> CubeAhead(float distance, const TVec4& color) {
    Ref<TMesh> cube = CreateCube(nullptr);
    cube->SetPositionf(0, 0, distance, 1);
    cube->SetColor(color.Pointer(), 0);
    return cube;
  }
};

TEST_F(RendererFrame, BackgroundOnlyFillsTheBackgroundColour) {
  const struct {
    int width, height;  // 0: the window
  } targets[] = {{0, 0}, {40, 24}, {9, 9}};
  for (const auto& t : targets) {
    SCOPED_TRACE(testing::Message() << t.width << " x " << t.height);
    if (t.width) UseTarget(t.width, t.height);
    const Image image = Frame();
    ASSERT_GT(image.Width(), 0);
    EXPECT_EQ(image.CountUnlike(ToRgb(kBackground), 1), 0) << image.Map(ToRgb(kBackground), 1);
  }
}

TEST_F(RendererFrame, CubeAheadCoversItsPixelsAtAmbientTimesAlbedo) {
  UseTarget(64, 64);
  const TVec4 albedo{0.8f, 0.4f, 0.2f, 1};
  Ref<TMesh> cube = CubeAhead(3, albedo);
  const TVec3 ambient = fw_->main->world->AmbientLight;
  const Rgb lit = ToRgb({albedo.x * ambient.x, albedo.y * ambient.y, albedo.z * ambient.z, 1});
  const Image image = Frame();
  // The front face lies 2.5 in front of the camera and reaches 0.5 to each
  // side: with the 90 degree field that is 0.2 of the half-width, so pixels
  // 25.6 to 38.4 on both axes of the 64 x 64 target.
  int covered = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 27 && x <= 37 && y >= 27 && y <= 37;
      const bool outside = x < 25 || x > 39 || y < 25 || y > 39;
      const Rgb c = image.At(x, y);
      if (inside) {
        EXPECT_TRUE(Near(c, lit, 2)) << x << ", " << y << ": " << c << " not " << lit;
      }
      if (outside) {
        EXPECT_TRUE(Near(c, ToRgb(kBackground), 1)) << x << ", " << y << ": " << c;
      }
      if (Near(c, lit, 2)) ++covered;
    }
  }
  EXPECT_NEAR(covered, 13 * 13, 2 * 13) << image.Map(ToRgb(kBackground), 1);
}

TEST_F(RendererFrame, ResizeRebuildsEveryTargetAtTheNewSize) {
  const struct {
    int width, height;
  } sizes[] = {{32, 32}, {48, 24}, {20, 36}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    UseTarget(s.width, s.height);
    const Image image = Frame();
    TRenderer& r = Renderer();
    for (TBuffer* b : {r.gbuffer.get(), r.lightbuffer.get(), r.postbuffer[0].get(), r.postbuffer[1].get(),
                       r.transparencybuffer.get()}) {
      ASSERT_TRUE(b);
      EXPECT_EQ(b->Width(), s.width);
      EXPECT_EQ(b->Height(), s.height);
    }
    // The transparency target draws onto the geometry buffer's colour 0 and
    // tests against its depth.
    EXPECT_EQ(r.transparencybuffer->colorbuffer[0], r.gbuffer->colorbuffer[0]);
    EXPECT_EQ(r.transparencybuffer->depthbuffer, r.gbuffer->depthbuffer);
    EXPECT_EQ(image.CountUnlike(ToRgb(kBackground), 1), 0) << image.Map(ToRgb(kBackground), 1);
  }
}

TEST_F(RendererFrame, ATargetOfEightPixelsOrLessDrawsNothingAndKeepsTheSettings) {
  // God rays switched on with no sun are off for a frame only; the early
  // return of a tiny target must give them back too.
  const struct {
    int width, height;
  } sizes[] = {{8, 8}, {8, 64}, {64, 8}, {32, 32}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    Renderer().SetGodRays(1);
    UseTarget(s.width, s.height);
    Frame();
    EXPECT_EQ(Renderer().godraysenabled, 1);
    EXPECT_EQ(Renderer().gbuffer != nullptr, s.width > 8 && s.height > 8);
  }
}

TEST_F(RendererFrame, GodRaysWithoutASunTakeTheEffectPathToTheSameImage) {
  UseTarget(40, 32);
  Ref<TMesh> cube = CubeAhead(2, {1, 1, 1, 1});
  const Image plain = Frame();
  Renderer().SetGodRays(1);
  const Image rays = Frame();
  EXPECT_EQ(Renderer().godraysenabled, 1);
  EXPECT_TRUE(rays == plain);
}

TEST_F(RendererFrame, BelowTheWaterTheForcedSettingsReturnAfterTheFrame) {
  UseTarget(32, 32);
  TRenderer& r = Renderer();
  r.SetFarDOF(0);
  r.SetFarDOFRange(300, 500);
  r.SetBloom(1);
  r.SetGodRays(1);
  r.SetWater(1);
  r.SetWaterHeight(5);
  ASSERT_EQ(r.PointSubmerged(MainCamera().GetPosition(1)), 1);
  Frame();
  EXPECT_EQ(r.fardofenabled, 0);
  EXPECT_EQ(r.doffarrange.x, 300);
  EXPECT_EQ(r.doffarrange.y, 500);
  EXPECT_EQ(r.bloomEnabled, 1);
  EXPECT_EQ(r.godraysenabled, 1);
  // Without a directional light there are no caustics, whatever was set.
  EXPECT_EQ(r.causticsenabled, 0);
}

TEST_F(RendererFrame, TheHostsBlendModeLeftSetDoesNotChangeTheImage) {
  UseTarget(48, 32);
  Ref<TMesh> cube = CubeAhead(2.5f, {0.9f, 0.6f, 0.3f, 1});
  const Image reference = Frame();
  const int modes[] = {draw2d::kBlendAdd, draw2d::kBlendAlpha, draw2d::kBlendMultiply, draw2d::kBlendModulate2,
                       draw2d::kBlendAlphaTest};
  for (int mode : modes) {
    SCOPED_TRACE(testing::Message() << "blend mode " << mode);
    // A HUD that ended with this mode and a half-transparent grey, with the
    // GL blending it leaves on.
    draw2d::SetBlend(mode);
    draw2d::SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const Image image = Frame();
    EXPECT_TRUE(image == reference);
    // The host gets its mode back; the colour is the engine's white.
    EXPECT_EQ(draw2d::GetBlend(), mode);
    EXPECT_EQ(ToRgb(draw2d::GetColor()), ToRgb({1, 1, 1, 1}));
    EXPECT_EQ(draw2d::GetColor().w, 1);
  }
}

TEST_F(RendererFrame, StatisticsModeZeroDrawsNoInkOneALineTwoFifteen) {
  UseTarget(220, 260);
  const int line = draw2d::FontHeight();
  ASSERT_GT(line, 0);
  const Rgb background = ToRgb(kBackground);
  const struct {
    int mode;
    int firstRow, lastRow;  // -1: no ink
  } cases[] = {
      {0, -1, -1},
      {1, 1, 1 + line},
      // Fifteen lines, 16 pixels apart from row 17 on.
      {2, 1, 17 + 13 * 16 + line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    fw_->SetStats(c.mode);
    const Image image = Frame();
    const int first = image.FirstRowUnlike(background, 1), last = image.LastRowUnlike(background, 1);
    if (c.firstRow < 0) {
      EXPECT_EQ(first, -1) << image.Map(background, 1);
      continue;
    }
    EXPECT_GE(first, c.firstRow);
    EXPECT_LE(last, c.lastRow);
    // The last line has ink within its own band.
    EXPECT_GT(last, c.lastRow - line);
  }
}

TEST_F(RendererFrame, PublishesTheComposedImageAndTheSceneDepth) {
  UseTarget(24, 16);
  Frame();
  TRenderer& r = Renderer();
  EXPECT_EQ(globals::GetObject("rendercolor"), r.postbuffer[0]->colorbuffer[0].get());
  EXPECT_EQ(globals::GetObject("renderdepth"), r.lightbuffer->depthbuffer.get());
}

TEST_F(RendererFrame, AFrameLeavesTheMainWorldCurrentAndTheOutputBound) {
  UseTarget(24, 16);
  Frame();
  EXPECT_EQ(TWorld::Current(), fw_->main->world.get());
  EXPECT_EQ(CurrentBuffer(), target_.get());
}

}  // namespace
}  // namespace renderer_test
