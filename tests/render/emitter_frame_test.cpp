// Emitters and coronas in the framework's deferred frame: drawn into the
// geometry buffer, they come out of the light pass in their own colour,
// neither darkened by the ambient light nor lost over the background.
#include <GL/glew.h>

#include "engine/render/corona.h"
#include "engine/render/emitter.h"
#include "engine/scene/world.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

const TVec4 kBlack{0, 0, 0, 1};
constexpr int kSize = 48;

class GlowFrame : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!fw_) return;
    Plain(kBlack, kSize, kSize);
    fw_->main->world->AmbientLight = {0.25f, 0.25f, 0.25f};
    render::SeedParticleRandom(7);
  }
  // The brightest pixel of each channel.
  static Rgb Brightest(const Image& image) {
    Rgb most;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const Rgb c = image.At(x, y);
        most = {std::max(most.r, c.r), std::max(most.g, c.g), std::max(most.b, c.b)};
      }
    return most;
  }
};

TEST_F(GlowFrame, ParticlesKeepTheirOwnColour) {
  Ref<TEmitter> e = CreateEmitter(30, 4000, nullptr, TEmitter::kContinuous, nullptr);
  e->SetPositionf(0, 0, 4, 1);
  e->SetVelocity(TVec3{0, 0, 0}, nullptr);
  e->SetWaver(0);
  e->SetArea(TVec3{0.5f, 0.5f, 0.5f});
  e->SetRadius(0.6f, 0.6f);
  e->SetColorf(1, 0.5f, 0, 1, 0);
  e->CatchUp();
  const Image image = Frame();
  const Rgb most = Brightest(image);
  // Many overlapping sprites at full strength in their middle: the colour
  // itself, far above what the ambient light (a quarter) would leave.
  EXPECT_GT(most.r, 200) << image.Map(ToRgb(kBlack), 1);
  EXPECT_NEAR(most.g, most.r / 2, 16) << most;
  EXPECT_LE(most.b, 2) << most;
  EXPECT_GT(image.CountUnlike(ToRgb(kBlack), 1), 20);
}

TEST_F(GlowFrame, ACoronaGlowsInItsOwnColourOnceItsQueryHasAnswered) {
  Ref<TCorona> corona = CreateCorona(nullptr);
  corona->SetPositionf(0, 0, 10, 1);
  corona->SetRadius(3, -1);
  corona->SetColorf(0, 1, 1, 1, 0);
  Image image = Frame();
  for (int frame = 0; frame < 10; ++frame) {
    glFinish();
    image = Frame();
  }
  const Rgb middle = image.At(kSize / 2, kSize / 2);
  EXPECT_EQ(middle.r, 0) << middle;
  EXPECT_GT(middle.g, 200) << middle;
  EXPECT_NEAR(middle.b, middle.g, 2) << middle;
  // The glow falls off towards the sprite's rim.
  EXPECT_LT(image.At(kSize / 2, kSize / 2 - 6).g, middle.g);
}

}  // namespace
}  // namespace renderer_test
