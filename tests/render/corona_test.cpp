// Coronas through a camera: the fade in by 0.15 a frame (times the
// application speed) once the occlusion query of the centre answers, the
// fade out with distance (a band of no width is an edge) and behind a wall,
// the sprite hidden where nearer geometry stands before it, one fade per
// camera (forgotten when the camera is freed, reset when the corona is
// hidden), the radius for the distance, and the program that must exist.
// The queries' answers are waited for after each frame, so a frame's query
// has answered by the next one.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "camera_render_fixture.h"
#include "engine/core/abstract_path.h"
#include "engine/platform/apptime.h"
#include "engine/render/corona.h"
#include "engine/scene/render_view.h"
#include "include/engine.h"

namespace camera_render_test {
namespace {

class CoronaTest : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    // A 60 Hz speed of 1: one step of 0.15 per frame.
    apptime::Reset();
    culling_ = RenderView::OcclusionCulling();
  }
  void TearDown() override {
    RenderView::SetOcclusionCulling(culling_);
    CameraRenderTest::TearDown();
  }

  // One frame, its queries answered.
  void Frame(TCamera& camera) {
    RenderFrame(camera);
    glFinish();
  }
  static float Fade(const TCorona& corona, const TCamera& camera) {
    auto it = corona.cameramap.find(&camera);
    return it == corona.cameramap.end() ? -1.0f : it->second->a;
  }
  static Ref<TCorona> Corona(const TVec3& at, float radius) {
    Ref<TCorona> c = engine::CreateCorona(nullptr);
    c->SetPosition(at, 1);
    c->SetRadius(radius, -1);
    return c;
  }
  // The brightness of the pixel at the middle of the target.
  int Middle() const { return Read(0).At(kSize / 2, kSize / 2).r; }

  int culling_ = 1;
};

TEST_F(CoronaTest, AVisibleCoronaReachesFullOpacityAfterSevenAnsweredFrames) {
  Ref<TCorona> corona = Corona({0, 0, 10}, 1);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  // The occlusion switch does not matter: the corona queries regardless.
  RenderView::SetOcclusionCulling(0);
  for (int frame = 1; frame <= 10; ++frame) {
    Frame(*camera);
    // The first frame only issues the query.
    EXPECT_NEAR(Fade(*corona, *camera), std::min(1.0f, 0.15f * static_cast<float>(frame - 1)), 1e-5f)
        << "frame " << frame;
  }
  EXPECT_EQ(corona->visible, 1);
  EXPECT_GT(Middle(), 100);
}

// A test clock the application time samples (milliseconds set by hand),
// for the life of the object.
class HandClock {
 public:
  HandClock() {
    now = 0;
    apptime::SetClock([] { return now; });
    apptime::Reset();
  }
  ~HandClock() {
    apptime::SetClock(nullptr);
    apptime::Reset();
  }
  HandClock(const HandClock&) = delete;
  HandClock& operator=(const HandClock&) = delete;
  static inline double now = 0;
};

TEST_F(CoronaTest, AtThirtyFramesASecondTheFadeStepsTwiceAsFar) {
  HandClock clock;
  double& clockNow = HandClock::now;
  // The smoothed speed settles at 2 for frames of 1/30 s.
  for (int i = 0; i < 200; ++i) {
    apptime::Update();
    clockNow += 1000.0 / 30.0;
  }
  const float speed = apptime::Speed();
  Ref<TCorona> corona = Corona({0, 0, 10}, 1);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  for (int frame = 1; frame <= 4; ++frame) {
    Frame(*camera);
    EXPECT_NEAR(Fade(*corona, *camera), std::min(1.0f, 0.15f * speed * static_cast<float>(frame - 1)), 1e-4f)
        << "frame " << frame;
  }
  EXPECT_NEAR(speed, 2, 1e-3f);
}

struct DistanceCase {
  const char* name;
  float distance;
  float fade;  // of the far-fade band 75 .. 100
};

class CoronaDistance : public CoronaTest, public testing::WithParamInterface<DistanceCase> {};

TEST_P(CoronaDistance, FadesOutBetweenSeventyFiveAndAHundredUnits) {
  const DistanceCase& c = GetParam();
  // Sprites of the same size on the screen at every distance.
  Ref<TCorona> reference = Corona({0, 0, 20}, 5);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  for (int frame = 0; frame < 9; ++frame) Frame(*camera);
  const int full = Middle();
  ASSERT_GT(full, 100);
  reference->Free();

  Ref<TCorona> corona = Corona({0, 0, c.distance}, c.distance / 4);
  for (int frame = 0; frame < 9; ++frame) Frame(*camera);
  EXPECT_NEAR(Middle(), full * c.fade, 6) << "full " << full;
  if (c.fade == 0) {
    EXPECT_EQ(Fade(*corona, *camera), 0);
    EXPECT_EQ(Read(0).CountOther(kBackground), 0);
  }
}

const DistanceCase kDistanceCases[] = {
    {"Near", 50, 1}, {"InTheBand", 80, 0.8f}, {"DeepInTheBand", 90, 0.4f}, {"AtTheEnd", 100, 0}, {"Beyond", 120, 0},
};

INSTANTIATE_TEST_SUITE_P(Coronas, CoronaDistance, testing::ValuesIn(kDistanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BandCase {
  const char* name;
  float nearFade, farFade;  // the entity's view distances
  float distance;
  bool shown;
};

class CoronaBand : public CoronaTest, public testing::WithParamInterface<BandCase> {};

// A band of no width is a hard edge at its end (no division by its width);
// without a far distance the corona never fades with distance.
TEST_P(CoronaBand, DecidesWhetherTheCoronaIsQueriedAndShown) {
  const BandCase& c = GetParam();
  Ref<TCorona> corona = Corona({0, 0, c.distance}, c.distance / 4);
  corona->viewDistance1 = c.nearFade;
  corona->viewDistance2 = c.farFade;
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  for (int frame = 0; frame < 9; ++frame) Frame(*camera);
  EXPECT_EQ(Fade(*corona, *camera), c.shown ? 1 : 0);
  EXPECT_EQ(corona->GetQuery(camera.get(), 0) != nullptr, c.shown) << "queried only while it can be seen";
  if (c.shown)
    EXPECT_GT(Middle(), 100);
  else
    EXPECT_EQ(Read(0).CountOther(kBackground), 0);
}

const BandCase kBandCases[] = {
    {"InsideAnEdge", 30, 30, 20, true},
    {"AtAnEdge", 30, 30, 30, true},
    {"BeyondAnEdge", 30, 30, 40, false},
    {"NoFarDistance", 0, 0, 150, true},
};

INSTANTIATE_TEST_SUITE_P(Coronas, CoronaBand, testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoronaTest, TheRadiusFollowsTheDistance) {
  Ref<TCorona> corona = Corona({0, 0, 50}, 1);
  corona->SetRadius(1, 3);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Frame(*camera);
  EXPECT_FLOAT_EQ(corona->radius, 2);
  EXPECT_NEAR(corona->angle, 180, 1e-3f);
}

TEST_F(CoronaTest, SetRadiusWithMinusOneTakesTheNearRadiusForBoth) {
  Ref<TCorona> corona = Corona({1, 2, 3}, 1);
  EXPECT_EQ(::SetCoronaRadius(corona.get(), 2, -1), 0);
  EXPECT_EQ(corona->radius1, 2);
  EXPECT_EQ(corona->radius2, 2);
  // The box is the cube of the larger radius.
  EXPECT_EQ(corona->aabb, [] {
    TAABB b = TAABB::FromCorners(-1, 0, 1, 3, 4, 5);
    b.radius = 2;
    return b;
  }());
  corona->SetRadius(1, 4);
  EXPECT_FLOAT_EQ(corona->aabb.w, 8);
}

TEST_F(CoronaTest, FadesOutBehindAWall) {
  Ref<TCorona> corona = Corona({0, 0, 10}, 1);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  for (int frame = 0; frame < 9; ++frame) Frame(*camera);
  ASSERT_EQ(Fade(*corona, *camera), 1);

  Ref<TMesh> wall = Cube({0, 0, 5}, {0, 0, 1, 1});
  wall->SetScalef(4, 4, 0.5f);
  float last = 1;
  for (int frame = 0; frame < 8; ++frame) {
    Frame(*camera);
    const float a = Fade(*corona, *camera);
    EXPECT_LE(a, last) << "frame " << frame;
    last = a;
  }
  EXPECT_EQ(last, 0);
  EXPECT_EQ(corona->visible, 0);
  // Nothing but the wall is left: no red, green or white glow over it.
  const Image image = Read(0);
  EXPECT_EQ(image.At(kSize / 2, kSize / 2).r, 0);
}

TEST_F(CoronaTest, NearerGeometryHidesThePartOfTheSpriteBehindIt) {
  // A blue post before the right part of the sprite, the centre left in
  // view: the corona fades in fully, and the post's pixels stay its own.
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> post = Cube({0.9f, 0, 6}, {0, 0, 1, 1});
  post->SetScalef(1.2f, 4, 0.2f);
  RenderFrame(*camera);
  const Image alone = Read(0);
  int x0, y0, x1, y1;
  Projected(*camera, post->aabb, x0, y0, x1, y1);
  ASSERT_GT(x1 - x0, 4);

  Ref<TCorona> corona = Corona({0, 0, 10}, 4);
  for (int frame = 0; frame < 9; ++frame) Frame(*camera);
  ASSERT_EQ(Fade(*corona, *camera), 1);
  const Image behind = Read(0);
  EXPECT_GT(Middle(), 100);
  int changed = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) changed += behind.At(x, y) == alone.At(x, y) ? 0 : 1;
  EXPECT_EQ(changed, 0) << behind.Map(alone.At(x0, y0));

  // Without the post the sprite shows there.
  post->Free();
  Frame(*camera);
  const Image open = Read(0);
  int glowing = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) glowing += open.At(x, y).r > 20 ? 1 : 0;
  EXPECT_GT(glowing, (x1 - x0) * 4) << open.Map(kBackground);
}

TEST_F(CoronaTest, EachCameraHasItsOwnFade) {
  Ref<TCorona> corona = Corona({0, 0, 10}, 1);
  Ref<TCamera> first = PlaceCamera({0, 0, 0});
  Ref<TCamera> second = PlaceCamera({0, 0, 1});
  for (int frame = 0; frame < 5; ++frame) Frame(*first);
  for (int frame = 0; frame < 2; ++frame) Frame(*second);
  EXPECT_NEAR(Fade(*corona, *first), 0.6f, 1e-5f);
  EXPECT_NEAR(Fade(*corona, *second), 0.15f, 1e-5f);

  // A freed camera leaves the fades and the queries of every corona.
  second->Free();
  EXPECT_EQ(corona->cameramap.size(), 1u);
  EXPECT_EQ(Fade(*corona, *second), -1);
  EXPECT_EQ(corona->GetQuery(second.get(), 0), nullptr);
  EXPECT_EQ(corona->GetQuery(second.get(), 1), nullptr);
  EXPECT_NEAR(Fade(*corona, *first), 0.6f, 1e-5f);
}

TEST_F(CoronaTest, AHiddenCoronaStartsAgainFromNothing) {
  Ref<TCorona> corona = Corona({0, 0, 10}, 1);
  Ref<TCamera> first = PlaceCamera({0, 0, 0});
  Ref<TCamera> second = PlaceCamera({0, 0, 1});
  for (int frame = 0; frame < 4; ++frame) {
    Frame(*first);
    Frame(*second);
  }
  corona->Hide();
  EXPECT_EQ(Fade(*corona, *first), 0);
  EXPECT_EQ(Fade(*corona, *second), 0);
  Frame(*first);
  EXPECT_TRUE(first->CoronaDrawQueue.empty());
  EXPECT_EQ(Read(0).CountOther(kBackground), 0);
  corona->Show();
  Frame(*first);
  EXPECT_LE(Fade(*corona, *first), 0.15f + 1e-5f);
}

TEST_F(CoronaTest, ACopyKeepsItsRadii) {
  Ref<TCorona> corona = Corona({0, 0, 10}, 1);
  corona->SetRadius(1.5f, 2.5f);
  corona->occlusionfade = 0.5f;
  Ref<TEntity> made = corona->Copy(0);
  auto* copy = dynamic_cast<TCorona*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->radius1, 1.5f);
  EXPECT_EQ(copy->radius2, 2.5f);
  EXPECT_EQ(copy->occlusionfade, 0.5f);
  EXPECT_FLOAT_EQ(copy->aabb.w, 5);
  EXPECT_TRUE(world_->coronas->Contains(copy));
  copy->Free();
  EXPECT_FALSE(world_->coronas->Contains(copy));
}

TEST_F(CoronaTest, AMissingCoronaProgramIsAnEngineError) {
  // Each death runs in a fresh process, where no corona program was loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Ref<TCorona> corona = Corona({0, 0, 10}, 1);
        Ref<TCamera> camera = PlaceCamera({0, 0, 0});
        paths::ClearAbstractPaths();
        // The first frame issues the query; the second draws.
        ::RenderWorld(0);
        glFinish();
        ::RenderWorld(0);
        std::exit(0);
      },
      testing::ExitedWithCode(255), "Error: Failed to load shader\\.");
}

}  // namespace
}  // namespace camera_render_test
