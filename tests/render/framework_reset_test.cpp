// ResetFramework: every entity of the three worlds goes but what the
// framework needs (the layer cameras, the listener, the sky cube and the
// water objects); parents take their children along, and the walk must not
// trip over children freed before their turn (run it under the sanitizer).
#include <vector>

#include "engine/material/material_commands.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/render/camera.h"
#include "engine/render/framework_commands.h"
#include "engine/render/light.h"
#include "engine/scene/listener.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

using FrameworkReset = FrameTest;

// A parent with `children` children, each with two children of its own,
// made in the current world; all of them, parent first.
std::vector<Ref<TEntity>> Family(int children) {
  std::vector<Ref<TEntity>> all;
  Ref<TPivot> parent = CreatePivot(nullptr);
  all.emplace_back(parent);
  for (int i = 0; i < children; ++i) {
    Ref<TEntity> child = i % 2 ? Ref<TEntity>(CreateCube(parent.get())) : Ref<TEntity>(CreatePivot(parent.get()));
    all.push_back(child);
    for (int j = 0; j < 2; ++j) all.emplace_back(CreatePivot(child.get()));
  }
  return all;
}

TEST_F(FrameworkReset, FreesEverythingButWhatTheFrameworkNeeds) {
  UseTarget(16, 16);
  // A sky makes the sky cube on the first frame.
  Renderer().SetSkybox(CreateMaterial().get());
  Frame();
  Ref<TMesh> sky = Renderer().skybox;
  ASSERT_TRUE(sky);

  std::vector<Ref<TEntity>> gone;
  for (TLayer* layer : {fw_->background.get(), fw_->transparency.get(), fw_->main.get()}) {
    layer->SetWorld();
    for (const Ref<TEntity>& e : Family(3)) gone.push_back(e);
    gone.emplace_back(New<TLight>());
    gone.emplace_back(CreateCamera(nullptr));
  }
  fw_->main->SetWorld();
  const TVec4 background = Renderer().backgroundcolor;

  framework::ResetFramework();

  for (const Ref<TEntity>& e : gone) EXPECT_FALSE(e->valid) << e->Class().name;
  for (TLayer* layer : {fw_->background.get(), fw_->transparency.get(), fw_->main.get()}) {
    EXPECT_TRUE(layer->camera->valid);
    EXPECT_TRUE(layer->world->lights->IsEmpty());
  }
  EXPECT_TRUE(fw_->listener->valid);
  EXPECT_EQ(fw_->listener->parent.get(), fw_->main->camera.get());
  EXPECT_TRUE(sky->valid);
  EXPECT_EQ(fw_->main->world->entities->Count(), 2) << "the main camera and the listener";
  EXPECT_EQ(fw_->transparency->world->entities->Count(), 1);
  EXPECT_EQ(fw_->background->world->entities->Count(), 2) << "the camera and the sky cube";

  // Rendering goes on with the same settings and targets.
  EXPECT_EQ(Renderer().backgroundcolor.z, background.z);
  EXPECT_TRUE(Renderer().gbuffer);
  Frame();
  EXPECT_EQ(Renderer().skybox, sky);
}

TEST_F(FrameworkReset, ACameraKeptUnderAnEntityThatGoesStaysWhereItWas) {
  Ref<TPivot> rig = CreatePivot(nullptr);
  rig->SetPositionf(1, 2, 3, 1);
  TCamera& camera = MainCamera();
  camera.SetParent(rig.get(), 0);
  const TVec3 at = camera.GetPosition(1);

  framework::ResetFramework();

  EXPECT_FALSE(rig->valid);
  ASSERT_TRUE(camera.valid);
  EXPECT_FALSE(camera.parent);
  const TVec3 now = camera.GetPosition(1);
  EXPECT_FLOAT_EQ(now.x, at.x);
  EXPECT_FLOAT_EQ(now.y, at.y);
  EXPECT_FLOAT_EQ(now.z, at.z);
  EXPECT_TRUE(fw_->listener->valid);
}

}  // namespace
}  // namespace renderer_test
