#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/class_registry.h"
#include "engine/core/underway.h"
#include "engine/material/shader_environment.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/entity.h"
#include "engine/scene/group.h"
#include "engine/scene/hooks.h"
#include "engine/scene/octree_node.h"

namespace engine {

namespace {

struct WorldState {
  Ref<TWorld> current;
  std::vector<TWorld*> live;  // every world not yet destroyed, oldest first
  int physicsQuality = 1;
  bool physicsUpdating = false;
};
// Never destroyed: no static destructor may reach into unloaded libraries.
WorldState& WorldS() {
  static auto* s = new WorldState;
  return *s;
}

}  // namespace

const ClassInfo& TWorld::StaticClass() {
  return DescribeClass<TWorld, Object>("TWorld");
}

TWorld::TWorld()
    : octreeupdatelist(NewList()),
      entitiesthatdonthavemodels(NewList()),
      modelaabbupdatelist(NewList()),
      updatemodels(NewList()),
      updatephysicsmodels(NewList()),
      updateentitygrouplist(NewList()),
      updatephysicsentities(NewList()),
      ungroupedentities(NewList()),
      ungroupedlights(NewList()),
      ungroupedmeshes(NewList()),
      emitsoundlist(NewList()),
      entities(NewList()),
      cameras(NewList()),
      batches(NewList()),
      emitters(NewList()),
      bodies(NewList()),
      terrains(NewList()),
      meshes(NewList()),
      meshlayers(NewList()),
      lights(NewList()),
      vehicles(NewList()),
      activelights(NewList()),
      listeners(NewList()),
      coronas(NewList()),
      models(NewList()),
      animatedEntities(NewList()),
      controllers(NewList()),
      sprites(NewList()),
      queriedentities(NewList()),
      updateentities(NewList()),
      islands(NewList()),
      activebodiesarray(kPhysicsThreadRows),
      countActiveBodies(kPhysicsThreadRows, 0),
      grounds(NewList()),
      queuedmessages(NewList()),
      lightupdatemap(NewList()),
      visibleentities(NewList()),
      nodeupdatelist(NewList()),
      cuedchannels(NewList()) {
  WorldS().live.push_back(this);
  if (DetachedConstruction::Active()) return;
  // The render start-up may run the start-up scripts, which may make worlds
  // and frameworks of their own (each made current in turn) and collect:
  // the world being made holds itself until its maker takes it, and is
  // whole (root group, octree) before any script can reach it.
  Ref<TWorld> self(this);
  Ref<TWorld> previous = WorldS().current;
  SetCurrent(this);
  try {
    CreatePhysicsWorld();
    root = TGroup::CreateRoot();
    octree = TOctreeNode::Create(kDefaultSize, kOctreeMinimumNodeSize);
    if (auto startup = scene::Hooks().world.renderStartup) startup(*this);
  } catch (...) {
    // A world that failed half-way is not left current, nor listed.
    std::erase(WorldS().live, this);
    if (WorldS().current.get() == this) WorldS().current = previous;
    if (newtonWorld && physics::LibraryLoaded()) physics::NewtonDestroy(newtonWorld);
    newtonWorld = nullptr;
    throw;
  }
  // A new world is current, whatever the scripts made current meanwhile.
  SetCurrent(this);
}

void TWorld::CreatePhysicsWorld() {
  // Without the library (a world made other than by CreateWorld, which
  // checks for it) the world simply has no physics.
  if (physics::LibraryLoaded()) {
    newtonWorld = physics::NewtonCreate();
    physics::NewtonSetSolverModel(newtonWorld, WorldS().physicsQuality);
    physics::NewtonSetFrictionModel(newtonWorld, 2);
  }
  SetSize({kDefaultSize, kDefaultSize, kDefaultSize});
  if (newtonWorld) {
    NewtonDefaultGroupID = physics::NewtonMaterialGetDefaultGroupID(newtonWorld);
    physics::NewtonMaterialSetCollisionCallback(newtonWorld, NewtonDefaultGroupID, NewtonDefaultGroupID, nullptr,
                                                     &TWorld::NewtonOnAABBOverlap, &TWorld::NewtonContactsProcess);
    physics::NewtonSetPlatformArchitecture(newtonWorld, WorldS().physicsQuality);
    physics::NewtonSetThreadsCount(newtonWorld, 1);
  }
}

TWorld::~TWorld() {
  Clear();
  std::erase(WorldS().live, this);
  if (newtonWorld && physics::LibraryLoaded()) physics::NewtonDestroy(newtonWorld);
  newtonWorld = nullptr;
  // Children hold their parent node: freeing the tree unties them, or it
  // would keep itself alive.
  if (octree) octree->Free();
}

int TWorld::Free() {
  if (freeing) return 0;
  Ref<TWorld> hold(this);
  Underway underway(freeing);
  Clear();
  // The physics world goes with the world's entities, not with the world
  // object: EndRender frees the worlds it holds but may never see them
  // destroyed, and the physics library is unloaded after them.
  if (newtonWorld && physics::LibraryLoaded()) physics::NewtonDestroy(newtonWorld);
  newtonWorld = nullptr;
  if (WorldS().current.get() == this) WorldS().current.reset();
  return 0;
}

std::vector<Ref<TWorld>> TWorld::Live() { return {WorldS().live.begin(), WorldS().live.end()}; }

int TWorld::ActiveBodies() const {
  int n = 0;
  for (int c : countActiveBodies) n += c;
  return n;
}

int TWorld::Clear() {
  if (clearing) return 0;
  Ref<TWorld> hold(this);
  Underway underway(clearing);
  // Each Free unlinks its entity (and its children) from the list; an
  // entity made by a free callback is freed in turn.
  while (!entities->IsEmpty()) {
    LinkRef l(entities->FirstLink());
    Ref<TEntity> e(static_cast<TEntity*>(l->Value()));
    if (e->valid) e->Free();
    l.Remove();  // nothing when the entity left the list itself
  }
  for (TList* list : {entities.get(), cameras.get(), batches.get(), emitters.get(), bodies.get(), terrains.get(),
                      activelights.get(), lights.get(), meshes.get(), islands.get(), listeners.get(), coronas.get(),
                      models.get(), queuedmessages.get(), controllers.get(), sprites.get(), animatedEntities.get(),
                      cuedchannels.get(), emitsoundlist.get(), vehicles.get(), grounds.get(), updateentities.get()})
    list->Clear();
  ResetActiveBodies();
  if (root)
    for (auto& g : root->subgroups->Items<TGroup>()) g->Free();
  return 0;
}

void TWorld::UpdateOctree() {
  Ref<TWorld> hold(this);
  for (auto& e : octreeupdatelist->Items<TEntity>()) {
    e->UpdateRecursiveAABB(0);
    if (e->countrenderableentities != 0 && octree) octree->InsertEntity(*e);
    e->octreenodeupdatelink.reset();
  }
  octreeupdatelist->Clear();
}

void TWorld::ResetPhysics() {
  if (newtonWorld && physics::LibraryLoaded()) physics::NewtonInvalidateCache(newtonWorld);
}

void TWorld::SetSize(const TVec3& v) {
  Ref<TWorld> hold(this);
  const float m = std::max({v.x, v.y, v.z});
  size = v;
  if (newtonWorld && physics::LibraryLoaded()) {
    const float lo[3] = {static_cast<float>(size.x * -0.5), static_cast<float>(size.y * -0.5),
                         static_cast<float>(size.z * -0.5)};
    const float hi[3] = {static_cast<float>(size.x * 0.5), static_cast<float>(size.y * 0.5),
                         static_cast<float>(size.z * 0.5)};
    physics::NewtonSetWorldSize(newtonWorld, lo, hi);
  }
  // Bodies (but not terrain) hand their matrix to the physics world again
  // once the box changed; they end where they were.
  const ClassInfo* bodyClass = class_registry::Find("TBody");
  const ClassInfo* terrainClass = class_registry::Find("TTerrain");
  for (auto& e : entities->Items<TEntity>()) {
    e->RemoveFromOctree();
    e->UpdateRecursiveAABB(0);
    e->UpdateOctreeNode();
    if (bodyClass && e->IsA(*bodyClass) && !(terrainClass && e->IsA(*terrainClass))) {
      TMat4 moved = e->mat;
      const float x = moved.tx;
      moved.tx = static_cast<float>(double(x) + 1);
      e->SetMatrix(moved);
      moved.tx = x;
      e->SetMatrix(moved);
    }
  }
  if (octree) octree->Free();
  octree = TOctreeNode::Create(m, kOctreeMinimumNodeSize);
}

void TWorld::SetCullRange(float nearRange, float mediumRange, float farRange) {
  if (nearRange == nearcullrange && mediumRange == mediumcullrange && farRange == farcullrange) return;
  nearcullrange = nearRange;
  mediumcullrange = mediumRange;
  farcullrange = farRange;
  SetSize(TVec3(size));
}

void TWorld::AddActiveBody(int thread, TEntity* body) {
  if (thread < 0 || thread >= kPhysicsThreadRows) return;
  auto& row = activebodiesarray[thread];
  int& n = countActiveBodies[thread];
  if (static_cast<std::size_t>(n) < row.size())
    row[n] = Ref<TEntity>(body);
  else
    row.emplace_back(body);
  ++n;
}

void TWorld::ResetActiveBodies() {
  for (int t = 0; t < kPhysicsThreadRows; ++t) {
    activebodiesarray[t].clear();
    countActiveBodies[t] = 0;
  }
}

void TWorld::RemoveActiveBody(const TEntity* body) {
  for (int t = 0; t < kPhysicsThreadRows; ++t) {
    auto& row = activebodiesarray[t];
    const auto used = row.begin() + countActiveBodies[t];
    const auto kept = std::remove_if(row.begin(), used, [body](const Ref<TEntity>& e) { return e.get() == body; });
    countActiveBodies[t] = static_cast<int>(kept - row.begin());
    row.erase(kept, row.end());
  }
}

TWorld* TWorld::Current() { return WorldS().current.get(); }
void TWorld::SetCurrent(TWorld* w) {
  WorldS().current = Ref<TWorld>(w);
  ShaderEnv().ambientLight = w ? &w->AmbientLight : nullptr;
}

int TWorld::PhysicsQuality() { return WorldS().physicsQuality; }
void TWorld::SetPhysicsQuality(int quality) { WorldS().physicsQuality = quality; }
bool TWorld::PhysicsUpdating() { return WorldS().physicsUpdating; }
void TWorld::SetPhysicsUpdating(bool on) { WorldS().physicsUpdating = on; }

}  // namespace engine
