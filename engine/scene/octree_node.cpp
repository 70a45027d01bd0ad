#include "engine/scene/octree_node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_util.h"
#include "engine/scene/entity.h"
#include "engine/scene/scene_viewer.h"

namespace engine {

namespace {

TOctreeNode* Self(void* self) { return ClassBuilder<TOctreeNode>::Self(self); }

// Visits the entities of one class list in order. The list and the next
// node are held across each visit, so a visitor that moves or frees
// entities (or drops the list) leaves the walk on safe ground: an entity
// taken out before its turn ends this list's walk early.
template <class F>
void EachEntity(const Ref<TList>& list, F&& visit) {
  Ref<TList> keep = list;
  LinkRef l(keep->FirstLink());
  while (l) {
    LinkRef next(l->NextLink());
    if (Object* v = l->Value()) visit(*static_cast<TEntity*>(v));
    l = next;
  }
}

}  // namespace

const ClassInfo& TOctreeNode::StaticClass() {
  return DescribeClass<TOctreeNode, Object>("TOctreeNode", [](auto& b) {
    b.template Field<&TOctreeNode::child>("child");
    b.template Field<&TOctreeNode::aabb>("aabb");
    b.template Field<&TOctreeNode::entities>("entities");
    b.template Field<&TOctreeNode::isleaf>("isleaf");
    b.template Field<&TOctreeNode::countentities>("countentities");
    b.template Field<&TOctreeNode::totalentities>("totalentities");
    b.template Field<&TOctreeNode::parent>("parent");
    b.template Field<&TOctreeNode::iterations>("iterations");
    b.template Field<&TOctreeNode::level>("level");
    b.template Field<&TOctreeNode::maxviewdistance>("maxviewdistance");
    b.template Field<&TOctreeNode::center>("center");
    b.template Field<&TOctreeNode::ranges>("ranges");

    b.Method("IncrementEntityCount", [](void* self, MethodCall& c) {
      Self(self)->IncrementEntityCount(static_cast<int>(c.NumberArg(0)));
    });
    b.Method("DecrementEntityCount", [](void* self, MethodCall& c) {
      Self(self)->DecrementEntityCount(static_cast<int>(c.NumberArg(0)));
    });
    b.Method("InsertEntity", [](void* self, MethodCall& c) { Self(self)->InsertEntity(c.ObjectArgOf<TEntity>(0)); });
    b.Method("CreateNode", [](void* self, MethodCall& c) {
      const auto bit = [&](int i) { return static_cast<int>(c.NumberArg(i)) != 0 ? 1 : 0; };
      Self(self)->CreateNode(bit(0), bit(1), bit(2));
    });
    b.Method("Populate", [](void* self, MethodCall& c) { Self(self)->Populate(static_cast<int>(c.NumberArg(0))); });
    b.Method("Debug", [](void* self, MethodCall&) { Self(self)->Debug(); });
    b.Method("Free", [](void* self, MethodCall&) { Self(self)->Free(); });
  });
}

TOctreeNode::TOctreeNode() : child(8), entities(kClasses), countentities(kClasses, 0), ranges(kClasses, 1) {}

int TOctreeNode::ClassSlot(int viewdistance) { return std::clamp(viewdistance, 0, kClasses - 1); }

Ref<TOctreeNode> TOctreeNode::Create(float size, float minimumSize) {
  Ref<TOctreeNode> root = New<TOctreeNode>();
  const float h = static_cast<float>(size * 0.5);
  root->aabb.x0 = root->aabb.y0 = root->aabb.z0 = -h;
  root->aabb.x1 = root->aabb.y1 = root->aabb.z1 = h;
  root->aabb.Update();
  const int n = Round(static_cast<float>(double(size) / minimumSize));
  // n <= 0 has no logarithm: such a tree is one level deep.
  root->iterations = n > 0 ? static_cast<int>(std::trunc(double(Log2(static_cast<float>(n))) - 1)) : 0;
  // A world under eight minimum nodes wide gets one level at most: its root
  // is the leaf, so insertion never descends without end.
  root->isleaf = root->iterations <= 1 ? 1 : 0;
  return root;
}

void TOctreeNode::IncrementEntityCount(int cls) {
  cls = ClassSlot(cls);
  for (TOctreeNode* n = this; n; n = n->parent.get()) {
    ++n->countentities[cls];
    ++n->totalentities;
  }
}

void TOctreeNode::DecrementEntityCount(int cls) {
  cls = ClassSlot(cls);
  for (TOctreeNode* n = this; n; n = n->parent.get()) {
    --n->countentities[cls];
    --n->totalentities;
    if (n->countentities[cls] == 0) n->entities[cls].reset();
  }
}

void TOctreeNode::CreateNode(int i, int j, int k) {
  Ref<TOctreeNode> c = New<TOctreeNode>();
  c->parent = Ref<TOctreeNode>(this);
  c->level = level + 1;
  c->iterations = iterations;
  // A small world gives few iterations: the depth is bounded there too.
  c->isleaf = c->level >= iterations - 1 ? 1 : 0;
  const double hw = aabb.w * 0.5, hh = aabb.h * 0.5, hd = aabb.d * 0.5;
  c->aabb.x0 = static_cast<float>(aabb.x0 + i * hw), c->aabb.x1 = static_cast<float>(aabb.cx + i * hw);
  c->aabb.y0 = static_cast<float>(aabb.y0 + j * hh), c->aabb.y1 = static_cast<float>(aabb.cy + j * hh);
  c->aabb.z0 = static_cast<float>(aabb.z0 + k * hd), c->aabb.z1 = static_cast<float>(aabb.cz + k * hd);
  c->aabb.Update();
  c->center = c->aabb.Center();
  child[i * 4 + j * 2 + k] = c;
}

void TOctreeNode::Populate(int depth) {
  if (depth <= 0 || isleaf) return;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        CreateNode(i, j, k);
        Child(i, j, k)->Populate(depth - 1);
      }
}

void TOctreeNode::InsertEntity(TEntity& e) {
  if (!isleaf) {
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          if (!Child(i, j, k)) CreateNode(i, j, k);
          TOctreeNode* c = Child(i, j, k);
          if (c->aabb.Contains(e.recursiveaabb)) {
            c->InsertEntity(e);
            return;
          }
        }
  }
  if (e.octreenode.get() == this) return;
  Ref<TEntity> hold(&e);
  e.RemoveFromOctree();
  const int cls = ClassSlot(e.viewdistance);
  if (!entities[cls]) entities[cls] = NewList();
  e.octreenodelink = entities[cls]->AddLast(&e);
  e.octreenode = Ref<TOctreeNode>(this);
  IncrementEntityCount(cls);
}

void TOctreeNode::ForEachVisibleEntityDo(SceneViewer& camera, VisibleEntityFn fn, void* extra, int testFrustum) {
  Ref<TOctreeNode> hold(this);
  const bool debug = !camera.IsLight() && scene::DebugSceneGraph();
  if (!parent && debug) Debug();
  for (int cls = 0; cls < kVisibleClasses; ++cls) {
    if (!ranges[cls] || !entities[cls]) continue;
    EachEntity(entities[cls], [&](TEntity& e) {
      if (!e.Hidden() && !e.Culled(camera)) fn(e, camera, extra);
    });
  }
  if (isleaf) return;
  for (int n = 0; n < 8; ++n) {
    Ref<TOctreeNode> c = child[n];
    if (!c || c->totalentities == 0 || !c->DetermineVisibleRanges(camera)) continue;
    int test = testFrustum;
    if (test) {
      if (camera.CullsAABB(c->aabb)) continue;
      if (camera.Frustum().ContainsAABB(c->aabb)) test = 0;
    }
    if (debug) c->Debug();
    c->ForEachVisibleEntityDo(camera, fn, extra, test);
  }
}

int TOctreeNode::DetermineVisibleRanges(SceneViewer& camera) {
  const float d = aabb.DistanceToPoint(camera.ReferencePosition(), 0);
  const bool everywhere = camera.ProjectionMode() == 2 && !camera.IsLight();
  ranges[3] = 1;
  int reached = 0;
  for (int cls = 0; cls < kVisibleClasses; ++cls) {
    if (everywhere || double(d) < double(camera.CullRange(cls)) + aabb.radius) {
      ranges[cls] = 1;
      if (countentities[cls] != 0) reached = 1;
    }
  }
  return reached;
}

void TOctreeNode::ForEachEntityInAABBDo(const TAABB& box, EntityFn fn, void* extra) {
  Ref<TOctreeNode> hold(this);
  for (int cls = 0; cls < kVisibleClasses; ++cls) {
    if (!entities[cls]) continue;
    EachEntity(entities[cls], [&](TEntity& e) {
      if (e.recursiveaabb.IntersectsAABB(box, 0)) fn(e, extra);
    });
  }
  if (isleaf) return;
  for (int n = 0; n < 8; ++n) {
    Ref<TOctreeNode> c = child[n];
    if (c && c->totalentities != 0 && c->aabb.IntersectsAABB(box, 0)) c->ForEachEntityInAABBDo(box, fn, extra);
  }
}

int TOctreeNode::Raycast(const TVec3& start, const TVec3& end, float radius, int closest, void* filter,
                         PickEntityFn pickEntity) {
  if (!pickEntity) return 1;
  Ref<TOctreeNode> hold(this);
  bool stopped = false;
  for (int cls = 0; cls < kClasses && !stopped; ++cls) {
    if (!entities[cls]) continue;
    EachEntity(entities[cls], [&](TEntity& e) {
      if (!stopped && !e.Hidden() && !pickEntity(e, radius, closest, filter)) stopped = true;
    });
  }
  if (stopped) return 0;
  for (int n = 0; n < 8; ++n) {
    Ref<TOctreeNode> c = child[n];
    if (c && c->totalentities != 0 && c->aabb.IntersectsRay(start, end))
      if (!c->Raycast(start, end, radius, closest, filter, pickEntity)) return 0;
  }
  return 1;
}

void TOctreeNode::Debug() {
  if (scene::WireBoxDrawer draw = scene::GetWireBoxDrawer()) {
    const TVec4 magenta{1, 0, 1, 1};
    draw(aabb, &magenta);
  }
}

void TOctreeNode::Free() {
  Ref<TOctreeNode> hold(this);
  for (auto& c : child)
    if (c) c->Free();
  // Every class, the fifth included, so that no entity keeps a node of a
  // dropped tree.
  for (int cls = 0; cls < kClasses; ++cls)
    if (entities[cls])
      for (auto& e : entities[cls]->Items<TEntity>()) e->RemoveFromOctree();
  parent.reset();
}

}  // namespace engine
