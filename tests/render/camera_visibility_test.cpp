// The visibility pass of the renderer's views over the scene octree: what a
// perspective camera, an orthographic one and a directional light's shadow
// view find by the octree walk is what testing every entity finds, in the
// order the walk's contract gives.
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "engine/render/directional_light.h"
#include "scene/scene_walk_fixture.h"

namespace camera_test {
namespace {

using scene_test::Found;
using scene_test::Thing;

using Sequence = std::vector<TEntity*>;
int Record(TEntity& e, SceneViewer&, void* out) { return static_cast<Sequence*>(out)->push_back(&e), 1; }

class CameraVisibility : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    world_->SetCullRange(200, 500, 800);
    things_ = scene_test::ScatterThings(*world_, 4000, 5);
    // Some cast shadows only near the view.
    for (std::size_t i = 3; i < things_.size(); i += 5) things_[i]->shadowdistance = 300;
  }

  Sequence Walked(SceneViewer& view) {
    RenderView::AdvanceRenderPass();
    Sequence out;
    world_->octree->ForEachVisibleEntityDo(view, &Record, &out, 1);
    return out;
  }
  Sequence Referenced(SceneViewer& view) {
    RenderView::AdvanceRenderPass();
    Sequence out;
    scene_test::ReferenceVisibleWalk(*world_->octree, view, &Record, &out, 1);
    return out;
  }
  Found TestedOneByOne(SceneViewer& view) {
    RenderView::AdvanceRenderPass();
    Found found;
    for (const auto& t : things_)
      if (t->viewdistance < 4 && !t->Hidden() && !t->Culled(view)) found.insert(t.get());
    return found;
  }
  void Compare(TCamera& view, const std::string& name) {
    SCOPED_TRACE(name);
    view.CopyCullRanges();
    view.UpdateViewport();
    view.UpdateFrustum();
    const Sequence walked = Walked(view);
    EXPECT_EQ(walked, Referenced(view));
    EXPECT_EQ(Found(walked.begin(), walked.end()), TestedOneByOne(view));
    EXPECT_GT(walked.size(), 20u);
    EXPECT_LT(walked.size(), things_.size() / 2);
  }

  std::vector<Ref<Thing>> things_;
};

TEST_F(CameraVisibility, TheOctreeWalkFindsWhatTestingEveryEntityFinds) {
  Ref<TCamera> perspective = PlaceCamera({50, 80, -400}, {8, -5, 0});
  perspective->SetViewRange(1, 900);
  Compare(*perspective, "perspective");

  // Looking down from above, 640 units across.
  Ref<TCamera> orthographic = PlaceCamera({30, 700, -20}, {90, 0, 0});
  orthographic->projMode = TCamera::kOrthographic;
  orthographic->SetZoom(0.1f);
  orthographic->SetViewRange(1, 1500);
  Compare(*orthographic, "orthographic");

  // A sun's shadow view 700 units across, its distances measured from the
  // perspective camera.
  Ref<TDirectionalLight> sun = CreateDirectionalLight(nullptr);
  sun->SetPositionf(-100, 600, 100, 1);
  sun->SetRotationf(60, 30, 0, 1);
  sun->projMode = TCamera::kOrthographic;
  sun->SetZoom(700);
  sun->SetViewRange(1, 1600);
  sun->cullposition = perspective->GetPosition(1);
  sun->hascullposition = 1;
  sun->LODPosition = sun->cullposition;
  Compare(*sun, "directional light");
}

}  // namespace
}  // namespace camera_test
