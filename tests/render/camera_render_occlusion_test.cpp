// The occlusion side of a camera's frame and its lights: an entity whose
// query has not answered yet is not queried again and is drawn or skipped
// by its previous answer (the driver here answers at once, so the pending
// query is a stand-in); the bound of the occlusion queue; the visible lights
// by kind, their due queries and the shadow maps they are asked for.
#include <GL/glew.h>

#include <utility>

#include "camera_render_fixture.h"
#include "engine/platform/query.h"
#include "engine/render/light.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"

namespace camera_render_test {
namespace {

// A query whose answer the test decides: whether it has arrived, and how
// many samples passed.
class FixedQuery : public TQuery {
 public:
  FixedQuery(int available, int samples) : available_(available), samples_(samples) {}
  int Available() override { return available_; }
  int GetResult() override { return samples_; }

 private:
  int available_, samples_;
};

// A point light that counts the shadow maps it is asked to draw.
class CountingLight : public TLight {
 public:
  int GetClass() const override { return kClassPointLight; }
  void RenderShadow(TCamera&) override {
    ++shadows;
    // A shadow pass draws into buffers of its own.
    SetBuffer(BackBuffer());
  }
  int shadows = 0;
};

class CameraOcclusionTest : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    RenderView::SetOcclusionCulling(1);
  }
  void TearDown() override {
    render::SetShadowQuality(2);
    CameraRenderTest::TearDown();
  }
};

// ---- entities ------------------------------------------------------------------

struct PendingCase {
  const char* name;
  int currentAvailable;  // the current query: answered or not
  int currentSamples;
  int previousSamples;  // -1: no previous query
  bool drawn;
  bool queriedAgain;
};

class PendingQueries : public CameraOcclusionTest, public testing::WithParamInterface<PendingCase> {};

// The queried entity is a pivot holding the cube: a mesh hands its surfaces
// over before its own occlusion test, so the test decides about what the
// entity holds below it.
TEST_P(PendingQueries, AnUnansweredQueryIsNotReissuedAndTheLastAnswerDecides) {
  const PendingCase& c = GetParam();
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  // Its box (the cube's) must not hold the camera, or it is never queried.
  Ref<TPivot> cube = CreatePivot(nullptr);
  cube->SetPosition(TVec3{0, 0, 4}, 1);
  Ref<TMesh> held = Cube({0, 0, 4});
  held->SetParent(cube.get(), 1);
  cube->EnableQueries();
  Ref<TQuery> current = New<FixedQuery>(c.currentAvailable, c.currentSamples);
  current->everdrawn = 1;
  cube->SetQuery(camera.get(), current.get(), 0);
  if (c.previousSamples >= 0) {
    Ref<TQuery> previous = New<FixedQuery>(1, c.previousSamples);
    cube->SetQuery(camera.get(), previous.get(), 1);
  }

  RenderFrame(*camera);
  EXPECT_EQ(world_->MeshesDrawn, c.drawn ? 1 : 0);
  EXPECT_EQ(Read(0).CountOther(kBackground) > 0, c.drawn);
  if (c.queriedAgain) {
    EXPECT_NE(cube->GetQuery(camera.get(), 0), current.get()) << "a new query is current";
    EXPECT_EQ(cube->GetQuery(camera.get(), 1), current.get()) << "the answered one is kept as the previous";
  } else {
    EXPECT_EQ(cube->GetQuery(camera.get(), 0), current.get()) << "the pending query stays";
  }
}

const PendingCase kPendingCases[] = {
    {"PendingWithoutAPreviousAnswerIsDrawn", 0, 0, -1, true, false},
    {"PendingAfterASeenAnswerIsDrawn", 0, 0, 100, true, false},
    {"PendingAfterAnOccludedAnswerIsSkipped", 0, 0, 0, false, false},
    {"AnsweredVisibleIsDrawnAndQueriedAgain", 1, 100, -1, true, true},
    {"AnsweredOccludedIsSkippedButQueriedAgain", 1, 2, -1, false, true},
};

INSTANTIATE_TEST_SUITE_P(Queries, PendingQueries, testing::ValuesIn(kPendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraOcclusionTest, TheOcclusionQueueKeepsOneSlotFree) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> cube = Cube({0, 0, 4});
  camera->DrawBegin();
  EXPECT_EQ(camera->OcclusionUpdateEntityCount, 0);
  for (int i = 0; i < TCamera::kQueueLength; ++i) camera->QueueOcclusionUpdate(*cube);
  EXPECT_EQ(camera->OcclusionUpdateEntityCount, TCamera::kQueueLength - 1);
  EXPECT_FALSE(camera->OcclusionQueueHasRoom());
  camera->DrawEnd();
  EXPECT_EQ(camera->OcclusionUpdateEntityCount, 0);
  EXPECT_TRUE(camera->OcclusionUpdateEntities.empty());
}

TEST_F(CameraOcclusionTest, DrawEndIssuesTheQueuedQueries) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<TMesh> cube = Cube({0, 0, 4});
  cube->EnableQueries();
  RenderFrame(*camera);
  TQuery* first = cube->GetQuery(camera.get(), 0);
  ASSERT_NE(first, nullptr) << "the cube was queued and queried";
  glFinish();
  EXPECT_EQ(first->Available(), 1);
  EXPECT_GE(first->GetResult(), 4) << "its box is in plain view";
  RenderFrame(*camera);
  EXPECT_EQ(cube->GetQuery(camera.get(), 1), first);
  EXPECT_EQ(world_->MeshesDrawn, 1);
}

// ---- lights --------------------------------------------------------------------

struct LightCase {
  const char* name;
  TVec3 position;
  bool hidden;
  int pending;          // the current query has not answered
  int previousSamples;  // -1: none
  bool listed;          // in the point-light queue
  bool queried;         // queued for a new query
};

class LightQueues : public CameraOcclusionTest, public testing::WithParamInterface<LightCase> {};

TEST_P(LightQueues, VisibleLightsAreListedAndDueQueriesQueued) {
  const LightCase& c = GetParam();
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<CountingLight> light = New<CountingLight>();
  light->SetPosition(c.position, 1);
  light->EnableQueries();
  if (c.hidden) light->Hide();
  if (c.pending) {
    Ref<TQuery> pending = New<FixedQuery>(0, 0);
    light->SetQuery(camera.get(), pending.get(), 0);
  }
  if (c.previousSamples >= 0) {
    Ref<TQuery> previous = New<FixedQuery>(1, c.previousSamples);
    light->SetQuery(camera.get(), previous.get(), 1);
  }

  world_->renderelements = 0xB313;
  camera->CopyCullRanges();
  camera->DrawBegin();
  EXPECT_EQ(camera->PointLightDrawQueue.size(), c.listed ? 1u : 0u);
  EXPECT_EQ(world_->stats_lightsdrawn, c.listed ? 1 : 0);
  EXPECT_EQ(camera->OcclusionUpdateSpecialEntityCount, c.queried ? 1 : 0);
  EXPECT_TRUE(camera->SpotLightDrawQueue.empty());
  EXPECT_TRUE(camera->DirectionalLightDrawQueue.empty());
  camera->DrawMid();
  camera->DrawEnd();
  // The queues stay for the light pass after the frame.
  EXPECT_EQ(camera->PointLightDrawQueue.size(), c.listed ? 1u : 0u);
}

const LightCase kLightCases[] = {
    {"InView", {0, 0, 5}, false, 0, -1, true, true},
    {"Hidden", {0, 0, 5}, true, 0, -1, false, false},
    {"Behind", {0, 0, -5}, false, 0, -1, false, false},
    {"PendingAndSeenBefore", {0, 0, 5}, false, 1, 100, true, false},
    {"PendingAndOccludedBefore", {0, 0, 5}, false, 1, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Lights, LightQueues, testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShadowCase {
  const char* name;
  int quality;
  int castshadows;
  bool hidden;
  int maps;
};

class ShadowMaps : public CameraOcclusionTest, public testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowMaps, OnlyVisibleCastingLightsDrawShadowsAtANonZeroQuality) {
  const ShadowCase& c = GetParam();
  render::SetShadowQuality(c.quality);
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<CountingLight> light = New<CountingLight>();
  light->SetPosition(TVec3{0, 0, 5}, 1);
  light->castshadows = c.castshadows;
  if (c.hidden) light->Hide();
  Ref<TMesh> cube = Cube({0, 0, 3});
  RenderFrame(*camera);
  EXPECT_EQ(light->shadows, c.maps);
  EXPECT_EQ(CurrentBuffer(), target_.get()) << "the camera's buffer is current again";
  EXPECT_GT(Read(0).CountOther(kBackground), 0) << "the view is drawn after the shadow passes";
}

const ShadowCase kShadowCases[] = {
    {"DefaultQuality", 2, 3, false, 1},
    {"QualityZero", 0, 3, false, 0},
    {"CastsNoShadows", 2, 0, false, 0},
    {"HiddenLight", 2, 3, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Lights, ShadowMaps, testing::ValuesIn(kShadowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShadowQuality, OutOfRangeValuesGiveZero) {
  const std::pair<int, int> cases[] = {{3, 3}, {0, 0}, {4, 0}, {-1, 0}, {2, 2}};
  for (const auto& [given, kept] : cases) {
    render::SetShadowQuality(given);
    EXPECT_EQ(render::ShadowQuality(), kept) << given;
  }
}

}  // namespace
}  // namespace camera_render_test
