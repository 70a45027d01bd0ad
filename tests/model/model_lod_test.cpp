// The level-of-detail choice: switch distances, the global model detail,
// the shared distance table, shadow views, and the choice made by drawing.
#include <vector>

#include "model_fixture.h"

namespace model_test {
namespace {

class ModelLODTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    WriteLevel("tree.gmf", "level0");
    WriteLevel("treelod1.gmf", "level1");
    WriteLevel("treelod2.gmf", "level2");
    WriteLevel("bush.gmf", "level0");
  }
};

TEST_F(ModelLODTest, LevelsSwitchAtTheirDistances) {
  Ref<TModel> tree = LoadModel(Path("tree.gmf"), nullptr, nullptr);
  Ref<TModel> bush = LoadModel(Path("bush.gmf"), nullptr, nullptr);
  ASSERT_TRUE(tree && bush);
  bush->SetPositionf(100, 0, 0, 1);

  struct Case {
    float distance;
    int detail;
    const char* tree;  // the level shown at that distance along z
  };
  // Defaults: level 0 up to 20, level 1 up to 40, then the last level.
  const std::vector<Case> cases = {
      {5, 0, "level0"},    {19.9f, 0, "level0"}, {20, 0, "level1"}, {30, 0, "level1"},
      {45, 0, "level2"},   {5000, 0, "level2"},  {5, 0, "level0"},  {10, 1, "level1"},
      {30, 1, "level2"},   {10, 5, "level2"},    {45, -1, "level1"}, {30, -5, "level0"},
  };
  for (const Case& c : cases) {
    ModelDetail(c.detail);
    Ref<TPivot> camera = CameraAt({0, 0, c.distance});
    tree->UpdateLOD(*camera);
    EXPECT_EQ(Shown(*tree), c.tree) << "distance " << c.distance << ", detail " << c.detail;
    // A model of one level always shows it.
    Ref<TPivot> near = CameraAt({100, 0, c.distance});
    bush->UpdateLOD(*near);
    EXPECT_EQ(Shown(*bush), "level0");
  }

  // The shown level hangs below the model, the one before hides, parentless.
  ModelDetail(0);
  Ref<TPivot> camera = CameraAt({0, 0, 30});
  tree->UpdateLOD(*camera);
  TEntity* shown = tree->currentLODEntity.get();
  EXPECT_EQ(shown->parent.get(), tree.get());
  EXPECT_EQ(shown->model.get(), tree.get());
  EXPECT_FALSE(shown->Hidden());
  for (int i : {0, 2}) {
    EXPECT_FALSE(tree->LODEntity[static_cast<std::size_t>(i)]->parent) << i;
    EXPECT_TRUE(tree->LODEntity[static_cast<std::size_t>(i)]->Hidden()) << i;
  }
  EXPECT_EQ(tree->kids->Count(), 1);
}

TEST_F(ModelLODTest, DistancesAreSharedByTheInstancesOfAFile) {
  Ref<TModel> a = LoadModel(Path("tree.gmf"), nullptr, nullptr);
  Ref<TModel> b = LoadModel(Path("tree.gmf"), nullptr, nullptr);
  ASSERT_TRUE(a && b);
  Ref<TPivot> camera = CameraAt({0, 0, 30});
  SetModelLODDistance(*a, 50, 0);
  SetModelLODDistance(*a, 1, 8);    // no level 8: ignored
  SetModelLODDistance(*a, 1, -1);   // likewise
  b->UpdateLOD(*camera);
  EXPECT_EQ(Shown(*b), "level0");
  const std::vector<float> expected = {50, 40, 80, 160, 320, 1000, 10000, 100000};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(a->modelref->LODDistance[i], expected[i]) << i;
}

TEST_F(ModelLODTest, DrawingChoosesOncePerRenderTickAndShadowViewsUseTheirViewer) {
  Ref<TModel> tree = LoadModel(Path("tree.gmf"), nullptr, nullptr);
  ASSERT_TRUE(tree);
  Ref<TestView> view = New<TestView>();
  view->SetPosition(TVec3{0, 0, 5}, 1);

  world_->renderticks = 1;
  tree->Draw(*view, 1);
  EXPECT_EQ(Shown(*tree), "level0");
  // Within the same render tick drawing makes no new choice.
  view->SetPosition(TVec3{0, 0, 30}, 1);
  tree->Draw(*view, 1);
  EXPECT_EQ(Shown(*tree), "level0");
  world_->renderticks = 2;
  tree->Draw(*view, 1);
  EXPECT_EQ(Shown(*tree), "level1");

  // A light's shadow view measures from the viewer it serves, not from
  // the light.
  Ref<TestView> shadow = New<TestView>();
  shadow->islight = 1;
  shadow->SetPosition(TVec3{0, 0, 500}, 1);
  shadow->viewer = {0, 0, 3};
  tree->UpdateLOD(static_cast<RenderView&>(*shadow));
  EXPECT_EQ(Shown(*tree), "level0");
}

}  // namespace
}  // namespace model_test
