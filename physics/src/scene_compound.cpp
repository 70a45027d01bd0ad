#include "physics/src/scene_compound.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace physics {
namespace {

// A node as the tree allocates its own, so that its removal and
// destruction free ours alike.
btDbvtNode* NewNode() {
  void* memory = btAlignedAlloc(sizeof(btDbvtNode), 16);
  if (!memory) throw std::bad_alloc();
  auto* node = new (memory) btDbvtNode();
  node->parent = nullptr;
  node->childs[0] = node->childs[1] = nullptr;
  return node;
}

btDbvtNode* Branch(btDbvtNode* a, btDbvtNode* b) {
  btDbvtNode* node = NewNode();
  node->childs[0] = a;
  node->childs[1] = b;
  a->parent = b->parent = node;
  Merge(a->volume, b->volume, node->volume);
  return node;
}

// A balanced branch over the leaves in [first, last): halved at the median
// of the centres along the axis where they spread most, so the depth is
// the base-2 logarithm of the count whatever the boxes are.
btDbvtNode* Build(btDbvtNode** first, btDbvtNode** last) {
  const std::ptrdiff_t n = last - first;
  if (n == 1) return *first;
  btVector3 lo = (*first)->volume.Center(), hi = lo;
  for (btDbvtNode** at = first + 1; at != last; ++at) {
    const btVector3 c = (*at)->volume.Center();
    lo.setMin(c);
    hi.setMax(c);
  }
  const int axis = (hi - lo).maxAxis();
  btDbvtNode** middle = first + n / 2;
  std::nth_element(first, middle, last, [axis](const btDbvtNode* a, const btDbvtNode* b) {
    return a->volume.Center()[axis] < b->volume.Center()[axis];
  });
  return Branch(Build(first, middle), Build(middle, last));
}

// Joins a branch to the tree as the tree inserts a leaf: beside the leaf it
// reaches by always taking the nearer child, the boxes above enlarged.
void Join(btDbvt& tree, btDbvtNode* branch) {
  if (!tree.m_root) {
    branch->parent = nullptr;
    tree.m_root = branch;
    return;
  }
  btDbvtNode* at = tree.m_root;
  while (at->isinternal())
    at = at->childs[Select(branch->volume, at->childs[0]->volume, at->childs[1]->volume)];
  btDbvtNode* above = at->parent;
  const int side = above && above->childs[1] == at ? 1 : 0;
  btDbvtNode* node = Branch(at, branch);
  node->parent = above;
  if (!above) {
    tree.m_root = node;
    return;
  }
  above->childs[side] = node;
  for (; above; node = above, above = above->parent) {
    if (above->volume.Contain(node->volume)) break;
    Merge(above->childs[0]->volume, above->childs[1]->volume, above->volume);
  }
}

}  // namespace

void SceneCompound::AddChildren(int count, btCollisionShape* const* shapes, const btTransform* transforms) {
  if (count <= 0) return;
  const int first = getNumChildShapes();
  m_children.reserve(first + count);
  // Without its tree the compound only appends the child and grows its
  // own box; the leaves follow below.
  btDbvt* tree = m_dynamicAabbTree;
  m_dynamicAabbTree = nullptr;
  for (int i = 0; i < count; ++i) addChildShape(transforms[i], shapes[i]);
  m_dynamicAabbTree = tree;
  if (!tree) return;

  std::vector<btDbvtNode*> leaves(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    btCompoundShapeChild& child = m_children[first + i];
    btVector3 lo, hi;
    child.m_childShape->getAabb(child.m_transform, lo, hi);
    btDbvtNode* leaf = NewNode();  // childs[1] null: a leaf
    leaf->volume = btDbvtVolume::FromMM(lo, hi);
    leaf->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(first + i));
    child.m_node = leaf;
    leaves[static_cast<std::size_t>(i)] = leaf;
  }
  Join(*tree, Build(leaves.data(), leaves.data() + leaves.size()));
  tree->m_leaves += count;
}

}  // namespace physics
