// The vegetation quadtree as data: its shape, where instances go, what it
// refuses, how its arrays grow and are clipped, its counters, boxes and view
// distances.
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "vegetation_fixture.h"

namespace terrain_test {
namespace {

using Tree = VegetationTest;

// Counts the nodes and leaves of each depth below a node.
void CountShape(TQuadTreeNode& n, int depth, std::vector<int>& nodes, std::vector<int>& leaves,
                std::set<float>& leafSides) {
  // An ASSERT failure here returns from this recursive call only; the caller's walk goes on.
  for (const Ref<TQuadTreeNode>& c : n.child) {
    ASSERT_TRUE(c);
    EXPECT_EQ(c->parent, &n);
    // Both vectors grow together, so a depth that holds only leaves still has a zero entry in
    // nodes.
    if (nodes.size() <= static_cast<std::size_t>(depth)) nodes.resize(depth + 1), leaves.resize(depth + 1);
    if (c->IsLeaf()) {
      ++leaves[depth];
      leafSides.insert(c->x1 - c->x0);
      leafSides.insert(c->z1 - c->z0);
    } else {
      ++nodes[depth];
      CountShape(*c, depth + 1, nodes, leaves, leafSides);
    }
  }
}

TEST_F(Tree, ASideOf2048WithLeavesOf128HasDepthThree) {
  Ref<TQuadTree> tree = TQuadTree::Create(nullptr, 2048, 128);
  std::vector<int> nodes, leaves;
  std::set<float> sides;
  CountShape(*tree->root, 0, nodes, leaves, sides);
  // 2048 / 128 gives 16 leaves per side, that is four halvings, so the root's children at depth 0
  // split down to 256 leaves at depth 3; levels counts the root and the 84 inner nodes.
  EXPECT_EQ(nodes, (std::vector<int>{4, 16, 64, 0}));
  EXPECT_EQ(leaves, (std::vector<int>{0, 0, 0, 256}));
  EXPECT_EQ(sides, (std::set<float>{128}));
  EXPECT_EQ(tree->levels, 1 + 4 + 16 + 64);
  for (int i = 0; i < TQuadTree::kLayers; ++i) EXPECT_EQ(tree->layer[i]->index, i);
  tree->Free();
}

TEST_F(Tree, DepthsStayWithinTheTree) {
  struct Case {
    float size, leaf;
    int depth;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{2048, 128, 3}, Case{512, 128, 1}, Case{256, 128, 0}, Case{128, 128, 0},
                        Case{64, 128, 0}, Case{0, 128, 0}, Case{nan, 128, 0}, Case{2048, 0, 0},
                        Case{1e9f, 1, TQuadTree::kMaxDepth}}) {
    EXPECT_EQ(vegetation::TreeDepth(c.size, c.leaf), c.depth) << c.size << " / " << c.leaf;
  }
  // A terrain too small for one level below the root still has four leaves.
  Ref<TQuadTree> small = TQuadTree::Create(nullptr, 128, 128);
  for (const Ref<TQuadTreeNode>& c : small->root->child) EXPECT_TRUE(c->IsLeaf());
  small->Free();
}

TEST_F(Tree, InstancesOnTheCentreLinesGoToTheLowerSide) {
  Ref<TQuadTree> tree = TreeWithModel(512);
  TQuadTreeNode& root = *tree->root;
  struct Case {
    float x, z;
    int child;
  };
  // Child index is 1 for x > 0 plus 2 for z > 0, so a coordinate of exactly 0 goes to the lower
  // side; points beyond the square go to the corner child nearest them.
  for (const Case& c : {Case{0, 0, 0}, Case{0.01f, 0, 1}, Case{0, 0.01f, 2}, Case{0.01f, 0.01f, 3},
                        Case{-5, 5, 2}, Case{5, -5, 1}, Case{-900, -900, 0}, Case{900, 900, 3}}) {
    EXPECT_EQ(root.ChildIndexAt(c.x, c.z), c.child) << c.x << ", " << c.z;
    ASSERT_EQ(tree->AddInstance(At(c.x, 0, c.z), 0, 0), 1);
    TQuadTreeLeaf* leaf = root.FindLeafAtPoint({c.x, 0, c.z});
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->Count(0) > 0, true);
    // The leaf under the point holds it, even outside the root's square.
    bool found = false;
    for (int i = 0; i < leaf->Count(0); ++i)
      found = found || (leaf->InstanceMatrix(0, i).tx == c.x && leaf->InstanceMatrix(0, i).tz == c.z);
    EXPECT_TRUE(found) << c.x << ", " << c.z;
  }
  // The instance on both centre lines sits in the leaf ending at them.
  TQuadTreeLeaf* corner = root.FindLeafAtPoint({0, 0, 0});
  EXPECT_EQ(corner->x1, 0);
  EXPECT_EQ(corner->z1, 0);
  tree->Free();
}

TEST_F(Tree, MinimumDistanceRejectsOnlyWithinOneLayerOfOneLeaf) {
  Ref<TQuadTree> tree = TreeWithModel(512);
  ASSERT_EQ(tree->SetLayerModel(WriteBoxModel("other.gmf"), 1), 1);
  struct Case {
    const char* what;
    TMat4 second;
    int layer;
    float mindistance;
    int stored;
  };
  // The first instance stands at (10, 0, 10), inside leaf (0..128, 0..128).
  for (const Case& c : {Case{"1.5 apart, minimum 2", At(11.5f, 0, 10), 0, 2, 0},
                        Case{"straight above: height does not count", At(10, 30, 10), 0, 2, 0},
                        Case{"1.5 apart, minimum 0", At(11.5f, 0, 10), 0, 0, 1},
                        Case{"another layer", At(11.5f, 0, 10), 1, 2, 1},
                        Case{"2.5 apart", At(12.5f, 0, 10), 0, 2, 1},
                        Case{"another leaf", At(-0.5f, 0, 10), 0, 20, 1}}) {
    SCOPED_TRACE(c.what);
    Ref<TQuadTree> t = TQuadTree::Create(nullptr, 512, 128);
    // The case trees share the two loaded layers, and only their roots are freed, leaving the
    // layers to tree->Free.
    t->layer[0] = tree->layer[0];
    t->layer[1] = tree->layer[1];
    ASSERT_EQ(t->AddInstance(At(10, 0, 10), 0, 2), 1);
    // Distance is measured in x and z only. 1.5 < 2 is refused, and a point straight above is 0
    // apart. A minimum of 0, another layer, 2.5 apart, or x = -0.5, which lies in the leaf left of
    // the centre line, are all stored.
    EXPECT_EQ(t->AddInstance(c.second, c.layer, c.mindistance), c.stored);
    EXPECT_EQ(t->CountInstances(0) + t->CountInstances(1), 1 + c.stored);
    t->root->Free();
  }
  tree->Free();
}

TEST_F(Tree, BadInstancesAndIndicesChangeNothing) {
  Ref<TQuadTree> tree = TreeWithModel(512);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  TMat4 nanScale = At(5, 0, 5);
  nanScale.jy = nan;
  // Saved so the refused adds can be shown to leave the box marks as they were.
  const int marked = tree->root->aabbinvalid;
  // Non-finite translation or scale values make AddInstance answer 0.
  for (const TMat4& m : {At(nan, 0, 0), At(0, inf, 0), At(0, 0, -inf), nanScale})
    EXPECT_EQ(tree->AddInstance(m, 0, 0), 0) << m.ToString();
  // Out-of-range layers: the counts and lookups answer 0 or null, and the setters and DeleteLayer
  // must not store anything.
  for (int layer : {-1, 32, 1000}) {
    EXPECT_EQ(tree->AddInstance(At(1, 0, 1), layer, 0), 0);
    EXPECT_EQ(tree->CountInstances(layer), 0);
    EXPECT_EQ(tree->Layer(layer), nullptr);
    tree->SetCollisionType(layer, 1);
    tree->SetLayerViewDistance(layer, 5);
    tree->DeleteLayer(layer);
    EXPECT_EQ(tree->SetLayerModel(WriteBoxModel("any.gmf"), layer), 0);
  }
  EXPECT_EQ(tree->root->totalinstances, 0);
  EXPECT_EQ(tree->root->aabbinvalid, marked) << "a refused instance touches no box";

  ASSERT_EQ(tree->AddInstance(At(3, 0, 3), 0, 0), 1);
  TQuadTreeLeaf& leaf = *tree->root->FindLeafAtPoint({3, 0, 3});
  for (int index : {-1, 1, 50}) {
    EXPECT_EQ(leaf.FreeInstance(0, index), 0);
    TVec3 scale{9, 9, 9};
    // With one instance, indices -1, 1 and 50 are out of range; the scale comes back zeroed, not
    // left at 9.
    leaf.GetInstanceScale(0, index, scale);
    ExpectNear(scale, {0, 0, 0});
  }
  EXPECT_EQ(leaf.FreeInstance(40, 0), 0);
  EXPECT_EQ(tree->CountInstances(0), 1);
  tree->Free();
}

TEST_F(Tree, ABulkLoadClipsToExactlyItsInstances) {
  Ref<TQuadTree> tree = TreeWithModel(512);
  {
    VegetationBulkInsert bulk;
    EXPECT_EQ(GetVegetationBulkInsert(), 1);
    // i % 100 steps x from 1 to 10.9 and i / 100 steps z from 1 to 1.9, so all 1000 instances fall
    // into one leaf.
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(tree->AddInstance(At(1 + 0.1f * (i % 100), 0, 1 + 0.1f * (i / 100)), 0, 0), 1);
  }
  EXPECT_EQ(GetVegetationBulkInsert(), 0);
  TQuadTreeLeaf& leaf = *tree->root->FindLeafAtPoint({1, 0, 1});
  EXPECT_EQ(leaf.Count(0), 1000);
  EXPECT_GE(leaf.instanceradius[0].size(), 1000u);
  tree->root->ClipInstances();
  // ClipInstances trims each array to exactly its instances: 16 floats per matrix, 3 per centre
  // and 1 per radius give 16000, 3000 and 1000.
  EXPECT_EQ(leaf.instancematrix[0].size(), 16000u);
  EXPECT_EQ(leaf.instancecenter[0].size(), 3000u);
  EXPECT_EQ(leaf.instanceradius[0].size(), 1000u);
  EXPECT_EQ(tree->CountInstances(0), 1000);
  // The last instance survived the clip intact.
  EXPECT_EQ(leaf.InstanceMatrix(0, 999).tx, 1 + 0.1f * 99);
  tree->Free();
}

TEST_F(Tree, SingleAddsGrowTheArraysInFewSteps) {
  Ref<TQuadTree> tree = TreeWithModel(512);
  TQuadTreeLeaf& leaf = *tree->root->FindLeafAtPoint({1, 0, 1});
  std::set<std::size_t> capacities;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(tree->AddInstance(At(1 + 0.1f * (i % 100), 0, 1 + 0.1f * (i / 100)), 0, 0), 1);
    capacities.insert(leaf.instanceradius[0].size());
  }
  // At most 20 distinct sizes over 1000 adds means the arrays grow in large steps, not by one each
  // add.
  EXPECT_LE(capacities.size(), 20u) << "one growth per add would be 1000";
  tree->Free();
}

TEST_F(Tree, CountersFollowAddsAndFrees) {
  Ref<TQuadTree> tree = TreeWithModel(512);
  ASSERT_EQ(tree->SetLayerModel(WriteBoxModel("other.gmf"), 3), 1);
  for (const TMat4& m : {At(10, 0, 10), At(20, 0, 10), At(30, 0, 10), At(-100, 0, -100)})
    ASSERT_EQ(tree->AddInstance(m, 0, 0), 1);
  ASSERT_EQ(tree->AddInstance(At(40, 0, 10), 3, 0), 1);
  TQuadTreeLeaf& leaf = *tree->root->FindLeafAtPoint({10, 0, 10});
  // The leaf holds x 10, 20 and 30 in layer 0 plus x 40 in layer 3. Its parent counts layer 0 only
  // (3), the root adds (-100, -100) for 4, and the grand total is 5.
  EXPECT_EQ(leaf.Count(0), 3);
  EXPECT_EQ(leaf.totalinstances, 4);
  EXPECT_EQ(leaf.parent->instancecount[0], 3);
  EXPECT_EQ(tree->root->instancecount[0], 4);
  EXPECT_EQ(tree->root->instancecount[3], 1);
  EXPECT_EQ(tree->root->totalinstances, 5);

  // A freed instance's successors move down by one.
  ASSERT_EQ(leaf.FreeInstance(0, 0), 1);
  EXPECT_EQ(leaf.InstanceMatrix(0, 0).tx, 20);
  EXPECT_EQ(leaf.InstanceMatrix(0, 1).tx, 30);
  EXPECT_EQ(tree->root->instancecount[0], 3);
  EXPECT_EQ(tree->root->totalinstances, 4);

  // Only the layer 3 instance at x 40 is left afterwards, so the totals drop to 1.
  tree->root->FreeInstances(0);
  EXPECT_EQ(tree->root->instancecount[0], 0);
  EXPECT_EQ(leaf.Count(0), 0);
  EXPECT_EQ(leaf.totalinstances, 1);
  EXPECT_EQ(tree->root->totalinstances, 1);

  // An empty model path deletes the layer with its instances.
  EXPECT_EQ(tree->SetLayerModel("", 3), 0);
  EXPECT_EQ(tree->root->totalinstances, 0);
  // The empty path also drops the layer's levels, leaving lodcount 0.
  EXPECT_EQ(tree->layer[3]->lodcount, 0);
  tree->Free();
}

TEST_F(Tree, BoxesAreRebuiltWhenAsked) {
  Ref<TQuadTree> tree = TreeWithModel(512, 1, 2);
  // Clears the marks of the empty tree, so the root's mark checked below comes from the add.
  tree->root->UpdateAABB(-1);
  ASSERT_EQ(tree->AddInstance(At(10, 0, 10), 0, 0), 1);
  TQuadTreeLeaf& leaf = *tree->root->FindLeafAtPoint({10, 0, 10});
  // The first instance of a leaf gives it the box of its sphere at once;
  // the parents are marked and wait for the next walk.
  const float r = leaf.InstanceRadius(0, 0);
  // The side-2 box has half extents (1, 1, 1) and its centre 1 above its base: r = √3, so the
  // leaf's box runs to 10 + √3 in x and down to 1 − √3 in y.
  EXPECT_NEAR(r, std::sqrt(3.0f), 0.01f);
  EXPECT_EQ(leaf.aabbinvalid, 0);
  EXPECT_NEAR(leaf.aabb.x1, 10 + r, 1e-4);
  EXPECT_NEAR(leaf.aabb.y0, 1 - r, 1e-4);
  EXPECT_EQ(tree->root->aabbinvalid, 1);
  TMat4 tall = At(-50, 0, -50);
  tall.jy = 3;  // stands 6 high
  ASSERT_EQ(tree->AddInstance(tall, 0, 0), 1);
  TQuadTreeLeaf& tallLeaf = *tree->root->FindLeafAtPoint({-50, 0, -50});
  // The radius follows the scale of each axis.
  EXPECT_NEAR(tallLeaf.InstanceRadius(0, 0), std::sqrt(1.0f + 9.0f + 1.0f), 0.02f);
  ExpectNear(tallLeaf.InstanceCenter(0, 0), {-50, 3, -50});
  tree->root->UpdateAABB(-1);
  EXPECT_EQ(tree->root->aabbinvalid, 0);
  // Sphere boxes hold the instances ...
  const TAABB& box = tree->root->aabb;
  // Sphere boxes are looser than the instances: -50 − √11 ≈ -53.3 lies below -51, so only bounds
  // are checked.
  EXPECT_LE(box.x0, -51);
  EXPECT_GE(box.y1, 6);
  EXPECT_GE(box.x1, 11);
  // ... and a marked walk down rebuilds them from the instances' boxes.
  tree->root->InvalidateAABBDown(-1);
  tree->root->UpdateAABB(-1);
  EXPECT_NEAR(box.x0, -51, 1e-4);
  EXPECT_NEAR(box.y0, 0, 1e-4);
  EXPECT_NEAR(box.y1, 6, 1e-4);
  EXPECT_NEAR(box.x1, 11, 1e-4);
  EXPECT_NEAR(box.z1, 11, 1e-4);

  // A new instance in a leaf that was empty when the root was rebuilt still
  // reaches the root's box.
  ASSERT_EQ(tree->AddInstance(At(200, 0, 200), 0, 0), 1);
  EXPECT_EQ(tree->root->aabbinvalid, 1);
  tree->root->UpdateAABB(-1);
  EXPECT_GE(tree->root->aabb.x1, 201);
  // A freed instance marks the boxes above it.
  ASSERT_EQ(tallLeaf.FreeInstance(0, 0), 1);
  EXPECT_EQ(tree->root->aabbinvalid, 1);
  tree->root->UpdateAABB(-1);
  // With the tall instance gone, the root's left edge moves to the first instance, whose sphere
  // reaches 10 − √3 ≈ 8.27.
  EXPECT_GE(tree->root->aabb.x0, 8);
  tree->Free();
}

TEST_F(Tree, ViewDistancesFollowLayersAndShadowModes) {
  Ref<TQuadTree> tree = TreeWithModel(512, 3);
  ASSERT_EQ(tree->SetLayerModel(WriteBoxModel("other.gmf"), 1), 1);
  TVegetationLayer& a = *tree->layer[0];
  TVegetationLayer& b = *tree->layer[1];
  a.viewrange = 100, a.castshadows = 1;
  b.viewrange = 300, b.castshadows = 2, b.usebillboards = 1, b.lodDistance = 40;  // model range 40
  ASSERT_EQ(tree->AddInstance(At(10, 0, 10), 0, 0), 1);
  TQuadTreeNode& root = *tree->root;
  // Only layer 0 has instances yet, so the distance is its range of 100. For shadows in mode 0 it
  // is 0, because only castshadows 2 casts in that mode.
  EXPECT_EQ(root.GetViewDistance(0), 100);
  EXPECT_EQ(root.GetViewDistance(1), 0) << "mode 0: castshadows 1 casts nothing";
  SetVegetationShadowMode(1);
  EXPECT_EQ(root.GetViewDistance(1), 100);
  ASSERT_EQ(tree->AddInstance(At(-10, 0, -10), 1, 0), 1);
  // The view distance takes the largest range, 300. In mode 1 layer b's shadows reach only its
  // model range of 40, so layer a's 100 wins. In mode 0 only b casts, so the answer is 40.
  EXPECT_EQ(root.GetViewDistance(0), 300);
  EXPECT_EQ(root.GetViewDistance(1), 100) << "billboards: shadows reach the model range only";
  SetVegetationShadowMode(0);
  EXPECT_EQ(root.GetViewDistance(1), 40);

  RenderView* light = CameraAt({0, 0, 0}).get();
  static_cast<OpenCamera*>(light)->islight = 1;
  // The light stands at the origin, and this child holds only layer b's instance at (-10, -10). It
  // is visible to the light while b casts under mode 0, and hidden once b.castshadows is 1.
  TQuadTreeNode& left = *root.child[0];  // x <= 0: layer 1 only
  EXPECT_EQ(left.IsVisibleToCamera(*light), 1);
  b.castshadows = 1;
  EXPECT_EQ(left.IsVisibleToCamera(*light), 0);

  tree->SetLayerViewDistance(0, 500);
  // SetLayerViewDistance sets layer 0's range to 500.
  EXPECT_EQ(root.GetViewDistance(0), 500);
  tree->Free();
}

TEST_F(Tree, LevelsNeverGoBelowZero) {
  TVegetationLayer l;
  l.lodcount = 3;
  struct Case {
    float lodDistance, d;
    int level;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The level is d / lodDistance rounded down and capped at lodcount − 1: 49.9 gives 0, 50 gives
  // 1, and 149 (2.98) or 1e9 give 2. lodDistance 0 with d 10 gives the last level. A NaN on either
  // side, 0 / 0 or a negative lodDistance give 0.
  for (const Case& c : {Case{50, 0, 0}, Case{50, 49.9f, 0}, Case{50, 50, 1}, Case{50, 149, 2}, Case{50, 1e9f, 2},
                        Case{0, 10, 2}, Case{0, 0, 0}, Case{nan, 10, 0}, Case{50, nan, 0}, Case{-50, 10, 0}}) {
    l.lodDistance = c.lodDistance;
    EXPECT_EQ(l.LevelAt(c.d), c.level) << c.lodDistance << ", " << c.d;
  }
}

TEST_F(Tree, AModelLoadsItsLevelsOrLeavesTheLayerAlone) {
  Ref<TQuadTree> tree = TreeWithModel(512, 3, 2);
  TVegetationLayer& l = *tree->layer[0];
  EXPECT_EQ(l.lodcount, 3);
  ASSERT_EQ(l.vegetationobject.size(), 3u);
  EXPECT_EQ(l.vegetationobject[2]->surface.size(), 1u);
  // From the side-2 box: top y 2, and radius √3 from centre (0, 1, 0).
  EXPECT_NEAR(l.aabb.y1, 2, 1e-4);
  EXPECT_NEAR(l.radius, std::sqrt(3.0f), 0.01f);
  EXPECT_NE(l.path.find("box3.gmf"), std::string::npos);
  EXPECT_TRUE(l.shape);
  // A file that fails to load answers 0 and leaves the loaded layer as it was.
  EXPECT_EQ(tree->SetLayerModel(Path("missing.gmf"), 0), 0);
  EXPECT_EQ(l.lodcount, 3) << "unchanged";

  // More levels than batch slots: the first eight.
  EXPECT_EQ(tree->SetLayerModel(WriteBoxModel("many.gmf", 9), 5), 1);
  EXPECT_LE(tree->layer[5]->lodcount, TVegetationLayer::kMaxLevels);
  tree->Free();
}

}  // namespace
}  // namespace terrain_test
