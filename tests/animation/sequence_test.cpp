// Sequences of a tree: appending the frames of another tree, copies that
// share one record, clearing, and the exported functions.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "animation_fixture.h"
#include "engine/mesh/mesh_loading.h"
#include "include/engine.h"
#include "tools/gmf/gmf_writer.h"

using namespace engine;
using namespace animation_test;

namespace {

using SequenceTest = AnimationTest;

// A root with the given children; every entity of the tree gets the frame
// count of its file as sequence 0's length, as a loaded file has it.
Ref<TPivot> Tree(int children, int frames) {
  Ref<TPivot> root = engine::CreatePivot(nullptr);
  for (int i = 0; i < children; ++i) engine::CreatePivot(root.get());
  AnimationOf(*root).SetFirstLength(frames);
  for (auto& kid : root->kids->Items<TEntity>()) AnimationOf(*kid).SetFirstLength(frames);
  return root;
}

TEST_F(SequenceTest, FramesCopiedOntoATreeWithoutAnimationPlay) {
  // The model has no keys of its own; the animation's root has fewer
  // children than the model.
  Ref<TPivot> model = Tree(2, 0);
  TEntity* first = model->GetChild(1);
  TEntity* second = model->GetChild(2);
  Ref<TPivot> walk = Tree(1, 2);
  GiveKeys(*walk->GetChild(1), {{{0, 0, 0}, {}}, {{6, 0, 0}, {}}});
  AnimationOf(*walk->GetChild(1)).SetFirstLength(2);

  model->CopyFrames(*walk);
  EXPECT_EQ(model->CountAnimations(), 2);
  EXPECT_EQ(model->AnimationLength(1), 2);
  EXPECT_EQ(model->AnimationLength(0), 0);
  EXPECT_EQ(first->CountAnimations(), 2);
  EXPECT_EQ(second->CountAnimations(), 1) << "a child the animation lacks gets no sequence";

  model->Animate(0.5f, 1, 1, 1);
  ExpectNear(first->position, {3, 0, 0});
  // Sequence 0 is still the model's own (no keys): nothing moves.
  first->SetPosition(TVec3{0, 0, 0}, 0);
  model->Animate(0.5f, 1, 0, 1);
  ExpectNear(first->position, {0, 0, 0});

  // A second animation that does cover both children: both take it under
  // the number the model reports, though the second child missed one.
  Ref<TPivot> wave = Tree(2, 2);
  GiveKeys(*wave->GetChild(1), {{{0, 1, 0}, {}}, {{0, 3, 0}, {}}});
  GiveKeys(*wave->GetChild(2), {{{0, 0, 1}, {}}, {{0, 0, 5}, {}}});
  model->CopyFrames(*wave);
  ASSERT_EQ(model->CountAnimations(), 3);
  model->Animate(0.5f, 1, 2, 1);
  ExpectNear(first->position, {0, 2, 0});
  ExpectNear(second->position, {0, 0, 3});
}

TEST_F(SequenceTest, CopiesShareTheRecordAndSkinTheirOwnMesh) {
  Ref<TMesh> mesh = SkinnedMesh(1);
  Ref<TBone> bone = Bone(mesh.get(), {0, 1, 0}, 0);
  mesh->UpdateMatrix(1);
  Bind(*mesh);
  GiveKeys(*bone, {{{0, 1, 0}, {}}, {{2, 1, 0}, {}}});

  Ref<TEntity> copy = mesh->Copy(1);
  auto* copyMesh = static_cast<TMesh*>(copy.get());
  TEntity* copyBone = copy->GetChild(1);
  ASSERT_TRUE(copyBone);
  EXPECT_EQ(copyBone->GetClass(), kClassBone);
  EXPECT_EQ(copy->animation.get(), mesh->animation.get());
  EXPECT_EQ(copyBone->animation.get(), bone->animation.get());
  EXPECT_EQ(copyBone->animMesh.get(), copy.get()) << "the copy's bone skins the copy";

  mesh->Animate(0, 1, 0, 1);
  copy->Animate(0.5f, 1, 0, 1);
  ExpectNear(SkinMatrix(*mesh, 0).TimesPoint({0, 1, 0}), {0, 1, 0});
  ExpectNear(SkinMatrix(*copyMesh, 0).TimesPoint({0, 1, 0}), {1, 1, 0});

  // A sequence added through one copy is there for all of them.
  Ref<TPivot> extra = Tree(1, 4);
  mesh->CopyFrames(*extra);
  EXPECT_EQ(copy->CountAnimations(), 2);
  EXPECT_EQ(copyBone->AnimationLength(1), 4);
}

TEST_F(SequenceTest, ClearAnimationDropsEverySequenceOfTheTree) {
  Ref<TPivot> root = Tree(1, 3);
  TEntity* kid = root->GetChild(1);
  GiveKeys(*kid, {{{0, 0, 0}, {}}, {{1, 0, 0}, {}}, {{2, 0, 0}, {}}});
  root->CopyFrames(*Tree(1, 5));
  ASSERT_EQ(kid->CountAnimations(), 2);

  root->ClearAnimation();
  for (TEntity* e : {static_cast<TEntity*>(root.get()), kid}) {
    EXPECT_EQ(e->CountAnimations(), 1);
    EXPECT_EQ(e->AnimationLength(0), 0);
    EXPECT_EQ(e->AnimationLength(1), 0);
  }
  kid->SetPosition(TVec3{7, 0, 0}, 0);
  root->Animate(1, 1, 0, 1);
  ExpectNear(kid->position, {7, 0, 0});
}

TEST_F(SequenceTest, ExportsActOnTheEntity) {
  Ref<TPivot> root = Tree(1, 2);
  GiveKeys(*root->GetChild(1), {{{0, 0, 0}, {}}, {{4, 0, 0}, {}}});
  void* handle = root.get();
  EXPECT_EQ(::CountAnimations(handle), 1);
  EXPECT_EQ(::AnimationLength(handle, 0), 2);
  EXPECT_EQ(::AnimationLength(handle, 1), 0);
  EXPECT_EQ(::AnimationLength(handle, -1), 0);
  EXPECT_EQ(::Animate(handle, 0.25f, 1, 0, 1), 0);
  ExpectNear(root->GetChild(1)->position, {1, 0, 0});
  EXPECT_EQ(::ClearAnimation(handle), 0);
  EXPECT_EQ(::AnimationLength(handle, 0), 0);
}

}  // namespace

// ---- Animations from model files ----

namespace {

std::string FilePath(const std::string& name) { return std::to_string(getpid()) + "-" + name; }

// A mesh with one triangle surface and one bone a unit up; the bone is keyed
// when `keys` is not empty (the animation file, written without surfaces).
std::string WriteRig(const std::string& name, const std::vector<gmf::Matrix>& keys, bool surface) {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  if (surface) {
    gmf::Node& s = mesh.Add(gmf::Surface());
    s.Add(gmf::Positions({0, 0, 0, 0, 2, 0, 1, 0, 0}));
    s.Add(gmf::BoneIndices({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    s.Add(gmf::BoneWeights({255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
    s.Add(gmf::Indices16({0, 1, 2}));
  }
  gmf::Node& bone = mesh.Add(gmf::Bone(gmf::Translation(0, 1, 0), 0));
  if (!keys.empty()) bone.Add(gmf::AnimationKeys(keys));
  const std::string path = FilePath(name);
  EXPECT_TRUE(gmf::WriteFile(path, file));
  return path;
}

TEST_F(SequenceTest, LoadAnimationOntoAModelWithoutAnimationPlays) {
  const std::string model = WriteRig("still.gmf", {}, true);
  const std::string walk = WriteRig("walk.gmf",
                                    {gmf::Translation(0, 1, 0), gmf::Translation(4, 1, 0), gmf::Translation(0, 1, 0)},
                                    false);
  Ref<TMesh> mesh = LoadMesh(model, nullptr, 0);
  ASSERT_TRUE(mesh);
  Ref<TEntity> other = mesh->Copy(1);
  TEntity* bone = mesh->GetChild(1);
  ASSERT_TRUE(bone);
  ASSERT_EQ(mesh->CountAnimations(), 1);
  ASSERT_EQ(mesh->AnimationLength(0), 0);

  EXPECT_EQ(mesh->LoadAnimation(walk), 1);
  EXPECT_EQ(mesh->CountAnimations(), 2);
  EXPECT_EQ(mesh->AnimationLength(1), 3);
  EXPECT_EQ(bone->AnimationLength(1), 3);
  EXPECT_EQ(::LoadAnimation(mesh.get(), FilePath("missing.gmf").c_str()), -1);
  EXPECT_EQ(mesh->CountAnimations(), 2);

  // The loaded tree is gone again; the model plays the new sequence and
  // skins its own mesh.
  mesh->Animate(0.5f, 1, 1, 1);
  ExpectNear(bone->position, {2, 1, 0});
  ASSERT_EQ(mesh->animMatrix.size(), 16u);
  ExpectNear(SkinMatrix(*mesh, 0).TimesPoint({0, 2, 0}), {2, 2, 0});

  // The other copy shares the record: it plays the sequence too, on its
  // own mesh.
  auto* otherMesh = static_cast<TMesh*>(other.get());
  other->Animate(1, 1, 1, 1);
  ExpectNear(other->GetChild(1)->position, {4, 1, 0});
  ExpectNear(SkinMatrix(*otherMesh, 0).TimesPoint({0, 2, 0}), {4, 2, 0});
  ExpectNear(SkinMatrix(*mesh, 0).TimesPoint({0, 2, 0}), {2, 2, 0});

  mesh->Free();
  other->Free();
  for (const char* name : {"still.gmf", "walk.gmf"}) std::remove(FilePath(name).c_str());
}

}  // namespace
