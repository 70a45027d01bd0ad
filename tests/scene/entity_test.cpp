// Entity lifecycle: creation into the current world, freeing in order,
// targets, copying, moving between worlds, parenting rules, renderable
// counts and user data.
#include <vector>

#include "engine/core/entity_data.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/group.h"
#include "engine/scene/octree_node.h"
#include "include/engine.h"
#include "scene_fixture.h"

using namespace engine;
using scene_test::ExpectNear;
using scene_test::SceneTest;

namespace {

using EntityTest = SceneTest;

// Copies a list's elements, in list order, into raw pointers for comparison with an expected
// vector.
std::vector<Object*> Order(const TList& list) {
  std::vector<Object*> out;
  for (auto& o : list.ListElements()) out.push_back(o.get());
  return out;
}

TEST_F(EntityTest, NewEntitiesComeFirstInTheWorldAndLastInTheOctreeQueue) {
  Ref<TPivot> a = Pivot(), b = Pivot();
  // b was created after a yet comes first: new entities go to the head of entities and to the tail
  // of octreeupdatelist.
  EXPECT_EQ(Order(*world_->entities), (std::vector<Object*>{b.get(), a.get()}));
  EXPECT_EQ(Order(*world_->octreeupdatelist), (std::vector<Object*>{a.get(), b.get()}));
  EXPECT_EQ(a->world.get(), world_.get());
  EXPECT_EQ(a->GetKey("CLASS", ""), "Pivot");
  EXPECT_EQ(a->GetClass(), 2048);
  // A new pivot starts at the identity matrix.
  EXPECT_EQ(a->mat, TMat4::Identity());

  // Creation needs a current world; without one it raises.
  TWorld::SetCurrent(nullptr);
  EXPECT_THROW(New<TPivot>(), EngineError);
}

// What the free callback saw: the entity, its children and its parent then,
// and whether reclamation was held off.
struct FreeCall {
  TEntity* entity;
  int children;
  TEntity* parent;
  // Whether Collector held off reclamation while the callback ran.
  bool held;
};
std::vector<FreeCall> g_freed;
void OnFree(void* e) {
  auto* ent = static_cast<TEntity*>(e);
  // The snapshot is taken during the callback, so it shows the tree before anything is detached.
  g_freed.push_back({ent, ent->CountChildren(), ent->parent.get(), Collector::HoldCount() > 0});
}

// Freeing calls each free callback depth-first, parent before children, while the tree is still
// whole.
TEST_F(EntityTest, FreeRunsTheCallbackWithTheTreeWholeThenFreesChildrenInOrder) {
  Ref<TPivot> parent = Pivot();
  Ref<TPivot> kids[3] = {Pivot(parent.get()), Pivot(parent.get()), Pivot(parent.get())};
  Ref<TPivot> grandchild = Pivot(kids[1].get());
  for (TEntity* e : {(TEntity*)parent.get(), (TEntity*)kids[0].get(), (TEntity*)kids[1].get(),
                     (TEntity*)kids[2].get(), (TEntity*)grandchild.get()})
    e->SetCallback(reinterpret_cast<void*>(&OnFree), kCallbackFree);
  // Cleared just before the free, so only this free's calls are counted.
  g_freed.clear();

  // One free on the root frees all five entities.
  parent->Free();

  ASSERT_EQ(g_freed.size(), 5u);
  // Expected order is pre-order: parent, kids[0], kids[1], its grandchild, then kids[2]; the
  // parent still counts 3 children and each child still sees its parent.
  const FreeCall want[] = {{parent.get(), 3, nullptr, true},
                           {kids[0].get(), 0, parent.get(), true},
                           {kids[1].get(), 1, parent.get(), true},
                           {grandchild.get(), 0, kids[1].get(), true},
                           {kids[2].get(), 0, parent.get(), true}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g_freed[i].entity, want[i].entity) << i;
    EXPECT_EQ(g_freed[i].children, want[i].children) << i;
    EXPECT_EQ(g_freed[i].parent, want[i].parent) << i;
    EXPECT_TRUE(g_freed[i].held) << i;
  }
  // A sample of the root, the last child and the grandchild: each is invalid, detached from world,
  // parent and group, and has its free callback cleared.
  for (TEntity* e : {(TEntity*)parent.get(), (TEntity*)kids[2].get(), (TEntity*)grandchild.get()}) {
    EXPECT_EQ(e->valid, 0);
    EXPECT_FALSE(e->world);
    EXPECT_FALSE(e->parent);
    EXPECT_FALSE(e->group);
    EXPECT_FALSE(e->FreeCallback);
    EXPECT_EQ(EntityExists(e), 0);
  }
  // Freed entities leave both the world's entity list and the root group's pivot list.
  EXPECT_TRUE(world_->entities->IsEmpty());
  EXPECT_TRUE(world_->root->pivots->IsEmpty());
  parent->Free();  // a second free does nothing
  EXPECT_EQ(g_freed.size(), 5u);
}

// Freeing either end of a target link clears it on both sides.
TEST_F(EntityTest, TargetsAreClearedBothWaysWhenEitherEndIsFreed) {
  Ref<TPivot> a = Pivot(), b = Pivot(), c = Pivot(), d = Pivot();
  EXPECT_EQ(a->GetTarget(5), nullptr);
  a->SetTarget(b.get(), 3);
  // c targets a, so a is both a source and a target in what follows.
  c->SetTarget(a.get(), 0);
  EXPECT_EQ(a->GetTarget(3), b.get());
  EXPECT_EQ(a->GetTarget(2), nullptr);
  a->SetTarget(d.get(), 3);  // replaces b
  // The replacement drops b's back-link and adds one at d.
  EXPECT_TRUE(b->targetingentities->IsEmpty());
  EXPECT_EQ(d->targetingentities->Count(), 1);

  // Freeing a clears c's slot that pointed at a, removes a's back-link at d, and empties a's own
  // target array.
  a->Free();
  EXPECT_EQ(c->GetTarget(0), nullptr);
  EXPECT_TRUE(d->targetingentities->IsEmpty());
  EXPECT_TRUE(a->target.empty());

  c->SetTarget(d.get(), 7);
  // Freeing the target end clears the slot in the entity that pointed at it.
  d->Free();
  EXPECT_EQ(c->GetTarget(7), nullptr);
  // Slot 16 stays out of range.
  EXPECT_THROW(c->SetTarget(b.get(), 16), EngineError);
}

void Noop(void*) {}

// A recursive copy carries the class, the keys, new children with their keys and positions, and
// only some callbacks.
TEST_F(EntityTest, RecursiveCopyTakesTheTreeKeysAndSomeCallbacks) {
  Ref<TPivot> src = Pivot();
  src->SetKey("Name", "Door");
  Ref<TPivot> child = Pivot(src.get());
  child->SetPositionf(1, 2, 3, 0);
  child->SetKey("name", "Hinge");
  Ref<TPivot> grandchild = Pivot(child.get());
  void* fn = reinterpret_cast<void*>(&Noop);
  // The same function goes into all five of these callback slots.
  for (int id : {kCallbackFree, kCallbackUpdate, kCallbackUpdatePhysics, kCallbackDrawEach, kCallbackCollision})
    src->SetCallback(fn, id);
  src->collisionfilter = fn;
  src->userdata = New<TEntityData>();

  Ref<TEntity> copy = src->Copy(1);
  EXPECT_EQ(copy->GetClass(), kClassPivot);
  EXPECT_EQ(copy->keys, src->keys);
  EXPECT_EQ(copy->GetKey("class", ""), "Pivot");
  ASSERT_EQ(copy->CountChildren(), 1);
  // Children are numbered from 1.
  TEntity* childCopy = copy->GetChild(1);
  EXPECT_NE(childCopy, child.get());
  EXPECT_EQ(childCopy->keys, child->keys);
  EXPECT_EQ(childCopy->position, child->position);
  ASSERT_EQ(childCopy->CountChildren(), 1);
  EXPECT_NE(childCopy->GetChild(1), grandchild.get());
  // FindChild looks up by name key and finds the copied "Hinge", not the source's child.
  EXPECT_EQ(copy->FindChild("Hinge"), childCopy);

  // Free, collision, update and physics callbacks are copied, and the copy joins the world's
  // update lists; the draw-each callback, the collision filter and the user data are not copied.
  EXPECT_EQ(copy->FreeCallback, fn);
  EXPECT_EQ(copy->CollisionCallback, fn);
  EXPECT_EQ(copy->UpdateCallback, fn);
  EXPECT_EQ(copy->UpdatePhysicsCallback, fn);
  EXPECT_TRUE(world_->updateentities->Contains(copy.get()));
  EXPECT_TRUE(world_->updatephysicsentities->Contains(copy.get()));
  EXPECT_EQ(copy->DrawEachCallback, nullptr);
  EXPECT_EQ(copy->collisionfilter, nullptr);
  EXPECT_FALSE(copy->userdata);

  // A plain entity has no kind to copy into.
  Ref<TEntity> plain = New<TEntity>();
  // A bare TEntity cannot be copied, so the call raises.
  EXPECT_THROW(plain->Copy(0), EngineError);
}

// Moving to another world carries the entity's lists, its group, its octree placement and its
// physics body along.
TEST_F(EntityTest, SetWorldMovesListsOctreeAndBody) {
  Ref<TPivot> e = Pivot();
  // A renderable count lets the octree place the entity.
  e->IncrementRenderableEntities(1);
  e->SetCallback(reinterpret_cast<void*>(&Noop), kCallbackUpdate);
  e->SetGroup(world_->root.get(), 0);
  world_->UpdateOctree();
  ASSERT_TRUE(e->octreenode);
  NewtonCollision* box = physics::NewtonCreateBox(world_->newtonWorld, 1, 1, 1, 0, nullptr);
  e->newtonBody = physics::NewtonCreateBody(world_->newtonWorld, box, e->mat.Pointer());
  physics::NewtonReleaseCollision(world_->newtonWorld, box);
  // The body is tagged with the entity, so the move can be checked to keep that tag.
  physics::NewtonBodySetUserData(e->newtonBody, e.get());

  // Keep the current link to show that moving into the same world changes nothing.
  LinkRef before = e->link;
  e->SetWorld(*world_);
  EXPECT_EQ(e->link.get(), before.get());
  // Drop the extra reference before the real move.
  before.reset();

  Ref<TWorld> other = scene::CreateWorld();
  e->SetWorld(*other);
  EXPECT_EQ(e->world.get(), other.get());
  EXPECT_FALSE(world_->entities->Contains(e.get()));
  EXPECT_TRUE(other->entities->Contains(e.get()));
  EXPECT_FALSE(world_->updateentities->Contains(e.get()));
  EXPECT_TRUE(other->updateentities->Contains(e.get()));
  // Leaving the world takes the entity out of the old octree, and it waits in the new world's
  // update list to be placed again.
  EXPECT_FALSE(e->octreenode);
  EXPECT_EQ(world_->octree->totalentities, 0);
  EXPECT_TRUE(other->octreeupdatelist->Contains(e.get()));
  // The group becomes the new world's root group.
  EXPECT_EQ(e->group.get(), other->root.get());
  EXPECT_TRUE(other->root->pivots->Contains(e.get()));
  EXPECT_FALSE(world_->root->pivots->Contains(e.get()));
  ASSERT_NE(e->newtonBody, nullptr);
  EXPECT_EQ(physics::NewtonBodyGetWorld(e->newtonBody), other->newtonWorld);
  EXPECT_EQ(physics::NewtonBodyGetUserData(e->newtonBody), e.get());

  // The old world goes entirely; the entity and its body stay usable.
  world_->Free();
  world_.reset();
  Collector::Collect();
  // After the old world is freed and collected, the entity is still valid.
  EXPECT_EQ(e->valid, 1);
  float m[16] = {};
  physics::NewtonBodyGetMatrix(e->newtonBody, m);
  // The body's matrix is still readable; the last element of its identity matrix is 1.
  EXPECT_EQ(m[15], 1);
  // The new world's octree update places the entity.
  other->UpdateOctree();
  EXPECT_TRUE(e->octreenode);
  e->Free();
  // Freeing the entity releases its body.
  EXPECT_EQ(e->newtonBody, nullptr);
  // The fixture's world pointer now names the live world, since the old one was freed above.
  world_ = other;
}

// Reparenting under oneself or under a descendant raises and leaves the tree as it was.
TEST_F(EntityTest, SetParentRefusesACycle) {
  Ref<TPivot> a = Pivot();
  Ref<TPivot> b = Pivot(a.get());
  Ref<TPivot> c = Pivot(b.get());
  // c is a's grandchild, so this would close a loop.
  EXPECT_THROW(a->SetParent(c.get(), 0), EngineError);
  EXPECT_THROW(a->SetParent(a.get(), 1), EngineError);
  // c is b's child, so this would close a loop too.
  EXPECT_THROW(b->SetParent(c.get(), 1), EngineError);
  // The failed calls leave every link unchanged.
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(c->parent.get(), b.get());
  EXPECT_EQ(a->CountChildren(), 1);
  c->SetParent(a.get(), 0);  // a legal move still works
  EXPECT_EQ(a->CountChildren(), 2);
}

TEST_F(EntityTest, ChildrenAndRenderableCounts) {
  Ref<TPivot> top = Pivot();
  Ref<TPivot> mid = Pivot(top.get());
  Ref<TPivot> mesh = Pivot();
  mesh->IncrementRenderableEntities(1);  // stands for a mesh
  mesh->SetPositionf(5, 0, 0, 0);

  // Attaching adds the mesh's renderable count to every ancestor.
  mesh->SetParent(mid.get(), 1);
  EXPECT_EQ(mid->countrenderableentities, 1);
  EXPECT_EQ(top->countrenderableentities, 1);
  EXPECT_EQ(mid->GetChild(1), mesh.get());
  // Children are numbered from 1 up to the count, so 0 and 2 raise here.
  EXPECT_THROW(mid->GetChild(0), EngineError);
  EXPECT_THROW(mid->GetChild(2), EngineError);

  // Only the visible root is placed; its recursive box holds the mesh.
  world_->UpdateOctree();
  EXPECT_TRUE(top->octreenode);
  EXPECT_FALSE(mesh->octreenode);
  // The mesh sits at x 5 with both ancestors at the origin, so the top's recursive box starts at x
  // 5.
  EXPECT_EQ(top->recursiveaabb.x1, 5);

  // Detaching takes the count off again; the mesh keeps position 5.
  mesh->SetParent(nullptr, 1);
  EXPECT_EQ(top->countrenderableentities, 0);
  ExpectNear(mesh->position, {5, 0, 0});
  mesh->SetParent(mid.get(), 1);
  // Freeing a renderable child also takes its count off every ancestor.
  mesh->Free();
  EXPECT_EQ(mid->countrenderableentities, 0);
  EXPECT_EQ(top->countrenderableentities, 0);

  // Attached under a hidden parent: hidden with it, out of the octree.
  Ref<TPivot> hidden = Pivot();
  hidden->Hide();
  Ref<TPivot> late = Pivot(hidden.get());
  // The child takes the inherited hide state when attached and is not queued for the octree.
  EXPECT_EQ(late->hierarchalhidestate, 1);
  EXPECT_EQ(late->Hidden(), 1);
  EXPECT_FALSE(late->octreenodeupdatelink.Linked());
}

// The host's user-data pointer round-trips through the exported calls.
TEST_F(EntityTest, UserDataHoldsTheHostPointer) {
  // Exported creation with no parent returns an opaque handle.
  void* e = ::CreatePivot(nullptr);
  int marker = 0;
  EXPECT_EQ(GetEntityUserData(e), nullptr);
  SetEntityUserData(e, &marker);
  EXPECT_EQ(GetEntityUserData(e), &marker);
  SetEntityUserData(e, nullptr);
  EXPECT_EQ(GetEntityUserData(e), nullptr);
  // A script may store any object there; the host then reads 0.
  static_cast<TEntity*>(e)->userdata = New<TPivot>();
  EXPECT_EQ(GetEntityUserData(e), nullptr);
  // EntityExists answers 0 for a null handle.
  EXPECT_EQ(EntityExists(nullptr), 0);
  EXPECT_EQ(EntityExists(e), 1);
}

}  // namespace
