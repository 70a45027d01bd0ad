// Shared pieces of the animation tests: a current world per test, key
// frames made from positions and rotations, and a small skinned rig (a mesh
// with one surface and a chain of bones in its bind pose).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/quat.h"
#include "engine/mesh/mesh.h"
#include "engine/scene/animation.h"
#include "engine/scene/bone.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/surface/surface.h"
#include "support/test_log.h"
#include "support/test_math.h"
#include "support/test_world.h"

namespace animation_test {

using namespace engine;
using test_support::ExpectNear;

struct Key {
  TVec3 position;
  TQuat rotation;
};

// A rotation of `degrees` about the z axis.
inline TQuat AboutZ(float degrees) { return TQuat::FromAngleAxis(degrees, TVec3{0, 0, 1}); }

inline Ref<TSequence> MakeKeys(const std::vector<Key>& keys) {
  Ref<TSequence> s = New<TSequence>();
  for (const Key& k : keys)
    s->AddKey(k.position.x, k.position.y, k.position.z, k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w);
  return s;
}

// Gives the entity its sequence 0, as the model file reader does.
inline void GiveKeys(TEntity& e, const std::vector<Key>& keys) {
  AnimationOf(e).SetFirstSequence(MakeKeys(keys).get());
  e.animMesh = e.FindAnimMesh();
}

// The bind pose of a tree: every entity remembers the inverse of its
// current global matrix.
inline void Bind(TEntity& e) {
  e.originalmatinverse = e.mat.Inverse();
  e.hasoriginalmatinverse = 1;
  for (auto& kid : e.kids->Items<TEntity>()) Bind(*kid);
}

// The skinning matrix of one bone index.
inline TMat4 SkinMatrix(const TMesh& mesh, int index) {
  TMat4::Array a{};
  for (int i = 0; i < 16; ++i) a[i] = mesh.animMatrix.at(static_cast<std::size_t>(index) * 16 + i);
  return TMat4::FromArray(a);
}


// Quaternions q and -q are the same rotation.
inline void ExpectSameRotation(const TQuat& a, const TQuat& b, float tol = 1e-4f) {
  EXPECT_NEAR(std::fabs(a.Dot(b)), 1.0f, tol) << a.ToString() << " vs " << b.ToString();
}

class AnimationTest : public testing::Test {
 protected:
  void SetUp() override {
    world_ = test_support::OpenWorld();
    ASSERT_TRUE(world_) << "the physics or audio library did not load";
  }
  void TearDown() override { test_support::CloseWorld(world_); }

  // A mesh with one triangle surface of `bones` skinning matrices.
  static Ref<TMesh> SkinnedMesh(int bones) {
    Ref<TMesh> mesh = CreateMesh(nullptr);
    TSurface* s = mesh->AddSurface(nullptr);
    const float p[3][3] = {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}};
    for (const auto& v : p) s->AddVertex(v, nullptr, nullptr, nullptr);
    s->AddTriangle(0, 1, 2);
    s->bonecount = bones;
    mesh->bonecount = bones;
    return mesh;
  }

  static Ref<TBone> Bone(TEntity* parent, TVec3 position, int index) {
    Ref<TBone> b = CreateBone(parent);
    b->SetPosition(position, 0);
    b->animMatrixIndex = index;
    return b;
  }

  Ref<TWorld> world_;
};

}  // namespace animation_test
