// The drawing walk as data: which instances land in which level batch, when
// a leaf queues its billboard, what lights see, and when billboards are
// rebuilt.
#include <vector>

#include "engine/texture/texture_commands.h"
#include "vegetation_fixture.h"

namespace terrain_test {
namespace {

class Walk : public VegetationTest {
 protected:
  // Three levels 50 apart, a view range of 400, and atlas textures already
  // there (no generation here).
  void SetUp() override {
    VegetationTest::SetUp();
    if (HasFatalFailure()) return;
    tree_ = TreeWithModel(2048, 3);
    TVegetationLayer& l = Layer();
    l.lodDistance = 50;
    l.viewrange = 400;
    l.billboardtexture = {CreateTexture(4, 4, 4), CreateTexture(4, 4, 4)};
    ASSERT_TRUE(l.billboardtexture[0] && l.billboardtexture[1]);
  }
  void TearDown() override {
    if (tree_) tree_->Free();
    VegetationTest::TearDown();
  }
  TVegetationLayer& Layer() { return *tree_->layer[0]; }
  // The instances each level batch received, then clears them.
  std::vector<int> Levels() {
    std::vector<int> counts;
    for (int j = 0; j < Layer().lodcount; ++j) {
      Ref<TBatch>& b = Layer().batch[j];
      counts.push_back(b ? b->instance_count : 0);
      if (b) b->Clear();
    }
    return counts;
  }
  Ref<TQuadTree> tree_;
};

// Boxes 2 high centred 1 above the ground: the view stands at that height,
// so each distance is the x of the instance.
TEST_F(Walk, InstancesGoToTheLevelOfTheirDistance) {
  for (float x : {25.0f, 49.0f, 75.0f, 125.0f, 149.0f, 175.0f, 300.0f, 450.0f})
    ASSERT_EQ(tree_->AddInstance(At(x, 0, 0.5f), 0, 0), 1);
  Ref<OpenCamera> view = CameraAt({0, 1, 0.5f});
  struct Case {
    int billboards;
    std::vector<int> levels;
  };
  // With billboards the models end at 3 x 50; without, level 2 goes on to
  // the view range.
  for (const Case& c : {Case{1, {2, 1, 2}}, Case{0, {2, 1, 4}}}) {
    SCOPED_TRACE(c.billboards ? "billboards" : "no billboards");
    Layer().usebillboards = c.billboards;
    Layer().billboarddrawqueuecount = 0;
    tree_->Draw(*view);
    EXPECT_EQ(Levels(), c.levels);
    EXPECT_EQ(Layer().billboarddrawqueuecount > 0, c.billboards == 1);
  }
}

TEST_F(Walk, ABillboardWithinTheModelRangeIsNotQueued) {
  Layer().usebillboards = 1;
  ASSERT_EQ(tree_->AddInstance(At(20, 0, 20), 0, 0), 1);
  ASSERT_EQ(tree_->AddInstance(At(40, 0, 40), 0, 0), 1);
  TQuadTreeLeaf& leaf = *tree_->root->FindLeafAtPoint({20, 0, 20});
  struct Case {
    TVec3 view;
    int queued;
  };
  for (const Case& c : {Case{{30, 1, 30}, 0}, Case{{30, 1, 300}, 1}, Case{{30, 1, 900}, 0}}) {
    Layer().billboarddrawqueuecount = 0;
    tree_->Draw(*CameraAt(c.view));
    EXPECT_EQ(Layer().billboarddrawqueuecount, c.queued) << c.view.ToString();
    Levels();
  }
  // The leaf's billboard: four corners per instance around its centre.
  const Ref<TBillboard>& b = leaf.billboardsurface[0];
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Mode, TBillboard::kQuads);
  EXPECT_EQ(b->CountVertices(), 8);
  EXPECT_EQ(b->CountIndices(), 0);
  ExpectNear(b->GetVertexPosition(5), {40, 1, 40});
  ExpectNear(b->GetVertexNormal(5), {1, 0, 0});
  ExpectNear(b->GetVertexTangent(5), {0, 1, 0});
  ExpectNear(b->GetVertexBinormal(5), {0, 0, 1});
  EXPECT_EQ(b->GetVertexTexCoords(5, 0).x, 0);
  EXPECT_EQ(b->GetVertexTexCoords(5, 0).y, 1);
  EXPECT_EQ(b->GetVertexTexCoords(5, 1).x, -1) << "half the largest side of the model";
  EXPECT_EQ(b->GetVertexTexCoords(5, 1).y, -1);
  ExpectNear(leaf.billboardcenter[0], {30, 1, 30});

  // A new instance drops the billboard; the next draw builds it again with
  // the new instance in it.
  ASSERT_EQ(tree_->AddInstance(At(60, 0, 60), 0, 0), 1);
  EXPECT_FALSE(leaf.billboardsurface[0]);
  tree_->Draw(*CameraAt({30, 1, 300}));
  ASSERT_TRUE(leaf.billboardsurface[0]);
  EXPECT_EQ(leaf.billboardsurface[0]->CountVertices(), 12);
}

TEST_F(Walk, LightsDrawOnlyLayersThatCastUnderTheShadowMode) {
  ASSERT_EQ(tree_->AddInstance(At(30, 0, 0.5f), 0, 0), 1);
  ASSERT_EQ(tree_->AddInstance(At(175, 0, 0.5f), 0, 0), 1);
  Ref<OpenCamera> light = CameraAt({0, 1, 0.5f});
  light->islight = 1;
  struct Case {
    int mode, castshadows, billboards;
    std::vector<int> levels;
  };
  for (const Case& c : {Case{0, 1, 0, {0, 0, 0}}, Case{1, 1, 0, {1, 0, 1}}, Case{0, 2, 0, {1, 0, 1}},
                        Case{1, 0, 0, {0, 0, 0}}, Case{1, 1, 1, {1, 0, 0}}}) {
    SetVegetationShadowMode(c.mode);
    Layer().castshadows = c.castshadows;
    Layer().usebillboards = c.billboards;
    tree_->root->InvalidateViewDistance();
    tree_->Draw(*light);
    EXPECT_EQ(Levels(), c.levels) << "mode " << c.mode << ", castshadows " << c.castshadows;
    EXPECT_EQ(Layer().billboarddrawqueuecount, 0) << "lights queue no billboards";
  }
}

TEST_F(Walk, ADegenerateModelMakesNoBillboard) {
  Ref<TQuadTree> flat = TQuadTree::Create(nullptr, 512, 128);
  ASSERT_EQ(flat->SetLayerModel(WriteBoxModel("speck.gmf", 1, 0), 0), 1);
  flat->layer[0]->usebillboards = 1;
  ASSERT_EQ(flat->AddInstance(At(5, 0, 5), 0, 0), 1);
  TQuadTreeLeaf& leaf = *flat->root->FindLeafAtPoint({5, 0, 5});
  leaf.BuildBillboard(0);
  EXPECT_FALSE(leaf.billboardsurface[0]);
  flat->Free();
}

}  // namespace
}  // namespace terrain_test
