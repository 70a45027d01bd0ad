// Skinning matrices: a mesh's bones posed by key frames carry the bind-pose
// vertices to where the bones now put them.
#include "animation_fixture.h"

using namespace engine;
using namespace animation_test;

namespace {

// A mesh with two bones: the root bone at the mesh's origin and an arm one
// unit up that turns 90 degrees about z at frame 1 and back at frame 2.
class SkinnedRig : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    mesh_ = SkinnedMesh(2);
    root_ = Bone(mesh_.get(), {0, 0, 0}, 0);
    arm_ = Bone(root_.get(), {0, 1, 0}, 1);
    mesh_->UpdateMatrix(1);
    Bind(*mesh_);
    GiveKeys(*root_, {{{0, 0, 0}, {}}});
    GiveKeys(*arm_, {{{0, 1, 0}, {}}, {{0, 1, 0}, AboutZ(90)}, {{0, 1, 0}, {}}});
  }

  // Where the arm's skinning matrix puts the bind-pose vertex (0, 2, 0).
  TVec3 ArmTip() const { return SkinMatrix(*mesh_, 1).TimesPoint({0, 2, 0}); }
  // Where the arm puts its tip when turned by `degrees`.
  static TVec3 TurnedTip(float degrees) {
    return TVec3{0, 1, 0}.Plus(TMat4::FromRotation(AboutZ(degrees)).TimesVector({0, 1, 0}));
  }

  Ref<TMesh> mesh_;
  Ref<TBone> root_, arm_;
};

TEST_F(SkinnedRig, KeyFrameAndHalfwayMoveTheSkinnedVertex) {
  ASSERT_EQ(arm_->animMesh.get(), mesh_.get());

  mesh_->Animate(1, 1, 0, 1);
  ASSERT_EQ(mesh_->animMatrix.size(), 32u);
  ExpectSameRotation(arm_->quaternion, AboutZ(90));
  ExpectNear(ArmTip(), TurnedTip(90));
  // A bone still in its bind pose has the identity as skinning matrix.
  const auto identity = TMat4::Identity().ToArray(), root = SkinMatrix(*mesh_, 0).ToArray();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(root[i], identity[i], 1e-5f) << "element " << i;

  mesh_->Animate(0.5f, 1, 0, 1);
  ExpectSameRotation(arm_->quaternion, AboutZ(45));
  ExpectNear(ArmTip(), TurnedTip(45));
  // The fourth column stays that of an affine matrix.
  const TMat4 m = SkinMatrix(*mesh_, 1);
  EXPECT_EQ(m.iw, 0);
  EXPECT_EQ(m.jw, 0);
  EXPECT_EQ(m.kw, 0);
  EXPECT_EQ(m.tw, 1);
}

TEST_F(SkinnedRig, MovingTheMeshCarriesTheBonesAlong) {
  // The skinning matrices follow the bones' global matrices.
  mesh_->SetPosition(TVec3{5, 0, 0}, 0);
  mesh_->Animate(0, 1, 0, 1);
  ExpectNear(ArmTip(), {5, 2, 0});
}

TEST_F(SkinnedRig, MovingABoneByHandRefreshesItsMatrix) {
  mesh_->Animate(0, 1, 0, 1);
  arm_->SetPosition(TVec3{0, 3, 0}, 0);
  ExpectNear(ArmTip(), {0, 4, 0});
}

TEST_F(SkinnedRig, ABoneNeverPosedKeepsItsVerticesBound) {
  // A third bone slot whose bone has no keys: it stays the identity.
  Ref<TMesh> mesh = SkinnedMesh(3);
  Ref<TBone> root = Bone(mesh.get(), {0, 0, 0}, 0);
  Bone(root.get(), {0, 1, 0}, 2);
  mesh->UpdateMatrix(1);
  Bind(*mesh);
  GiveKeys(*root, {{{0, 0, 0}, {}}, {{0, 0, 1}, {}}, {{0, 0, 0}, {}}});
  mesh->Animate(1, 1, 0, 1);
  ASSERT_EQ(mesh->animMatrix.size(), 48u);
  ExpectNear(SkinMatrix(*mesh, 0).TimesPoint({0, 0, 0}), {0, 0, 1});
  const auto identity = TMat4::Identity().ToArray(), unposed = SkinMatrix(*mesh, 2).ToArray();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(unposed[i], identity[i], 1e-6f) << "element " << i;
}

TEST_F(SkinnedRig, BoneIndexOutsideTheMeshWritesNothing) {
  Ref<TBone> stray = Bone(arm_.get(), {0, 1, 0}, 7);
  GiveKeys(*stray, {{{0, 1, 0}, {}}});
  mesh_->Animate(1, 1, 0, 1);
  EXPECT_EQ(mesh_->animMatrix.size(), 32u);
  ExpectNear(ArmTip(), TurnedTip(90));
}

}  // namespace
