#include "engine/scene/bone.h"

#include "engine/scene/group.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TBone::StaticClass() {
  return DescribeClass<TBone, TEntity>("TBone", [](auto&) {});
}

TBone::TBone() {
  // The entity queued itself for an octree place; a bone never takes one.
  octreenodeupdatelink.Remove();
  SetKey("class", "Bone");
  if (world && world->root) SetGroup(world->root.get(), 0);
}

LinkRef TBone::AddToGroup(TGroup& g) { return g.bones->AddFirst(this); }

void TBone::DoUpdateMatrixStuff() { UpdateAnimationMatrix(0); }

Ref<TEntity> TBone::Copy(int recursive) {
  Ref<TBone> b = New<TBone>();
  CopyTo(*b, recursive);
  return b;
}

Ref<TBone> CreateBone(TEntity* parent) {
  Ref<TBone> b = New<TBone>();
  if (parent) b->SetParent(parent, 0);
  return b;
}

}  // namespace engine
