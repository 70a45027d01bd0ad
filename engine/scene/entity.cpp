// TEntity: creation, freeing, copying, moving between worlds, targets,
// callbacks, groups and hiding. Transforms, boxes and the hierarchy are in
// entity_transform.cpp; keys in entity_keys.cpp; appearance and sound in
// entity_appearance.cpp; culling, queries and drawing in
// entity_visibility.cpp; messages in entity_message.cpp.
#include "engine/scene/entity.h"

#include "engine/core/underway.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/query.h"
#include "engine/scene/animation.h"
#include "engine/scene/group.h"
#include "engine/scene/host_callbacks.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"

namespace engine {

// Registers the class info under the name "TEntity", with Object as its base.
const ClassInfo& TEntity::StaticClass() {
  return DescribeClass<TEntity, Object>("TEntity");
}

namespace {
// The fixed number of target slots: CheckTargetIndex accepts 0 to 15, and target and targetlink
// are sized to it by the first SetTarget.
constexpr int kTargetSlots = 16;
}  // namespace

namespace {
// A counter rather than a flag, so scopes can nest: with two alive the depth is 2, and the first
// destructor leaves it at 1, still active.
int& DetachedDepth() {
  static int depth = 0;
  return depth;
}
}  // namespace

DetachedConstruction::DetachedConstruction() noexcept { ++DetachedDepth(); }
DetachedConstruction::~DetachedConstruction() { --DetachedDepth(); }
bool DetachedConstruction::Active() noexcept { return DetachedDepth() > 0; }

TEntity::TEntity() : kids(NewList()), animation(New<TAnimation>()) {
  // A detached entity still gets its kids list and animation, but no world, no entity-list link
  // and no octree-queue link.
  if (DetachedConstruction::Active()) return;
  TWorld* w = TWorld::Current();
  if (!w) RuntimeError("No world is current");
  world = w;
  // The links are kept so that Free and SetWorld can unlink the entity from the world's entity
  // list and octree queue.
  link = w->entities->AddFirst(this);
  octreenodeupdatelink = w->octreeupdatelist->AddLast(this);
  InvalidateRecursiveAABB();
}

TEntity::~TEntity() = default;

// valid is set to 0 part-way through Free, so a freed entity fails here even while references to
// it remain.
bool EntityValid(const TEntity* e) { return e && e->valid == 1; }

TEntity* EntityOf(const NewtonBody* body) {
  // FreeNewtonBody and MoveNewtonBody clear the user data on a body before destroying it, so this
  // never leads back from a destroyed body.
  return body ? static_cast<TEntity*>(physics::NewtonBodyGetUserData(body)) : nullptr;
}

void TEntity::CallHost(HostCallback fn) { host::Call(fn, *this); }

// ---- octree membership ----------------------------------------------------

void TEntity::InvalidateRecursiveAABB() {
  // Already marked: returns at once, so repeated calls on the same entity cost one check.
  if (recursiveaabbinvalidated) return;
  recursiveaabbinvalidated = 1;
  OctreeEntryChanged();
  // Marks each ancestor in turn; only the top of the tree queues itself, since UpdateOctreeNode
  // keeps parented entities out of the octree.
  if (parent)
    parent->InvalidateRecursiveAABB();
  else
    UpdateOctreeNode();
}

void TEntity::RemoveFromOctree() {
  if (octreenode) {
    // A cull answer the walk gave by the entry is the entity's from now on.
    octreenode->TakeCullAnswer(*this, RenderView::RenderPass());
    if (TOctreeNode::WalkEntry* entry = octreenode->EntryOf(*this)) entry->judged = 0;
  }
  // -1 means no walk entry, the value the field starts with.
  octreeentry = -1;
  octreenodelink.Remove();
  if (octreenode) {
    // The node is moved into a local first, so octreenode is already null while the count drops
    // and the node stays alive until the call returns.
    Ref<TOctreeNode> node = std::move(octreenode);
    node->DecrementEntityCount(viewdistance);
  }
}

// An entity outside the octree has no node entries to refresh.
void TEntity::OctreeEntryChanged() {
  if (octreenode) octreenode->EntityChanged();
}

void TEntity::UpdateOctreeNode() {
  // A child or a hidden entity has no octree place of its own, so it leaves both the node and the
  // update queue.
  if (parent || _hidden) {
    RemoveFromOctree();
    octreenodeupdatelink.Remove();
    return;
  }
  // Queues the entity at most once; an entity with no world, such as a detached one, is never
  // queued.
  if (!octreenodeupdatelink.Linked() && world) octreenodeupdatelink = world->octreeupdatelist->AddLast(this);
}

// ---- freeing ------------------------------------------------------------------

void TEntity::Free() {
  // Freed already (a child reached twice, a second call), or being freed (a
  // callback below freed it again).
  if (!valid || freeing) return;
  // The local reference keeps the object alive while the steps below drop the references that the
  // world, the parent and the targeters hold.
  Ref<TEntity> hold(this);
  // Underway keeps freeing at 1 for the rest of this call, so a Free reached again from a callback
  // below returns at the check above.
  Underway underway(freeing);

  RemoveFromOctree();
  octreenodeupdatelink.Remove();

  if (freefromnetworkcallback) {
    NetworkFreeHook fn = freefromnetworkcallback;
    // Cleared before the call, so the hook runs at most once for this entity.
    freefromnetworkcallback = nullptr;
    fn(this);
  }
  terminal.reset();
  client.reset();

  // The host sees the entity whole: parent, children, keys, group, body.
  if (HostCallback fn = FreeCallback) {
    CallHost(fn);
    FreeCallback = nullptr;
  }

  material.reset();
  // From here on, EntityValid answers false and SetTarget on this entity only clears slots.
  valid = 0;
  model.reset();

  // SetGroup with null unlinks the entity and may mark the old group altered; it needs world to
  // tell whether the old group is the root.
  if (world) SetGroup(nullptr, 0);
  grouplink.Remove();
  group.reset();
  objects.reset();

  updatephysicslink.Remove();
  updatelink.Remove();

  // Runs while world is still set, because destroying the body needs world->newtonWorld; after
  // world.reset only the pointer would be dropped.
  FreeNewtonBody();

  UpdateMatrixCallback = HideCallback = ShowCallback = MessageReceiveCallback = nullptr;
  ContactProcessCallback = nullptr;
  userdata.reset();
  userdata1.reset();
  userdata2.reset();
  userdata3.reset();

  Stopsources();
  emitsoundlistlink.Remove();

  if (targetingentities) {
    // Each entity that targets this one empties every slot that names it; RemoveTarget resets the
    // nodes instead of unlinking them, because this list is dropped next.
    for (auto& e : targetingentities->Items<TEntity>())
      if (e) e->RemoveTarget(this);
    targetingentities.reset();
  }
  if (!target.empty()) {
    // ClearTarget unlinks each node from the targeted entity's list before the vectors are
    // emptied.
    for (int i = 0; i < kTargetSlots; ++i) ClearTarget(i);
    target.clear();
    targetlink.clear();
  }

  parentLink.Remove();
  if (parent) {
    // The parent is moved out first, so it stays alive while its renderable count falls by this
    // entity's count.
    Ref<TEntity> p = std::move(parent);
    p->IncrementRenderableEntities(-countrenderableentities);
  }

  // Needs world, so it runs before world.reset.
  if (world) world->RemoveActiveBody(this);
  link.Remove();
  world.reset();

  // Each child leaves this list as it is freed.
  for (auto& kid : kids->Items<TEntity>()) kid->Free();

  query.clear();
  activequery.clear();
  RemoveNode(0);
  RemoveNodeRefresh(0);
  DisableQueries();
}

void TEntity::FreeNewtonBody() {
  // The body is destroyed only when the physics library is loaded and the world has a physics
  // world; otherwise only the pointer is dropped. The user data is cleared first, so EntityOf
  // answers null for that body.
  if (newtonBody && physics::LibraryLoaded() && world && world->newtonWorld) {
    physics::NewtonBodySetUserData(newtonBody, nullptr);
    physics::NewtonDestroyBody(world->newtonWorld, newtonBody);
  }
  newtonBody = nullptr;
}

// ---- copying ----------------------------------------------------------------

Ref<TEntity> TEntity::Copy(int) { RuntimeError("Abstract method called"); }

void TEntity::CopyOrientation(const TEntity& source) {
  // Copies the local transform and the global matrix as they stand; no UpdateMatrix follows.
  position = source.position;
  rotation = source.rotation;
  quaternion = source.quaternion;
  scale = source.scale;
  mat = source.mat;
}

void TEntity::CopyTo(TEntity& dest, int recursive) {
  // Keeps dest alive for the whole copy, whatever the calls below do with the other references to
  // it.
  Ref<TEntity> hold(&dest);
  dest.CopyOrientation(*this);
  dest._hidden = _hidden;
  dest.bonecount = bonecount;
  // Queries are only switched on, never off: a dest that already had them keeps them.
  if (queriesenabled) dest.EnableQueries();
  dest.material = material;
  dest.viewDistance1 = viewDistance1;
  dest.viewDistance2 = viewDistance2;
  dest.keys = keys;
  dest.color = color;
  // Without a local box on the source, dest keeps its own localaabb and haslocalaabb.
  if (haslocalaabb) {
    dest.localaabb = localaabb;
    dest.haslocalaabb = 1;
  }
  dest.aabb = aabb;
  dest.recursiveaabbinvalidated = 1;
  dest.OctreeEntryChanged();
  dest.animation = animation;
  dest.originalmatinverse = originalmatinverse;
  dest.hasoriginalmatinverse = hasoriginalmatinverse;
  dest.animMatrixIndex = animMatrixIndex;
  dest.collisiontype = collisiontype;

  // Each child copy is made in the current world and parented under dest with keepGlobal 0;
  // Copy(1) goes on down the levels.
  if (recursive)
    for (auto& kid : kids->Items<TEntity>()) {
      Ref<TEntity> copy = kid->Copy(1);
      copy->SetParent(&dest, 0);
    }
  // A copied skinned mesh: the entities below it write their skinning
  // matrices into the copy, not into the source.
  if (dest.AsSkinnedMesh()) dest.FixAnimMesh();

  // The group is copied only within one world; otherwise dest keeps the group it had.
  if (world && world == dest.world) dest.SetGroup(group.get(), 0);
  dest.InvalidateRecursiveAABB();

  dest.CollisionCallback = CollisionCallback;
  dest.FreeCallback = FreeCallback;
  dest.UpdateMatrixCallback = UpdateMatrixCallback;
  dest.HideCallback = HideCallback;
  dest.ShowCallback = ShowCallback;
  dest.DrawCallback = DrawCallback;
  dest.MessageReceiveCallback = MessageReceiveCallback;
  dest.UpdateCallback = UpdateCallback;
  // UpdateCallback is always copied, but dest joins the update list only when the callback is set
  // and dest has a world; the old link is removed first, so dest is never listed twice.
  if (UpdateCallback && dest.world) {
    dest.updatelink.Remove();
    dest.updatelink = dest.world->updateentities->AddFirst(&dest);
  }
  // Unlike UpdateCallback, UpdatePhysicsCallback is copied only when it is set and dest has a
  // world.
  if (UpdatePhysicsCallback && dest.world) {
    dest.UpdatePhysicsCallback = UpdatePhysicsCallback;
    dest.updatephysicslink.Remove();
    dest.updatephysicslink = dest.world->updatephysicsentities->AddFirst(&dest);
  }
}

// ---- moving between worlds -----------------------------------------------

void TEntity::SetWorld(TWorld& w) {
  // Already in this world: nothing moves.
  if (world.get() == &w) return;
  // These references keep the entity and both worlds alive while links move between lists the
  // worlds own.
  Ref<TEntity> hold(this);
  Ref<TWorld> from(world.get());
  Ref<TWorld> to(&w);

  // Out of the old world's octree and octree queue, its active bodies, and
  // its entity list; into the new world's list.
  RemoveFromOctree();
  octreenodeupdatelink.Remove();
  // from is null for a detached entity, which has no old lists to leave.
  if (from) from->RemoveActiveBody(this);
  link.Remove();
  world = to.get();
  link = to->entities->AddFirst(this);

  // The lists a world walks for this entity follow it.
  if (updatelink.Linked()) {
    updatelink.Remove();
    updatelink = to->updateentities->AddFirst(this);
  }
  if (updatephysicslink.Linked()) {
    updatephysicslink.Remove();
    updatephysicslink = to->updatephysicsentities->AddFirst(this);
  }
  if (emitsoundlistlink.Linked()) {
    emitsoundlistlink.Remove();
    emitsoundlistlink = to->emitsoundlist->AddFirst(this);
  }
  // These two links are dropped and not added again here.
  nodeupdatelink.Remove();
  querylink.Remove();
  // Without an old world there are no kind-specific lists or body to move.
  if (from) {
    MoveWorldLists(*from, *to);
    MoveNewtonBody(*from, *to);
  }

  // A child whose parent already lives in w takes its parent's group; a parentless entity, or one
  // whose parent is still in another world, takes w's root group.
  TGroup* g = parent && parent->world == to ? parent->group.get() : to->root.get();
  SetGroup(g, 0);
  // Queues a shown, parentless entity in the new world's octree queue; a child or a hidden entity
  // stays out.
  UpdateOctreeNode();
}

void TEntity::MoveWorldLists(TWorld&, TWorld&) {}

void TEntity::MoveNewtonBody(TWorld& from, TWorld& to) {
  if (!newtonBody) return;
  // Without the library or an old physics world, the body cannot be read, so it is only forgotten.
  if (!physics::LibraryLoaded() || !from.newtonWorld) {
    newtonBody = nullptr;
    return;
  }
  NewtonBody* old = newtonBody;
  NewtonBody* body = nullptr;
  // A new body is made only when the new world has physics and the old body has a collision shape;
  // it starts at the entity's global matrix.
  if (to.newtonWorld)
    if (const NewtonCollision* shape = physics::NewtonBodyGetCollision(old))
      body = physics::NewtonCreateBody(to.newtonWorld, shape, mat.Pointer());
  // With no new body, the old one is still destroyed below and newtonBody ends null.
  if (body) {
    // The body's state goes with it; a kind with callbacks of its own
    // installs them again in its override.
    float m = 0, ix = 0, iy = 0, iz = 0, v[3] = {0, 0, 0};
    physics::NewtonBodyGetMassMatrix(old, &m, &ix, &iy, &iz);
    physics::NewtonBodySetMassMatrix(body, m, ix, iy, iz);
    physics::NewtonBodyGetCentreOfMass(old, v);
    physics::NewtonBodySetCentreOfMass(body, v);
    physics::NewtonBodyGetVelocity(old, v);
    physics::NewtonBodySetVelocity(body, v);
    physics::NewtonBodyGetOmega(old, v);
    physics::NewtonBodySetOmega(body, v);
    physics::NewtonBodySetLinearDamping(body, physics::NewtonBodyGetLinearDamping(old));
    physics::NewtonBodySetAutoSleep(body, physics::NewtonBodyGetAutoSleep(old));
    physics::NewtonBodySetContinuousCollisionMode(
        body, static_cast<unsigned>(physics::NewtonBodyGetContinuousCollisionMode(old)));
    // The material group id comes from the new world, not from the old body.
    physics::NewtonBodySetMaterialGroupID(body, to.NewtonDefaultGroupID);
    physics::NewtonBodySetUserData(body, physics::NewtonBodyGetUserData(old));
  }
  // The user data has been handed to the new body; clearing it on the old one before destroying it
  // keeps EntityOf from reaching a destroyed body.
  physics::NewtonBodySetUserData(old, nullptr);
  physics::NewtonDestroyBody(from.newtonWorld, old);
  newtonBody = body;
}

// ---- targets ------------------------------------------------------------------

void TEntity::CheckTargetIndex(int index) const {
  // Accepts 0 to 15; for example, -1 or 16 raises the error.
  if (index < 0 || index >= kTargetSlots) RuntimeError("Target index out of range");
}

void TEntity::SetTarget(TEntity* t, int index) {
  // Checks the index and drops any old target first, so reusing a slot never leaves the old
  // target's list naming this entity.
  ClearTarget(index);
  // A freed entity takes no target: its Free, which lets go of the targets
  // and of the lists that name it, has run already (a SetTarget hook of a
  // model may free it before the target is set).
  if (!t || !valid) return;
  // The slots are made on the first target, so an empty target vector means no target was ever
  // set.
  if (target.empty()) {
    target.resize(kTargetSlots);
    targetlink.resize(kTargetSlots);
  }
  target[index] = Ref<TEntity>(t);
  if (!t->targetingentities) t->targetingentities = NewList();
  // The node is kept per slot so that ClearTarget unlinks exactly this entry; the same entity set
  // in two slots is listed twice.
  targetlink[index] = t->targetingentities->AddLast(this);
}

void TEntity::ClearTarget(int index) {
  CheckTargetIndex(index);
  // Before any SetTarget there are no slots, so only the index check happens.
  if (target.empty()) return;
  target[index].reset();
  targetlink[index].Remove();
}

TEntity* TEntity::GetTarget(int index) const {
  CheckTargetIndex(index);
  // Null before the first SetTarget and for a cleared slot.
  return target.empty() ? nullptr : target[index].get();
}

void TEntity::RemoveTarget(const TEntity* t) {
  // Reached from the Free of t; every slot naming t is emptied, so an entity held in three slots
  // loses all three.
  for (std::size_t i = 0; i < target.size(); ++i)
    if (target[i].get() == t) {
      target[i].reset();
      targetlink[i].reset();  // the node goes with the freed entity's list
    }
}

// ---- callbacks ------------------------------------------------------------

void TEntity::SetCallback(HostCallback fn, int id) {
  // Ids not listed here, such as those of HideCallback and ShowCallback, fall to the default case
  // and change nothing.
  switch (id) {
    case kCallbackFree: FreeCallback = fn; break;
    case kCallbackUpdateMatrix: UpdateMatrixCallback = fn; break;
    case kCallbackCollision: CollisionCallback = fn; break;
    case kCallbackUpdate:
      // Unlinking before relinking lists the entity once however often the callback is set, and a
      // null callback takes it off the list.
      updatelink.Remove();
      UpdateCallback = fn;
      // An entity without a world keeps the callback but is not listed.
      if (fn && world) updatelink = world->updateentities->AddFirst(this);
      break;
    case kCallbackMessageReceive: MessageReceiveCallback = fn; break;
    case kCallbackUpdatePhysics:
      updatephysicslink.Remove();
      UpdatePhysicsCallback = fn;
      if (fn && world) updatephysicslink = world->updatephysicsentities->AddFirst(this);
      break;
    case kCallbackDraw: DrawCallback = fn; break;
    case kCallbackDrawEach: DrawEachCallback = fn; break;
    default: break;
  }
}

// ---- groups -------------------------------------------------------------------

void TEntity::RemoveFromGroup() { grouplink.Remove(); }

LinkRef TEntity::AddToGroup(TGroup&) { RuntimeError("Abstract method called"); }

void TEntity::SetGroup(TGroup* g, int recursive) {
  // Null unlinks at once; if group is null too, the next check then returns.
  if (!g) RemoveFromGroup();
  // The same group means no relinking, and the children are not visited even with recursive set.
  if (g == group.get()) return;
  Ref<TEntity> hold(this);
  RemoveFromGroup();
  if (TGroup* old = group.get())
    if (!(world && old == world->root.get()) && old->aabb.IsOnEdge(aabb)) old->altered = 1;
  group = Ref<TGroup>(g);
  // A hidden entity, or one under a hidden parent, keeps the group reference but gets no list
  // node; ShowUpdate links it later.
  if (g && !Hidden()) {
    grouplink = AddToGroup(*g);
    // The group is marked altered when its box does not already hold the entity's box.
    if (!g->aabb.Contains(aabb)) g->altered = 1;
  }
  if (recursive)
    for (auto& kid : kids->Items<TEntity>()) kid->SetGroup(g, recursive);
}

// ---- hiding and showing --------------------------------------------------

int TEntity::Hidden() const {
  // Walks up from this entity; a child that is shown itself but has a hidden parent answers 1.
  for (const TEntity* e = this; e; e = e->parent.get())
    if (e->_hidden) return 1;
  return 0;
}

void TEntity::Hide() {
  if (_hidden) return;
  _hidden = 1;
  OctreeEntryChanged();
  // Only this entity's flag changes, but HideUpdate takes it and each descendant out of the octree
  // and runs each HideCallback.
  HideUpdate();
}

void TEntity::Show() {
  if (!_hidden) return;
  _hidden = 0;
  OctreeEntryChanged();
  // Queues the entity again only if it is parentless; a child stays out of the octree.
  UpdateOctreeNode();
  ShowUpdate();
}

void TEntity::HideUpdate() {
  Ref<TEntity> hold(this);
  RemoveFromOctree();
  octreenodeupdatelink.Remove();
  CallHost(HideCallback);
  // Descendants are visited whatever their own flags, so each one's HideCallback runs.
  for (auto& kid : kids->Items<TEntity>()) kid->HideUpdate();
}

void TEntity::ShowUpdate() {
  Ref<TEntity> hold(this);
  CallHost(ShowCallback);
  hierarchalhidestate = 0;
  RefreshNode(0);
  for (auto& kid : kids->Items<TEntity>())
    if (!kid->_hidden) kid->ShowUpdate();
  ClearQueries(nullptr);
  if (group) {
    // Linked only now when the entity was hidden at SetGroup time and so got no node.
    if (!grouplink.Linked()) grouplink = AddToGroup(*group);
    if (!group->aabb.Contains(aabb)) group->altered = 1;
  }
  UpdateOctreeNode();
}

// The base holds no node of its own: with recursive 0 nothing happens, and with 1 each descendant
// is visited.
void TEntity::RemoveNode(int recursive) {
  if (recursive)
    for (auto& kid : kids->Items<TEntity>()) kid->RemoveNode(recursive);
}

void TEntity::RemoveNodeRefresh(int recursive) {
  // Unlike RemoveNode, this also drops the entity's own nodeupdatelink.
  nodeupdatelink.Remove();
  if (recursive)
    for (auto& kid : kids->Items<TEntity>()) kid->RemoveNodeRefresh(recursive);
}

}  // namespace engine
