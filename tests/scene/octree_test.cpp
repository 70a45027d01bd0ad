// The scene octree: its depth and leaf size, placement and counts as
// entities move, small worlds, and the camera, box and pick walks.
#include <algorithm>
#include <cstdint>
#include <map>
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

// ---- the camera walk against its contract ------------------------------------

using Sequence = std::vector<TEntity*>;
int Record(TEntity& e, SceneViewer&, void* out) { return static_cast<Sequence*>(out)->push_back(&e), 1; }

Sequence Walked(TOctreeNode& root, SceneViewer& view, int test) {
  RenderView::AdvanceRenderPass();
  Sequence out;
  root.ForEachVisibleEntityDo(view, &Record, &out, test);
  return out;
}

Sequence Referenced(TOctreeNode& root, SceneViewer& view, int test) {
  RenderView::AdvanceRenderPass();
  Sequence out;
  ReferenceVisibleWalk(root, view, &Record, &out, test);
  return out;
}

Found TestedOneByOne(const std::vector<Ref<Thing>>& things, SceneViewer& view) {
  RenderView::AdvanceRenderPass();
  Found found;
  for (const auto& t : things)
    if (t->valid && t->viewdistance < 4 && !t->Hidden() && !t->Culled(view)) found.insert(t.get());
  return found;
}

// What the nodes keep for the walk matches their lists, counts and cubes.
void ExpectSummariesMatch(TOctreeNode& node) {
  for (int n = 0; n < 8 && !node.isleaf; ++n) {
    TOctreeNode* c = node.child[n].get();
    const bool occupied = c && c->totalentities != 0;
    EXPECT_EQ((node.kidsoccupied >> n & 1) != 0, occupied) << "level " << node.level << " child " << n;
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls)
      EXPECT_EQ((node.kidclasses >> (4 * n + cls) & 1) != 0, c && c->countentities[cls] != 0);
    if (!c) continue;
    EXPECT_EQ(node.kid[n], c);
    EXPECT_EQ((node.kidsleaves >> n & 1) != 0, c->isleaf != 0);
    int own = 0;
    for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls)
      if (c->entities[cls]) own += c->entities[cls]->Count();
    EXPECT_EQ((node.kidsown >> n & 1) != 0, own > 0) << "level " << node.level << " child " << n;
    EXPECT_EQ((node.kidsheap >> n & 1) != 0, own > TOctreeNode::kInlineEntries);
    EXPECT_EQ(c->aabb, TOctreeNode::ChildCube(node.aabb, n >> 2, n >> 1 & 1, n & 1));
    ExpectSummariesMatch(*c);
  }
  const TOctreeNode::WalkEntry* entries = node.WalkEntries();
  int k = 0;
  for (int cls = 0; cls < TOctreeNode::kVisibleClasses; ++cls) {
    if (node.entities[cls])
      for (TLink* l = node.entities[cls]->FirstLink(); l; l = l->NextLink(), ++k) {
        ASSERT_LT(k, node.entryend[cls]);
        EXPECT_EQ(entries[k].entity, l->Value());
        EXPECT_EQ(entries[k].link, l);
      }
    EXPECT_EQ(node.entryend[cls], k);
  }
}

struct ViewCase {
  const char* name;
  int projection, light;
  float ranges[4];  // per class; 0 for the view's range
};

TEST_F(OctreeTest, TheCameraWalkVisitsWhatItsContractSaysInItsOrder) {
  const std::vector<Ref<Thing>> things = ScatterThings(*world_, 3000, 7);
  TOctreeNode& root = *world_->octree;
  ExpectSummariesMatch(root);
  const ViewCase cases[] = {
      {"perspective", 1, 0, {150, 400, 700, 0}},
      {"orthographic", 2, 0, {150, 400, 700, 0}},
      {"light", 1, 1, {150, 400, 700, 0}},
      {"orthographic light", 2, 1, {0, 0, 0, 0}},
  };
  for (const ViewCase& v : cases) {
    // A pyramid with its apex at the view, (100, 400, -50), opening
    // downwards; the range cuts off its far corners.
    Ref<TSolid> volume = SolidPyramid(1400, 900, 1100);
    volume->Translate(100, -50, -50);
    SolidView view(volume, {100, 400, -50}, 900);
    view.projection = v.projection;
    view.light = v.light;
    std::copy(std::begin(v.ranges), std::end(v.ranges), view.classRange);
    for (int test : {1, 0}) {
      SCOPED_TRACE(std::string(v.name) + (test ? ", testing nodes" : ", not testing nodes"));
      const Sequence walked = Walked(root, view, test);
      EXPECT_EQ(walked, Referenced(root, view, test));
      EXPECT_EQ(Found(walked.begin(), walked.end()), TestedOneByOne(things, view));
      EXPECT_GT(walked.size(), 20u);
      EXPECT_LT(walked.size(), things.size() / 2);
    }
  }
}

// A visitor that changes the scene as it goes: at its visits it hides,
// frees or moves things (by their index, the same in two scenes made
// alike).
struct Changer {
  enum Kind { kHideTheNextInTheList, kFreeOne, kMoveOneAndPlaceAgain, kShowHiddenOnes } kind;
  TWorld* world;
  const std::vector<Ref<Thing>>* things;
  std::map<const TEntity*, int> index;
  std::vector<int> order;
  int changes = 0;

  static int Visit(TEntity& e, SceneViewer&, void* self) {
    auto& c = *static_cast<Changer*>(self);
    const int i = c.index.at(&e);
    c.order.push_back(i);
    const std::size_t n = c.order.size(), count = c.things->size();
    Thing& other = *(*c.things)[(i * 7 + n * 13) % count];
    switch (c.kind) {
      case kHideTheNextInTheList:
        // The one after next (the walk goes on past it), or at every fifth
        // visit the next (which ends the list's walk).
        if (TLink* next = e.octreenodelink ? e.octreenodelink->NextLink() : nullptr) {
          TLink* hidden = n % 5 == 0 ? next : next->NextLink();
          if (hidden) static_cast<TEntity*>(hidden->Value())->Hide(), ++c.changes;
        }
        break;
      case kFreeOne:
        if (n % 4 == 0 && other.valid) other.Free(), ++c.changes;
        break;
      case kMoveOneAndPlaceAgain:
        if (n % 3 == 0) {
          // Next to the visited one: often into the node the walk is in.
          const TVec3 to = e.GetPosition(1) + TVec3{1.5f, -1, 0.5f};
          other.SetPosition(to, 1);
          c.world->UpdateOctree();
          ++c.changes;
        }
        break;
      case kShowHiddenOnes:
        if (n % 2 == 0 && other._hidden) other._hidden = 0, ++c.changes;
        break;
    }
    return 1;
  }
};

TEST_F(OctreeTest, TheCameraWalkGoesOnAsItsVisitorsChangeTheScene) {
  for (Changer::Kind kind : {Changer::kHideTheNextInTheList, Changer::kFreeOne, Changer::kMoveOneAndPlaceAgain,
                             Changer::kShowHiddenOnes}) {
    SCOPED_TRACE(kind);
    std::vector<int> orders[2];
    for (int pass = 0; pass < 2; ++pass) {
      // The same scene in a fresh tree each time.
      world_->SetSize({2048, 2048, 2048});
      std::vector<Ref<Thing>> things = ScatterThings(*world_, 1500, 11);
      // And thirty in one leaf in view, for long lists.
      for (int i = 0; i < 30; ++i)
        things.push_back(MakeThing({4.5f + float(i % 5) * 5, 98.5f + float(i / 5) * 4, 4.5f + float(i % 7) * 3}, 1));
      world_->UpdateOctree();
      SolidView view(SolidPyramid(1600, 1000, 1600), {0, 500, 0}, 1200);
      Changer changer{kind, world_.get(), &things, {}, {}, 0};
      for (std::size_t i = 0; i < things.size(); ++i) changer.index[things[i].get()] = static_cast<int>(i);
      RenderView::AdvanceRenderPass();
      if (pass == 0)
        ReferenceVisibleWalk(*world_->octree, view, &Changer::Visit, &changer, 1);
      else
        world_->octree->ForEachVisibleEntityDo(view, &Changer::Visit, &changer, 1);
      EXPECT_GT(changer.changes, 5);
      orders[pass] = changer.order;
      ExpectSummariesMatch(*world_->octree);
      for (const auto& t : things) t->Free();
    }
    EXPECT_EQ(orders[1], orders[0]);
    EXPECT_GT(orders[0].size(), 30u);
  }
}

TEST_F(OctreeTest, TheWalksSummariesFollowEveryChangeOfTheTree) {
  std::vector<Ref<Thing>> things = ScatterThings(*world_, 1200, 3);
  SolidView view(SolidPyramid(1600, 1000, 1600), {0, 500, 0}, 1200);
  TOctreeNode& root = *world_->octree;
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ExpectSummariesMatch(root);
    EXPECT_EQ(Walked(root, view, 1), Referenced(root, view, 1));
  };
  check("made");
  for (std::size_t i = 0; i < things.size(); i += 5) things[i]->SetPosition({float(i % 97) * 9, -300, 20}, 1);
  world_->UpdateOctree();
  check("moved");
  for (std::size_t i = 1; i < things.size(); i += 6) things[i]->Hide();
  check("hidden");
  for (std::size_t i = 1; i < things.size(); i += 12) things[i]->Show();
  world_->UpdateOctree();
  check("shown again");
  for (std::size_t i = 2; i < things.size(); i += 4) things[i]->SetViewDistance(static_cast<int>(i % 4), 0);
  world_->UpdateOctree();
  check("classes changed");
  for (std::size_t i = 3; i < things.size(); i += 8) things[i]->Free();
  check("freed");
  // New children over the old ones: the entities below stay with the old
  // nodes, out of the walk's reach.
  root.Child(1, 0, 1)->Populate(2);
  root.Populate(1);
  check("children made again");
  for (std::size_t i = 4; i < things.size(); i += 3)
    if (things[i]->valid) things[i]->SetPosition({-float(i % 50) * 11, 100, -float(i % 31) * 17}, 1);
  world_->UpdateOctree();
  check("moved after");
}


// ---- the copies the walk tests entities by -------------------------------------

// The walk tests an entity by what its node copied of it; every change of an
// entity that stays in its node reaches the copy before the next walk. The
// view reaches 250 units from (0, 300, 0), which ends about 48 units up in
// the leaf from (0, 32, 0) to (32, 64, 32).
TEST_F(OctreeTest, TheWalkSeesChangesOfEntitiesThatStayInTheirNode) {
  enum Hidden { kShown, kHiddenInPlace, kHiddenOut };
  struct Case {
    const char* name;
    TVec3 at;
    int light;
    Hidden first;        // how the entity is hidden at the first walk
    bool before, after;  // whether the walk passes the entity
    void (*change)(Thing& t);
  };
  const Case cases[] = {
      {"moved nearer", {16, 48, 16}, 0, kShown, false, true, [](Thing& t) { t.SetPosition({16, 58, 16}, 1); }},
      {"moved away", {16, 58, 16}, 0, kShown, true, false, [](Thing& t) { t.SetPosition({16, 40, 16}, 1); }},
      {"scaled", {16, 47, 16}, 0, kShown, false, true, [](Thing& t) { t.SetScale(TVec3{12, 12, 12}); }},
      {"box grown", {16, 47, 16}, 0, kShown, false, true,
       [](Thing& t) {
         t.localaabb = Box(-6, -6, -6, 6, 6, 6);
         t.UpdateAABB();
       }},
      {"child added", {16, 47, 16}, 0, kShown, false, true,
       [](Thing& t) { MakeThing({16, 60, 16})->SetParent(&t, 1); }},
      {"hidden", {16, 58, 16}, 0, kShown, true, false, [](Thing& t) { t.Hide(); }},
      {"hidden in place", {16, 58, 16}, 0, kShown, true, false, [](Thing& t) { t._hidden = 1; }},
      {"shown", {16, 58, 16}, 0, kHiddenOut, false, true, [](Thing& t) { t.Show(); }},
      {"shown in place", {16, 58, 16}, 0, kHiddenInPlace, false, true, [](Thing& t) { t._hidden = 0; }},
      {"shadow range", {16, 58, 16}, 1, kShown, true, false, [](Thing& t) { t.SetShadowRange(100, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ref<Thing>> things{MakeThing(c.at), MakeThing({8, 60, 8}), MakeThing({24, 36, 24})};
    Thing& t = *things[0];
    world_->UpdateOctree();
    TOctreeNode* const node = t.octreenode.get();
    ASSERT_TRUE(node);
    ASSERT_EQ(things[1]->octreenode.get(), node);
    SolidView view(SolidBox(4000, 4000, 4000), {0, 300, 0}, 250);
    view.light = c.light;
    TOctreeNode& root = *world_->octree;
    const auto expect = [&](bool passed) {
      const Sequence walked = Walked(root, view, 1);
      EXPECT_EQ(walked, Referenced(root, view, 1));
      EXPECT_EQ(Found(walked.begin(), walked.end()), TestedOneByOne(things, view));
      EXPECT_EQ(std::count(walked.begin(), walked.end(), &t), passed ? 1 : 0);
      EXPECT_EQ(std::count(walked.begin(), walked.end(), things[1].get()), 1);
    };
    if (c.first == kHiddenInPlace) t._hidden = 1;
    if (c.first == kHiddenOut) t.Hide();
    expect(c.before);
    c.change(t);
    world_->UpdateOctree();
    if (t.octreenode) {
      EXPECT_EQ(t.octreenode.get(), node) << "the entity stays in its node";
    }
    expect(c.after);
    for (auto& thing : things) thing->Free();
  }
}

// In one render pass an entity is tested once: an answer cached before the
// walk stands in the walk, and the walk's answers stand after it.
TEST_F(OctreeTest, TheWalkKeepsTheAnswersOfItsPass) {
  Ref<Thing> far = MakeThing({16, 48, 16}), near = MakeThing({8, 60, 8});
  world_->UpdateOctree();
  SolidView view(SolidBox(4000, 4000, 4000), {0, 300, 0}, 250), wide(SolidBox(4000, 4000, 4000), {0, 300, 0}, 1000);
  TOctreeNode& root = *world_->octree;
  EXPECT_EQ(Walked(root, view, 1), Sequence{near.get()});  // the node's copies are made
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "tested through the wide view first" : "walked first");
    Sequence walked[2];
    int after[2];
    for (int reference = 0; reference < 2; ++reference) {
      RenderView::AdvanceRenderPass();
      if (first) {
        EXPECT_EQ(far->Culled(wide), 0);
      }
      if (reference)
        ReferenceVisibleWalk(root, view, &Record, &walked[reference], 1);
      else
        root.ForEachVisibleEntityDo(view, &Record, &walked[reference], 1);
      after[reference] = far->Culled(wide);
    }
    EXPECT_EQ(walked[0], walked[1]);
    EXPECT_EQ(after[0], after[1]);
    EXPECT_EQ(after[0], first ? 0 : 1);
  }
}

}  // namespace
