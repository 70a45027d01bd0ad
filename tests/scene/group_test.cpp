// Groups: the tree of groups and its hiding, the group box, freeing a
// group, the box and camera walks, and the group exports with their host
// visitors.
#include <set>
#include <vector>

#include "engine/core/pinned.h"
#include "engine/scene/group_commands.h"
#include "include/engine.h"
#include "scene_walk_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

using GroupTest = SceneTest;

std::vector<TGroup*> Subgroups(const TGroup& g) {
  std::vector<TGroup*> out;
  for (auto& s : g.subgroups->Items<TGroup>()) out.push_back(s.get());
  return out;
}

TEST_F(GroupTest, TreeAndHiding) {
  TGroup& root = *world_->root;
  Ref<TGroup> a = scene::CreateGroup(nullptr), b = scene::CreateGroup(nullptr), c = scene::CreateGroup(a.get());
  EXPECT_EQ(Subgroups(root), (std::vector<TGroup*>{b.get(), a.get()}));
  EXPECT_EQ(Subgroups(*a), (std::vector<TGroup*>{c.get()}));
  EXPECT_EQ(c->group, a);

  // Hidden from above; showing the lower group changes nothing.
  scene::HideGroup(*a);
  scene::ShowGroup(*c);
  EXPECT_EQ(scene::GroupHidden(*c), 1);
  scene::ShowGroup(*a);
  EXPECT_EQ(scene::GroupHidden(*c), 0);

  // Re-parenting to the same parent keeps the order; to another puts it first.
  Ref<TGroup> d = scene::CreateGroup(a.get());
  scene::SetGroupParent(*c, a.get());
  EXPECT_EQ(Subgroups(*a), (std::vector<TGroup*>{d.get(), c.get()}));
  scene::SetGroupParent(*d, b.get());
  scene::SetGroupParent(*c, b.get());
  EXPECT_EQ(Subgroups(*b), (std::vector<TGroup*>{c.get(), d.get()}));
  EXPECT_TRUE(Subgroups(*a).empty());

  // No loops, no null parent.
  EXPECT_THROW(scene::SetGroupParent(*b, c.get()), EngineError);
  EXPECT_THROW(scene::SetGroupParent(*b, b.get()), EngineError);
  EXPECT_THROW(scene::SetGroupParent(*b, nullptr), EngineError);
  EXPECT_THROW(scene::FreeGroup(root), EngineError);
  EXPECT_EQ(Subgroups(*b), (std::vector<TGroup*>{c.get(), d.get()}));
}

// A subgroup points back to its parent without holding it: a group and its
// subgroup that nothing else holds go together, also outside any world, and
// a subgroup that outlives its parent is left without one.
int g_groupsGone = 0;
struct ProbeGroup : TGroup {
  ~ProbeGroup() override { ++g_groupsGone; }
};

TEST_F(GroupTest, AGroupAndItsSubgroupHoldNeitherEachOther) {
  TWorld::SetCurrent(nullptr);
  g_groupsGone = 0;
  Ref<TGroup> kept;
  {
    Ref<TGroup> parent = New<ProbeGroup>(), child = New<ProbeGroup>(), lone = New<ProbeGroup>();
    child->SetGroup(parent.get());
    kept = New<TGroup>();
    kept->SetGroup(lone.get());
  }
  Collector::Collect();
  EXPECT_EQ(g_groupsGone, 3);
  EXPECT_EQ(kept->group.get(), nullptr);
  EXPECT_EQ(kept->Hidden(), 0);
  TWorld::SetCurrent(world_.get());
}

TEST_F(GroupTest, BoxFollowsSubgroupsAndMembers) {
  Ref<TGroup> outer = scene::CreateGroup(nullptr), inner = scene::CreateGroup(outer.get());
  inner->Alter();
  world_->root->UpdateAABB();
  EXPECT_EQ(inner->aabb.x0, 8388610);
  EXPECT_EQ(inner->aabb.x1, -8388610);

  Ref<Thing> mesh = MakeThing({10, 0, 0}, 2), pivot = MakeThing({-50, 0, 0}, 2, kClassPivot);
  scene::SetEntityGroup(*mesh, inner.get());
  scene::SetEntityGroup(*pivot, inner.get());  // pivots do not count
  EXPECT_TRUE(inner->altered);
  world_->root->UpdateAABB();
  EXPECT_EQ(inner->aabb, mesh->aabb);
  EXPECT_EQ(outer->aabb, mesh->aabb) << "a subgroup's new box reaches its parent";

  // Find: the deepest group around a box.
  EXPECT_EQ(outer->Find(Box(9.5f, -0.5f, -0.5f, 10.5f, 0.5f, 0.5f)), inner.get());
  EXPECT_EQ(outer->Find(Box(0, 0, 0, 1, 1, 1)), nullptr);
}

TEST_F(GroupTest, FreeingAGroupMovesItsMembersToTheRoot) {
  Ref<TGroup> g = scene::CreateGroup(nullptr), sub = scene::CreateGroup(g.get());
  Ref<Thing> body = MakeThing({0, 0, 0}, 1, kClassBody), mesh = MakeThing({5, 0, 0});
  scene::SetEntityGroup(*body, g.get());
  scene::SetEntityGroup(*mesh, sub.get());
  g->Free();
  EXPECT_EQ(g->valid, 0);
  EXPECT_EQ(sub->valid, 0);
  EXPECT_EQ(body->group, world_->root);
  EXPECT_EQ(mesh->group, world_->root);
  EXPECT_TRUE(world_->root->bodies->Contains(body.get()));
  EXPECT_TRUE(world_->root->meshes->Contains(mesh.get()));
  EXPECT_TRUE(body->valid);
  EXPECT_TRUE(Subgroups(*world_->root).empty());
}

TEST_F(GroupTest, BoxWalkByMaskSkipsHiddenAndFreed) {
  Ref<TGroup> g = scene::CreateGroup(nullptr), hiddenGroup = scene::CreateGroup(nullptr);
  Ref<Thing> mesh = MakeThing({0, 0, 0}), light = MakeThing({1, 0, 0}, 1, kClassPointLight),
             body = MakeThing({2, 0, 0}, 1, kClassBody), far = MakeThing({500, 0, 0}),
             inHidden = MakeThing({3, 0, 0}), hiddenMesh = MakeThing({4, 0, 0});
  for (Thing* t : {mesh.get(), light.get(), body.get(), far.get(), hiddenMesh.get()})
    scene::SetEntityGroup(*t, g.get());
  scene::SetEntityGroup(*inHidden, hiddenGroup.get());
  hiddenMesh->Hide();
  scene::HideGroup(*hiddenGroup);

  const TAABB box = Box(-10, -10, -10, 10, 10, 10);
  struct Case {
    int mask;
    Found expected;
  };
  for (const Case& c : {Case{0, {}}, Case{kClassBody, {}}, Case{kClassMesh, {mesh.get()}},
                        Case{kClassMesh | kClassPointLight | kClassBody, {mesh.get(), light.get()}}}) {
    Found found;
    scene::ForEachEntityInAABBDo(box, &Collect, &found, c.mask);
    EXPECT_EQ(found, c.expected) << "mask " << c.mask;
  }

  // A visitor that frees the other members: those are skipped.
  Ref<Thing> second = MakeThing({0.5f, 0, 0});
  scene::SetEntityGroup(*second, g.get());
  static std::vector<TEntity*> seen;
  seen.clear();
  const auto freeOthers = [](TEntity& e, void* group) {
    seen.push_back(&e);
    for (auto& m : static_cast<TGroup*>(group)->meshes->Items<TEntity>())
      if (m.get() != &e) m->Free();
    return 1;
  };
  scene::ForEachEntityInAABBDo(box, freeOthers, g.get(), kClassMesh);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(GroupTest, CameraWalkTurnsTheFrustumTestOffInsideAGroupWhollyInView) {
  // Only a group that has a parent can turn the switch off.
  Ref<TGroup> top = scene::CreateGroup(nullptr), near = scene::CreateGroup(top.get()),
              away = scene::CreateGroup(top.get());
  Ref<Thing> a = MakeThing({0, 0, 0}), b = MakeThing({3, 0, 0}), c = MakeThing({400, 0, 0});
  scene::SetEntityGroup(*a, near.get());
  scene::SetEntityGroup(*b, near.get());
  scene::SetEntityGroup(*c, away.get());
  world_->root->UpdateAABB();

  SolidView view(SolidBox(100, 100, 100), {0, 0, 0});
  static std::vector<int> switchSeen;
  switchSeen.clear();
  const auto visit = [](TEntity& e, void* found) {
    switchSeen.push_back(RenderView::FrustumTest());
    return Collect(e, found);
  };
  RenderView::AdvanceRenderPass();
  Found found;
  scene::ForEachVisibleEntityDo(view, visit, &found, kClassMesh);
  EXPECT_EQ(found, (Found{a.get(), b.get()}));
  EXPECT_EQ(switchSeen, (std::vector<int>{0, 0}));
  EXPECT_EQ(RenderView::FrustumTest(), 1);

  // A hidden group passes nothing.
  scene::HideGroup(*near);
  RenderView::AdvanceRenderPass();
  found.clear();
  scene::ForEachVisibleEntityDo(view, visit, &found, kClassMesh);
  EXPECT_TRUE(found.empty());
}

// ---- exports ----------------------------------------------------------------

struct Visits {
  std::vector<void*> entities;
  int stopAfter = 1 << 30;
  int holds = 0;
};

int HostVisitor(void* entity, void* extra) {
  auto& v = *static_cast<Visits*>(extra);
  v.entities.push_back(entity);
  if (Collector::HoldCount() > 0) ++v.holds;
  // Freeing the entity after it: the walk must skip it.
  auto* e = static_cast<TEntity*>(entity);
  if (e->GetKey("free", "") == "next") FreeEntity(e->GetChild(1));
  return static_cast<int>(v.entities.size()) < v.stopAfter ? 1 : 0;
}

TEST_F(GroupTest, ExportsAndHostVisitors) {
  void* g = CreateGroup(nullptr);
  EXPECT_EQ(GetGroupParent(g), nullptr) << "linked under the root, parent field untouched";
  EXPECT_EQ(GetGroupParent(world_->root.get()), nullptr);
  void* sub = CreateGroup(g);
  EXPECT_EQ(GetGroupParent(sub), g);
  EXPECT_FALSE(pinned::IsPinned(static_cast<Object*>(g)));
  // With no world current nothing would hold a new group: it is pinned.
  TWorld::SetCurrent(nullptr);
  void* loose = CreateGroup(nullptr);
  EXPECT_TRUE(pinned::IsPinned(loose));
  pinned::Unpin(static_cast<Object*>(loose));
  TWorld::SetCurrent(world_.get());

  Ref<Thing> kid = MakeThing({101, 0, 0}), mesh = MakeThing({100, 0, 0});
  EXPECT_EQ(GetEntityGroup(mesh.get()), nullptr);
  SetEntityGroup(mesh.get(), sub);
  EXPECT_EQ(GetEntityGroup(mesh.get()), sub);
  HideGroup(g);
  EXPECT_EQ(GroupHidden(sub), 1);
  ShowGroup(g);
  EXPECT_EQ(GroupHidden(sub), 0);

  // The box walk finds the member although no one brought the boxes up to
  // date, and calls the host with reclamation held off.
  const float box[6] = {99, -1, -1, 100, 1, 1};
  Visits v;
  ForEachEntityInAABBDo(box, &HostVisitor, &v, kClassMesh);
  EXPECT_EQ(v.entities, (std::vector<void*>{mesh.get()}));
  EXPECT_EQ(v.holds, 1);

  // Every entity of the world, children too; mask 0 is all of them.
  kid->SetParent(mesh.get(), 0);
  Visits all;
  ForEachEntityDo(&HostVisitor, &all, 0);
  EXPECT_EQ(all.entities.size(), static_cast<std::size_t>(world_->entities->Count()));
  Visits first;
  first.stopAfter = 1;
  ForEachEntityDo(&HostVisitor, &first, 0);
  EXPECT_EQ(first.entities.size(), 1u);

  // A visitor that frees an entity still to come: it is skipped.
  mesh->SetKey("free", "next");
  Visits skipping;
  ForEachEntityDo(&HostVisitor, &skipping, kClassMesh);
  EXPECT_EQ(skipping.entities.size(), 1u);
  EXPECT_EQ(kid->valid, 0);

  // A null visitor is the engine's null function: an error at its first call.
  EXPECT_EQ(ForEachEntityDo(nullptr, nullptr, 0x40000), 0) << "nothing to visit, no call";
  EXPECT_EXIT(ForEachEntityDo(nullptr, nullptr, 0), testing::ExitedWithCode(255),
              "Attempt to call uninitialized function pointer");
}

}  // namespace
