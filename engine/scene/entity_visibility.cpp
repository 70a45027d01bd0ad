// TEntity visibility through a camera: occlusion queries, the per-pass
// cached cull test, the base drawing step with the host's draw callbacks
// and depth sorting, and drawing the visible children.
#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/fixed_function.h"
#include "engine/platform/query.h"
#include "engine/scene/entity.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/host_callbacks.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/render_view.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// An issued query counts the samples of the entity's box that passed; fewer
// than this many means the box is hidden behind what was drawn before.
constexpr int kVisibleSamples = 4;

bool IsLightKind(int cls) {
  return cls == kClassSpotLight || cls == kClassPointLight || cls == kClassDirectionalLight;
}

using QueryMap = std::map<const Object*, Ref<TQuery>>;

TQuery* Find(const QueryMap& m, const Object* camera) {
  auto it = m.find(camera);
  return it == m.end() ? nullptr : it->second.get();
}

// 1 occluded, 0 visible, -1 no answer from this query.
int Occluded(TQuery* q) {
  if (!q || !q->Available()) return -1;
  return q->GetResult() < kVisibleSamples ? 1 : 0;
}

double Square(double v) { return v * v; }

}  // namespace

// ---- occlusion queries -------------------------------------------------------

void TEntity::ClearQueries(const Object* camera) {
  if (camera) {
    query.erase(camera);
    activequery.erase(camera);
  } else {
    query = QueryMap();
    activequery = QueryMap();
  }
}

void TEntity::EnableQueries() {
  queriesenabled = 1;
  ClearQueries(nullptr);
}

void TEntity::DisableQueries() {
  queriesenabled = 0;
  ClearQueries(nullptr);
}

TQuery* TEntity::GetQuery(const Object* camera, int which) const {
  if (which == 0) return Find(query, camera);
  if (which == 1) return Find(activequery, camera);
  return nullptr;
}

TQuery* TEntity::SetQuery(const Object* camera, TQuery* q, int which) {
  QueryMap* m = which == 0 ? &query : which == 1 ? &activequery : nullptr;
  if (!m) return nullptr;
  if (q)
    (*m)[camera] = Ref<TQuery>(q);
  else
    m->erase(camera);
  return nullptr;
}

int TEntity::QueryVolumeContainsPoint(const TVec3& p, float radius) const {
  return recursiveaabb.IntersectsPoint(p, radius);
}

void TEntity::DrawQueryGeometry() { scene::DrawBoxProxy(recursiveaabb); }

void TEntity::PerformQuery(RenderView& camera) {
  if (!RenderView::OcclusionCulling()) return;
  Ref<TEntity> hold(this);
  const Object* key = &camera.ViewEntity();
  // A camera inside the box (or nearly) must always see the entity.
  if (QueryVolumeContainsPoint(camera.Position(), static_cast<float>(double(camera.NearRange()) + 0.001))) {
    ClearQueries(key);
    return;
  }
  if (world) ++world->queriesperformed;
  Ref<TQuery> current(Find(query, key));
  if (current && !current->Available()) return;  // the last one is still pending

  SetShader(nullptr);
  Ref<TQuery> next(Find(activequery, key));
  if (next)
    next->Reset();
  else
    next = New<TQuery>();
  next->DrawBegin();
  DrawQueryGeometry();
  next->DrawEnd();
  // The two swap roles: the new query is current, the former one previous.
  SetQuery(key, current.get(), 1);
  SetQuery(key, next.get(), 0);
  SetShader(nullptr);
}

int TEntity::OcclusionCulled(RenderView& camera) {
  if (!RenderView::OcclusionCulling()) return 0;
  const Object* key = &camera.ViewEntity();
  int r = Occluded(Find(query, key));
  if (r < 0) r = Occluded(Find(activequery, key));
  return r > 0 ? 1 : 0;
}

// ---- culling -----------------------------------------------------------------

namespace {

// What the cull test reads of an entity: its fields, read as the test gets
// to them (a stream of entities should not read lines it does not need),
// or copies of them.
struct EntityFields {
  const TEntity& e;
  const TAABB& Box() const { return e.recursiveaabb; }
  float ShadowRange() const { return e.shadowdistance; }
  int ClipTest() const { return e.cullaabb; }
  int ViewClass() const { return e.viewdistance; }
};
struct CopiedFields {
  const TAABB& box;
  float shadowRange;
  int clipTest, viewClass;
  const TAABB& Box() const { return box; }
  float ShadowRange() const { return shadowRange; }
  int ClipTest() const { return clipTest; }
  int ViewClass() const { return viewClass; }
};

template <class Fields>
int CullTestWith(const Fields& f, RenderView& camera) {
  const TAABB& box = f.Box();
  const TVec3 centre = box.Center();
  const TVec3* cullPosition = camera.CullPosition();
  const TVec3 origin = cullPosition ? *cullPosition : camera.Position();
  const double dx = double(centre.x) - origin.x, dy = double(centre.y) - origin.y, dz = double(centre.z) - origin.z;
  const double d2 = dx * dx + dy * dy + dz * dz;
  const double range = double(camera.CullRange(f.ViewClass())) + box.radius;

  const int light = camera.IsLight();
  if ((light || camera.ProjectionMode() == 1) && d2 > Square(range)) return 1;
  if (light) {
    if (const float shadowRange = f.ShadowRange(); shadowRange > 0) {
      if (d2 > Square(shadowRange)) return 1;
      if (camera.ViewEntity().GetClass() == kClassDirectionalLight && d2 > Square(camera.CascadeRange()))
        return 1;
    }
  } else if (d2 > Square(double(camera.FarRange()) + box.radius)) {
    return 1;
  }

  if (RenderView::FrustumTest()) {
    if (camera.CullsPoint(centre, box.radius)) return 1;
    if (f.ClipTest())
      for (int i = 0, n = camera.CountClipPlanes(); i < n; ++i)
        if (const TPlane* plane = camera.ClipPlane(i))
          if (plane->DistanceToPoint(centre) < -box.radius) return 1;
    if (camera.CullsAABB(box)) return 1;
  }
  return 0;
}

}  // namespace

int TEntity::Culled(RenderView& camera) {
  // The camera keeps ranges for four classes only.
  if (viewdistance < 0 || viewdistance > 3)
    RuntimeError("View range class " + std::to_string(viewdistance) + " is out of range (0 to 3)");
  UpdateRecursiveAABB(0);
  const int pass = RenderView::RenderPass();
  // The octree walk may have answered for the entity by its node's copy in
  // this pass without telling it yet.
  if (cullticks != pass && octreeentry >= 0 && TOctreeNode::OwesAnswers(pass) && octreenode)
    octreenode->TakeCullAnswer(*this, pass);
  if (cullticks == pass) return cullstate;
  cullticks = pass;
  cullstate = 1;  // what a test below reaching this entity again would see
  cullstate = CullTest(camera);
  // Its node's copy does not know the answer.
  if (octreeentry >= 0) TOctreeNode::NoteCullAnswer(pass);
  return cullstate;
}

int TEntity::CullTest(RenderView& camera) const { return CullTestWith(EntityFields{*this}, camera); }

int TEntity::CullTestOf(const TAABB& box, float shadowRange, int clipTest, int viewClass, RenderView& camera) {
  return CullTestWith(CopiedFields{box, shadowRange, clipTest, viewClass}, camera);
}

int TEntity::_Culled(RenderView& camera) { return scene::EntityCulled(*this, camera); }

// ---- drawing -----------------------------------------------------------------

void TEntity::Draw(RenderView& camera, int drawChildren) {
  Ref<TEntity> hold(this);
  TEntity& cam = camera.ViewEntity();
  if (camera.IsLight()) {
    if (castshadows == 0) return;  // not in shadow maps, nor its children
  } else if (!IsLightKind(GetClass())) {
    if (queriesenabled && camera.OcclusionQueueHasRoom()) {
      TQuery* pending = Find(query, &cam);
      if (!(pending && !pending->Available())) camera.QueueOcclusionUpdate(*this);
    }
    if (OcclusionCulled(camera)) return;
  }

  if (world) ++world->stats_entitiesdrawn;
  // The draw callback runs once per world render, whichever view is first.
  if (DrawCallback && world && rendercallbackticks != world->renderticks) {
    rendercallbackticks = world->renderticks;
    host::CallDraw(DrawCallback, *this, cam);
  }
  host::CallDraw(DrawEachCallback, *this, cam);

  if (camera.DepthSortPass() == 0 && camera.CollectsDepthSorted() && GetClass() != kClassMesh) {
    const int sort = DepthSortOf(material.get());
    if (sort != kNoDepthSort) {
      double d = scene::EntityDistanceSquared(*this, cam);
      if (sort == kDepthSortOverlay) d -= 0.01;
      camera.AddDepthSorted(*this, static_cast<float>(d), order);
    }
  }
  if (drawChildren) DrawKids(camera);
}

void TEntity::DrawKids(RenderView& camera) {
  if (kids->IsEmpty()) return;
  for (auto& kid : kids->Items<TEntity>()) {
    if (kid->_hidden || kid->countrenderableentities <= 0) continue;
    if (kid->Culled(camera)) continue;
    kid->Draw(camera, 1);
  }
}

void TEntity::DrawBegin() { platform::PushModelView(mat.Pointer()); }

void TEntity::DrawEnd() { platform::PopModelView(); }

int TEntity::RayCast(const TVec3&, const TVec3&, TVec3&, TVec3&, float, int) { return 0; }

}  // namespace engine
