// The scene octree: its depth and leaf size, placement and counts as
// entities move, small worlds, and the camera, box and pick walks.
#include <algorithm>
#include <set>
#include <vector>

#include "engine/scene/octree_node.h"
#include "scene_walk_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

using OctreeTest = SceneTest;
int CollectVisible(TEntity& e, SceneViewer&, void* found) { return Collect(e, found); }
int CollectPicked(TEntity& e, float, int, void* found) { return Collect(e, found); }

Found Visible(TOctreeNode& root, SceneViewer& view) {
  RenderView::AdvanceRenderPass();
  Found found;
  root.ForEachVisibleEntityDo(view, &CollectVisible, &found, 1);
  return found;
}

Found InBox(TOctreeNode& root, const TAABB& box) {
  Found found;
  root.ForEachEntityInAABBDo(box, &Collect, &found);
  return found;
}

Found Picked(TOctreeNode& root, const TVec3& a, const TVec3& b) {
  Found found;
  root.Raycast(a, b, 0, 0, &found, &CollectPicked);
  return found;
}

// The nodes from the entity's node up to the root.
std::vector<Ref<TOctreeNode>> Path(TEntity& e) {
  std::vector<Ref<TOctreeNode>> path;
  for (TOctreeNode* n = e.octreenode.get(); n; n = n->parent.get()) path.emplace_back(n);
  return path;
}

TEST_F(OctreeTest, DefaultWorldHasSevenLevelsAndLeavesThirtyTwoWide) {
  Ref<Thing> small = MakeThing({100, 100, 100}), straddling = MakeThing({0, 0, 0}, 2),
             outside = MakeThing({5000, 0, 0});
  world_->UpdateOctree();
  EXPECT_EQ(world_->octree->iterations, 7);
  TOctreeNode* leaf = small->octreenode.get();
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->level, 6);
  EXPECT_EQ(leaf->isleaf, 1);
  EXPECT_EQ(leaf->aabb.w, 32);
  EXPECT_TRUE(leaf->aabb.Contains(small->recursiveaabb));
  // Boxes that fit no child, or not even the root, stay in the root.
  EXPECT_EQ(straddling->octreenode, world_->octree);
  EXPECT_EQ(outside->octreenode, world_->octree);
  EXPECT_EQ(world_->octree->totalentities, 3);
  EXPECT_EQ(world_->octree->countentities[1], 3);
}

TEST_F(OctreeTest, ASmallWorldStopsAtItsRoot) {
  struct Case {
    float size;
    int iterations, rootIsLeaf;
  };
  for (const Case& c : {Case{16, 0, 1}, Case{40, 1, 1}, Case{64, 2, 0}, Case{2048, 7, 0}}) {
    SCOPED_TRACE(c.size);
    world_->SetSize({c.size, c.size, c.size});
    Ref<Thing> tiny = MakeThing({1, 1, 1}, 0.001f);
    world_->UpdateOctree();
    TOctreeNode& root = *world_->octree;
    EXPECT_EQ(root.iterations, c.iterations);
    EXPECT_EQ(root.isleaf, c.rootIsLeaf);
    ASSERT_TRUE(tiny->octreenode);
    EXPECT_EQ(tiny->octreenode->level, std::max(c.iterations - 1, 0));
    if (c.rootIsLeaf) {
      EXPECT_TRUE(std::all_of(root.child.begin(), root.child.end(), [](auto& n) { return !n; }));
    }
    tiny->Free();
  }
}

TEST_F(OctreeTest, MovingAnEntityMovesItsCountsAndReleasesEmptyLists) {
  Ref<Thing> a = MakeThing({100, 100, 100}), b = MakeThing({-100, 100, 100});
  world_->UpdateOctree();
  const auto oldPath = Path(*a);
  ASSERT_EQ(oldPath.size(), 7u);
  std::vector<int> before;
  for (auto& n : oldPath) before.push_back(n->totalentities);

  // Placing it again where it is changes nothing.
  world_->octree->InsertEntity(*a);
  EXPECT_EQ(oldPath[0]->totalentities, before[0]);

  a->SetPosition({300, -300, 300}, 1);
  world_->UpdateOctree();
  const auto newPath = Path(*a);
  ASSERT_NE(newPath.front(), oldPath.front());
  // Below the root the two paths part: the old one lost a, the new one has it.
  for (std::size_t i = 0; i + 1 < oldPath.size(); ++i) {
    EXPECT_EQ(oldPath[i]->totalentities, before[i] - 1) << "old level " << oldPath[i]->level;
    EXPECT_EQ(oldPath[i]->countentities[1], before[i] - 1);
  }
  for (std::size_t i = 0; i + 1 < newPath.size(); ++i) EXPECT_EQ(newPath[i]->totalentities, 1);
  EXPECT_EQ(world_->octree->totalentities, 2);
  EXPECT_FALSE(oldPath.front()->entities[1]) << "the emptied leaf keeps no list";

  // The class comes back: a fresh list.
  a->SetPosition({100, 100, 100}, 1);
  world_->UpdateOctree();
  EXPECT_EQ(a->octreenode, oldPath.front());
  ASSERT_TRUE(oldPath.front()->entities[1]);
  EXPECT_EQ(oldPath.front()->entities[1]->Count(), 1);

  // Freeing the tree leaves every member without a node and every count 0.
  Ref<TOctreeNode> root = world_->octree;
  root->Free();
  EXPECT_FALSE(a->octreenode);
  EXPECT_FALSE(b->octreenode);
  EXPECT_EQ(root->totalentities, 0);
  EXPECT_EQ(newPath.front()->totalentities, 0);
}

TEST_F(OctreeTest, WalksPassWhatTheyShould) {
  // Off the axes, so that each sits deep in the tree.
  Ref<Thing> plain = MakeThing({50, 100, 100}, 2), hidden = MakeThing({60, 100, 100}, 2),
             pickOnly = MakeThing({70, 100, 100}, 2), away = MakeThing({-500, 100, 100}, 2);
  pickOnly->viewdistance = 4;
  world_->UpdateOctree();
  hidden->_hidden = 1;  // in the tree, but hidden from the camera and the pick
  ASSERT_GE(plain->octreenode->level, 3);

  SolidView view(SolidBox(4000, 4000, 4000), {0, 0, 0});
  TOctreeNode& root = *world_->octree;
  EXPECT_EQ(Visible(root, view), (Found{plain.get(), away.get()}));
  // Touching counts: the box ends where plain's box starts.
  EXPECT_EQ(InBox(root, Box(0, 90, 90, 49, 110, 110)), (Found{plain.get()}));
  EXPECT_EQ(InBox(root, Box(0, 90, 90, 100, 110, 110)), (Found{plain.get(), hidden.get()}));
  EXPECT_EQ(Picked(root, {0, 100, 100}, {100, 100, 100}), (Found{plain.get(), pickOnly.get()}));

  // A pick test that answers 0 ends the whole walk.
  int calls = 0;
  const auto stop = [](TEntity&, float, int, void* n) { return ++*static_cast<int*>(n), 0; };
  EXPECT_EQ(root.Raycast({-1000, 100, 100}, {1000, 100, 100}, 0, 0, &calls, stop), 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(OctreeTest, OrthographicViewsReachEveryNode) {
  Ref<Thing> a = MakeThing({100, 100, 100});
  world_->UpdateOctree();
  SolidView view(SolidBox(10, 10, 10), {900, 900, 900}, 1);
  TOctreeNode* leaf = a->octreenode.get();
  EXPECT_EQ(leaf->DetermineVisibleRanges(view), 0);
  view.projection = 2;
  EXPECT_EQ(leaf->DetermineVisibleRanges(view), 1);
}

TEST_F(OctreeTest, TheCameraWalkFindsWhatTestingEveryEntityFinds) {
  std::vector<Ref<Thing>> things;
  for (int x = -900; x <= 900; x += 60)
    for (int z = -900; z <= 900; z += 60)
      for (float y : {-150.f, 0.f, 150.f})
        things.push_back(MakeThing({float(x), y, float(z)}, (x + z) % 7 == 0 ? 80.f : 1.f));
  world_->UpdateOctree();

  // A pyramid with its apex at the camera, opening downwards, with a range
  // that cuts off its far corners.
  SolidView view(SolidPyramid(900, 600, 500), {0, 300, 0}, 520);
  const Found walked = Visible(*world_->octree, view);
  RenderView::AdvanceRenderPass();
  Found tested;
  for (auto& t : things)
    if (!t->Hidden() && !t->Culled(view)) tested.insert(t.get());
  EXPECT_EQ(walked, tested);
  EXPECT_GT(tested.size(), 10u);
  EXPECT_LT(tested.size(), things.size() / 4);
}

}  // namespace
