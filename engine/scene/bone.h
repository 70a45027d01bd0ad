// TBone: one joint of a skeleton (class "Bone"). A bone exists to be
// animated and to drive the skinning matrices of the mesh above it; the
// model file reader makes them. Bones stand at the front of their group's
// bone list and are never placed in the scene octree.
#pragma once

#include "engine/scene/entity.h"

namespace engine {

class TBone : public TEntity {
  ENGINE_CLASS(TBone)
 public:
  // Joins the current world and its root group; key "class" is "Bone".
  TBone();

  int GetClass() const override { return kClassBone; }
  // Bones are kept out of the octree.
  void UpdateOctreeNode() override {}
  // Puts the bone at the front of the group's bone list.
  LinkRef AddToGroup(TGroup& g) override;
  // A moved bone only refreshes its skinning matrix (no recursion).
  void DoUpdateMatrixStuff() override;
  Ref<TEntity> Copy(int recursive) override;
};

// A new bone in the current world; with a parent it is attached keeping
// its local transform.
//@lua global TEntity CreateBone(TEntity* parent)
Ref<TBone> CreateBone(TEntity* parent);

}  // namespace engine
