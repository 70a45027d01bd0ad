// The lights a mesh affects and the world's mesh update array: queuing once
// per frame, leaving on free, the render step's pass over moved meshes, and
// the light bookkeeping of hiding, showing, moving, shadow modes and frees.
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/mesh/primitives.h"
#include "engine/surface/surface.h"
#include "mesh_fixture.h"

namespace mesh_test {
namespace {

using MeshLights = MeshTest;

// The meshes queued in the world's update array, in slot order.
std::vector<TEntity*> Queued(const TWorld& w) {
  std::vector<TEntity*> out;
  for (int i = 0; i < w.meshupdatecount; ++i) out.push_back(w.meshupdatemap[static_cast<std::size_t>(i)].get());
  return out;
}

TEST_F(MeshLights, ShowQueuesAShadowCasterOncePerFrame) {
  Ref<TMesh> m = engine::CreateCube(nullptr);
  RefreshMovedMeshes(*world_);
  ASSERT_EQ(world_->meshupdatecount, 0);
  for (int i = 0; i < 3; ++i) {
    m->Hide();
    m->Show();
  }
  m->SetPositionf(1, 0, 0, 0);
  EXPECT_EQ(Queued(*world_), std::vector<TEntity*>{m.get()});
  EXPECT_EQ(m->addedToUpdateList, 1);

  // A mesh that casts no shadows is never queued.
  Ref<TMesh> dark = engine::CreateCube(nullptr);
  RefreshMovedMeshes(*world_);
  dark->SetShadowMode(0, 0);
  dark->SetPositionf(2, 0, 0, 0);
  EXPECT_EQ(dark->AddToUpdateList(), 0);
  EXPECT_EQ(world_->meshupdatecount, 0);
}

TEST_F(MeshLights, TheArrayGrowsByDoublingAndFreedMeshesLeaveIt) {
  RefreshMovedMeshes(*world_);
  std::vector<Ref<TMesh>> meshes;
  for (int i = 0; i < 5; ++i) meshes.push_back(engine::CreateCube(nullptr));
  EXPECT_EQ(world_->meshupdatecount, 5);
  EXPECT_EQ(world_->meshupdatemap.size(), 8u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(meshes[static_cast<std::size_t>(i)]->meshupdatearrayposition, i);

  meshes[1]->Free();  // a middle slot empties
  EXPECT_EQ(world_->meshupdatecount, 5);
  EXPECT_EQ(world_->meshupdatemap[1].get(), nullptr);
  meshes[4]->Free();  // the last slot goes
  EXPECT_EQ(world_->meshupdatecount, 4);
  EXPECT_EQ(world_->meshupdatemap[4].get(), nullptr);

  // The render step's pass skips the empty slots and empties the array.
  RefreshMovedMeshes(*world_);
  EXPECT_EQ(world_->meshupdatecount, 0);
  EXPECT_TRUE(world_->meshupdatemap.empty());
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(meshes[static_cast<std::size_t>(i)]->addedToUpdateList, 0);
    EXPECT_EQ(meshes[static_cast<std::size_t>(i)]->haslastrendermatrix, 1);
  }
}

TEST_F(MeshLights, MovedMeshesFindTheLightsThatReachThem) {
  Ref<FakeLight> light = New<FakeLight>();
  Ref<TMesh> m = engine::CreateCube(nullptr);
  Ref<TMesh> far = engine::CreateCube(nullptr);
  far->SetPositionf(100, 0, 0, 0);
  RefreshMovedMeshes(*world_);
  ASSERT_EQ(m->affectedLights.size(), 1u);
  EXPECT_EQ(m->affectedLights.begin()->second.get(), light.get());
  EXPECT_EQ(light->affectedMeshes.count(m.get()), 1u);
  EXPECT_TRUE(far->affectedLights.empty()) << "outside the light's box";
  EXPECT_EQ(light->drawShadowNeeded, 1) << "a dynamic caster asked for the redraw";

  // Moving refreshes the light; an unmoved mesh is left alone next frame.
  const int before = light->refreshes;
  m->SetPositionf(0.5f, 0, 0, 0);
  EXPECT_GT(light->refreshes, before);
  far->AddToUpdateList();
  RefreshMovedMeshes(*world_);
  EXPECT_TRUE(far->affectedLights.empty());
  EXPECT_EQ(m->affectedLights.size(), 1u);

  // A shown mesh counts as moved: its lights are rebuilt.
  m->Hide();
  EXPECT_TRUE(m->affectedLights.empty());
  EXPECT_EQ(light->affectedMeshes.count(m.get()), 0u);
  m->Show();
  RefreshMovedMeshes(*world_);
  EXPECT_EQ(m->affectedLights.size(), 1u);
}

TEST_F(MeshLights, HiddenAndNonCastingMeshesAreNeverAffected) {
  Ref<FakeLight> light = New<FakeLight>();
  Ref<TPivot> parent = engine::CreatePivot(nullptr);
  Ref<TMesh> child = engine::CreateCube(parent.get());
  parent->Hide();
  child->UpdateAffectedLights();
  EXPECT_TRUE(child->affectedLights.empty()) << "hidden through its parent";
  parent->Show();
  child->UpdateAffectedLights();
  EXPECT_EQ(child->affectedLights.size(), 1u);

  // Shadow mode 0 lets go of the lights; back on, they are found again.
  child->SetShadowMode(0, 0);
  EXPECT_TRUE(child->affectedLights.empty());
  EXPECT_TRUE(light->affectedMeshes.empty());
  child->SetShadowMode(1, 0);
  EXPECT_EQ(child->affectedLights.size(), 1u);

  // A hidden light is passed over.
  light->Hide();
  child->UpdateAffectedLights();
  EXPECT_TRUE(child->affectedLights.empty());
}

TEST_F(MeshLights, FreeingEitherSideUnlinksTheOther) {
  Ref<FakeLight> light = New<FakeLight>();
  Ref<TMesh> a = engine::CreateCube(nullptr), b = engine::CreateCube(nullptr);
  a->UpdateAffectedLights();
  b->UpdateAffectedLights();
  ASSERT_EQ(light->affectedMeshes.size(), 2u);
  a->Free();
  EXPECT_EQ(light->affectedMeshes.size(), 1u);
  EXPECT_TRUE(a->affectedLights.empty());
  light->Free();
  EXPECT_TRUE(b->affectedLights.empty());
  EXPECT_TRUE(light->affectedMeshes.empty());
}

}  // namespace
}  // namespace mesh_test

namespace mesh_test {
namespace {

TEST_F(MeshLights, AMeshThatStoppedCastingStillLeavesItsLights) {
  Ref<FakeLight> light = New<FakeLight>();
  Ref<TMesh> m = CreateCube(nullptr);
  m->UpdateAffectedLights();
  ASSERT_EQ(light->affectedMeshes.size(), 1u);
  // Its only surface now has a material that casts no shadows.
  Ref<TMaterial> matte = engine::CreateMaterial();
  matte->reference->castshadows = 0;
  m->surfaces_[0]->Paint(matte.get());
  ASSERT_EQ(m->IsShadowCaster(), 0);
  const int refreshes = light->refreshes;
  m->Free();
  EXPECT_TRUE(light->affectedMeshes.empty()) << "the light would keep the freed mesh";
  EXPECT_EQ(light->refreshes, refreshes) << "a mesh casting no shadow asks for no redraw";
}

}  // namespace
}  // namespace mesh_test
