// The compound shape under a scene collision: Bullet's compound with its
// search tree of child boxes, which also takes many children in one pass.
//
// Bullet inserts a child's leaf by walking down from the root towards the
// nearer branch; children with equal boxes (instances planted at one spot)
// all take the same branch, so the tree grows into a chain and each insert
// costs its length. A bulk add instead builds the new leaves into a balanced
// branch (split at the median along the widest spread of their centres) and
// joins that branch to the tree as one insert.
#pragma once

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace physics {

class SceneCompound : public btCompoundShape {
 public:
  SceneCompound() : btCompoundShape(true) {}

  // Appends `count` children (child i: shapes[i] placed at transforms[i]),
  // with indices from the current child count on, as addChildShape would,
  // and puts their leaves into the search tree in one balanced build.
  void AddChildren(int count, btCollisionShape* const* shapes, const btTransform* transforms);
};

}  // namespace physics
