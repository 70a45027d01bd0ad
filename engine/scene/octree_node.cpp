#include "engine/scene/octree_node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_util.h"
#include "engine/scene/entity.h"

namespace engine {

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
  if (depth == 0) return;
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
