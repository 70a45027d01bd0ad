/*
 * Keeps a tree of entity groups. Each group holds a non-owning parent link, a held list of
 * subgroups and one member list per entity kind. Alter marks the groups up the parent chain as
 * stale. UpdateAABB then rebuilds those boxes bottom-up, and a changed box makes its parent
 * rebuild too. Two walks visit members: one by box overlap, and one by camera, which prunes
 * subgroups by frustum and by per-camera occlusion queries. PerformQuery moves the newest query
 * into the previous slot, and OcclusionCulled reads those two slots.
 */
#include "engine/scene/group.h"

#include <optional>
#include <utility>

#include "engine/core/error.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/query.h"
#include "engine/scene/entity.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/hooks.h"
#include "engine/scene/scene_viewer.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// Turns the frustum-test switch back on when the walk that turned it off
// ends, however it ends.
class FrustumTestPause {
 public:
  FrustumTestPause() { RenderView::SetFrustumTest(0); }
  // Sets the switch to 1 rather than restoring it; that is the same thing only because the pause
  // is made just while the frustum test is on.
  ~FrustumTestPause() { RenderView::SetFrustumTest(1); }
  FrustumTestPause(const FrustumTestPause&) = delete;
  FrustumTestPause& operator=(const FrustumTestPause&) = delete;
};

}  // namespace

const ClassInfo& TGroup::StaticClass() {
  return DescribeClass<TGroup, Object>("TGroup");
}

// Every list exists from the start, so the walks and Free never meet a null list.
TGroup::TGroup()
    : subgroups(NewList()),
      entities(NewList()),
      renderableentities(NewList()),
      meshes(NewList()),
      emitters(NewList()),
      models(NewList()),
      bodies(NewList()),
      terrains(NewList()),
      bones(NewList()),
      cameras(NewList()),
      coronas(NewList()),
      spotlights(NewList()),
      pointlights(NewList()),
      directionallights(NewList()),
      listeners(NewList()),
      pivots(NewList()),
      meshlayers(NewList()) {}

TGroup::~TGroup() {
  for (auto& sub : subgroups->Items<TGroup>())
    if (sub->group == this) sub->group.reset();
}

// A hidden grandparent makes this return 1 even when the group's own _hidden is 0.
int TGroup::Hidden() const {
  for (const TGroup* g = this; g; g = g->group.get())
    if (g->_hidden) return 1;
  return 0;
}

void TGroup::AddGroup(TGroup& child) {
  // Unlinking first keeps the child in at most one subgroups list.
  child.grouplink.Remove();
  child.grouplink = subgroups->AddFirst(&child);
}

void TGroup::SetGroup(TGroup* parent) {
  if (parent == group.get()) return;
  // A loop of groups would make every walk upwards or downwards endless.
  for (const TGroup* g = parent; g; g = g->group.get())
    if (g == this) RuntimeError("A group cannot be put under itself or one of its subgroups");
  // Keeps the group alive while it sits in no subgroups list between the unlink and the relink.
  Ref<TGroup> hold(this);
  grouplink.Remove();
  group = parent;
  if (parent) grouplink = parent->subgroups->AddFirst(this);
}

void TGroup::Alter() {
  for (TGroup* g = this; g; g = g->group.get()) g->altered = 1;
}

void TGroup::Free() {
  Ref<TGroup> hold(this);
  grouplink.Remove();
  for (auto& sub : subgroups->Items<TGroup>()) sub->Free();
  // Members move to their world's root group; bones and mesh layers stay
  // with their owners.
  for (TList* list : {meshes.get(), emitters.get(), models.get(), bodies.get(), terrains.get(), cameras.get(),
                      coronas.get(), spotlights.get(), pointlights.get(), directionallights.get(), listeners.get(),
                      pivots.get()}) {
    // Members with no world, or whose root is this group, are not moved; they are dropped by the
    // clearing below.
    for (auto& e : list->Items<TEntity>()) {
      TGroup* root = e->world ? e->world->root.get() : nullptr;
      if (root && root != this) e->SetGroup(root, 0);
    }
  }
  // Bones and mesh layers are dropped here without being moved anywhere.
  for (TList* list : {entities.get(), renderableentities.get(), meshes.get(), emitters.get(), models.get(),
                      bodies.get(), terrains.get(), bones.get(), cameras.get(), coronas.get(), spotlights.get(),
                      pointlights.get(), directionallights.get(), listeners.get(), pivots.get(), meshlayers.get(),
                      subgroups.get()})
    list->Clear();
  group.reset();
  userdata.reset();
  // With valid 0, both walks skip this group when they meet it as a subgroup.
  valid = 0;
  query.clear();
  activequery.clear();
}

// Depth-first in list order: the first subgroup whose box contains the box wins, even when a later
// one would be deeper.
TGroup* TGroup::Find(const TAABB& box) {
  if (!aabb.Contains(box)) return nullptr;
  for (auto& sub : subgroups->Items<TGroup>())
    if (TGroup* found = sub->Find(box)) return found;
  return this;
}

void TGroup::Draw(SceneViewer& camera) {
  Ref<TGroup> hold(this);
  if (auto draw = scene::Hooks().view.drawWireBox) draw(aabb, nullptr);
  for (auto& sub : subgroups->Items<TGroup>()) sub->Draw(camera);
}

int TGroup::UpdateAABB() {
  Ref<TGroup> hold(this);
  // Subgroups first: a subgroup whose box changed makes this box stale too.
  bool subgroupChanged = false;
  // Every subgroup is visited, altered or not, so a stale group deep down is still reached.
  for (auto& sub : subgroups->Items<TGroup>())
    if (sub->UpdateAABB()) subgroupChanged = true;
  // A root reports 0 after updating its subgroups, so its own box is never rebuilt.
  if (isRoot || (!altered && !subgroupChanged)) return 0;
  altered = 0;
  if (TWorld* w = TWorld::Current()) ++w->UpdatedGroups;
  const TAABB before = aabb;
  // An inverted box whose first Add sets both bounds of each axis.
  aabb.x0 = aabb.y0 = aabb.z0 = kEmptyBoxBound;
  aabb.x1 = aabb.y1 = aabb.z1 = -kEmptyBoxBound;
  for (auto& sub : subgroups->Items<TGroup>()) aabb.Add(sub->aabb);
  // Only these kinds widen the box; terrains and directional lights do not.
  for (TList* list : {models.get(), meshes.get(), emitters.get(), spotlights.get(), pointlights.get(), bodies.get(),
                      coronas.get()})
    for (TLink* l = list->FirstLink(); l; l = l->NextLink())
      if (auto* e = static_cast<TEntity*>(l->Value())) aabb.Add(e->aabb);
  aabb.Update();
  return before.x0 != aabb.x0 || before.y0 != aabb.y0 || before.z0 != aabb.z0 || before.x1 != aabb.x1 ||
                 before.y1 != aabb.y1 || before.z1 != aabb.z1
             ? 1
             : 0;
}

int TGroup::Culled(SceneViewer& camera) {
  // The cheap sphere test runs first, and the box test runs only when the sphere is not culled.
  return camera.CullsPoint(aabb.Center(), aabb.radius) || camera.CullsAABB(aabb) ? 1 : 0;
}

void TGroup::ForEachVisibleEntityDo(SceneViewer& camera, EntityFn fn, void* extra, int mask) {
  if (Hidden()) return;
  Ref<TGroup> hold(this);
  camera.CountGroupDrawn();
  if (TWorld* w = TWorld::Current()) ++w->groupsrendered;
  // Inside a group that lies wholly in view nothing is tested against the
  // frustum again.
  std::optional<FrustumTestPause> inView;
  // Only non-root groups with all 8 corners inside the frustum pause the test. The pause lasts
  // until this call returns, so members and subgroups below skip frustum culling.
  if (RenderView::FrustumTest() && group && camera.CountAABBPointsInFrustum(aabb) == 8) inView.emplace();

  // Models are only reported to the camera through ModelInView, and only under the mesh bit, never
  // for light views.
  if ((mask & kClassMesh) && !camera.IsLight())
    for (auto& m : models->Items<TEntity>())
      if (m->valid && !camera.CullsAABB(m->aabb)) camera.ModelInView(*m);
  const auto pass = [&](const Ref<TList>& list, int bit) {
    if (!(mask & bit)) return;
    for (auto& e : list->Items<TEntity>())
      if (e->valid && !e->Hidden() && !e->Culled(camera)) fn(*e, extra);
  };
  pass(meshes, kClassMesh);
  pass(terrains, kClassTerrain);
  pass(coronas, kClassCorona);
  pass(emitters, kClassEmitter);

  const Object* cam = &camera.ViewEntity();
  for (auto& sub : subgroups->Items<TGroup>()) {
    if (!sub->valid) continue;
    if (RenderView::FrustumTest() && sub->Culled(camera)) {
      // Dropping the queries means the group is not judged by a stale answer when it comes back
      // into view.
      sub->ClearQueries(cam);
      continue;
    }
    if (RenderView::OcclusionCulling() && !camera.IsLight()) {
      TQuery* newest = sub->GetQuery(cam, 0);
      // A new query is queued only when none is pending for this camera.
      if (!newest || newest->Available()) camera.QueueGroupForOcclusion(*sub);
      if (sub->OcclusionCulled(camera)) continue;
    }
    sub->ForEachVisibleEntityDo(camera, fn, extra, mask);
  }
}

void TGroup::ForEachEntityInAABBDo(const TAABB& box, EntityFn fn, void* extra, int mask) {
  if (Hidden()) return;
  Ref<TGroup> hold(this);
  const std::pair<TList*, int> kinds[] = {
      {models.get(), kClassModel},           {meshes.get(), kClassMesh},
      {terrains.get(), kClassTerrain},       {directionallights.get(), kClassDirectionalLight},
      {pointlights.get(), kClassPointLight}, {spotlights.get(), kClassSpotLight},
      {coronas.get(), kClassCorona},         {emitters.get(), kClassEmitter}};
  for (const auto& [list, bit] : kinds) {
    if (!(mask & bit)) continue;
    // Held copies: the visitor may free members (they are skipped then).
    for (auto& e : list->Items<TEntity>())
      if (e->valid && !e->Hidden() && e->aabb.IntersectsAABB(box, 0)) fn(*e, extra);
  }
  // Recurses only into valid subgroups whose box meets the given one, so stale boxes can hide
  // members.
  for (auto& sub : subgroups->Items<TGroup>())
    if (sub->valid && sub->aabb.IntersectsAABB(box, 0)) sub->ForEachEntityInAABBDo(box, fn, extra, mask);
}

void TGroup::SetQuery(const Object* camera, TQuery* q, int index) {
  if (index != 0 && index != 1) return;
  auto& map = index == 0 ? query : activequery;
  // A null query erases the entry instead of storing null.
  if (q)
    map[camera] = Ref<TQuery>(q);
  else
    map.erase(camera);
}

TQuery* TGroup::GetQuery(const Object* camera, int index) const {
  if (index != 0 && index != 1) return nullptr;
  const auto& map = index == 0 ? query : activequery;
  auto it = map.find(camera);
  return it == map.end() ? nullptr : it->second.get();
}

void TGroup::ClearQueries(const Object* camera) {
  if (camera) {
    query.erase(camera);
    activequery.erase(camera);
  } else {
    query.clear();
    activequery.clear();
  }
}

void TGroup::PerformQuery(SceneViewer& camera) {
  if (!RenderView::OcclusionCulling()) return;
  Ref<TGroup> hold(this);
  const Object* cam = &camera.ViewEntity();
  // A box around the camera is never occluded.
  if (aabb.IntersectsPoint(camera.Position(), static_cast<float>(camera.NearRange() + 0.001))) {
    ClearQueries(cam);
    return;
  }
  if (TWorld* w = TWorld::Current()) ++w->queriesperformed;
  Ref<TQuery> newest(GetQuery(cam, 0));
  // While the newest query is still pending, it is kept and no new one is issued.
  if (newest && !newest->Available()) return;
  SetShader(nullptr);
  Ref<TQuery> q = New<TQuery>();
  q->DrawBegin();
  scene::DrawBoxProxy(aabb);
  q->DrawEnd();
  // The newest query becomes the previous one, and the former previous one is dropped. When there
  // was no newest query, the previous slot is erased.
  SetQuery(cam, newest.get(), 1);
  SetQuery(cam, q.get(), 0);
}

int TGroup::OcclusionCulled(SceneViewer& camera) const {
  if (!RenderView::OcclusionCulling()) return 0;
  const Object* cam = &camera.ViewEntity();
  // The newest available answer wins. A pending newest query with a previous one that saw 2
  // samples gives 1.
  for (int index = 0; index < 2; ++index)
    if (TQuery* q = GetQuery(cam, index); q && q->Available()) return q->GetResult() < 4 ? 1 : 0;
  return 0;
}

Ref<TGroup> TGroup::Create(TGroup* parent) {
  Ref<TGroup> g = New<TGroup>();
  // AddGroup links the group into the root's list without setting group. SetGroup then moves it
  // under parent; with no world and no parent, it is linked nowhere.
  if (TWorld* w = TWorld::Current(); w && w->root) w->root->AddGroup(*g);
  if (parent) g->SetGroup(parent);
  return g;
}

Ref<TGroup> TGroup::CreateRoot() {
  Ref<TGroup> g = New<TGroup>();
  // isRoot stops UpdateAABB from rebuilding this box, and stops FreeGroup from freeing the group.
  g->isRoot = 1;
  return g;
}

}  // namespace engine
