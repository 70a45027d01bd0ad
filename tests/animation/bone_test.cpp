// Bones: their class, their group list, their absence from the octree, and
// copies of them.
#include "animation_fixture.h"

#include "engine/scene/group.h"
#include "engine/scene/octree_node.h"

using namespace engine;
using namespace animation_test;

namespace {

using BoneTest = AnimationTest;

// The later bone sits at the front of the root group's bone list, and the earlier one is still in
// it.
TEST_F(BoneTest, ABoneIsABoneAtTheFrontOfTheRootGroup) {
  Ref<TBone> first = CreateBone(nullptr), second = CreateBone(nullptr);
  EXPECT_EQ(second->GetClass(), kClassBone);
  EXPECT_EQ(second->GetKey("class", ""), "Bone");
  EXPECT_EQ(second->group.get(), world_->root.get());
  EXPECT_EQ(world_->root->bones->First(), second.get());
  EXPECT_TRUE(world_->root->bones->Contains(first.get()));
  // A new bone has one sequence, of length 0.
  EXPECT_EQ(first->CountAnimations(), 1);
  EXPECT_EQ(first->AnimationLength(0), 0);
}

TEST_F(BoneTest, BonesStayOutOfTheOctree) {
  // A mesh with a surface takes an octree place; the bones do not.
  Ref<TMesh> mesh = SkinnedMesh(1);
  Ref<TBone> bone = CreateBone(nullptr);
  Ref<TBone> child = CreateBone(mesh.get());
  bone->SetPosition(TVec3{10, 0, 0}, 0);
  // Moving a bone and then updating the octree must still leave it without a node or a place in
  // the update list.
  world_->UpdateOctree();
  ASSERT_TRUE(mesh->octreenode);
  EXPECT_FALSE(bone->octreenode);
  EXPECT_FALSE(world_->octreeupdatelist->Contains(bone.get()));
  // The mesh is the only entity the octree holds.
  EXPECT_EQ(world_->octree->totalentities, 1);

  // Leaving a parent, moving again: still outside.
  child->SetParent(nullptr, 1);
  bone->SetPosition(TVec3{20, 0, 0}, 0);
  world_->UpdateOctree();
  EXPECT_FALSE(bone->octreenode);
  EXPECT_FALSE(child->octreenode);
  EXPECT_EQ(world_->octree->totalentities, 1);
}

TEST_F(BoneTest, CreateBoneKeepsTheLocalTransformAndCopiesAreBones) {
  Ref<TPivot> parent = CreatePivot(nullptr);
  parent->SetPosition(TVec3{0, 5, 0}, 0);
  Ref<TBone> bone = CreateBone(parent.get());
  // The local position stays zero while the global matrix takes the parent's y of 5.
  ExpectNear(bone->position, {0, 0, 0});
  ExpectNear(bone->mat.Translation(), {0, 5, 0});
  bone->animMatrixIndex = 3;

  // The copy keeps the index, shares the animation record, and goes to the front of the bone list
  // like a new bone.
  Ref<TEntity> copy = bone->Copy(0);
  EXPECT_TRUE(copy->IsA(TBone::StaticClass()));
  EXPECT_EQ(copy->animMatrixIndex, 3);
  EXPECT_EQ(copy->animation.get(), bone->animation.get());
  EXPECT_EQ(world_->root->bones->First(), copy.get());
  EXPECT_FALSE(copy->octreenode);
}

}  // namespace
